/*
 * Gives names and fixed offsets to the parts of an image, which are found one from another. The
 * DOS header leads to the NT signature; the file header, the optional header and the section
 * headers follow it. The optional header's data directories then lead to the exports, imports and
 * base relocations. The size assertions stop the build if a changed field or padding would shift
 * what memcpy fills in.
 */
#pragma once
// The structures of a PE32+ image file (x86-64) that the loader reads, laid out as the file
// format describes them. Read them with memcpy: image bytes carry no alignment promise.
#include <cstdint>

namespace pe {

// Little-endian: the low byte 0x4D, "M", comes first in the file.
constexpr uint16_t DosSignature = 0x5A4D;     // "MZ"
constexpr uint32_t NtSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t MachineAmd64 = 0x8664;
constexpr uint16_t OptionalMagic64 = 0x20B;      // PE32+
constexpr uint16_t FileRelocsStripped = 0x0001;  // file header: no base relocations

struct TImageDosHeader {
  uint16_t e_magic;
  // Filler that puts e_lfanew at offset 60: 2 + 58 = 60.
  uint8_t Unused[58];
  uint32_t e_lfanew;  // file offset of the NT signature
};
static_assert(sizeof(TImageDosHeader) == 64);

struct TImageFileHeader {
  uint16_t Machine;
  uint16_t NumberOfSections;
  uint32_t TimeDateStamp;
  uint32_t PointerToSymbolTable;
  uint32_t NumberOfSymbols;
  // The section headers start this many bytes after the file header.
  uint16_t SizeOfOptionalHeader;
  uint16_t Characteristics;
};
static_assert(sizeof(TImageFileHeader) == 20);

struct TImageDataDirectory {
  // Relative to the address where the image is loaded, not a file offset.
  uint32_t VirtualAddress;
  uint32_t Size;
};

// These are indexes into DataDirectory.
constexpr int DirectoryExport = 0;
constexpr int DirectoryImport = 1;
constexpr int DirectoryBaseRelocation = 5;

struct TImageOptionalHeader64 {
  uint16_t Magic;
  uint8_t MajorLinkerVersion;
  uint8_t MinorLinkerVersion;
  uint32_t SizeOfCode;
  uint32_t SizeOfInitializedData;
  uint32_t SizeOfUninitializedData;
  uint32_t AddressOfEntryPoint;
  uint32_t BaseOfCode;
  uint64_t ImageBase;
  uint32_t SectionAlignment;
  uint32_t FileAlignment;
  uint16_t MajorOperatingSystemVersion;
  uint16_t MinorOperatingSystemVersion;
  uint16_t MajorImageVersion;
  uint16_t MinorImageVersion;
  uint16_t MajorSubsystemVersion;
  uint16_t MinorSubsystemVersion;
  uint32_t Win32VersionValue;
  uint32_t SizeOfImage;
  uint32_t SizeOfHeaders;
  uint32_t CheckSum;
  uint16_t Subsystem;
  uint16_t DllCharacteristics;
  uint64_t SizeOfStackReserve;
  uint64_t SizeOfStackCommit;
  uint64_t SizeOfHeapReserve;
  uint64_t SizeOfHeapCommit;
  uint32_t LoaderFlags;
  // May be below 16; entries from this index on are not present.
  uint32_t NumberOfRvaAndSizes;
  TImageDataDirectory DataDirectory[16];
};
// 112 bytes of fields and 16 directories of 8 bytes each.
static_assert(sizeof(TImageOptionalHeader64) == 240);

struct TImageSectionHeader {
  uint8_t Name[8];
  // Where this exceeds SizeOfRawData, the rest of the section in memory is zero.
  uint32_t VirtualSize;
  uint32_t VirtualAddress;
  uint32_t SizeOfRawData;
  uint32_t PointerToRawData;
  uint32_t PointerToRelocations;
  uint32_t PointerToLinenumbers;
  uint16_t NumberOfRelocations;
  uint16_t NumberOfLinenumbers;
  uint32_t Characteristics;
};
static_assert(sizeof(TImageSectionHeader) == 40);

constexpr uint32_t SectionMemNotCached = 0x04000000;
constexpr uint32_t SectionMemExecute = 0x20000000;
constexpr uint32_t SectionMemRead = 0x40000000;
constexpr uint32_t SectionMemWrite = 0x80000000;

struct TImageBaseRelocation {
  uint32_t VirtualAddress;
  // 16-bit entries fill the block after the header: a size of 12 holds (12 - 8) / 2 = 2 of them.
  uint32_t SizeOfBlock;  // header included
};
static_assert(sizeof(TImageBaseRelocation) == 8);

// The type is the top four bits of an entry, the offset in the page the other twelve: 0xA010 is
// type 10 at offset 0x010.
constexpr unsigned RelocationAbsolute = 0;
constexpr unsigned RelocationHigh = 1;
constexpr unsigned RelocationLow = 2;
constexpr unsigned RelocationHighLow = 3;
constexpr unsigned RelocationDir64 = 10;

// A descriptor of zeros ends the list.
struct TImageImportDescriptor {
  uint32_t OriginalFirstThunk;
  uint32_t TimeDateStamp;
  uint32_t ForwarderChain;
  uint32_t Name;
  uint32_t FirstThunk;
};
static_assert(sizeof(TImageImportDescriptor) == 20);

// With this bit set, the low 16 bits are an ordinal; otherwise the entry points to a name.
constexpr uint64_t OrdinalFlag64 = 0x8000000000000000ull;

struct TImageExportDirectory {
  uint32_t Characteristics;
  uint32_t TimeDateStamp;
  uint16_t MajorVersion;
  uint16_t MinorVersion;
  uint32_t Name;
  // Subtracted from an ordinal to get its index in the function table.
  uint32_t Base;
  uint32_t NumberOfFunctions;
  uint32_t NumberOfNames;
  uint32_t AddressOfFunctions;
  uint32_t AddressOfNames;
  // Parallel to the names; its 16-bit entries are function indexes without Base added.
  uint32_t AddressOfNameOrdinals;
};
static_assert(sizeof(TImageExportDirectory) == 40);

constexpr uint32_t DllProcessDetach = 0;
constexpr uint32_t DllProcessAttach = 1;

}  // namespace pe
