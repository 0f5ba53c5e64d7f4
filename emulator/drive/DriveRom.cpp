/*
 * Turns a 16 KiB ROM image into a DOS name, message texts by number and a byte copy for Peek. Load
 * follows two little-endian addresses behind the signature and version byte; Offset turns each
 * into an image offset and ReadText fetches the strings. Results are built in locals and stored
 * after the last check, so a refused image leaves the object empty, with an earlier ROM gone too.
 */
#include "emulator/drive/DriveRom.h"

#include <cstring>

namespace emulator {

namespace {

constexpr char Signature[] = "C64SHOW 1541 ROM";
constexpr size_t SignatureLength = sizeof Signature - 1;
constexpr uint8_t LayoutVersion = 1;
constexpr size_t MaxText = 40;  // longer than any status line the C64 can take in one INPUT#

// A zero-terminated text at a ROM address: its offset in the image, or false when it leaves
// the image or runs too long.
bool ReadText(std::span<const uint8_t> rom, size_t offset, std::string& text, size_t& end) {
  text.clear();
  // A text of 40 characters still passes, since its zero is looked at while the size is 40; a 41st
  // character ends the loop and the text is refused.
  for (size_t i = offset; i < rom.size() && text.size() <= MaxText; ++i) {
    if (rom[i] == 0) {
      end = i + 1;
      return true;
    }
    text += static_cast<char>(rom[i]);
  }
  return false;
}

bool Offset(std::span<const uint8_t> rom, size_t at, size_t& offset) {
  const uint16_t address = static_cast<uint16_t>(rom[at] | rom[at + 1] << 8);
  // $C015 gives offset 21; an address below $C000 has no place in the image.
  if (address < DriveRom::Base) return false;
  offset = address - DriveRom::Base;
  return offset < rom.size();
}

}  // namespace

bool DriveRom::Load(std::span<const uint8_t> bytes, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    DosNameText.clear();
    Messages.clear();
    Image.clear();
    return false;
  };
  DosNameText.clear();
  Messages.clear();
  Image.clear();
  if (bytes.size() != Size) return fail("1541 ROM: not 16384 bytes");
  if (std::memcmp(bytes.data(), Signature, SignatureLength) != 0 || bytes[SignatureLength] != LayoutVersion)
    return fail("1541 ROM: not this project's drive ROM (signature missing)");
  size_t nameAt = 0, tableAt = 0, end = 0;
  std::string text;
  if (!Offset(bytes, SignatureLength + 1, nameAt) || !ReadText(bytes, nameAt, text, end) || text.empty())
    return fail("1541 ROM: bad DOS name");
  const std::string name = text;
  if (!Offset(bytes, SignatureLength + 3, tableAt)) return fail("1541 ROM: bad message table address");
  std::map<int, std::string> messages;
  // An entry is a number byte and a zero-terminated text; 0xFF in place of a number ends the
  // table. ReadText leaves end just behind the zero, where the next entry starts. A number that
  // appears twice keeps its later text.
  for (size_t at = tableAt;;) {
    if (at >= bytes.size()) return fail("1541 ROM: message table runs off the end");
    const int number = bytes[at];
    if (number == 0xFF) break;
    if (!ReadText(bytes, at + 1, text, end)) return fail("1541 ROM: bad message text");
    messages[number] = text;
    at = end;
  }
  if (!messages.count(0)) return fail("1541 ROM: no text for message 00");
  DosNameText = name;
  Messages = std::move(messages);
  Image.assign(bytes.begin(), bytes.end());
  return true;
}

std::string_view DriveRom::Message(int error) const {
  const auto it = Messages.find(error);
  return it == Messages.end() ? std::string_view() : std::string_view(it->second);
}

uint8_t DriveRom::Peek(uint16_t address) const {
  if (address < Base || Image.size() != Size) return 0;
  return Image[address - Base];
}

}  // namespace emulator
