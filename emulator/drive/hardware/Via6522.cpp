/*
 * Emulates the 6522 by jumping from event to event: the countdown set by Schedule() covers cycles
 * in which only the timers count, and ClockOne() carries out the cycle where something happens.
 * Read() and Write() bring the counters up to date, act on the register and then schedule anew,
 * since the access may have started or stopped something. The input setters turn edges into flags
 * and can latch a port. Changed() tells the wired-up side that the driven levels may be new.
 */
#include "emulator/drive/hardware/Via6522.h"

namespace emulator {

void Via6522::Reset() {
  OutA = OutB = DdrA = DdrB = 0;
  LatchedA = LatchedB = 0;
  AuxControl = PeripheralControl = 0;
  Flags = Enable = 0;
  T1Armed = T2Armed = false;
  T1Load = T2Load = false;
  Pb7 = true;
  ShiftMode = 0;
  ShiftBusy = false;
  ShiftCount = 0;
  ShiftClock = true;
  Ca2PulseLow = false;
  UpdateControlOutputs();
  Schedule();
  Changed();
}

void Via6522::ClockOne() {
  // Loading takes a cycle of its own in place of a count: free-running with a latch of 2, timer 1
  // shows 2, 1, 0, $FFFF and then 2 again, a period of 4 cycles.
  if (T1Load) {
    T1Load = false;
    Counter1 = Latch1;
  } else if (Counter1-- == 0) {
    Timer1Expired();
  }
  if (T2Load) {
    T2Load = false;
  } else if (!(AuxControl & 0x20) && Counter2-- == 0) {
    Timer2Expired();
  }
  if (ShiftMode && ShiftBusy) ClockShift();
  if (Ca2PulseLow) EndCa2Pulse();
}

// A counter at N expires in clock N + 1 from now, hence the + 1. Timer 2 is an event only while
// armed, as its running out changes nothing otherwise.
void Via6522::Schedule() {
  uint32_t next = T1Load ? 1u : Counter1 + 1u;
  if (T2Load) next = 1;
  if (!(AuxControl & 0x20) && T2Armed && Counter2 + 1u < next) next = Counter2 + 1u;
  // Skip() moves neither the shift timer nor the shift clock, so a running shift needs every
  // cycle; modes 3 and 7 wait for CB1 instead.
  if ((ShiftMode && ShiftBusy && ShiftMode != 3 && ShiftMode != 7) || Ca2PulseLow) next = 1;
  Countdown = Span = next;
}

uint8_t Via6522::OutputB() const {
  uint8_t levels = static_cast<uint8_t>(OutB | ~DdrB);
  // PB7 follows timer 1 whatever DDRB says: OutB $05 with DDRB $0F gives $F5, and $75 while the
  // timer holds PB7 low.
  if (AuxControl & 0x80) levels = static_cast<uint8_t>((levels & 0x7F) | (Pb7 ? 0x80 : 0));
  return levels;
}

// CA2 and CB2 as outputs, from the PCR (handshake and pulse modes keep their current level).
void Via6522::UpdateControlOutputs() {
  switch ((PeripheralControl >> 1) & 7) {
    case 6:
      Ca2Level = false;
      break;
    case 7:
      Ca2Level = true;
      break;
    case 4:
    case 5:
      break;
    default:
      Ca2Level = true;  // an input: the pin floats high as far as we drive it
      break;
  }
  // Shifting out takes CB2 away from the PCR: the pin shows bit 7, so writing the shift register
  // puts the first bit out before any clock.
  if (ShiftMode >= 4) {
    Cb2Level = (ShiftReg & 0x80) != 0;
    return;
  }
  switch ((PeripheralControl >> 5) & 7) {
    case 6:
      Cb2Level = false;
      break;
    case 7:
      Cb2Level = true;
      break;
    case 4:
    case 5:
      break;
    default:
      Cb2Level = true;
      break;
  }
}

uint8_t Via6522::ReadPortA() {
  if (AuxControl & 0x01) return LatchedA;
  return Lines ? Lines->PortA(OutputA()) : OutputA();
}

// Port B reads the output register on its output pins, the pins elsewhere.
uint8_t Via6522::ReadPortB() {
  uint8_t pins = (AuxControl & 0x02) ? LatchedB : (Lines ? Lines->PortB(OutputB()) : OutputB());
  uint8_t outputs = DdrB;
  uint8_t value = OutB;
  if (AuxControl & 0x80) {
    outputs |= 0x80;
    value = static_cast<uint8_t>((value & 0x7F) | (Pb7 ? 0x80 : 0));
  }
  return static_cast<uint8_t>((value & outputs) | (pins & ~outputs));
}

// A read or write of port A clears CA1's flag and CA2's (unless CA2 is an independent input)
// and starts the handshake or pulse on CA2.
void Via6522::TouchPortA(bool handshake) {
  ClearFlags(Ca1Irq | (Ca2Independent() ? 0 : Ca2Irq));
  if (!handshake) return;
  const int mode = (PeripheralControl >> 1) & 7;
  // Mode 4 holds CA2 low until SetCa1() sees the active edge; mode 5 lets ClockOne() raise it in
  // the next clock.
  if (mode == 4 || mode == 5) {
    Ca2Level = false;
    Ca2PulseLow = mode == 5;
    Changed();
  }
}

void Via6522::TouchPortB() { ClearFlags(Cb1Irq | (Cb2Independent() ? 0 : Cb2Irq)); }

void Via6522::EndCa2Pulse() {
  Ca2PulseLow = false;
  Ca2Level = true;
  Changed();
}

uint8_t Via6522::Read(uint8_t reg) {
  CatchUp();
  const uint8_t value = ReadRegister(reg);
  Schedule();
  return value;
}

uint8_t Via6522::ReadRegister(uint8_t reg) {
  switch (reg & 0x0F) {
    case Orb:
      TouchPortB();
      return ReadPortB();
    case Ora:
      TouchPortA(true);
      return ReadPortA();
    case OraNoHandshake:
      return ReadPortA();
    case T1CL:
      ClearFlags(T1Irq);
      return static_cast<uint8_t>(Counter1);
    case T2CL:
      ClearFlags(T2Irq);
      return static_cast<uint8_t>(Counter2);
    case Sr:
      ClearFlags(SrIrq);
      if (ShiftMode) {
        ShiftBusy = true;
        ShiftCount = 0;
        ShiftTimer = Latch2Low;
      }
      return ShiftReg;
    default:
      return Peek(reg);
  }
}

// The port registers show what this chip drives, not levels pulled by the wires. Timer1() and
// Timer2() subtract the elapsed cycles, so the counters read right without a CatchUp().
uint8_t Via6522::Peek(uint8_t reg) const {
  switch (reg & 0x0F) {
    case Orb:
      return static_cast<uint8_t>((OutB & DdrB) | (OutputB() & ~DdrB));
    case Ora:
    case OraNoHandshake:
      return OutputA();
    case Ddrb:
      return DdrB;
    case Ddra:
      return DdrA;
    case T1CL:
      return static_cast<uint8_t>(Timer1());
    case T1CH:
      return static_cast<uint8_t>(Timer1() >> 8);
    case T1LL:
      return static_cast<uint8_t>(Latch1);
    case T1LH:
      return static_cast<uint8_t>(Latch1 >> 8);
    case T2CL:
      return static_cast<uint8_t>(Timer2());
    case T2CH:
      return static_cast<uint8_t>(Timer2() >> 8);
    case Sr:
      return ShiftReg;
    case Acr:
      return AuxControl;
    case Pcr:
      return PeripheralControl;
    case Ifr:
      return static_cast<uint8_t>(Flags | (Irq() ? 0x80 : 0));
    default:  // Ier
      return static_cast<uint8_t>(Enable | 0x80);
  }
}

// CatchUp() must come first: Skip() looks at AuxControl to see whether timer 2 counts cycles, so
// those already past are taken off before a write can change that bit.
void Via6522::Write(uint8_t reg, uint8_t value) {
  CatchUp();
  WriteRegister(reg, value);
  Schedule();
}

void Via6522::WriteRegister(uint8_t reg, uint8_t value) {
  switch (reg & 0x0F) {
    case Orb:
      OutB = value;
      TouchPortB();
      if (((PeripheralControl >> 5) & 7) == 4 || ((PeripheralControl >> 5) & 7) == 5) Cb2Level = false;
      Changed();
      break;
    case Ora:
      OutA = value;
      TouchPortA(true);
      Changed();
      break;
    case OraNoHandshake:
      OutA = value;
      Changed();
      break;
    case Ddrb:
      DdrB = value;
      Changed();
      break;
    case Ddra:
      DdrA = value;
      Changed();
      break;
    case T1CL:
    case T1LL:
      Latch1 = static_cast<uint16_t>((Latch1 & 0xFF00) | value);
      break;
    case T1CH:
      // The counter takes the whole latch at the next clock: $34 to T1CL and then $12 here start
      // it from $1234.
      Latch1 = static_cast<uint16_t>((Latch1 & 0x00FF) | value << 8);
      ClearFlags(T1Irq);
      T1Load = true;
      T1Armed = true;
      if (AuxControl & 0x80) {
        Pb7 = false;  // PB7 goes low for the time the timer runs
        Changed();
      }
      break;
    case T1LH:
      Latch1 = static_cast<uint16_t>((Latch1 & 0x00FF) | value << 8);
      ClearFlags(T1Irq);
      break;
    case T2CL:
      Latch2Low = value;
      break;
    case T2CH:
      Counter2 = static_cast<uint16_t>(Latch2Low | value << 8);
      ClearFlags(T2Irq);
      T2Load = true;
      T2Armed = true;
      break;
    case Sr:
      ShiftReg = value;
      ClearFlags(SrIrq);
      if (ShiftMode) {
        ShiftBusy = true;
        ShiftCount = 0;
        ShiftTimer = Latch2Low;
      }
      UpdateControlOutputs();
      Changed();
      break;
    case Acr: {
      const bool pb7Was = (AuxControl & 0x80) != 0;
      AuxControl = value;
      ShiftMode = static_cast<uint8_t>((value >> 2) & 7);
      if (!ShiftMode) ShiftBusy = false;
      // A newly enabled PB7 output starts high until T1CH is written; if it was on already, a
      // running wave keeps its level.
      if ((value & 0x80) && !pb7Was) Pb7 = true;
      UpdateControlOutputs();
      Changed();
      break;
    }
    case Pcr:
      PeripheralControl = value;
      // A pulse still running would otherwise raise CA2 in the next clock, even if the new mode
      // holds it low.
      Ca2PulseLow = false;
      UpdateControlOutputs();
      Changed();
      break;
    case Ifr:
      ClearFlags(value & 0x7F);
      break;
    default:  // Ier
      // Bit 7 says whether the ones set or clear: $C0 enables timer 1's interrupt, $40 disables
      // it, and the other enables stay.
      if (value & 0x80)
        Enable |= value & 0x7F;
      else
        Enable = static_cast<uint8_t>(Enable & ~value);
      break;
  }
}

void Via6522::Timer1Expired() {
  if (T1Armed) {
    Flags |= T1Irq;
    if (AuxControl & 0x80) {
      Pb7 = !Pb7;  // one-shot: back high; free-running: a square wave
      Changed();
    }
  }
  if (AuxControl & 0x40) {
    T1Load = true;  // the latch comes back in the next cycle
  } else {
    // The counter runs on and passes zero again 65536 cycles later; disarmed, it then neither
    // flags nor touches PB7.
    T1Armed = false;
  }
}

void Via6522::Timer2Expired() {
  if (T2Armed) {
    Flags |= T2Irq;
    T2Armed = false;
  }
}

// Decremented before the test, unlike when counting cycles: a value of 3 flags at the third pulse.
void Via6522::PulsePb6() {
  if (!(AuxControl & 0x20)) return;
  // The pulse counter flags when it reaches zero and goes on counting.
  if (--Counter2 == 0) Timer2Expired();
}

// Shift register clocked by timer 2's low byte or by the system clock; one bit every two
// half-periods, CB1 showing the clock.
void Via6522::ClockShift() {
  if (ShiftMode == 3 || ShiftMode == 7) return;  // external clock on CB1
  if (ShiftMode == 2 || ShiftMode == 6) {
    ShiftClock = !ShiftClock;
    if (ShiftClock) ShiftBit();
    return;
  }
  // A half-period is Latch2Low + 1 clocks: with 3 the shift clock toggles every 4 cycles and a bit
  // moves every 8.
  if (ShiftTimer-- != 0) return;
  ShiftTimer = Latch2Low;
  ShiftClock = !ShiftClock;
  if (ShiftClock) ShiftBit();
}

void Via6522::ShiftBit() {
  if (ShiftMode >= 4) {
    ShiftReg = static_cast<uint8_t>(ShiftReg << 1 | ShiftReg >> 7);  // shifting out recirculates
  } else {
    ShiftReg = static_cast<uint8_t>(ShiftReg << 1 | (Cb2In ? 1 : 0));
  }
  UpdateControlOutputs();
  // Eight rotations bring an outgoing byte back to where it began. Modes other than 4 then stop
  // until the shift register is read or written again.
  if (++ShiftCount == 8) {
    ShiftCount = 0;
    if (ShiftMode == 4) return;  // free-running: no flag, it never stops
    Flags |= SrIrq;
    ShiftBusy = false;
    ShiftClock = true;
  }
}

void Via6522::SetCa1(bool level) {
  if (level == Ca1In) return;
  Ca1In = level;
  const bool active = (PeripheralControl & 0x01) ? level : !level;
  if (!active) return;
  Flags |= Ca1Irq;
  if (AuxControl & 0x01) LatchedA = Lines ? Lines->PortA(OutputA()) : OutputA();
  if (((PeripheralControl >> 1) & 7) == 4 && !Ca2Level) {
    Ca2Level = true;  // handshake: the data was taken
    Changed();
  }
}

void Via6522::SetCb1(bool level) {
  if (level == Cb1In) return;
  Cb1In = level;
  // Comes ahead of the PCR's edge choice, so a bit shifts on the edge its mode needs even when the
  // flag wants the other one.
  if ((ShiftMode == 3 && level) || (ShiftMode == 7 && !level)) {
    if (ShiftBusy) ShiftBit();
  }
  const bool active = (PeripheralControl & 0x10) ? level : !level;
  if (!active) return;
  Flags |= Cb1Irq;
  if (AuxControl & 0x02) LatchedB = Lines ? Lines->PortB(OutputB()) : OutputB();
  if (((PeripheralControl >> 5) & 7) == 4 && !Cb2Level) {
    Cb2Level = true;
    Changed();
  }
}

void Via6522::SetCa2(bool level) {
  if (level == Ca2In) return;
  Ca2In = level;
  const int mode = (PeripheralControl >> 1) & 7;
  if (mode >= 4) return;  // an output
  const bool positive = (mode & 2) != 0;
  if (level == positive) Flags |= Ca2Irq;
}

void Via6522::SetCb2(bool level) {
  if (level == Cb2In) return;
  // Stored before the mode check, because ShiftBit() samples it when shifting in.
  Cb2In = level;
  const int mode = (PeripheralControl >> 5) & 7;
  if (mode >= 4 || ShiftMode) return;
  const bool positive = (mode & 2) != 0;
  if (level == positive) Flags |= Cb2Irq;
}

}  // namespace emulator
