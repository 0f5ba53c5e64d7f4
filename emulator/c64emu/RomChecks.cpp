/*
 * Checks a ROM image by its size and by where its start vectors point, and returns the reason as
 * text, or an empty string when it passes. The code itself is not examined, so passing means
 * plausible, not genuine.
 */
#include "emulator/c64emu/RomChecks.h"

#include <cstdio>

namespace c64emu {
namespace {

constexpr size_t RomBytes = 8192;

// Low byte first, as the 6502 stores addresses: the bytes 94 E3 give $E394.
uint16_t Word(const std::vector<uint8_t>& rom, size_t offset) {
  return uint16_t(rom[offset] | rom[offset + 1] << 8);
}

std::string Hex(uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", address);
  return text;
}

}  // namespace

std::string KernalRomProblem(const std::vector<uint8_t>& rom) {
  // The size comes first because Word does not check its offset; the last vector reads up to byte
  // $1FFF.
  if (rom.size() != RomBytes) return "not a KERNAL ROM: " + std::to_string(rom.size()) + " bytes";
  const struct {
    const char* Name;
    size_t Offset;  // of $FFFA-$FFFF in the ROM at $E000
  } vectors[] = {{"NMI", 0x1FFA}, {"reset", 0x1FFC}, {"IRQ", 0x1FFE}};
  for (const auto& vector : vectors) {
    uint16_t target = Word(rom, vector.Offset);
    // No upper test is needed, since a 16-bit target cannot exceed $FFFF.
    if (target < 0xE000)
      return std::string("not a KERNAL ROM: its ") + vector.Name + " vector points to " + Hex(target) +
             ", outside the ROM ($E000-$FFFF)";
  }
  return "";
}

std::string BasicRomProblem(const std::vector<uint8_t>& rom) {
  if (rom.size() != RomBytes) return "not a BASIC ROM: " + std::to_string(rom.size()) + " bytes";
  // BASIC's code lies at $A000-$BFFF and, on the real machine, partly under the KERNAL.
  const struct {
    const char* Name;
    size_t Offset;
  } vectors[] = {{"cold start", 0}, {"warm start", 2}};
  for (const auto& vector : vectors) {
    uint16_t target = Word(rom, vector.Offset);
    // $C000-$DFFF is refused: RAM and I/O lie there, between the two ROMs.
    bool inRom = (target >= 0xA000 && target < 0xC000) || target >= 0xE000;
    if (!inRom)
      return std::string("not a BASIC ROM: its ") + vector.Name + " vector points to " + Hex(target) +
             ", outside ROM";
  }
  return "";
}

}  // namespace c64emu
