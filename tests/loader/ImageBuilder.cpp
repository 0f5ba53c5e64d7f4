/*
 * Assembles PE32+ images in memory for the loader tests. A test sets the public fields, adds
 * sections and calls Build, which lays out headers, section table and raw data in file order. The
 * Put functions write little-endian fields and grow the buffer where needed, so tables can be
 * appended to while they are being filled. ExportSectionData makes the contents of an export
 * section, but the caller still has to add it as a section and enter it in Directories. Values are
 * written as given, without validation, so broken images can be built too.
 */
#include "tests/loader/ImageBuilder.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace {

// A field written past the end of the bytes built so far grows them.
void PutGrowing(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, int size) {
  // New bytes, including a gap before offset, are filled with zeros.
  if (bytes.size() < offset + size) bytes.resize(offset + size);
  platform::PutLittleEndian(bytes, offset, value, size);
}

}  // namespace

void Put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  PutGrowing(bytes, offset, value, 2);
}
void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  PutGrowing(bytes, offset, value, 4);
}
void Put64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value) {
  PutGrowing(bytes, offset, value, 8);
}
void PutString(std::vector<uint8_t>& bytes, size_t offset, const std::string& text) {
  // The extra byte is the terminating zero. With offset equal to bytes.size() the string is
  // appended.
  if (bytes.size() < offset + text.size() + 1) bytes.resize(offset + text.size() + 1);
  std::memcpy(bytes.data() + offset, text.c_str(), text.size() + 1);
}

std::vector<uint8_t> ReturnCode(uint32_t result) {
  std::vector<uint8_t> code = {0xB8, 0, 0, 0, 0, 0xC3};
  // The result is the instruction's 4-byte operand, right after the opcode: ReturnCode(1) gives B8
  // 01 00 00 00 C3.
  platform::PutLittleEndian(code, 1, result, 4);
  return code;
}

TTestSection& TImageBuilder::AddSection(uint32_t rva, uint32_t virtualSize, uint32_t characteristics,
                                        std::vector<uint8_t> data) {
  TTestSection section;
  section.RVA = rva;
  section.VirtualSize = virtualSize;
  section.Characteristics = characteristics;
  section.Data = std::move(data);
  Sections.push_back(std::move(section));
  // The reference is good only until the next AddSection, which may move the vector's elements.
  return Sections.back();
}

std::vector<uint8_t> TImageBuilder::Build() const {
  constexpr size_t fileAlignment = 0x200;
  // Rounds up to a multiple of 0x200: 0x200 stays 0x200, while 0x201 becomes 0x400.
  auto align = [](size_t value) { return (value + fileAlignment - 1) / fileAlignment * fileAlignment; };
  size_t headerEnd = SectionTableOffset + Sections.size() * sizeof(pe::TImageSectionHeader);
  std::vector<uint8_t> bytes(align(std::max<size_t>(headerEnd, SizeOfHeaders)), 0);

  Put16(bytes, 0, pe::DosSignature);
  Put32(bytes, LfanewOffset, NtOffset);
  Put32(bytes, NtOffset, pe::NtSignature);

  pe::TImageFileHeader file{};
  file.Machine = Machine;
  file.NumberOfSections = uint16_t(Sections.size());
  file.SizeOfOptionalHeader = sizeof(pe::TImageOptionalHeader64);
  file.Characteristics = 0x2022;  // executable, large-address aware, DLL
  std::memcpy(bytes.data() + FileHeaderOffset, &file, sizeof file);

  pe::TImageOptionalHeader64 optional{};
  optional.Magic = 0x20B;
  optional.AddressOfEntryPoint = EntryRVA;
  optional.ImageBase = PreferredBase;
  optional.SectionAlignment = 0x1000;
  optional.FileAlignment = fileAlignment;
  optional.SizeOfImage = SizeOfImage;
  optional.SizeOfHeaders = SizeOfHeaders;
  optional.NumberOfRvaAndSizes = 16;
  std::memcpy(optional.DataDirectory, Directories, sizeof Directories);
  std::memcpy(bytes.data() + OptionalHeaderOffset, &optional, sizeof optional);

  for (size_t i = 0; i < Sections.size(); i++) {
    const TTestSection& section = Sections[i];
    pe::TImageSectionHeader header{};
    std::memcpy(header.Name, ".sect", 5);
    header.VirtualSize = section.VirtualSize;
    header.VirtualAddress = section.RVA;
    // The raw size is the unpadded data size. Padding is added only before the next section that
    // has data, so the last one may end the file at an unaligned length.
    header.SizeOfRawData = uint32_t(section.Data.size());
    header.Characteristics = section.Characteristics;
    if (!section.Data.empty()) {
      size_t offset = align(bytes.size());
      bytes.resize(offset);
      bytes.insert(bytes.end(), section.Data.begin(), section.Data.end());
      if (section.HasRawPointer) header.PointerToRawData = uint32_t(offset);
    }
    // bytes.data() is taken again here because the insert above may have moved the buffer.
    std::memcpy(bytes.data() + SectionTableOffset + i * sizeof header, &header, sizeof header);
  }
  return bytes;
}

std::vector<uint8_t> ExportSectionData(uint32_t rva, const std::vector<TTestExport>& exports) {
  const uint32_t count = uint32_t(exports.size());
  // The 40-byte directory comes first, then the three tables, then the strings. With two exports,
  // functions start at 40, names at 48, ordinals at 56 and strings at 60.
  const uint32_t functions = 40, names = functions + 4 * count, ordinals = names + 4 * count;
  uint32_t strings = ordinals + 2 * count;
  std::vector<uint8_t> data(strings, 0);
  Put32(data, 16, 1);      // ordinal base
  Put32(data, 20, count);  // functions
  Put32(data, 24, count);  // names
  Put32(data, 28, rva + functions);
  Put32(data, 32, rva + names);
  Put32(data, 36, rva + ordinals);
  for (uint32_t i = 0; i < count; i++) {
    // data.size() is where the next string will start, so its address must be recorded before
    // PutString appends it. Names keep the caller's order; they are not sorted.
    Put32(data, names + 4 * i, rva + uint32_t(data.size()));
    PutString(data, data.size(), exports[i].Name);
    // The table holds indexes into the function table, without the ordinal base of 1 added.
    Put16(data, ordinals + 2 * i, uint16_t(i));
    if (exports[i].Forwarder.empty()) {
      Put32(data, functions + 4 * i, exports[i].FunctionRVA);
    } else {
      // A forwarder is stored as the address of its string in this section. By the PE format it
      // counts as a forwarder only if that address lies within the export directory's range, so
      // the size the caller enters in Directories must cover the strings.
      Put32(data, functions + 4 * i, rva + uint32_t(data.size()));
      PutString(data, data.size(), exports[i].Forwarder);
    }
  }
  return data;
}
