#pragma once
// MOS 6526 Complex Interface Adapter (or its successor 8521): two 8-bit ports, timers A and B,
// the serial shift register, the time-of-day clock with alarm and the interrupt control
// register. The board clocks it once per system cycle, after the CPU's access in that cycle,
// and pulses its TOD input at 50 Hz.
//
// Interrupts: a source sets its flag in the ICR in the cycle it fires; the 6526 raises bit 7
// and its IRQ output one cycle later, the 8521 in the same cycle. Reading the ICR returns the
// flags and clears them, and takes the output (and one about to rise) back. Enabling a source
// whose flag is set raises the output as the flag would.
#include <cstdint>

#include "emulator/chips/CiaSerial.h"
#include "emulator/chips/CiaTimer.h"
#include "emulator/chips/CiaTod.h"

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

enum class CiaModel : uint8_t {
  Mos6526,  // "old": the interrupt output a cycle after the flag
  Mos8521   // "new": the interrupt output with the flag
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
  void SetModel(CiaModel model) { Model = model; }
  CiaModel GetModel() const { return Model; }
  void Reset();

  uint8_t Read(uint8_t reg);
  uint8_t Peek(uint8_t reg) const;  // without side effects (no ICR clear, no TOD latch)
  void Write(uint8_t reg, uint8_t value);

  // One system clock.
  void Clock() {
    if (Busy()) ClockChip();
  }
  void TodPulse();  // one edge of the 50 Hz TOD input
  void SetFlag();   // falling edge on the FLAG pin
  bool Irq() const { return IrqOut; }

  // Levels the CIA drives itself on its ports (inputs read as high).
  uint8_t OwnPortA() const { return static_cast<uint8_t>(PortRegA | ~DdrA); }
  uint8_t OwnPortB() const;
  uint16_t TimerA() const { return A.Counter; }
  uint16_t TimerB() const { return B.Counter; }
  // The serial port lines as the CIA drives them (high where it does not).
  bool CntLine() const { return Serial.Cnt; }
  bool SpLine() const { return Serial.Sp; }

 private:
  bool Busy() const {
    return (A.Control & CiaTimer::Start) || (B.Control & CiaTimer::Start) || !A.Idle() || !B.Idle() ||
           IrqComing || UnderflowsSeen || (!IrqOut && (IcrData & IcrMask)) || Serial.Busy();
  }
  void ClockChip();
  void Raise(uint8_t bits) { IcrData |= bits; }
  bool CountsCnt(const CiaTimer& t) const;

  CiaPortLines* Lines;
  CiaModel Model = CiaModel::Mos6526;
  uint8_t PortRegA = 0, PortRegB = 0, DdrA = 0, DdrB = 0;
  CiaTimer A, B;
  CiaSerial Serial;
  CiaTod Tod;
  uint8_t IcrData = 0, IcrMask = 0;
  bool IrqOut = false;
  bool IrqComing = false;
  uint8_t UnderflowsSeen = 0;  // timer underflows of the last cycle, on their way to the ICR  // the 6526's output rises next cycle
};

}  // namespace emulator
