#include "emulator/chips/C64Board.h"

namespace emulator {

uint8_t SerialBusLines::PortA(uint8_t ownA, uint8_t) {
  // CLK IN (PA6) and DATA IN (PA7) read the lines, which our own CLK OUT (PA4) and
  // DATA OUT (PA5) pull low, and so do the devices.
  uint8_t levels = ownA;
  if (ownA & 0x10) levels &= ~0x40;
  if (ownA & 0x20) levels &= ~0x80;
  if (Devices) {
    Devices->CatchUp(*Now);
    if (Devices->ClockPulled()) levels &= ~0x40;
    if (Devices->DataPulled()) levels &= ~0x80;
  }
  return levels;
}

C64Board::C64Board() {
  Vic.SetMemory(Memory.VicPages(), Memory.ColourRam.data());
  SerialBus.Now = &Cycle;
}

void C64Board::Reset() {
  Memory.ResetPort();
  Vic.Reset();
  Cia1.Reset();
  Cia2.Reset();
  Sid.Reset();
  Keyboard.ReleaseAll();
  UpdateVicBank();
  RestoreNmiEnd = 0;
  if (BusTrap) BusTrap->Reset();
  if (SerialBus.Devices) SerialBus.Devices->Reset();
  Cpu.Reset();
}

void C64Board::RunFrame() {
  Vic.FrameReady = false;
  while (!Vic.FrameReady) {
    const uint16_t pc = Cpu.PC;
    if (BusTrap && BusTrap->Covers(pc) && BusTrap->Serve(*this)) continue;
    Cpu.Step();
  }
  Sid.CatchUp(Cycle);
  if (SerialBus.Devices) SerialBus.Devices->CatchUp(Cycle);
}

void C64Board::UpdateVicBank() {
  Vic.CatchUp();
  Memory.SetVicBank(3 - (Cia2.OwnPortA() & 3));
}

uint8_t C64Board::ReadIo(uint16_t address) {
  switch ((address >> 8) & 0x0F) {
    case 0x0:
    case 0x1:
    case 0x2:
    case 0x3:
      return Vic.Read(address & 0x3F);
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7:
      return Sid.Read(address, Cycle);
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
      // Only four bits exist; the upper ones are what the VIC left on the bus.
      return static_cast<uint8_t>((Memory.ColourRam[address & 0x3FF] & 0x0F) | (Vic.BusValue() & 0xF0));
    case 0xC:
      return Cia1.Read(address & 0x0F);
    case 0xD:
      return Cia2.Read(address & 0x0F);
    default:
      return Vic.BusValue();  // I/O 1 and 2: no cartridge answers
  }
}

void C64Board::WriteIo(uint16_t address, uint8_t value) {
  switch ((address >> 8) & 0x0F) {
    case 0x0:
    case 0x1:
    case 0x2:
    case 0x3:
      Vic.Write(address & 0x3F, value);
      break;
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7:
      if (address == DebugRegister) LastDebugWrite = value;
      Sid.Write(address, value, Cycle);
      break;
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
      Memory.ColourRam[address & 0x3FF] = value & 0x0F;
      break;
    case 0xC:
      Cia1.Write(address & 0x0F, value);
      // PB4 drives the VIC's light pen input as well.
      if ((address & 0x0F) == Cia6526::Prb || (address & 0x0F) == Cia6526::Ddrb) Vic.LightPen(!(Cia1.OwnPortB() & 0x10));
      break;
    case 0xD:
      if (SerialBus.Devices) SerialBus.Devices->CatchUp(Cycle);
      Cia2.Write(address & 0x0F, value);
      if ((address & 0x0F) == Cia6526::Pra || (address & 0x0F) == Cia6526::Ddra) {
        UpdateVicBank();
        if (SerialBus.Devices) SerialBus.Devices->ComputerDrives(Cia2.OwnPortA());
      }
      break;
    default:
      break;
  }
}

}  // namespace emulator
