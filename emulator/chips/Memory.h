#pragma once
// The C64's memory: 64 KiB RAM, colour RAM, the three ROMs and the 6510's I/O port at
// $00/$01, whose bits 0-2 (LORAM, HIRAM, CHAREN) bank the ROMs and I/O in and out as on
// the real machine without a cartridge. The CPU's view and the VIC's view are kept as
// tables of 256-byte pages so that an ordinary access is one lookup.
//
// The port's lines as the board wires them, where a bit is an input: LORAM, HIRAM and CHAREN
// are pulled up, the cassette sense line (bit 4) reads high with no key pressed and the
// motor line (bit 5) low through its driver; the cassette write line (bit 3) and the two bits
// without a pin (6 and 7) keep the level they were last driven to until the charge leaks
// away, FallOffCycles later.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace emulator {

struct RomImages {
  std::span<const uint8_t> Basic;      // 8192 bytes at $A000
  std::span<const uint8_t> Kernal;     // 8192 bytes at $E000
  std::span<const uint8_t> Character;  // 4096 bytes at $D000 and in VIC banks 0 and 2
};

class C64Memory {
 public:
  static constexpr size_t BasicSize = 8192, KernalSize = 8192, CharacterSize = 4096;

  C64Memory();
  // Copies the ROMs; a wrong size leaves them unchanged and gives a message.
  bool SetRoms(const RomImages& roms, std::string* error);
  // Power-on state of the port: all lines inputs, so everything pulled high.
  void ResetPort();

  // The CPU's view: a page pointer, or null where I/O answers.
  const uint8_t* ReadPage(uint16_t address) const { return ReadPages[address >> 8]; }
  uint8_t* WritePage(uint16_t address) const { return WritePages[address >> 8]; }

  static constexpr uint64_t FallOffCycles = 350000;  // about a third of a second

  // $00 (direction) or $01 (port) at system cycle `cycle`.
  uint8_t ReadPort(uint16_t address, uint64_t cycle) const;
  void WritePort(uint16_t address, uint8_t value, uint64_t cycle);
  // The levels of LORAM, HIRAM, CHAREN (inputs read high).
  uint8_t BankLines() const { return static_cast<uint8_t>((PortData | ~PortDdr) & 7); }

  // The VIC's 16 KiB view for bank 0-3 (bank 0 = $0000).
  void SetVicBank(int bank);
  const uint8_t* const* VicPages() const { return VicPageTable.data(); }

  std::array<uint8_t, 0x10000> Ram{};
  std::array<uint8_t, 1024> ColourRam{};

 private:
  void UpdateCpuPages();

  std::array<uint8_t, BasicSize> Basic{};
  std::array<uint8_t, KernalSize> Kernal{};
  std::array<uint8_t, CharacterSize> Character{};
  uint8_t PortDdr = 0, PortData = 0;
  uint8_t HeldLevels = 0;     // the floating bits' last driven levels
  uint64_t HeldUntil[8] = {};  // per floating bit: the cycle its level has leaked away
  std::array<const uint8_t*, 256> ReadPages{};
  std::array<uint8_t*, 256> WritePages{};
  std::array<const uint8_t*, 64> VicPageTable{};
  int VicBank = 0;
};

}  // namespace emulator
