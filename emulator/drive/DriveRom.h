#pragma once
// The drive's ROM as the DOS-level drive uses it: our own 16 KiB image (roms/drive) that holds
// the DOS name and version and the texts of the status messages. Loading checks the size,
// the signature and that every table stays inside the image, so that a missing or foreign
// ROM is refused instead of half-read.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace emulator {

class DriveRom {
 public:
  static constexpr size_t Size = 16384;
  static constexpr uint16_t Base = 0xC000;

  bool Load(std::span<const uint8_t> bytes, std::string* error);
  bool Loaded() const { return !DosNameText.empty(); }

  // "C64SHOW DOS V1.0 1541": the text of message 73.
  const std::string& DosName() const { return DosNameText; }
  // The text for an error number; empty when the ROM has none.
  std::string_view Message(int error) const;
  // The byte at a drive address in $C000-$FFFF (0 without a ROM), for M-R.
  uint8_t Peek(uint16_t address) const;

 private:
  std::string DosNameText;
  std::map<int, std::string> Messages;
  std::vector<uint8_t> Image;
};

}  // namespace emulator
