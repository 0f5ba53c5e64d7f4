#include "loader/DLLLoader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>

#include "loader/PEFormat.h"
#include "platform/VirtualMemory.h"

namespace vm = platform::VirtualMemory;

struct TDLLLoader::THeaders {
  uint32_t Signature;
  pe::TImageFileHeader FileHeader;
  pe::TImageOptionalHeader64 OptionalHeader;
};

namespace {

// Entries beyond the header's own count of directories are absent, whatever bytes follow.
const pe::TImageDataDirectory& Directory(const pe::TImageOptionalHeader64& header, int index) {
  static const pe::TImageDataDirectory absent{};
  return uint32_t(index) < header.NumberOfRvaAndSizes ? header.DataDirectory[index] : absent;
}

uint32_t Protection(uint32_t characteristics) {
  static const uint32_t table[2][2][2] = {
      // [execute][read][write]
      {{vm::PageNoAccess, vm::PageWriteCopy}, {vm::PageReadOnly, vm::PageReadWrite}},
      {{vm::PageExecute, vm::PageExecuteWriteCopy}, {vm::PageExecuteRead, vm::PageExecuteReadWrite}}};
  uint32_t protection =
      table[(characteristics & pe::SectionMemExecute) != 0][(characteristics & pe::SectionMemRead) != 0]
           [(characteristics & pe::SectionMemWrite) != 0];
  if (characteristics & pe::SectionMemNotCached) protection |= vm::PageNoCache;
  return protection;
}

// Reads "123" as 123; false for anything that is not a 16-bit decimal number.
bool ParseOrdinal(const std::string& text, uint16_t& ordinal) {
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint32_t(c - '0');
  }
  if (value > 0xFFFF) return false;
  ordinal = uint16_t(value);
  return true;
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIX64, value);
  return text;
}

}  // namespace

TDLLLoader::TDLLLoader() = default;

bool TDLLLoader::Fail(std::string Reason) {
  Error = std::move(Reason);
  return false;
}

TDLLLoader::~TDLLLoader() {
  if (EntryPoint != nullptr) Unload();
  ReleaseImage();
}

// ---- lookups in the mapped image ----

void* TDLLLoader::ConvertPointer(uint64_t RVA) const {
  for (const TSection& section : Sections)
    if (section.RVA <= RVA && RVA < uint64_t(section.RVA) + section.Size)
      return static_cast<uint8_t*>(section.Base) + (RVA - section.RVA);
  return nullptr;
}

uint8_t* TDLLLoader::ConvertRange(uint64_t RVA, uint64_t Length) const {
  for (const TSection& section : Sections) {
    if (section.RVA <= RVA && RVA < uint64_t(section.RVA) + section.Size) {
      if (Length > uint64_t(section.RVA) + section.Size - RVA) return nullptr;
      if (SectionsProtected && (section.Characteristics & (pe::SectionMemRead | pe::SectionMemWrite)) == 0)
        return nullptr;
      return static_cast<uint8_t*>(section.Base) + (RVA - section.RVA);
    }
  }
  return nullptr;
}

bool TDLLLoader::ReadString(uint64_t RVA, std::string& Text) {
  for (const TSection& section : Sections) {
    if (section.RVA <= RVA && RVA < uint64_t(section.RVA) + section.Size) {
      uint64_t available = uint64_t(section.RVA) + section.Size - RVA;
      const uint8_t* begin = ConvertRange(RVA, available);
      if (begin == nullptr) return false;
      const void* end = std::memchr(begin, 0, available);
      if (end == nullptr) return false;  // runs off the section
      uint64_t length = uint64_t(static_cast<const uint8_t*>(end) - begin);
      if (length > NameBudget) return false;  // names repeated beyond what the file holds
      NameBudget -= length;
      Text.assign(reinterpret_cast<const char*>(begin), length);
      return true;
    }
  }
  return false;
}

template <typename T>
bool TDLLLoader::ReadValue(uint64_t RVA, T& Value) const {
  const uint8_t* at = ConvertRange(RVA, sizeof(T));
  if (at == nullptr) return false;
  std::memcpy(&Value, at, sizeof(T));
  return true;
}

// ---- external libraries ----

int32_t TDLLLoader::FindExternalLibrary(const std::string& Name) const {
  for (size_t i = 0; i < ExternalLibraries.size(); i++)
    if (ExternalLibraries[i].LibraryName == Name) return int32_t(i);
  return -1;
}

int32_t TDLLLoader::LoadExternalLibrary(const std::string& Name) {
  int32_t index = FindExternalLibrary(Name);
  if (index >= 0) return index;
  ExternalLibraries.push_back({Name, builtin::LoadLibraryA(Name)});
  return int32_t(ExternalLibraries.size() - 1);
}

HMODULE TDLLLoader::GetExternalLibraryHandle(const std::string& Name) const {
  int32_t index = FindExternalLibrary(Name);
  return index >= 0 ? ExternalLibraries[size_t(index)].LibraryHandle : nullptr;
}

// ---- loading ----

bool TDLLLoader::Load(TMemoryStream* Stream) {
  Error.clear();
  if (Stream == nullptr) return Fail("no image was given");
  if (ImageBase != nullptr || EntryPoint != nullptr) return Fail("an image is already loaded");
  Stream->Seek(0);
  StreamSize = Stream->Size();
  if (StreamSize == 0) return Fail("the image is empty");
  // Names read from the image may together be as long as the file, plus a little for the
  // few a linker legitimately shares (a library named by two descriptors).
  NameBudget = StreamSize + 0x10000;
  try {
    if (!ReadImageHeaders(*Stream) || !AllocateImage(*Stream) || !MapSections(*Stream) ||
        !CheckDirectories() || !ProcessRelocations() || !ProcessImports()) {
      ReleaseImage();
      return false;
    }
    ProtectSections();
    if (!InitializeImage()) {
      // Refused before the call: nothing attached, so nothing needs to stay.
      if (EntryPoint == nullptr) ReleaseImage();
      return false;
    }
    return ParseExports();
  } catch (const std::exception&) {
    // Out of memory for the records: a failed load like any other. Once the entry point
    // ran, destruction detaches it.
    if (EntryPoint == nullptr) ReleaseImage();
    try {
      return Fail("out of memory for the image's records");
    } catch (const std::exception&) {
      Error.clear();  // no room even for the sentence: the boolean still tells
      return false;
    }
  }
}

bool TDLLLoader::CheckDirectories() {
  const pe::TImageOptionalHeader64& optional = ImageHeaders->OptionalHeader;
  // A directory that is named but lies in no section cannot be processed: its tables would
  // stay unresolved (imports) or unreachable (exports).
  for (int index : {pe::DirectoryExport, pe::DirectoryImport}) {
    uint32_t rva = Directory(optional, index).VirtualAddress;
    if (rva != 0 && ConvertPointer(rva) == nullptr)
      return Fail(std::string(index == pe::DirectoryExport ? "export" : "import") + " directory at RVA " +
                  Hex(rva) + " lies in no section");
  }
  // The export directory's extent tells forwarders from code: one that runs past the image
  // would make every export a forwarder.
  const pe::TImageDataDirectory& exports = Directory(optional, pe::DirectoryExport);
  if (exports.VirtualAddress != 0 && uint64_t(exports.VirtualAddress) + exports.Size > ReservedSize)
    return Fail("export directory at RVA " + Hex(exports.VirtualAddress) + " runs past the image");
  // Placed away from its preferred base, the image needs relocations that can be applied:
  // not marked stripped, and a relocation directory that is there and lies in a section.
  // Without one, its first absolute address would point into someone else's memory.
  if (ImageBaseDelta == 0) return true;
  if (ImageHeaders->FileHeader.Characteristics & pe::FileRelocsStripped)
    return Fail("the image must move from its preferred base, but its relocations are stripped");
  const pe::TImageDataDirectory& relocations = Directory(optional, pe::DirectoryBaseRelocation);
  if (relocations.VirtualAddress == 0 || relocations.Size == 0)
    return Fail("the image must move from its preferred base, but has no relocation directory");
  if (ConvertPointer(relocations.VirtualAddress) == nullptr)
    return Fail("relocation directory at RVA " + Hex(relocations.VirtualAddress) + " lies in no section");
  return true;
}

bool TDLLLoader::ReadImageHeaders(TMemoryStream& stream) {
  ImageHeaders = std::make_unique<THeaders>();
  std::memset(ImageHeaders.get(), 0, sizeof(THeaders));
  pe::TImageDosHeader dosHeader;
  if (stream.Read(&dosHeader, sizeof dosHeader) != sizeof dosHeader)
    return Fail("the file is shorter than a DOS header");
  if (dosHeader.e_magic != pe::DosSignature) return Fail("the file does not start with the DOS signature MZ");
  if (stream.Seek(dosHeader.e_lfanew) != dosHeader.e_lfanew)
    return Fail("the PE header offset " + Hex(uint32_t(dosHeader.e_lfanew)) + " lies outside the file");
  if (stream.Read(&ImageHeaders->Signature, 4) != 4)
    return Fail("the PE header offset " + Hex(uint32_t(dosHeader.e_lfanew)) + " lies outside the file");
  if (ImageHeaders->Signature != pe::NtSignature) return Fail("the PE signature is missing");
  pe::TImageFileHeader& fileHeader = ImageHeaders->FileHeader;
  if (stream.Read(&fileHeader, sizeof fileHeader) != sizeof fileHeader)
    return Fail("the file header runs past the end of the file");
  if (fileHeader.Machine != pe::MachineAmd64)
    return Fail("the image is for machine " + Hex(fileHeader.Machine) + ", not x86-64");
  if (fileHeader.SizeOfOptionalHeader > sizeof(pe::TImageOptionalHeader64))
    return Fail("the optional header is larger than a PE32+ one");
  if (stream.Read(&ImageHeaders->OptionalHeader, fileHeader.SizeOfOptionalHeader) !=
      fileHeader.SizeOfOptionalHeader)
    return Fail("the optional header runs past the end of the file");
  if (ImageHeaders->OptionalHeader.Magic != pe::OptionalMagic64)  // the layout we read it with
    return Fail("the optional header is not PE32+");
  return true;
}

bool TDLLLoader::AllocateImage(TMemoryStream& stream) {
  const pe::TImageOptionalHeader64& optional = ImageHeaders->OptionalHeader;
  if (ImageHeaders->FileHeader.NumberOfSections == 0) return Fail("the image has no sections");
  // At its preferred base an image needs no relocation; only when that range is taken does
  // it go where the system puts it.
  ImageBase = vm::ReserveAt(optional.ImageBase, optional.SizeOfImage);
  if (ImageBase == nullptr) ImageBase = vm::Reserve(optional.SizeOfImage);
  if (ImageBase == nullptr)
    return Fail("cannot reserve " + std::to_string(optional.SizeOfImage) + " bytes for the image");
  ReservedSize = optional.SizeOfImage;
  ImageBaseDelta = int64_t(uint64_t(reinterpret_cast<uintptr_t>(ImageBase)) - optional.ImageBase);

  uint32_t headerSize = optional.SizeOfHeaders;
  if (headerSize > ReservedSize)  // would commit outside the reservation
    return Fail("the headers are larger than the image");
  if (headerSize == 0) return true;
  if (!vm::Commit(ImageBase, headerSize)) return Fail("cannot commit memory for the headers");
  uint64_t position = stream.Position();
  stream.Seek(0);
  stream.Read(ImageBase, headerSize);  // a file shorter than its headers leaves zeros
  vm::Protect(ImageBase, headerSize, vm::PageReadOnly);
  stream.Seek(position);
  return true;
}

bool TDLLLoader::MapSections(TMemoryStream& stream) {
  size_t count = ImageHeaders->FileHeader.NumberOfSections;
  std::vector<pe::TImageSectionHeader> sectionHeaders(count);
  size_t tableBytes = count * sizeof(pe::TImageSectionHeader);
  if (stream.Read(sectionHeaders.data(), tableBytes) != tableBytes)
    return Fail("the section table runs past the end of the file");
  Sections.resize(count);
  for (size_t i = 0; i < count; i++) {
    const pe::TImageSectionHeader& header = sectionHeaders[i];
    TSection& section = Sections[i];
    section.RVA = header.VirtualAddress;
    section.Size = std::max(header.SizeOfRawData, header.VirtualSize);
    section.Characteristics = header.Characteristics;
    if (uint64_t(section.RVA) + section.Size > ReservedSize) {  // outside the reservation
      Sections.resize(i);
      return Fail("section " + std::to_string(i + 1) + " lies outside the image");
    }
    section.Base = static_cast<uint8_t*>(ImageBase) + section.RVA;
    if (!vm::Commit(section.Base, section.Size))
      return Fail("cannot commit memory for section " + std::to_string(i + 1));
    if (header.PointerToRawData != 0) {
      stream.Seek(header.PointerToRawData);
      if (stream.Read(section.Base, header.SizeOfRawData) != header.SizeOfRawData)
        return Fail("section " + std::to_string(i + 1) + " lies outside the file");
    }
  }
  return true;
}

namespace {

// Adds delta to the T at target (unaligned, wrapping); false when the range was refused (null).
template <typename T>
bool AddAt(uint8_t* target, uint64_t delta) {
  if (target == nullptr) return false;
  T value;
  std::memcpy(&value, target, sizeof value);
  value = static_cast<T>(value + delta);
  std::memcpy(target, &value, sizeof value);
  return true;
}

}  // namespace

bool TDLLLoader::ProcessRelocations() {
  const pe::TImageDataDirectory& directory =
      Directory(ImageHeaders->OptionalHeader, pe::DirectoryBaseRelocation);
  if (directory.VirtualAddress == 0) return true;  // CheckDirectories refused the unusable ones
  uint64_t consumed = 0;
  while (consumed < directory.Size) {
    uint64_t blockRVA = uint64_t(directory.VirtualAddress) + consumed;
    pe::TImageBaseRelocation block;
    if (!ReadValue(blockRVA, block))
      return Fail("relocation block at RVA " + Hex(blockRVA) + " runs past its section");
    if (ConvertPointer(block.VirtualAddress) == nullptr)
      return Fail("relocation block at RVA " + Hex(blockRVA) + " is for page " + Hex(block.VirtualAddress) +
                  ", which lies in no section");
    if (block.SizeOfBlock < sizeof block)
      return Fail("relocation block at RVA " + Hex(blockRVA) + " is shorter than its own header");
    uint64_t entryCount = (block.SizeOfBlock - sizeof block) / 2;
    const uint8_t* entries = ConvertRange(blockRVA + sizeof block, entryCount * 2);
    if (entries == nullptr)
      return Fail("relocation block at RVA " + Hex(blockRVA) + " runs past its section");
    for (uint64_t i = 0; i < entryCount; i++) {
      uint16_t entry;
      std::memcpy(&entry, entries + 2 * i, 2);
      unsigned type = entry >> 12;
      uint64_t targetRVA = uint64_t(block.VirtualAddress) + (entry & 0x0FFF);
      uint64_t delta = uint64_t(ImageBaseDelta);
      bool applied = true;
      switch (type) {
        case pe::RelocationHigh:
          applied = AddAt<uint16_t>(ConvertRange(targetRVA, 2), delta >> 16);
          break;
        case pe::RelocationLow:
          applied = AddAt<uint16_t>(ConvertRange(targetRVA, 2), delta);
          break;
        case pe::RelocationHighLow:
          applied = AddAt<uint32_t>(ConvertRange(targetRVA, 4), delta);
          break;
        case pe::RelocationDir64:
          applied = AddAt<uint64_t>(ConvertRange(targetRVA, 8), delta);
          break;
        default:  // absolute (padding) and kinds this machine does not use
          break;
      }
      if (!applied)
        return Fail("relocation of RVA " + Hex(targetRVA) + " (block at RVA " + Hex(blockRVA) +
                    ") runs past its section");
    }
    consumed += block.SizeOfBlock;
  }
  return true;
}

bool TDLLLoader::ProcessImports() {
  const pe::TImageDataDirectory& directory = Directory(ImageHeaders->OptionalHeader, pe::DirectoryImport);
  if (directory.VirtualAddress == 0 || ConvertPointer(directory.VirtualAddress) == nullptr) return true;
  Imports.clear();
  // Every slot of a real image is 8 bytes of its file; slot arrays that descriptors share
  // would otherwise be walked (and recorded) once per descriptor.
  uint64_t slotBudget = StreamSize / 8;
  for (uint64_t descriptorRVA = directory.VirtualAddress;; descriptorRVA += 20) {
    pe::TImageImportDescriptor descriptor;
    if (!ReadValue(descriptorRVA, descriptor))
      return Fail("import descriptor at RVA " + Hex(descriptorRVA) + " runs past its section");
    if (descriptor.Name == 0) break;
    std::string libraryName;
    if (!ReadString(descriptor.Name, libraryName))
      return Fail("library name at RVA " + Hex(descriptor.Name) + " is not a terminated name in a section");
    LoadExternalLibrary(libraryName);
    HMODULE library = GetExternalLibraryHandle(libraryName);
    Imports.push_back({libraryName, library, {}});
    TDLLImport& import = Imports.back();
    // A bound descriptor keeps the names in its lookup table; the addresses always go to
    // the address table, which is where the image's code reads them.
    uint64_t lookupRVA = descriptor.TimeDateStamp != 0 && descriptor.OriginalFirstThunk != 0
                             ? descriptor.OriginalFirstThunk
                             : descriptor.FirstThunk;
    for (uint64_t slot = 0;; slot++) {
      uint64_t thunk;
      if (!ReadValue(lookupRVA + 8 * slot, thunk))
        return Fail(
            (lookupRVA == descriptor.FirstThunk ? "import address table of " : "import lookup table of ") +
            libraryName + " runs past its section");
      if (thunk == 0) break;
      if (slotBudget == 0) return Fail("the import tables hold more slots than the file has room for");
      slotBudget--;
      uint8_t* addressSlot = ConvertRange(uint64_t(descriptor.FirstThunk) + 8 * slot, 8);
      if (addressSlot == nullptr)
        return Fail("import address table of " + libraryName + " runs past its section");
      void* address;
      if (thunk & pe::OrdinalFlag64) {
        uint16_t ordinal = uint16_t(thunk & 0xFFFF);
        import.Entries.push_back({1, std::string(), ordinal});
        address = builtin::GetProcAddress(library, ordinal);
      } else {
        std::string name;
        if (!ReadString(thunk + 2, name))  // past the 16-bit hint
          return Fail("import name of " + libraryName + " at RVA " + Hex(thunk) +
                      " is not a terminated name in a section");
        address = builtin::GetProcAddress(library, name);
        import.Entries.push_back({0, std::move(name), 0});
      }
      std::memcpy(addressSlot, &address, 8);
    }
  }
  return true;
}

void TDLLLoader::ProtectSections() {
  // Pages shared by two sections get what both need, so that neither loses access to its
  // own bytes; sections that fill whole pages get exactly their own protection.
  struct TEdge {
    uint64_t Page;
    int Change;  // +1 where a section starts, -1 past its end
    uint32_t Characteristics;
  };
  uint64_t pageSize = vm::PageSize();
  std::vector<TEdge> edges;
  for (const TSection& section : Sections) {
    if (section.Size == 0) continue;
    edges.push_back({section.RVA / pageSize, +1, section.Characteristics});
    edges.push_back(
        {(uint64_t(section.RVA) + section.Size + pageSize - 1) / pageSize, -1, section.Characteristics});
  }
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Page < b.Page; });
  const uint32_t flags[] = {pe::SectionMemExecute, pe::SectionMemRead, pe::SectionMemWrite,
                            pe::SectionMemNotCached};
  int counts[4] = {};
  int open = 0;
  for (size_t i = 0; i < edges.size();) {
    uint64_t page = edges[i].Page;
    for (; i < edges.size() && edges[i].Page == page; i++) {
      open += edges[i].Change;
      for (int f = 0; f < 4; f++)
        if (edges[i].Characteristics & flags[f]) counts[f] += edges[i].Change;
    }
    if (open == 0 || i == edges.size()) continue;
    uint32_t characteristics = 0;
    for (int f = 0; f < 4; f++)
      if (counts[f] > 0) characteristics |= flags[f];
    uint64_t nextPage = edges[i].Page;
    vm::Protect(static_cast<uint8_t*>(ImageBase) + page * pageSize, (nextPage - page) * pageSize,
                Protection(characteristics));  // outcome ignored, as for any protection
  }
  SectionsProtected = true;
}

bool TDLLLoader::InitializeImage() {
  uint32_t entryRVA = ImageHeaders->OptionalHeader.AddressOfEntryPoint;
  if (entryRVA == 0) return Fail("the image has no entry point");
  // Only code we mapped as code is ever called.
  const TSection* holder = nullptr;
  for (const TSection& section : Sections)
    if (section.RVA <= entryRVA && entryRVA < uint64_t(section.RVA) + section.Size) {
      holder = &section;
      break;
    }
  if (holder == nullptr) return Fail("entry point at RVA " + Hex(entryRVA) + " lies in no section");
  if ((holder->Characteristics & pe::SectionMemExecute) == 0)
    return Fail("entry point at RVA " + Hex(entryRVA) + " lies in a section that is not code");
  EntryPoint = reinterpret_cast<TDLLEntryProc>(ConvertPointer(entryRVA));
  if (!CallEntryPoint(pe::DllProcessAttach)) return Fail("entry point returned FALSE");
  return true;
}

bool TDLLLoader::CallEntryPoint(uint32_t Reason) {
  return (EntryPoint(ImageBase, Reason, nullptr) & 0xFF) != 0;
}

bool TDLLLoader::ParseExports() {
  const pe::TImageDataDirectory& directory = Directory(ImageHeaders->OptionalHeader, pe::DirectoryExport);
  if (directory.VirtualAddress == 0) return true;
  ExportTree = std::make_unique<TExportTree>();
  if (ConvertPointer(directory.VirtualAddress) == nullptr) return true;
  pe::TImageExportDirectory exports;
  if (!ReadValue(directory.VirtualAddress, exports))
    return Fail("export directory at RVA " + Hex(directory.VirtualAddress) +
                " runs past its readable section");
  // Every name needs four bytes of name table in the file: a larger count is not an image.
  if (uint64_t(exports.NumberOfNames) * 4 > StreamSize)
    return Fail("the export directory counts " + std::to_string(exports.NumberOfNames) +
                " names, more than the file has room for");
  Exports.resize(exports.NumberOfNames);
  uint64_t directoryEnd = uint64_t(directory.VirtualAddress) + directory.Size;
  for (uint64_t i = 0; i < exports.NumberOfNames; i++) {
    TDLLFunctionExport& entry = Exports[i];
    uint32_t nameRVA, functionRVA;
    uint16_t index;
    const std::string which = "export " + std::to_string(i);
    if (!ReadValue(uint64_t(exports.AddressOfNames) + 4 * i, nameRVA))
      return Fail("name table entry of " + which + " lies outside a readable section");
    if (!ReadString(nameRVA, entry.Name))
      return Fail("name of " + which + " at RVA " + Hex(nameRVA) + " is not a terminated name in a section");
    if (!ReadValue(uint64_t(exports.AddressOfNameOrdinals) + 2 * i, index))
      return Fail("ordinal of export " + entry.Name + " lies outside a readable section");
    if (!ReadValue(uint64_t(exports.AddressOfFunctions) + 4 * uint64_t(index), functionRVA))
      return Fail("address of export " + entry.Name + " (index " + std::to_string(index) +
                  ") lies outside a readable section");
    entry.Index = index;
    if (functionRVA > directory.VirtualAddress && functionRVA < directoryEnd) {
      // Forwarded: "LIBRARY.FUNCTION", or "LIBRARY.#ordinal".
      std::string forwarder;
      if (!ReadString(functionRVA, forwarder))
        return Fail("forwarder of export " + entry.Name + " is not a terminated name in a section");
      size_t dot = forwarder.find('.');
      std::string libraryName = forwarder.substr(0, dot);
      std::string function = dot == std::string::npos ? "" : forwarder.substr(dot + 1);
      LoadExternalLibrary(libraryName);
      HMODULE library = GetExternalLibraryHandle(libraryName);
      uint16_t ordinal;
      if (!function.empty() && function[0] == '#')
        entry.Address =
            ParseOrdinal(function.substr(1), ordinal) ? builtin::GetProcAddress(library, ordinal) : nullptr;
      else
        entry.Address = builtin::GetProcAddress(library, function);
    } else {
      entry.Address = ConvertPointer(functionRVA);
    }
    ExportTree->Add(entry.Name, entry.Address);  // a repeated name keeps its first address
  }
  return true;
}

// ---- lookups and unloading ----

void* TDLLLoader::FindExport(const std::string& Name) const {
  if (ExportTree) {
    void* value = nullptr;
    return ExportTree->Find(Name, value) ? value : nullptr;
  }
  for (const TDLLFunctionExport& entry : Exports)
    if (entry.Name == Name) return entry.Address;
  return nullptr;
}

void TDLLLoader::Unload() {
  if (EntryPoint != nullptr) CallEntryPoint(pe::DllProcessDetach);
  ReleaseImage();
}

void TDLLLoader::ReleaseImage() {
  Sections.clear();
  for (TExternalLibrary& library : ExternalLibraries) {
    library.LibraryName.clear();
    builtin::FreeLibrary(library.LibraryHandle);
  }
  ExternalLibraries.clear();
  Imports.clear();
  Exports.clear();
  if (ImageBase != nullptr) vm::Release(ImageBase, ReservedSize);
  ExportTree.reset();
  EntryPoint = nullptr;
  ImageBase = nullptr;
  ImageBaseDelta = 0;
  ReservedSize = 0;
  SectionsProtected = false;
}
