#pragma once
// Builds small PE32+ images byte by byte, for tests that need what no compiler emits:
// chosen relocation kinds, odd section sizes, bound imports, and broken tables.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "loader/PEFormat.h"

struct TTestSection {
  uint32_t RVA = 0;
  uint32_t VirtualSize = 0;
  uint32_t Characteristics = 0;
  std::vector<uint8_t> Data;  // the raw data; its size is the raw size
  bool HasRawPointer = true;  // false: PointerToRawData 0 (the data is then never read)
};

constexpr uint32_t SectionCode = pe::SectionMemExecute | pe::SectionMemRead | 0x20;
constexpr uint32_t SectionData = pe::SectionMemRead | pe::SectionMemWrite | 0x40;
constexpr uint32_t SectionReadOnly = pe::SectionMemRead | 0x40;

class TImageBuilder {
 public:
  uint16_t Machine = pe::MachineAmd64;
  uint64_t PreferredBase = 0x180000000;
  uint32_t EntryRVA = 0;
  uint32_t SizeOfImage = 0x10000;
  uint32_t SizeOfHeaders = 0x400;
  pe::TImageDataDirectory Directories[16] = {};
  std::vector<TTestSection> Sections;

  TTestSection& AddSection(uint32_t rva, uint32_t virtualSize, uint32_t characteristics,
                           std::vector<uint8_t> data);
  std::vector<uint8_t> Build() const;
};

// File offsets of header fields, for tests that break the bytes themselves.
constexpr size_t LfanewOffset = 0x3C;
constexpr size_t NtOffset = 0x40;
constexpr size_t FileHeaderOffset = NtOffset + 4;
constexpr size_t OptionalHeaderOffset = FileHeaderOffset + 20;
constexpr size_t SectionTableOffset = OptionalHeaderOffset + 240;

void Put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void Put64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value);
void PutString(std::vector<uint8_t>& bytes, size_t offset, const std::string& text);

// "mov eax, result; ret": an entry point that answers `result`.
std::vector<uint8_t> ReturnCode(uint32_t result);

// An export directory section at `rva`: each export is a name with either a function RVA
// or a forwarder string ("LIB.FUNC"), which is placed inside the directory.
struct TTestExport {
  std::string Name;
  uint32_t FunctionRVA = 0;
  std::string Forwarder;
};
std::vector<uint8_t> ExportSectionData(uint32_t rva, const std::vector<TTestExport>& exports);
