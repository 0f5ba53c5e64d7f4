// The loader on images built byte by byte: relocation kinds, section sizes, bound and
// ordinal imports, export forwarders, and broken images that must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "loader/DLLLoader.h"
#include "loader/Kernel32.h"
#include "tests/loader/ImageBuilder.h"
#include "tests/loader/LoaderTestSupport.h"

namespace {

// Builds small PE images in memory, loads them with TDLLLoader and compares the mapped result with
// what the image describes. Tests start from ValidImage, change its sections, directories or
// finished bytes, and pass the result through this function or straight to Load. Read then fetches
// values by RVA, and Kernel32Function gives the addresses that linked slots and forwarders must
// hold. The broken images check the opposite path: the reason for the refusal and what the loader
// has given back.
bool Load(TDLLLoader& loader, const TImageBuilder& image) {
  std::vector<uint8_t> bytes = image.Build();
  // The temporary stream is gone once this statement ends, so the checks that follow also show
  // that the loaded image does not depend on it.
  return loader.Load(StreamFromBytes(bytes.data(), bytes.size()).get());
}

// Copies the value out, so the RVA needs no alignment for T. The RVA must lie in a section:
// ConvertPointer returns null for others, such as 0, and the copy would then read from null.
template <typename T>
T Read(const TDLLLoader& loader, uint32_t rva) {
  T value;
  std::memcpy(&value, loader.ConvertPointer(rva), sizeof value);
  return value;
}

// Goes through the same library and function lookup that the Kernel32 tests check, so expected
// addresses need not be written down here.
void* Kernel32Function(const char* name) {
  return builtin::GetProcAddress(builtin::LoadLibraryA("KERNEL32.dll"), name);
}

// A small image that loads: code at 0x1000 (the entry point), data at 0x2000 holding the
// code's preferred address, its relocation at 0x3000, an import of GetLastError at 0x4000,
// and an export of the code at 0x5000.
TImageBuilder ValidImage() {
  TImageBuilder image;
  image.EntryRVA = 0x1000;
  image.AddSection(0x1000, 0x1000, SectionCode, ReturnCode(1));

  std::vector<uint8_t> data;
  // An absolute pointer to the code, right only at the preferred base. Loaded anywhere else, it
  // needs the relocation below.
  Put64(data, 0, image.PreferredBase + 0x1000);
  image.AddSection(0x2000, 0x1000, SectionData, data);

  std::vector<uint8_t> relocations;
  Put32(relocations, 0, 0x2000);
  // The block's size counts its 8-byte header and two entries of 2 bytes: 8 + 2 * 2 = 12.
  Put32(relocations, 4, 12);
  // The kind stands in the top 4 bits and the offset within the page in the lower 12, so this
  // entry names RVA 0x2000 + 0x000.
  Put16(relocations, 8, pe::RelocationDir64 << 12 | 0x000);
  // An entry that changes nothing; it pads the block to a multiple of 4 bytes.
  Put16(relocations, 10, pe::RelocationAbsolute << 12);
  image.AddSection(0x3000, 0x10, SectionReadOnly, relocations);
  image.Directories[pe::DirectoryBaseRelocation] = {0x3000, 12};

  // The zeros matter: they end the descriptor list after the first 20 bytes and the slot array
  // after its one slot at 0x60.
  std::vector<uint8_t> imports(0x100, 0);
  Put32(imports, 0x0C, 0x4040);  // name
  Put32(imports, 0x10, 0x4060);  // address table
  PutString(imports, 0x40, "KERNEL32.dll");
  // The slot holds the RVA of a hint/name entry. Its first two bytes at 0x80 are the hint, so the
  // name itself starts at 0x82.
  Put64(imports, 0x60, 0x4080);
  PutString(imports, 0x82, "GetLastError");
  image.AddSection(0x4000, 0x100, SectionData, imports);
  // 0x28 is two descriptors of 20 bytes, the second one being the zero terminator.
  image.Directories[pe::DirectoryImport] = {0x4000, 0x28};

  std::vector<uint8_t> exports = ExportSectionData(0x5000, {{"Entry", 0x1000, ""}});
  // With these four bytes the section is 0x3C long: 40 for the directory, 4 + 4 + 2 for the
  // tables, 6 for "Entry" and its zero, and 4 here. Broken images point names at 0x5038, where no
  // zero follows before the section ends.
  exports.insert(exports.end(), {'X', 'X', 'X', 'X'});  // no terminator up to the end
  image.Directories[pe::DirectoryExport] = {0x5000, uint32_t(exports.size())};
  image.AddSection(0x5000, uint32_t(exports.size()), SectionReadOnly, exports);
  return image;
}

// Indexes into Sections, in the order in which ValidImage adds them; a section inserted between
// them would shift these. The loader's messages count from 1, so Data is "section 2" there.
enum { Code, Data, Relocations, Imports, ExportsSection };

TEST(SyntheticImage, ValidImageLoadsRelocatedLinkedAndIndexed) {
  TDLLLoader loader;
  ASSERT_TRUE(Load(loader, ValidImage()));
  // The pointer must follow the image to wherever it was mapped.
  EXPECT_EQ(Read<uint64_t>(loader, 0x2000), reinterpret_cast<uintptr_t>(loader.ImageBase) + 0x1000);
  EXPECT_EQ(Read<void*>(loader, 0x4060), Kernel32Function("GetLastError"));
  EXPECT_EQ(loader.FindExport("Entry"), loader.ConvertPointer(0x1000));
  EXPECT_EQ(loader.ConvertPointer(0), nullptr) << "the headers are not a section";
  EXPECT_EQ(std::memcmp(loader.ImageBase, "MZ", 2), 0) << "headers are mapped";
}

TEST(SyntheticImage, ImageWhosePreferredBaseIsFreeLandsThereAndNeedsNoRelocations) {
  TImageBuilder image = ValidImage();
  // The bottom of a large free range: not where the system would place a small one itself.
  image.PreferredBase = FreeAddress(0x40000000);
  // ValidImage has already written a pointer for its own base, so changing PreferredBase alone
  // would leave this one behind.
  Put64(image.Sections[Data].Data, 0, image.PreferredBase + 0x1000);
  // Without relocations the image can't be moved, so a successful load is itself a sign that it
  // got its preferred base.
  image.Directories[pe::DirectoryBaseRelocation] = {0, 0};
  TDLLLoader loader;
  ASSERT_TRUE(Load(loader, image));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(loader.ImageBase), image.PreferredBase);
  EXPECT_EQ(loader.ImageBaseDelta, 0);
  EXPECT_EQ(Read<uint64_t>(loader, 0x2000), image.PreferredBase + 0x1000);
}

TEST(SyntheticImage, RelocationsOfEveryKindAddTheirPartOfTheDelta) {
  // ValidImage's block stays in front, so the new blocks also test that the walk goes on from one
  // block to the next.
  TImageBuilder image = ValidImage();
  std::vector<uint8_t>& data = image.Sections[Data].Data;
  Put32(data, 0x10, 0x10001234);          // HIGHLOW
  Put16(data, 0x20, 0x1000);              // HIGH
  Put16(data, 0x30, 0xFFFF);              // LOW
  Put64(data, 0x40, 0x0123456789ABCDEF);  // DIR64
  Put32(data, 0x50, 0xCAFEBABE);          // a kind that changes nothing
  std::vector<uint8_t>& relocations = image.Sections[Relocations].Data;
  // After the image's own block (DIR64 at 0x2000): an empty block, then one of each kind.
  Put32(relocations, 12, 0x2000);
  // Size 8 is a bare header with no entries. The walk must step over it and not take it for the
  // end.
  Put32(relocations, 16, 8);
  Put32(relocations, 20, 0x2000);
  // Six entries of 2 bytes after the 8-byte header make 20. The three blocks together take 12 + 8
  // + 20 = 40 bytes.
  Put32(relocations, 24, 8 + 2 * 6);
  const uint16_t entries[] = {pe::RelocationHighLow << 12 | 0x10,
                              pe::RelocationHigh << 12 | 0x20,
                              pe::RelocationLow << 12 | 0x30,
                              pe::RelocationDir64 << 12 | 0x40,
                              4 << 12 | 0x50,
                              pe::RelocationAbsolute << 12 | 0x50};
  // The third block starts at 20, so its entries start at 28.
  for (int i = 0; i < 6; i++) Put16(relocations, 28 + 2 * i, entries[i]);
  image.Sections[Relocations].VirtualSize = uint32_t(relocations.size());
  // The directory's size decides how far blocks are read, so it has to grow with the data.
  image.Directories[pe::DirectoryBaseRelocation] = {0x3000, uint32_t(relocations.size())};

  TDLLLoader loader;
  ASSERT_TRUE(Load(loader, image));
  // Unsigned, so that a move to a lower address wraps around and the sums below still come out
  // right.
  uint64_t delta = uint64_t(loader.ImageBaseDelta);
  ASSERT_EQ(delta, reinterpret_cast<uintptr_t>(loader.ImageBase) - image.PreferredBase);
  EXPECT_EQ(Read<uint32_t>(loader, 0x2010), uint32_t(0x10001234 + delta));
  // HIGH adds bits 16 to 31 of the delta. For a delta of 0x7F1234560000 that is 0x3456, and 0x1000
  // becomes 0x4456.
  EXPECT_EQ(Read<uint16_t>(loader, 0x2020), uint16_t(0x1000 + (delta >> 16)));
  // LOW adds the lowest 16 bits and drops the carry. If those were 0x5000, 0xFFFF would become
  // 0x4FFF.
  EXPECT_EQ(Read<uint16_t>(loader, 0x2030), uint16_t(0xFFFF + delta));
  EXPECT_EQ(Read<uint64_t>(loader, 0x2040), 0x0123456789ABCDEF + delta);
  EXPECT_EQ(Read<uint32_t>(loader, 0x2050), 0xCAFEBABE);
  // Three blocks name page 0x2000, but only the first has an entry for offset 0, so the delta must
  // have been added exactly once.
  EXPECT_EQ(Read<uint64_t>(loader, 0x2000), uint64_t(reinterpret_cast<uintptr_t>(loader.ImageBase)) + 0x1000)
      << "the image's own block";
}

TEST(SyntheticImage, SectionsCommitTheLargerOfRawAndVirtualSize) {
  TImageBuilder image = ValidImage();
  // Room for the sections added below, of which the last ends at 0x40800.
  image.SizeOfImage = 0x60000;
  image.AddSection(0x10000, 0x10000, SectionData, {});  // no raw data
  std::vector<uint8_t> raw(0x1F000);
  // Neighbouring bytes differ, so a copy that is shifted by a few bytes fails the comparison.
  for (size_t i = 0; i < raw.size(); i++) raw[i] = uint8_t(i * 7 + 1);
  // The raw size 0x1F000 is larger than the virtual size 0x1E327, so the section must cover
  // 0x1F000 bytes.
  image.AddSection(0x20000, 0x1E327, SectionReadOnly, raw);
  // The 0xEE bytes would show up in the mapped section if the loader read them in spite of the
  // absent file offset.
  image.AddSection(0x40000, 0x800, SectionData, std::vector<uint8_t>(0x100, 0xEE)).HasRawPointer =
      false;  // raw size but no file offset: zeros, nothing read

  TDLLLoader loader;
  ASSERT_TRUE(Load(loader, image));
  // Five sections from ValidImage and the three added here, so the new ones have the indexes 5 to
  // 7.
  ASSERT_EQ(loader.Sections.size(), 8u);
  const TSection& virtualOnly = loader.Sections[5];
  EXPECT_EQ(virtualOnly.RVA, 0x10000u);
  EXPECT_EQ(virtualOnly.Size, 0x10000u);
  EXPECT_EQ(virtualOnly.Characteristics, SectionData);
  const auto* zeros = static_cast<const uint8_t*>(virtualOnly.Base);
  EXPECT_TRUE(std::all_of(zeros, zeros + 0x10000, [](uint8_t b) { return b == 0; }));
  const TSection& rawLarger = loader.Sections[6];
  EXPECT_EQ(rawLarger.Size, 0x1F000u);
  EXPECT_EQ(std::memcmp(rawLarger.Base, raw.data(), raw.size()), 0);
  const auto* unread = static_cast<const uint8_t*>(loader.Sections[7].Base);
  EXPECT_EQ(loader.Sections[7].Size, 0x800u);
  EXPECT_TRUE(std::all_of(unread, unread + 0x800, [](uint8_t b) { return b == 0; }));
}

TEST(SyntheticImage, OrdinalAndBoundImports) {
  TImageBuilder image = ValidImage();
  std::vector<uint8_t>& imports = image.Sections[Imports].Data;
  // Wipes ValidImage's descriptor and strings. The zeros again serve as terminators for both slot
  // arrays and for the descriptor list.
  imports.assign(0x200, 0);
  // Descriptor 0, not bound: slots by ordinal 17 (not ours), ordinal 3, and by name.
  Put32(imports, 0x0C, 0x4100);
  Put32(imports, 0x10, 0x4040);
  // The top bit marks an import by ordinal, and the low 16 bits hold the ordinal: 0x11 is 17.
  Put64(imports, 0x40, pe::OrdinalFlag64 | 0x0011);
  Put64(imports, 0x48, pe::OrdinalFlag64 | 0x0003);
  Put64(imports, 0x50, 0x4180);
  PutString(imports, 0x182, "CloseHandle");
  // Descriptor 1, bound: names from the lookup table, addresses into the address table.
  Put32(imports, 0x14, 0x4080);      // lookup table
  // A nonzero time stamp marks the descriptor as bound: its address table already holds addresses,
  // so names have to come from the lookup table.
  Put32(imports, 0x18, 0xFFFFFFFF);  // bound
  Put32(imports, 0x20, 0x4100);      // name
  Put32(imports, 0x24, 0x40C0);      // address table, holding a stale bound address
  Put64(imports, 0x80, 0x41A0);
  // Not an RVA of this image. A loader that took its names from the address table would look for
  // an entry here and fail.
  Put64(imports, 0xC0, 0x7FFE12345678);
  PutString(imports, 0x1A2, "MapViewOfFile");
  PutString(imports, 0x100, "kernel32.DLL");
  image.Sections[Imports].VirtualSize = 0x200;
  // Three descriptors of 20 bytes: the two above and the zero terminator at 0x28.
  image.Directories[pe::DirectoryImport] = {0x4000, 0x3C};

  TDLLLoader loader;
  ASSERT_TRUE(Load(loader, image));
  ASSERT_EQ(loader.Imports.size(), 2u);
  const auto& entries = loader.Imports[0].Entries;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].ByOrdinal, 1);
  EXPECT_EQ(entries[0].Ordinal, 17u);
  EXPECT_EQ(entries[0].Name, "");
  // An ordinal that can't be resolved does not refuse the image; its slot becomes null and the
  // slots after it are still linked.
  EXPECT_EQ(Read<void*>(loader, 0x4040), nullptr) << "no ordinal 17 in our KERNEL32";
  EXPECT_EQ(Read<void*>(loader, 0x4048), Kernel32Function("GetLastError"));
  EXPECT_EQ(entries[2].Name, "CloseHandle");
  EXPECT_EQ(Read<void*>(loader, 0x4050), Kernel32Function("CloseHandle"));

  ASSERT_EQ(loader.Imports[1].Entries.size(), 1u);
  EXPECT_EQ(loader.Imports[1].Entries[0].Name, "MapViewOfFile");
  EXPECT_EQ(Read<void*>(loader, 0x40C0), Kernel32Function("MapViewOfFile"));
  EXPECT_EQ(Read<uint64_t>(loader, 0x4080), 0x41A0u) << "the lookup table keeps its names";
  ASSERT_EQ(loader.ExternalLibraries.size(), 1u) << "one record per name as written";
  EXPECT_EQ(loader.ExternalLibraries[0].LibraryName, "kernel32.DLL");
}

TEST(SyntheticImage, ExportsForwardersAndRepeatedNames) {
  TImageBuilder image = ValidImage();
  // Entries with a third string are forwarders. "#3" asks for an ordinal, "#3x" is not a number,
  // and "KERNEL32" names no function. "Nowhere" has an RVA that lies in no section.
  std::vector<uint8_t> exports = ExportSectionData(0x5000, {{"Entry", 0x1000, ""},
                                                            {"Twice", 0x1000, ""},
                                                            {"Twice", 0x1002, ""},
                                                            {"Nowhere", 0x9000, ""},
                                                            {"ByOrdinal", 0, "KERNEL32.#3"},
                                                            {"BadOrdinal", 0, "KERNEL32.#3x"},
                                                            {"NoFunction", 0, "KERNEL32"}});
  image.Sections[ExportsSection].Data = exports;
  image.Sections[ExportsSection].VirtualSize = uint32_t(exports.size());
  // In the PE format an export whose address falls inside the directory's range is a forwarder, so
  // the size has to cover the forwarder strings.
  image.Directories[pe::DirectoryExport] = {0x5000, uint32_t(exports.size())};

  TDLLLoader loader;
  ASSERT_TRUE(Load(loader, image));
  // The list keeps both "Twice" entries and those without a usable address. A bad single export
  // does not refuse the image.
  EXPECT_EQ(loader.Exports.size(), 7u);
  // The first of two equal names wins the lookup; the second can be reached only through the list.
  EXPECT_EQ(loader.FindExport("Twice"), loader.ConvertPointer(0x1000));
  EXPECT_EQ(loader.Exports[2].Address, loader.ConvertPointer(0x1002));
  EXPECT_EQ(loader.Exports[2].Index, 2u);
  EXPECT_EQ(loader.FindExport("Nowhere"), nullptr);
  EXPECT_EQ(loader.FindExport("ByOrdinal"), Kernel32Function("GetLastError"));
  EXPECT_EQ(loader.FindExport("BadOrdinal"), nullptr);
  EXPECT_EQ(loader.FindExport("NoFunction"), nullptr);
}

// Directories past the header's own count are absent, whatever bytes stand there: a broken
// import directory at entry 1 and the relocations at entry 5 are not read.
TEST(SyntheticImage, DirectoriesBeyondTheirCountAreAbsent) {
  TImageBuilder image = ValidImage();
  // RVA 0x9000 lies in no section, so reading this directory would refuse the image.
  image.Directories[pe::DirectoryImport].VirtualAddress = 0x9000;
  std::vector<uint8_t> bytes = image.Build();
  // Offset 108 of the PE32+ optional header holds the number of directories. A count of 1 leaves
  // only entry 0, the exports.
  Put32(bytes, OptionalHeaderOffset + 108, 1);
  {
    TDLLLoader loader;  // its base taken and its relocations absent: it cannot move
    EXPECT_FALSE(loader.Load(StreamFromBytes(bytes.data(), bytes.size()).get()));
  }
  image.PreferredBase = FreeAddress(0x40000000);
  bytes = image.Build();
  // Build has made fresh bytes, so the count has to be lowered again.
  Put32(bytes, OptionalHeaderOffset + 108, 1);
  TDLLLoader loader;
  ASSERT_TRUE(loader.Load(StreamFromBytes(bytes.data(), bytes.size()).get()));
  EXPECT_EQ(loader.ImageBaseDelta, 0);
  EXPECT_TRUE(loader.Imports.empty());
  // The data still holds the pointer for ValidImage's own base, as only PreferredBase was changed.
  // With a delta of 0 it must stay as it is.
  EXPECT_EQ(Read<uint64_t>(loader, 0x2000), ValidImage().PreferredBase + 0x1000) << "not relocated";
  EXPECT_EQ(loader.FindExport("Entry"), loader.ConvertPointer(0x1000));
}

TEST(SyntheticImage, WithoutExportDirectoryLoadsAndFindsNothing) {
  TImageBuilder image = ValidImage();
  image.Directories[pe::DirectoryExport] = {};
  TDLLLoader loader;
  ASSERT_TRUE(Load(loader, image));
  // No tree is built without an export directory, and FindExport has to cope with that.
  EXPECT_EQ(loader.ExportTree, nullptr);
  EXPECT_EQ(loader.FindExport("Entry"), nullptr);
}

// ---- broken images ----

struct TBrokenImage {
  const char* What;
  const char* Reason;                                      // a part of LoadError's sentence
  std::function<void(TImageBuilder&)> Change;              // on the image's description
  std::function<void(std::vector<uint8_t>&)> ChangeBytes;  // or on its bytes
  // Set for faults in the export tables, which are found only after the entry point has run. The
  // image then stays attached until the loader is destroyed, so the test expects a different
  // state.
  bool FailsAfterAttach = false;
};

// Change runs before Build and ChangeBytes on the finished file, which suits header fields and
// cut-off files; a row sets one and leaves the other null. Reason has to match the loader's
// wording, RVAs included. The RVAs follow from ValidImage's layout: DIR64 at offset 0xFFC would
// write 0x2FFC to 0x3003, past the data section's end at 0x3000, and a block list that goes on
// after its 12 bytes meets its next header at 0x300C. A change to that layout means changing these
// sentences too.
const TBrokenImage BrokenImages[] = {
    {"empty file", "image is empty", nullptr, [](auto& b) { b.clear(); }},
    {"truncated DOS header", "shorter than a DOS header", nullptr, [](auto& b) { b.resize(40); }},
    {"no MZ", "DOS signature", nullptr, [](auto& b) { b[1] = 'X'; }},
    {"header offset past the end", "PE header offset 0x7FFFFFF0 lies outside the file", nullptr,
     [](auto& b) { Put32(b, LfanewOffset, 0x7FFFFFF0); }},
    {"header offset near 4 GiB", "PE header offset 0xFFFFFFFF lies outside the file", nullptr,
     [](auto& b) { Put32(b, LfanewOffset, 0xFFFFFFFF); }},
    {"no PE signature", "PE signature is missing", nullptr, [](auto& b) { b[NtOffset + 1] = 'X'; }},
    {"32-bit x86 machine", "machine 0x14C, not x86-64", [](auto& i) { i.Machine = 0x014C; }, nullptr},
    {"ARM64 machine", "machine 0xAA64, not x86-64", [](auto& i) { i.Machine = 0xAA64; }, nullptr},
    {"optional header larger than PE32+", "optional header is larger", nullptr,
     [](auto& b) { Put16(b, FileHeaderOffset + 16, 241); }},
    {"file ends in the optional header", "optional header runs past the end of the file", nullptr,
     [](auto& b) { b.resize(OptionalHeaderOffset + 100); }},
    {"no sections", "no sections", nullptr, [](auto& b) { Put16(b, FileHeaderOffset + 2, 0); }},
    {"huge section count, short table", "section table runs past the end of the file", nullptr,
     [](auto& b) { Put16(b, FileHeaderOffset + 2, 0xFFFF); }},
    {"file ends in the section table", "section table runs past the end of the file", nullptr,
     [](auto& b) { b.resize(SectionTableOffset + 60); }},
    {"image size 0", "cannot reserve 0 bytes", [](auto& i) { i.SizeOfImage = 0; }, nullptr},
    {"headers larger than the image", "headers are larger than the image",
     [](auto& i) { i.SizeOfHeaders = 0x20000; }, nullptr},
    {"section beyond the image", "section 2 lies outside the image",
     [](auto& i) { i.Sections[Data].VirtualSize = 0xFFFFF000; }, nullptr},
    {"section at the top of the address range", "section 2 lies outside the image",
     [](auto& i) { i.Sections[Data].RVA = 0xFFFFF000; }, nullptr},
    {"raw data past the end of the file", "section 2 lies outside the file", nullptr,
     [](auto& b) { Put32(b, SectionTableOffset + 40 * Data + 20, 0x00F00000); }},
    {"raw data partly past the end of the file", "section 5 lies outside the file", nullptr,
     [](auto& b) { b.resize(std::max<size_t>(b.size(), 0x10) - 0x10); }},
    {"relocation block shorter than its header",
     "relocation block at RVA 0x3000 is shorter than its own header",
     [](auto& i) { Put32(i.Sections[Relocations].Data, 4, 4); }, nullptr},
    {"relocation page in no section", "page 0x9000, which lies in no section",
     [](auto& i) { Put32(i.Sections[Relocations].Data, 0, 0x9000); }, nullptr},
    {"relocation block longer than its section", "relocation block at RVA 0x3000 runs past its section",
     [](auto& i) { Put32(i.Sections[Relocations].Data, 4, 0x1000); }, nullptr},
    {"relocation target past the end of its section", "relocation of RVA 0x2FFC",
     [](auto& i) { Put16(i.Sections[Relocations].Data, 8, pe::RelocationDir64 << 12 | 0xFFC); }, nullptr},
    {"relocation blocks running out of their section", "relocation block at RVA 0x300C runs past its section",
     [](auto& i) { i.Directories[pe::DirectoryBaseRelocation].Size = 0x1000; }, nullptr},
    {"import library name in no section", "library name at RVA 0x9000",
     [](auto& i) { Put32(i.Sections[Imports].Data, 0x0C, 0x9000); }, nullptr},
    {"import library name without terminator", "library name at RVA 0x5038 is not a terminated name",
     [](auto& i) {
       // 0x5000 + 0x3C - 4 = 0x5038, the four X bytes at the end of the export section.
       Put32(i.Sections[Imports].Data, 0x0C, 0x5000 + uint32_t(i.Sections[ExportsSection].Data.size()) - 4);
     },
     nullptr},
    {"import address table in no section", "import address table of KERNEL32.dll",
     [](auto& i) { Put32(i.Sections[Imports].Data, 0x10, 0x9000); }, nullptr},
    {"import address table running out of its section",
     "import address table of KERNEL32.dll runs past its section",
     [](auto& i) { Put32(i.Sections[Imports].Data, 0x10, 0x40FC); }, nullptr},
    {"hint/name entry in no section", "import name of KERNEL32.dll at RVA 0x9000",
     [](auto& i) { Put64(i.Sections[Imports].Data, 0x60, 0x9000); }, nullptr},
    {"hint/name entry beyond 32 bits", "import name of KERNEL32.dll at RVA 0x100004080",
     [](auto& i) { Put64(i.Sections[Imports].Data, 0x60, 0x100004080); }, nullptr},
    {"import descriptors running out of their section", "import descriptor at RVA 0x40F0",
     [](auto& i) { i.Directories[pe::DirectoryImport].VirtualAddress = 0x40F0; }, nullptr},
    {"optional header of a PE32 image", "not PE32+", nullptr,
     [](auto& b) { Put16(b, OptionalHeaderOffset, 0x10B); }},
    // Placed away from its preferred base, an image needs relocations it can apply.
    {"relocations stripped", "relocations are stripped", nullptr,
     [](auto& b) { Put16(b, FileHeaderOffset + 18, 0x2023); }},
    {"relocation directory RVA 0 with a size", "no relocation directory",
     [](auto& i) { i.Directories[pe::DirectoryBaseRelocation].VirtualAddress = 0; }, nullptr},
    {"relocation directory of size 0", "no relocation directory",
     [](auto& i) { i.Directories[pe::DirectoryBaseRelocation].Size = 0; }, nullptr},
    {"no relocation directory and its base taken", "no relocation directory",
     [](auto& i) {
       // Both fields are zero here, while the two rows above clear only one of them; either way
       // the directory counts as absent.
       i.Directories[pe::DirectoryBaseRelocation] = {0, 0};
     },
     nullptr},
    {"export directory running past the image", "export directory at RVA 0x5000 runs past the image",
     [](auto& i) { i.Directories[pe::DirectoryExport].Size = 0xFFFFFFF7; }, nullptr},
    {"relocation directory in no section", "relocation directory at RVA 0x9000 lies in no section",
     [](auto& i) { i.Directories[pe::DirectoryBaseRelocation].VirtualAddress = 0x9000; }, nullptr},
    {"import directory in no section", "import directory at RVA 0x9000 lies in no section",
     [](auto& i) { i.Directories[pe::DirectoryImport].VirtualAddress = 0x9000; }, nullptr},
    {"export directory in no section", "export directory at RVA 0x9000 lies in no section",
     [](auto& i) { i.Directories[pe::DirectoryExport].VirtualAddress = 0x9000; }, nullptr},
    {"entry point RVA 0", "no entry point", [](auto& i) { i.EntryRVA = 0; }, nullptr},
    {"entry point in no section", "entry point at RVA 0x9000 lies in no section",
     [](auto& i) { i.EntryRVA = 0x9000; }, nullptr},
    {"entry point in a data section", "not code", [](auto& i) { i.EntryRVA = 0x2000; }, nullptr},
    {"export directory running out of its section", "export directory at RVA 0x5034",
     [](auto& i) {
       // 0x5000 + 0x3C - 8 = 0x5034. The start lies in the section, but a 40-byte directory does
       // not fit into the remaining 8 bytes.
       i.Directories[pe::DirectoryExport].VirtualAddress =
           0x5000 + uint32_t(i.Sections[ExportsSection].Data.size()) - 8;
     },
     nullptr, true},
    {"export names in no section", "name table entry of export 0",
     [](auto& i) { Put32(i.Sections[ExportsSection].Data, 32, 0x9000); }, nullptr, true},
    {"export name count larger than the file", "4294967295 names",
     [](auto& i) { Put32(i.Sections[ExportsSection].Data, 24, 0xFFFFFFFF); }, nullptr, true},
    {"export name without terminator", "name of export 0 at RVA 0x5038 is not a terminated name",
     [](auto& i) {
       // The name table follows the 40-byte directory and the one 4-byte address, so this is the
       // name RVA of export 0. The ordinal that the last row changes comes next, at 40 + 8.
       Put32(i.Sections[ExportsSection].Data, 40 + 4,
             0x5000 + uint32_t(i.Sections[ExportsSection].Data.size()) - 4);
     },
     nullptr, true},
    {"export ordinal beyond its section", "address of export Entry (index 65535)",
     [](auto& i) { Put16(i.Sections[ExportsSection].Data, 40 + 8, 0xFFFF); }, nullptr, true},
};

TEST(SyntheticImage, BrokenImagesAreRefusedAndGiveEverythingBack) {
  for (const TBrokenImage& broken : BrokenImages) {
    SCOPED_TRACE(broken.What);
    // A fresh image for each row, so that one fault can't hide or cause another.
    TImageBuilder image = ValidImage();
    if (broken.Change) broken.Change(image);
    std::vector<uint8_t> bytes = image.Build();
    if (broken.ChangeBytes) broken.ChangeBytes(bytes);
    TDLLLoader loader;
    EXPECT_FALSE(loader.Load(StreamFromBytes(bytes.data(), bytes.size()).get()));
    // Checking the reason as well makes sure that the image was refused for the fault in this row
    // and not for some earlier one.
    EXPECT_NE(loader.LoadError().find(broken.Reason), std::string::npos) << loader.LoadError();
    // Must hold after both kinds of failure, even where the image is still mapped.
    EXPECT_EQ(loader.FindExport("Entry"), nullptr);
    if (broken.FailsAfterAttach) {
      // The entry point is kept because the loader still owes the library its detach call.
      EXPECT_NE(loader.EntryPoint, nullptr) << "attached: detached at destruction";
    } else {
      // A failure before the attach must leave the loader as if nothing had been loaded.
      EXPECT_EQ(loader.ImageBase, nullptr);
      EXPECT_TRUE(loader.Sections.empty() && loader.ExternalLibraries.empty() && loader.Imports.empty());
    }
  }
}

// Tables that many entries share must not multiply the work: names repeated beyond what the
// file holds, and slot arrays walked once per descriptor, are refused quickly.
TEST(SyntheticImage, SharedNamesAndSlotArraysStayLinearInTheFile) {
  {
    TImageBuilder image = ValidImage();
    // The directory takes 40 bytes, the one address 4, and the names and ordinals 4 + 2 bytes per
    // export. Ten bytes per export is more than enough, so the name lies behind all tables.
    const uint32_t count = 20000, nameRVA = 0x5000 + 40 + 10 * count;
    std::vector<uint8_t> exports = ExportSectionData(0x5000, {{"Entry", 0x1000, ""}});
    exports.assign(nameRVA - 0x5000, 0);
    Put32(exports, 16, 1);
    // One function for 20000 names. The ordinal table stays zero, so all of them stand for
    // function 0 at RVA 0x1000.
    Put32(exports, 20, 1);
    Put32(exports, 24, count);
    Put32(exports, 28, 0x5000 + 40);
    Put32(exports, 32, 0x5000 + 40 + 4);
    Put32(exports, 36, 0x5000 + 40 + 4 + 4 * count);
    Put32(exports, 40, 0x1000);
    // All name pointers hold the same RVA. Copying the name for each would take 20000 * 50000
    // bytes, about 1 GB, from a file of about 250 KB.
    for (uint32_t i = 0; i < count; i++) Put32(exports, 44 + 4 * i, nameRVA);
    // The vector ends exactly at nameRVA, so appending puts the name there.
    PutString(exports, exports.size(), std::string(50000, 'n'));
    // The export section now ends near 0x42000. It is the last section, so it can grow without
    // meeting another.
    image.SizeOfImage = 0x80000;
    image.Sections[ExportsSection].Data = exports;
    image.Sections[ExportsSection].VirtualSize = uint32_t(exports.size());
    image.Directories[pe::DirectoryExport] = {0x5000, 40};
    TDLLLoader loader;
    EXPECT_FALSE(Load(loader, image)) << "20000 exports that all share one 50000-byte name";
  }
  {
    TImageBuilder image = ValidImage();
    const uint32_t descriptors = 5000, slots = 2000;
    // One more descriptor and one more slot than are used, which stay zero and end their lists.
    const uint32_t slotRVA = 0x4000 + 20 * (descriptors + 1), nameRVA = slotRVA + 8 * (slots + 1);
    std::vector<uint8_t> imports(nameRVA - 0x4000, 0);
    for (uint32_t d = 0; d < descriptors; d++) {
      // The descriptors are all alike: the same library name and the same slot array. Walking that
      // array for each would mean 5000 * 2000 = 10 million lookups.
      Put32(imports, 20 * d + 0x0C, nameRVA);
      Put32(imports, 20 * d + 0x10, slotRVA);
    }
    // The top bit makes it an import by ordinal, here ordinal 1, so the slots need no name
    // entries.
    for (uint32_t s = 0; s < slots; s++) Put64(imports, slotRVA - 0x4000 + 8 * s, 0x8000000000000001);
    PutString(imports, imports.size(), "KERNEL32.dll");
    image.SizeOfImage = 0x80000;
    image.Sections[Imports].Data = imports;
    image.Sections[Imports].VirtualSize = uint32_t(imports.size());
    // The import section now reaches beyond 0x20000 and would cover the exports at 0x5000, so they
    // move out of its way.
    image.Sections[ExportsSection].RVA = 0x40000;
    // Built anew and not just moved, because the tables hold RVAs that depend on where the section
    // lies.
    std::vector<uint8_t> exports = ExportSectionData(0x40000, {{"Entry", 0x1000, ""}});
    image.Sections[ExportsSection].Data = exports;
    image.Sections[ExportsSection].VirtualSize = uint32_t(exports.size());
    image.Directories[pe::DirectoryExport] = {0x40000, uint32_t(exports.size())};
    TDLLLoader loader;
    EXPECT_FALSE(Load(loader, image)) << "5000 import descriptors that share one array of 2000 slots";
    // The imports gathered before the refusal must be gone as well.
    EXPECT_TRUE(loader.Imports.empty());
  }
}

}  // namespace
