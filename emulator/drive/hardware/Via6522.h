#pragma once
// MOS 6522 Versatile Interface Adapter: two 8-bit ports with input latching, the control
// lines CA1/CA2 and CB1/CB2 with their handshakes, timer 1 (one-shot or free-running, with
// PB7 output), timer 2 (one-shot or counting PB6 pulses), the shift register and the
// interrupt flag and enable registers. The board clocks it once per cycle, after the
// processor's access of that cycle.
//
// Timing, counted from the cycle of the write that starts a timer with the value N:
// the counter shows N from the next cycle on and counts down one a cycle; timer 1 sets its
// flag in the cycle after it showed 0 (it shows $FFFF then), i.e. N + 1.5 cycles after the
// write as the data sheet says, and when free-running it reloads N in the cycle after that,
// so its period is N + 2. Timer 2 sets its flag the same way once and then counts on.
#include <cstdint>

namespace emulator {

// What is wired to a VIA. The port calls get the levels the VIA drives itself (output
// register where the pin is an output, high where it is an input) and return the pin levels.
// OutputsChanged() is called after a write that may change a port output or CA2/CB2.
class ViaPortLines {
 public:
  virtual ~ViaPortLines() = default;
  virtual uint8_t PortA(uint8_t driven) { return driven; }
  virtual uint8_t PortB(uint8_t driven) { return driven; }
  virtual void OutputsChanged() {}
};

class Via6522 {
 public:
  enum Register : uint8_t { Orb, Ora, Ddrb, Ddra, T1CL, T1CH, T1LL, T1LH, T2CL, T2CH, Sr, Acr, Pcr, Ifr, Ier, OraNoHandshake };
  enum InterruptBit : uint8_t { Ca2Irq = 0x01, Ca1Irq = 0x02, SrIrq = 0x04, Cb2Irq = 0x08, Cb1Irq = 0x10, T2Irq = 0x20, T1Irq = 0x40 };

  explicit Via6522(ViaPortLines* lines = nullptr) : Lines(lines) { Reset(); }
  void SetLines(ViaPortLines* lines) { Lines = lines; }
  // The RESET line clears every register but the timers, their latches and the shift register.
  void Reset();

  uint8_t Read(uint8_t reg);
  uint8_t Peek(uint8_t reg) const;  // without side effects (no flag is cleared)
  void Write(uint8_t reg, uint8_t value);

  // One cycle. Between events (a timer running out or reloading, a shift, the end of a CA2
  // pulse) only a countdown moves; the counters catch up at the event or when read.
  void Clock() {
    if (--Countdown == 0) Catch();
  }

  // Input lines driven from outside; an edge the PCR selects sets the flag (and latches a port).
  void SetCa1(bool level);
  void SetCb1(bool level);
  void SetCa2(bool level);  // only while CA2 is an input
  void SetCb2(bool level);  // only while CB2 is an input
  // A falling edge on PB6 (timer 2's pulse counting).
  void PulsePb6();

  bool Irq() const { return (Flags & Enable & 0x7F) != 0; }
  // The levels the VIA drives on its ports (inputs high) and on CA2/CB2 (inputs high).
  uint8_t OutputA() const { return static_cast<uint8_t>(OutA | ~DdrA); }
  uint8_t OutputB() const;
  bool Ca2Out() const { return Ca2Level; }
  bool Cb2Out() const { return Cb2Level; }
  uint16_t Timer1() const { return static_cast<uint16_t>(Counter1 - Elapsed()); }
  uint16_t Timer2() const { return (AuxControl & 0x20) ? Counter2 : static_cast<uint16_t>(Counter2 - Elapsed()); }

 private:
  uint8_t ReadRegister(uint8_t reg);
  void WriteRegister(uint8_t reg, uint8_t value);
  // The cycle-by-cycle step, for the cycle of an event.
  void ClockOne();
  void Catch() {
    Skip(Span - 1);
    ClockOne();
    Schedule();
  }
  // Counts `cycles` in which nothing happens but the counters going down.
  void Skip(uint32_t cycles) {
    Counter1 = static_cast<uint16_t>(Counter1 - cycles);
    if (!(AuxControl & 0x20)) Counter2 = static_cast<uint16_t>(Counter2 - cycles);
  }
  void CatchUp() {
    Skip(Elapsed());
    Span = Countdown;
  }
  // Sets the countdown to the next event.
  void Schedule();
  uint32_t Elapsed() const { return Span - Countdown; }
  void Timer1Expired();
  void Timer2Expired();
  void ClockShift();
  void ShiftBit();
  void EndCa2Pulse();
  void ClearFlags(uint8_t bits) { Flags = static_cast<uint8_t>(Flags & ~bits); }
  void UpdateControlOutputs();
  void Changed() {
    if (Lines) Lines->OutputsChanged();
  }
  uint8_t ReadPortA();
  uint8_t ReadPortB();
  void TouchPortA(bool handshake);
  void TouchPortB();
  bool Ca2Independent() const { return (PeripheralControl & 0x0A) == 0x02; }
  bool Cb2Independent() const { return (PeripheralControl & 0xA0) == 0x20; }

  ViaPortLines* Lines;
  uint8_t OutA = 0, OutB = 0, DdrA = 0, DdrB = 0;
  uint8_t LatchedA = 0, LatchedB = 0;
  uint16_t Counter1 = 0xFFFF, Latch1 = 0xFFFF, Counter2 = 0xFFFF;
  uint8_t Latch2Low = 0xFF;
  bool T1Load = false, T2Load = false;
  bool T1Armed = false, T2Armed = false;
  bool Pb7 = true;  // timer 1's PB7 output
  uint8_t AuxControl = 0, PeripheralControl = 0;
  uint8_t Flags = 0, Enable = 0;
  uint8_t ShiftReg = 0;
  uint8_t ShiftMode = 0;  // ACR bits 2-4
  bool ShiftBusy = false;
  int ShiftCount = 0;
  bool ShiftClock = true;  // CB1 as the shift clock output
  uint16_t ShiftTimer = 0;
  bool Ca1In = true, Cb1In = true, Ca2In = true, Cb2In = true;
  bool Ca2Level = true, Cb2Level = true;
  bool Ca2PulseLow = false;
  uint32_t Countdown = 1, Span = 1;
};

}  // namespace emulator
