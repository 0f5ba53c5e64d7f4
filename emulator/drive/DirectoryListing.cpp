/*
 * Turns a disk's directory into the bytes of a BASIC program. All entries are read before the
 * first byte is written, so a directory error leaves the program empty. The load address comes
 * first, then the header line, the files that match the pattern and the free count; AddLine works
 * out each link from the bytes already there, so lines must be added in order.
 */
#include "emulator/drive/DirectoryListing.h"

#include <string>

#include "emulator/drive/DiskDirectory.h"
#include "platform/LittleEndian.h"

namespace emulator {

namespace {

constexpr uint16_t LoadAddress = 0x0401;
constexpr uint8_t ReverseOn = 0x12, Quote = 0x22;

// Appends one BASIC line with its link to the next line.
void AddLine(std::vector<uint8_t>& program, uint16_t number, const std::string& text) {
  const size_t start = program.size();
  // The link is the memory address just past this line: two link bytes, two number bytes, the text
  // and its zero. The header line starts at offset 2 with 25 characters, so its link is $0401 + 0
  // + 4 + 25 + 1 = $041F.
  const uint16_t next = static_cast<uint16_t>(LoadAddress + (start - 2) + 4 + text.size() + 1);
  platform::AppendLittleEndian(program, next, 2);
  platform::AppendLittleEndian(program, number, 2);
  program.insert(program.end(), text.begin(), text.end());
  program.push_back(0);
}

// Padding bytes ($A0) show as spaces in the listing.
std::string Printable(const uint8_t* bytes, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += bytes[i] == 0xA0 ? ' ' : static_cast<char>(bytes[i]);
  return text;
}

}  // namespace

int DirectoryListing(D64Image& image, std::string_view pattern, std::vector<uint8_t>& program) {
  program.clear();
  DiskDirectory directory(image);
  std::vector<DirectoryEntry> entries;
  if (int error = directory.Entries(entries)) return error;
  platform::AppendLittleEndian(program, LoadAddress, 2);

  const auto name = directory.DiskName();
  const auto id = directory.DiskId();
  std::string header;
  header += static_cast<char>(ReverseOn);
  header += static_cast<char>(Quote);
  header += Printable(name.data(), name.size());
  header += static_cast<char>(Quote);
  header += ' ';
  header += Printable(id.data(), id.size());
  AddLine(program, 0, header);

  static const char* const kinds[] = {"DEL", "SEQ", "PRG", "USR", "REL", "???", "???", "???"};
  for (const auto& entry : entries) {
    if (!pattern.empty() && !NameMatches(pattern, entry.Name)) continue;
    // The name column starts at the same place whatever the number of blocks.
    std::string line(entry.Blocks < 10 ? 3 : entry.Blocks < 100 ? 2 : entry.Blocks < 1000 ? 1 : 0, ' ');
    line += static_cast<char>(Quote);
    line += entry.Name;
    line += static_cast<char>(Quote);
    // ReadName returns at most 16 bytes, so this subtraction cannot wrap below zero.
    line += std::string(DiskDirectory::NameLength - entry.Name.size(), ' ');
    line += entry.Closed() ? ' ' : '*';
    line += kinds[entry.Kind()];
    line += entry.Locked() ? '<' : ' ';
    AddLine(program, entry.Blocks, line);
  }
  AddLine(program, static_cast<uint16_t>(directory.BlocksFree()), "BLOCKS FREE.");
  // A link of zero tells BASIC that the program ends here.
  program.push_back(0);
  program.push_back(0);
  return 0;
}

}  // namespace emulator
