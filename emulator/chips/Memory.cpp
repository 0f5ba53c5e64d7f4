#include "emulator/chips/Memory.h"

#include <algorithm>

namespace emulator {

namespace {
constexpr uint8_t LoRam = 1, HiRam = 2, CharEn = 4;
// Port lines that read high when they are inputs: the three banking lines (pulled up)
// and the cassette sense line (no button pressed). The motor line reads low.
constexpr uint8_t PortInputLevels = 0x17;
// Lines that hold their last driven level for a while as inputs.
constexpr uint8_t FloatingBits = 0xC8;
}  // namespace

C64Memory::C64Memory() {
  ResetPort();
  SetVicBank(0);
}

bool C64Memory::SetRoms(const RomImages& roms, std::string* error) {
  auto check = [&](std::span<const uint8_t> image, size_t size, const char* name) {
    if (image.size() == size) return true;
    if (error) {
      *error = std::string(name) + " ROM must be " + std::to_string(size) + " bytes, not " +
               std::to_string(image.size());
    }
    return false;
  };
  if (!check(roms.Basic, BasicSize, "BASIC") || !check(roms.Kernal, KernalSize, "KERNAL") ||
      !check(roms.Character, CharacterSize, "Character")) {
    return false;
  }
  std::copy(roms.Basic.begin(), roms.Basic.end(), Basic.begin());
  std::copy(roms.Kernal.begin(), roms.Kernal.end(), Kernal.begin());
  std::copy(roms.Character.begin(), roms.Character.end(), Character.begin());
  return true;
}

void C64Memory::ResetPort() {
  PortDdr = 0;
  PortData = 0;
  HeldLevels = 0;
  for (auto& until : HeldUntil) until = 0;
  UpdateCpuPages();
}

uint8_t C64Memory::ReadPort(uint16_t address, uint64_t cycle) const {
  if (address == 0) return PortDdr;
  uint8_t held = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const uint8_t mask = static_cast<uint8_t>(1 << bit);
    if ((FloatingBits & mask) && (HeldLevels & mask) && cycle < HeldUntil[bit]) held |= mask;
  }
  const uint8_t inputs = static_cast<uint8_t>(~PortDdr);
  return static_cast<uint8_t>((PortData & PortDdr) | (PortInputLevels & inputs) | (held & inputs));
}

void C64Memory::WritePort(uint16_t address, uint8_t value, uint64_t cycle) {
  // Driven bits charge their line; each keeps the charge of the last cycle it was driven.
  auto charge = [&] {
    for (int bit = 0; bit < 8; ++bit) {
      const uint8_t mask = static_cast<uint8_t>(1 << bit);
      if (!(FloatingBits & mask) || !(PortDdr & mask)) continue;
      HeldLevels = static_cast<uint8_t>((HeldLevels & ~mask) | (PortData & mask));
      HeldUntil[bit] = cycle + FallOffCycles;
    }
  };
  charge();  // driven until now
  if (address == 0) {
    PortDdr = value;
  } else {
    PortData = value;
  }
  charge();  // and from now on
  Ram[address] = value;  // the RAM underneath takes the write too
  UpdateCpuPages();
}

void C64Memory::UpdateCpuPages() {
  for (int page = 0; page < 256; ++page) {
    ReadPages[page] = WritePages[page] = Ram.data() + page * 256;
  }
  uint8_t lines = BankLines();
  if ((lines & LoRam) && (lines & HiRam)) {
    for (int page = 0xA0; page < 0xC0; ++page) ReadPages[page] = Basic.data() + (page - 0xA0) * 256;
  }
  if (lines & HiRam) {
    for (int page = 0xE0; page < 0x100; ++page) ReadPages[page] = Kernal.data() + (page - 0xE0) * 256;
  }
  if (lines & (LoRam | HiRam)) {
    for (int page = 0xD0; page < 0xE0; ++page) {
      if (lines & CharEn) {
        ReadPages[page] = nullptr;
        WritePages[page] = nullptr;
      } else {
        ReadPages[page] = Character.data() + (page - 0xD0) * 256;
      }
    }
  }
}

void C64Memory::SetVicBank(int bank) {
  VicBank = bank & 3;
  for (int page = 0; page < 64; ++page) {
    // Banks 0 and 2 see the character ROM at $1000-$1FFF.
    if ((VicBank == 0 || VicBank == 2) && page >= 0x10 && page < 0x20) {
      VicPageTable[page] = Character.data() + (page - 0x10) * 256;
    } else {
      VicPageTable[page] = Ram.data() + VicBank * 0x4000 + page * 256;
    }
  }
}

}  // namespace emulator
