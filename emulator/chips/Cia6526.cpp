/*
 * Advances the chip by one cycle and answers its registers, with all interrupt sources meeting in
 * IcrData. Timer A goes first, its underflow drives the serial port and may count timer B, and the
 * flags are then weighed against IcrMask to raise IrqOut. Register writes leave the output alone
 * until a later ClockChip, while reading the ICR lowers it at once. Busy() decides whether a cycle
 * is worked at all, so new pending state must be added there.
 */
#include "emulator/chips/Cia6526.h"

namespace emulator {

namespace {
constexpr uint8_t CraCountCnt = 0x20, CraSerialOut = 0x40, CraTod50Hz = 0x80;
constexpr uint8_t CrbModeMask = 0x60, CrbCountCnt = 0x20, CrbCountsA = 0x40, CrbAlarm = 0x80;
// Interrupt control: bit 7 reads "the output is raised" and, written, sets (1) or clears (0)
// the mask bits given in bits 0-4.
constexpr uint8_t IcrAny = 0x80, IcrSetMask = 0x80, IcrSources = 0x1F;
// Timer outputs on port B: A on PB6, B on PB7.
constexpr uint8_t Pb6 = 0x40, Pb7 = 0x80;
constexpr uint8_t RegisterMask = 0x0F;  // 16 registers, mirrored
}  // namespace

// Model and Lines are kept. With DdrA at 0 every pin of port A is an input and OwnPortA gives
// 0xFF.
void Cia6526::Reset() {
  PortRegA = PortRegB = DdrA = DdrB = 0;
  A.Reset();
  B.Reset();
  Serial.Reset();
  Tod.Reset();
  IcrData = IcrMask = 0;
  IrqOut = IrqComing = false;
  UnderflowsSeen = 0;
}

void Cia6526::ClockChip() {
  // Handled before the flags are weighed below; after them, the 6526's output would rise in the
  // same cycle as the flag.
  if (IrqComing) {
    IrqComing = false;
    IrqOut = true;
  }
  // Timer A counts phi2 while started; in CNT mode it counts the CNT edges the shift register
  // makes (nothing else drives CNT on the board).
  const bool aPhi2 = (A.Control & CiaTimer::Start) && !(A.Control & CraCountCnt);
  const bool underflowA = A.Clock(aPhi2);
  bool cntRose = false;
  if (underflowA && (A.Control & CraSerialOut)) {
    if (Serial.TimerUnderflow(&cntRose)) Raise(SerialIrq);
  }
  bool countB = false;
  if (B.Control & CiaTimer::Start) {
    switch (B.Control & CrbModeMask) {
      case 0:
        countB = true;
        break;
      case CrbCountCnt:
        countB = cntRose;
        break;
      case CrbCountsA:
        countB = underflowA;
        break;
      default:  // A's underflows while CNT is high
        countB = underflowA && Serial.Cnt;
        break;
    }
  }
  const bool underflowB = B.Clock(countB);
  // The flags follow the underflow (the reload) by a cycle.
  Raise(UnderflowsSeen);
  // Stored after the Raise above, so an underflow in cycle n sets its flag in n+1; a 6526 then
  // raises the output in n+2, an 8521 in n+1.
  UnderflowsSeen = static_cast<uint8_t>((underflowA ? TimerAIrq : 0) | (underflowB ? TimerBIrq : 0));
  if (!IrqOut && !IrqComing && (IcrData & IcrMask)) {
    if (Model == CiaModel::Mos6526) {
      IrqComing = true;
    } else {
      IrqOut = true;
    }
  }
}

uint8_t Cia6526::OwnPortB() const {
  // Input pins read high: PortRegB 0x05 with DdrB 0x0F gives 0x05 | 0xF0 = 0xF5. A timer output
  // switched on below replaces its bit whatever the direction register says.
  uint8_t v = static_cast<uint8_t>(PortRegB | ~DdrB);
  if (A.Control & CiaTimer::PbOn) v = static_cast<uint8_t>((v & ~Pb6) | (A.Out() ? Pb6 : 0));
  if (B.Control & CiaTimer::PbOn) v = static_cast<uint8_t>((v & ~Pb7) | (B.Out() ? Pb7 : 0));
  return v;
}

uint8_t Cia6526::Peek(uint8_t reg) const {
  switch (reg & RegisterMask) {
    case Pra:
      return OwnPortA();
    case Prb:
      return OwnPortB();
    case Ddra:
      return DdrA;
    case Ddrb:
      return DdrB;
    case TaLo:
      return static_cast<uint8_t>(A.Counter);
    case TaHi:
      return static_cast<uint8_t>(A.Counter >> 8);
    case TbLo:
      return static_cast<uint8_t>(B.Counter);
    case TbHi:
      return static_cast<uint8_t>(B.Counter >> 8);
    case TodTenths:
    case TodSeconds:
    case TodMinutes:
    case TodHours:
      return Tod.Peek((reg & RegisterMask) - TodTenths);
    case Sdr:
      return Serial.Data;
    case Icr:
      return static_cast<uint8_t>(IcrData | (IrqOut ? IcrAny : 0));
    case Cra:
      return A.Control;
    default:
      return B.Control;
  }
}

uint8_t Cia6526::Read(uint8_t reg) {
  reg &= RegisterMask;
  switch (reg) {
    case Pra:
      return Lines ? Lines->PortA(OwnPortA(), OwnPortB()) : OwnPortA();
    case Prb:
      return Lines ? Lines->PortB(OwnPortA(), OwnPortB()) : OwnPortB();
    case TodTenths:
    case TodSeconds:
    case TodMinutes:
    case TodHours:
      return Tod.Read(reg - TodTenths);
    case Icr: {
      uint8_t v = static_cast<uint8_t>(IcrData | (IrqOut ? IcrAny : 0));
      IcrData = 0;
      // Also cancels an output due next cycle. UnderflowsSeen stays, so an underflow still on its
      // way sets its flag after this read.
      IrqOut = IrqComing = false;
      return v;
    }
    default:
      return Peek(reg);
  }
}

void Cia6526::Write(uint8_t reg, uint8_t value) {
  reg &= RegisterMask;
  switch (reg) {
    case Pra:
      PortRegA = value;
      break;
    case Prb:
      PortRegB = value;
      break;
    case Ddra:
      DdrA = value;
      break;
    case Ddrb:
      DdrB = value;
      break;
    case TaLo:
      A.WriteLatchLow(value);
      break;
    case TaHi:
      A.WriteLatchHigh(value);
      break;
    case TbLo:
      B.WriteLatchLow(value);
      break;
    case TbHi:
      B.WriteLatchHigh(value);
      break;
    case TodTenths:
    case TodSeconds:
    case TodMinutes:
    case TodHours:
      if (Tod.Write(reg - TodTenths, value, (B.Control & CrbAlarm) != 0)) Raise(AlarmIrq);
      break;
    case Sdr:
      Serial.Write(value, (A.Control & CraSerialOut) != 0);
      break;
    case Icr:
      if (value & IcrSetMask) {
        IcrMask |= value & IcrSources;
      } else {
        // Writing 0x01 to a mask of 0x1B leaves 0x1B & 0x1E = 0x1A. An output already raised stays
        // up until the ICR is read.
        IcrMask &= ~value & IcrSources;
      }
      break;
    case Cra:
      // Compared before WriteControl replaces the old value; rewriting CRA with bit 6 unchanged
      // must not stop a byte in flight.
      if ((value ^ A.Control) & CraSerialOut) Serial.SetOutput((value & CraSerialOut) != 0);
      A.WriteControl(value);
      break;
    case Crb:
      B.WriteControl(value);
      break;
  }
}

void Cia6526::TodPulse() {
  // The board pulses after clocking the chip, so the alarm flag is weighed in the next cycle.
  if (Tod.Pulse((A.Control & CraTod50Hz) != 0)) Raise(AlarmIrq);
}

void Cia6526::SetFlag() {
  Raise(FlagIrq);
}

}  // namespace emulator
