#pragma once
// MOS 6526 Complex Interface Adapter: two 8-bit ports, timers A and B, the
// time-of-day clock with alarm and the interrupt control register. The board clocks
// it once per system cycle and pulses its TOD input at 50 Hz.
#include <cstdint>

namespace emulator {

// What is wired to the ports. Each call gets the levels the CIA drives itself (port
// register where the pin is an output, pulled high where it is an input) and returns
// the levels on the pins, which outside parts (keyboard, joysticks, bus) may pull low.
class CiaPortLines {
 public:
  virtual ~CiaPortLines() = default;
  virtual uint8_t PortA(uint8_t ownA, uint8_t ownB) = 0;
  virtual uint8_t PortB(uint8_t ownA, uint8_t ownB) = 0;
};

class Cia6526 {
 public:
  enum Register : uint8_t {
    Pra,
    Prb,
    Ddra,
    Ddrb,
    TaLo,
    TaHi,
    TbLo,
    TbHi,
    TodTenths,
    TodSeconds,
    TodMinutes,
    TodHours,
    Sdr,
    Icr,
    Cra,
    Crb
  };
  enum InterruptBit : uint8_t {
    TimerAIrq = 0x01,
    TimerBIrq = 0x02,
    AlarmIrq = 0x04,
    SerialIrq = 0x08,
    FlagIrq = 0x10
  };

  explicit Cia6526(CiaPortLines* lines = nullptr) : Lines(lines) { Reset(); }
  void SetLines(CiaPortLines* lines) { Lines = lines; }
  void Reset();

  uint8_t Read(uint8_t reg);
  uint8_t Peek(uint8_t reg) const;  // without side effects (no ICR clear, no TOD latch)
  void Write(uint8_t reg, uint8_t value);

  // One system clock.
  void Clock() {
    if (Active) ClockTimers();
  }
  void TodPulse();  // one edge of the 50 Hz TOD input
  void SetFlag();   // falling edge on the FLAG pin
  bool Irq() const { return IrqOut; }

  // Levels the CIA drives itself on its ports (inputs read as high).
  uint8_t OwnPortA() const { return static_cast<uint8_t>(PortRegA | ~DdrA); }
  uint8_t OwnPortB() const;
  uint16_t TimerA() const { return CounterA; }
  uint16_t TimerB() const { return CounterB; }

 private:
  void ClockTimers();
  void UpdateActive();
  void Raise(uint8_t bits);
  void TodIncrement();
  void CheckAlarm();
  uint8_t TodRead(int index);

  CiaPortLines* Lines;
  uint8_t PortRegA = 0, PortRegB = 0, DdrA = 0, DdrB = 0;
  uint16_t CounterA = 0xFFFF, LatchA = 0xFFFF, CounterB = 0xFFFF, LatchB = 0xFFFF;
  uint8_t ControlA = 0, ControlB = 0;
  bool OutA = false, OutB = false;      // timer outputs for PB6 and PB7
  bool PulseA = false, PulseB = false;  // a one-cycle pulse is showing
  bool Active = false;
  uint8_t SerialData = 0;
  uint8_t IcrData = 0, IcrMask = 0;
  bool IrqOut = false;

  // TOD: tenths, seconds, minutes, hours (BCD; bit 7 of hours is PM)
  uint8_t Tod[4] = {0, 0, 0, 1};
  uint8_t Alarm[4] = {0, 0, 0, 0};
  uint8_t TodLatch[4] = {};
  bool TodLatched = false;
  bool TodHalted = false;
  uint8_t TodDivider = 0;
};

}  // namespace emulator
