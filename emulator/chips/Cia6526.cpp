#include "emulator/chips/Cia6526.h"

namespace emulator {

namespace {
constexpr uint8_t Start = 0x01, PbOn = 0x02, OutToggle = 0x04, OneShot = 0x08, ForceLoad = 0x10;
constexpr uint8_t CraCountCnt = 0x20, CraTod50Hz = 0x80;
constexpr uint8_t CrbModeMask = 0x60, CrbCountsA = 0x40, CrbAlarm = 0x80;
// Interrupt control: bit 7 reads "some enabled source fired" and, written, sets (1) or
// clears (0) the mask bits given in bits 0-4.
constexpr uint8_t IcrAny = 0x80, IcrSetMask = 0x80, IcrSources = 0x1F;
// Timer outputs on port B: A on PB6, B on PB7.
constexpr uint8_t Pb6 = 0x40, Pb7 = 0x80;
constexpr uint8_t TodPm = 0x80, TodHourMask = 0x1F;  // the hours register
constexpr uint8_t RegisterMask = 0x0F;               // 16 registers, mirrored

uint8_t BcdIncrement(uint8_t v) {
  return (v & 0x0F) == 9 ? static_cast<uint8_t>((v & 0xF0) + 0x10) : v + 1;
}
}  // namespace

void Cia6526::Reset() {
  PortRegA = PortRegB = DdrA = DdrB = 0;
  CounterA = LatchA = CounterB = LatchB = 0xFFFF;
  ControlA = ControlB = 0;
  OutA = OutB = PulseA = PulseB = false;
  Active = false;
  SerialData = 0;
  IcrData = IcrMask = 0;
  IrqOut = false;
  Tod[0] = Tod[1] = Tod[2] = 0;
  Tod[3] = 1;
  for (auto& a : Alarm) a = 0;
  TodLatched = TodHalted = false;
  TodDivider = 0;
}

void Cia6526::UpdateActive() {
  bool aRuns = (ControlA & Start) && !(ControlA & CraCountCnt);
  bool bRuns = (ControlB & Start) && (ControlB & CrbModeMask) == 0;
  Active = aRuns || bRuns || PulseA || PulseB;
}

void Cia6526::Raise(uint8_t bits) {
  IcrData |= bits;
  if (IcrData & IcrMask) IrqOut = true;
}

void Cia6526::ClockTimers() {
  if (PulseA) PulseA = OutA = false;
  if (PulseB) PulseB = OutB = false;

  bool underflowA = false;
  if ((ControlA & Start) && !(ControlA & CraCountCnt)) {
    if (CounterA == 0) {
      underflowA = true;
      CounterA = LatchA;
      if (ControlA & OutToggle) {
        OutA = !OutA;
      } else {
        OutA = PulseA = true;
      }
      if (ControlA & OneShot) ControlA &= ~Start;
      Raise(TimerAIrq);
    } else {
      --CounterA;
    }
  }

  if (ControlB & Start) {
    // Modes 10 and 11 count timer A underflows; CNT is pulled high on the board.
    uint8_t mode = ControlB & CrbModeMask;
    bool count = mode == 0 || ((mode & CrbCountsA) && underflowA);
    if (count) {
      if (CounterB == 0) {
        CounterB = LatchB;
        if (ControlB & OutToggle) {
          OutB = !OutB;
        } else {
          OutB = PulseB = true;
        }
        if (ControlB & OneShot) ControlB &= ~Start;
        Raise(TimerBIrq);
      } else {
        --CounterB;
      }
    }
  }
  UpdateActive();
}

uint8_t Cia6526::OwnPortB() const {
  uint8_t v = static_cast<uint8_t>(PortRegB | ~DdrB);
  if (ControlA & PbOn) v = static_cast<uint8_t>((v & ~Pb6) | (OutA ? Pb6 : 0));
  if (ControlB & PbOn) v = static_cast<uint8_t>((v & ~Pb7) | (OutB ? Pb7 : 0));
  return v;
}

uint8_t Cia6526::TodRead(int index) {
  // Reading hours freezes the readout until tenths are read, so that a time read
  // hours first never tears.
  if (index == 3) {
    for (int i = 0; i < 4; ++i) TodLatch[i] = Tod[i];
    TodLatched = true;
    return TodLatch[3];
  }
  uint8_t v = TodLatched ? TodLatch[index] : Tod[index];
  if (index == 0) TodLatched = false;
  return v;
}

uint8_t Cia6526::Peek(uint8_t reg) const {
  switch (reg & RegisterMask) {
    case Pra:
      return static_cast<uint8_t>(PortRegA | ~DdrA);
    case Prb:
      return OwnPortB();
    case Ddra:
      return DdrA;
    case Ddrb:
      return DdrB;
    case TaLo:
      return static_cast<uint8_t>(CounterA);
    case TaHi:
      return static_cast<uint8_t>(CounterA >> 8);
    case TbLo:
      return static_cast<uint8_t>(CounterB);
    case TbHi:
      return static_cast<uint8_t>(CounterB >> 8);
    case TodTenths:
    case TodSeconds:
    case TodMinutes:
    case TodHours:
      return TodLatched ? TodLatch[(reg & RegisterMask) - TodTenths] : Tod[(reg & RegisterMask) - TodTenths];
    case Sdr:
      return SerialData;
    case Icr:
      return static_cast<uint8_t>(IcrData | (IrqOut ? IcrAny : 0));
    case Cra:
      return static_cast<uint8_t>(ControlA & ~ForceLoad);
    default:
      return static_cast<uint8_t>(ControlB & ~ForceLoad);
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
      return TodRead(reg - TodTenths);
    case Icr: {
      uint8_t v = static_cast<uint8_t>(IcrData | (IrqOut ? IcrAny : 0));
      IcrData = 0;
      IrqOut = false;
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
      LatchA = static_cast<uint16_t>((LatchA & 0xFF00) | value);
      break;
    case TaHi:
      LatchA = static_cast<uint16_t>((LatchA & 0x00FF) | (value << 8));
      if (!(ControlA & Start)) CounterA = LatchA;
      break;
    case TbLo:
      LatchB = static_cast<uint16_t>((LatchB & 0xFF00) | value);
      break;
    case TbHi:
      LatchB = static_cast<uint16_t>((LatchB & 0x00FF) | (value << 8));
      if (!(ControlB & Start)) CounterB = LatchB;
      break;
    case TodTenths:
    case TodSeconds:
    case TodMinutes:
    case TodHours: {
      int index = reg - TodTenths;
      uint8_t masks[4] = {0x0F, 0x7F, 0x7F, 0x9F};
      value &= masks[index];
      if (ControlB & CrbAlarm) {
        Alarm[index] = value;
      } else {
        Tod[index] = value;
        // Writing hours stops the clock until tenths are written, so that a time
        // set hours first starts as one piece.
        if (index == 3) TodHalted = true;
        if (index == 0) {
          TodHalted = false;
          TodDivider = 0;
        }
      }
      CheckAlarm();
      break;
    }
    case Sdr:
      SerialData = value;
      break;
    case Icr:
      if (value & IcrSetMask) {
        IcrMask |= value & IcrSources;
      } else {
        IcrMask &= ~value & IcrSources;
      }
      if (IcrData & IcrMask) IrqOut = true;
      break;
    case Cra:
      if ((value & Start) && !(ControlA & Start)) OutA = true;  // toggle output starts high
      if (value & ForceLoad) CounterA = LatchA;
      ControlA = value & ~ForceLoad;
      break;
    case Crb:
      if ((value & Start) && !(ControlB & Start)) OutB = true;
      if (value & ForceLoad) CounterB = LatchB;
      ControlB = value & ~ForceLoad;
      break;
  }
  UpdateActive();
}

void Cia6526::TodPulse() {
  if (TodHalted) return;
  uint8_t divider = (ControlA & CraTod50Hz) ? 5 : 6;
  if (++TodDivider < divider) return;
  TodDivider = 0;
  TodIncrement();
  CheckAlarm();
}

void Cia6526::TodIncrement() {
  if (Tod[0] < 9) {
    ++Tod[0];
    return;
  }
  Tod[0] = 0;
  if (Tod[1] != 0x59) {
    Tod[1] = BcdIncrement(Tod[1]);
    return;
  }
  Tod[1] = 0;
  if (Tod[2] != 0x59) {
    Tod[2] = BcdIncrement(Tod[2]);
    return;
  }
  Tod[2] = 0;
  uint8_t pm = Tod[3] & TodPm;
  uint8_t hour = Tod[3] & TodHourMask;
  if (hour == 0x11) {
    Tod[3] = static_cast<uint8_t>(0x12 | (pm ^ TodPm));  // 11:59:59.9 to 12 flips AM/PM
  } else if (hour == 0x12) {
    Tod[3] = static_cast<uint8_t>(0x01 | pm);
  } else {
    Tod[3] = static_cast<uint8_t>(BcdIncrement(hour) | pm);
  }
}

void Cia6526::CheckAlarm() {
  if (Tod[0] == Alarm[0] && Tod[1] == Alarm[1] && Tod[2] == Alarm[2] && Tod[3] == Alarm[3]) Raise(AlarmIrq);
}

void Cia6526::SetFlag() {
  Raise(FlagIrq);
}

}  // namespace emulator
