// The loader on real images built by the cross compiler: testdll.dll, testdll_refuses.dll
// and sharedthing.dll.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "loader/DLLLoader.h"
#include "loader/Kernel32.h"
#include "loader/PEFormat.h"
#include "loader/sharedthing.h"
#include "tests/loader/LoaderTestSupport.h"

namespace {

const TAddressRangeHeld PreferredBaseHeld(CrossCompiledImageBase, 0x1000000);

// The cast checks nothing: a name that FindExport doesn't know comes back as a null function
// pointer, and calling it would crash the test. The Function type must carry WINAPI_CALL, as the
// aliases below do, so that the call uses the image's calling convention.
template <typename Function>
Function Export(const TDLLLoader& loader, const char* name) {
  return reinterpret_cast<Function>(loader.FindExport(name));
}

using TIntFunction = int(WINAPI_CALL*)();
using TAddFunction = int(WINAPI_CALL*)(int, int);
using TDwordFunction = uint32_t(WINAPI_CALL*)();
using TPointerFunction = void*(WINAPI_CALL*)();

// Each test gets a freshly loaded image. Calls is declared before Loader, so it is constructed
// first and destroyed last; it can therefore count the attach made in SetUp and still exists when
// the loader's destructor detaches the image.
class TestDll : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestMappingPrefix();
    // A fatal failure here makes gtest skip the test body, so the tests may rely on a loaded
    // image. The stream is a temporary that dies at the end of this statement, so nothing can be
    // read from it after Load returns.
    ASSERT_TRUE(Loader.Load(StreamFromFile(TESTDLL_PATH).get()));
  }
  TCallCounter Calls;
  TDLLLoader Loader;
};

// The preferred base is held by this program (under AddressSanitizer it lies in the sanitizer's
// shadow gap, where nothing can be mapped): either way the image must move.
TEST_F(TestDll, ExportsRunAndDataIsRelocated) {
  // This is the precondition for the pointer checks below: with a delta of 0 they would pass even
  // if no relocation had been applied.
  EXPECT_NE(Loader.ImageBaseDelta, 0) << "the image landed at its preferred base";
  EXPECT_EQ(Export<TAddFunction>(Loader, "Add")(2, 40), 42);
  // The three names are prefixes of one another, so each function returns its own number to show
  // which one was found. "Alph" lies on the same path but is no export, and must give nullptr.
  EXPECT_EQ(Export<TIntFunction>(Loader, "Alpha")(), 1);
  EXPECT_EQ(Export<TIntFunction>(Loader, "Alphabet")(), 2);
  EXPECT_EQ(Export<TIntFunction>(Loader, "Alp")(), 3);
  EXPECT_EQ(Loader.FindExport("Alph"), nullptr);
  EXPECT_EQ(Loader.FindExport("alpha"), nullptr);

  // This is a data export, so FindExport answers the address of the variable itself and not of
  // code.
  auto* counter = static_cast<int*>(Loader.FindExport("Counter"));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(*counter, 5);
  // The image stores this pointer as an absolute address. It equals the address found by name only
  // if the loader added ImageBaseDelta to it; the same goes for the entries of FunctionTable.
  EXPECT_EQ(*static_cast<int**>(Loader.FindExport("CounterAddress")), counter);
  auto* table = static_cast<void**>(Loader.FindExport("FunctionTable"));
  EXPECT_EQ(table[0], Loader.FindExport("Alpha"));
  EXPECT_EQ(table[1], Loader.FindExport("Alphabet"));
  EXPECT_EQ(table[2], Loader.FindExport("Alp"));
}

TEST_F(TestDll, ExportsAreRecordedInNameTableOrder) {
  std::vector<std::string> names;
  for (const TDLLFunctionExport& entry : Loader.Exports) names.push_back(entry.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Add", "Alp", "Alpha", "Alphabet", "Counter", "CounterAddress",
                                             "ForwardedByOrdinal", "ForwardedGetLastError",
                                             "ForwardedToNowhere", "FunctionTable", "LastErrorThroughName",
                                             "LastErrorThroughOrdinal", "MissingImportAddress"}));
  // For ForwardedToNowhere both sides are null: an export that can't be resolved is still listed,
  // but has no address.
  for (const TDLLFunctionExport& entry : Loader.Exports)
    EXPECT_EQ(Loader.FindExport(entry.Name), entry.Address) << entry.Name;
}

// The linker orders import descriptors as it likes (it even depends on where the import
// libraries were built), so imports are looked up by the library name the image wrote.
const TDLLImport& ImportOf(const TDLLLoader& Loader, const std::string& libraryName) {
  // The comparison is case-sensitive on purpose, because the image has one descriptor for
  // "KERNEL32.dll" and another for "kernel32.dll".
  for (const TDLLImport& entry : Loader.Imports)
    if (entry.LibraryName == libraryName) return entry;
  ADD_FAILURE() << "no import from " << libraryName;
  // The function returns a reference, so the fallback must outlive the call. ADD_FAILURE doesn't
  // stop the test; the caller goes on with an entry that has no Entries and fails at its size
  // assertion.
  static const TDLLImport none{};
  return none;
}

TEST_F(TestDll, ImportsResolveByNameAndOrdinalWithLibraryNamesInAnyCase) {
  ASSERT_EQ(Loader.Imports.size(), 3u);
  const TDLLImport& byName = ImportOf(Loader, "KERNEL32.dll");
  EXPECT_NE(byName.LibraryHandle, nullptr);
  ASSERT_EQ(byName.Entries.size(), 5u);
  EXPECT_EQ(byName.Entries[0].Name, "CloseHandle");
  EXPECT_EQ(byName.Entries[0].ByOrdinal, 0);

  const TDLLImport& byOrdinal = ImportOf(Loader, "kernel32.dll");
  // Both spellings lead to one handle, so libraries are matched without regard to case even though
  // the written names are kept apart.
  EXPECT_EQ(byOrdinal.LibraryHandle, byName.LibraryHandle);
  ASSERT_EQ(byOrdinal.Entries.size(), 1u);
  EXPECT_EQ(byOrdinal.Entries[0].ByOrdinal, 1);
  EXPECT_EQ(byOrdinal.Entries[0].Ordinal, 3u);
  EXPECT_EQ(byOrdinal.Entries[0].Name, "");

  // The value is set directly in the host's kernel32 and read back by code inside the image, once
  // through a slot bound by name and once through one bound by ordinal 3. Getting 1234 both times
  // shows that both slots were filled with the working function.
  kernel32::SetLastError(1234);
  EXPECT_EQ(Export<TDwordFunction>(Loader, "LastErrorThroughName")(), 1234u);
  EXPECT_EQ(Export<TDwordFunction>(Loader, "LastErrorThroughOrdinal")(), 1234u);
}

// An import that can't be resolved doesn't fail the load, since SetUp has already asserted
// success. The descriptor and its function name are still recorded, and the exported function
// reports the null left in the import slot.
TEST_F(TestDll, UnknownLibraryLeavesNullSlots) {
  const TDLLImport& missing = ImportOf(Loader, "nosuchlibrary.dll");
  EXPECT_EQ(missing.LibraryHandle, nullptr);
  ASSERT_EQ(missing.Entries.size(), 1u);
  EXPECT_EQ(missing.Entries[0].Name, "NoSuchFunction");
  EXPECT_EQ(Export<TPointerFunction>(Loader, "MissingImportAddress")(), nullptr);
}

TEST_F(TestDll, ForwardedExportsResolveInTheNamedLibrary) {
  // The addresses are compared, not just the results: a forwarded export must yield the target
  // library's own function.
  EXPECT_EQ(Loader.FindExport("ForwardedGetLastError"), reinterpret_cast<void*>(&kernel32::GetLastError));
  EXPECT_EQ(Loader.FindExport("ForwardedByOrdinal"),
            reinterpret_cast<void*>(&kernel32::SetLastError));  // "KERNEL32.#5"
  EXPECT_EQ(Loader.FindExport("ForwardedToNowhere"), nullptr);

  // Every library is recorded once, under the name exactly as the image wrote it: first the
  // imports' (in descriptor order), then the forwarders' (in export name order).
  std::vector<std::string> libraries;
  for (const TExternalLibrary& library : Loader.ExternalLibraries) libraries.push_back(library.LibraryName);
  ASSERT_EQ(libraries.size(), 5u);
  // Only the three import names are sorted, because their order is the linker's choice. The last
  // two stay where they are, so the comparison also checks that forwarder libraries follow the
  // imports in export name order.
  std::sort(libraries.begin(), libraries.begin() + 3);
  EXPECT_EQ(libraries, (std::vector<std::string>{"KERNEL32.dll", "kernel32.dll", "nosuchlibrary.dll",
                                                 "KERNEL32", "nosuchlibrary"}));
  EXPECT_NE(Loader.GetExternalLibraryHandle("KERNEL32"), nullptr);
  EXPECT_EQ(Loader.GetExternalLibraryHandle("nosuchlibrary"), nullptr);
  // This lookup compares the recorded spelling exactly. "Kernel32.dll" matches neither
  // "KERNEL32.dll" nor "kernel32.dll", hence -1.
  EXPECT_EQ(Loader.FindExternalLibrary("Kernel32.dll"), -1);
}

TEST_F(TestDll, EntryPointIsAttachedOnceAndDetachedOnceByUnload) {
  EXPECT_EQ(Calls.Attaches(), 1);
  EXPECT_EQ(Calls.Detaches(), 0);
  // The detach must have happened by the time Unload returns, not later in the destructor.
  // Afterwards the loader is empty again, and a lookup answers nullptr instead of an address in
  // the image that is gone.
  Loader.Unload();
  EXPECT_EQ(Calls.Detaches(), 1);
  EXPECT_EQ(Loader.ImageBase, nullptr);
  EXPECT_EQ(Loader.EntryPoint, nullptr);
  EXPECT_EQ(Loader.FindExport("Add"), nullptr);
  EXPECT_TRUE(Loader.Sections.empty() && Loader.Imports.empty() && Loader.Exports.empty());
}

TEST(DLLLoader, EntryPointThatRefusesFailsTheLoadAndIsDetachedAtDestruction) {
  UseTestMappingPrefix();
  TCallCounter calls;
  // Held by pointer so that the test chooses the moment of destruction and can count detaches on
  // both sides of it.
  auto loader = std::make_unique<TDLLLoader>();
  EXPECT_FALSE(loader->Load(StreamFromFile(TESTDLL_REFUSES_PATH).get()));
  EXPECT_EQ(loader->LoadError(), "entry point returned FALSE");
  EXPECT_EQ(loader->FindExport("Add"), nullptr);
  EXPECT_EQ(loader->ExportTree, nullptr);
  EXPECT_EQ(calls.Attaches(), 1);
  // The failed load drops the exports at once but doesn't detach the image; that is left to the
  // destructor, as the count after reset shows.
  EXPECT_EQ(calls.Detaches(), 0);
  loader.reset();
  EXPECT_EQ(calls.Detaches(), 1);
}

TEST(DLLLoader, LoadsOnceOnly) {
  UseTestMappingPrefix();
  TDLLLoader loader;
  ASSERT_TRUE(loader.Load(StreamFromFile(TESTDLL_PATH).get()));
  EXPECT_EQ(loader.LoadError(), "");
  void* base = loader.ImageBase;
  // The refused second load must leave the first image untouched: same base, and its exports can
  // still be found.
  EXPECT_FALSE(loader.Load(StreamFromFile(TESTDLL_PATH).get()));
  EXPECT_EQ(loader.LoadError(), "an image is already loaded");
  EXPECT_EQ(loader.ImageBase, base);
  EXPECT_NE(loader.FindExport("Add"), nullptr);
}

TEST(DLLLoader, NothingIsFoundBeforeALoad) {
  TDLLLoader loader;
  EXPECT_EQ(loader.FindExport("Add"), nullptr);
  EXPECT_FALSE(loader.Load(nullptr));
  EXPECT_EQ(loader.LoadError(), "no image was given");
  TMemoryStream empty;
  EXPECT_FALSE(loader.Load(&empty));
  EXPECT_EQ(loader.LoadError(), "the image is empty");
  // A load that failed before anything was mapped may be followed by one that succeeds.
  UseTestMappingPrefix();
  ASSERT_TRUE(loader.Load(StreamFromFile(TESTDLL_PATH).get()));
  EXPECT_EQ(loader.LoadError(), "") << "cleared by the successful load";
}

// ---- sharedthing.dll ----

constexpr uint32_t BlockSize = SharedBlockSize;
constexpr uint32_t LedOffset = SharedLedOffset;

// One loaded copy of the library, unloaded when the object is destroyed. gtest's fatal assertions
// can't be used in a constructor, so the result is kept in Loaded; a test must check it before
// calling Get or Set, which are null if the exports weren't found.
struct TSharedThing {
  TSharedThing() {
    UseTestMappingPrefix();
    Loaded = Loader.Load(StreamFromFile(SHAREDTHING_DLL_PATH).get());
    Get = Export<TGetSharedMem>(Loader, "GetSharedMem");
    Set = Export<TSetSharedMem>(Loader, "SetSharedMem");
  }
  TDLLLoader Loader;
  bool Loaded = false;
  TGetSharedMem Get = nullptr;
  TSetSharedMem Set = nullptr;
};

// An empty vector counts as all zero, so callers must pass the bytes they really want checked.
bool AllZero(const std::vector<uint8_t>& bytes) {
  for (uint8_t byte : bytes)
    if (byte != 0) return false;
  return true;
}

TEST(SharedThingDll, ExportsItsTwoFunctionsAndImportsOnlyKernel32) {
  TSharedThing library;
  ASSERT_TRUE(library.Loaded);
  ASSERT_EQ(library.Loader.Exports.size(), 2u);
  EXPECT_EQ(library.Loader.Exports[0].Name, "GetSharedMem");
  // Index counts from zero, one less than the ordinal here.
  EXPECT_EQ(library.Loader.Exports[0].Index, 0u);  // ordinal 1
  EXPECT_EQ(library.Loader.Exports[1].Name, "SetSharedMem");
  EXPECT_EQ(library.Loader.Exports[1].Index, 1u);  // ordinal 2
  ASSERT_EQ(library.Loader.Imports.size(), 1u);
  EXPECT_EQ(library.Loader.Imports[0].LibraryName, "KERNEL32.dll");
  std::vector<std::string> names;
  for (const auto& entry : library.Loader.Imports[0].Entries) names.push_back(entry.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"CloseHandle", "CreateFileMappingA", "GetLastError",
                                             "MapViewOfFile", "UnmapViewOfFile"}));
}

// Two copies in one process (the show's test programs hold several) cannot share a base:
// the library carries the relocations that let one move.
TEST(SharedThingDll, CarriesRelocationsAndLoadsAwayFromItsBase) {
  TSharedThing library;
  ASSERT_TRUE(library.Loaded);
  EXPECT_NE(library.Loader.ImageBaseDelta, 0);
  const auto* headers = static_cast<const uint8_t*>(library.Loader.ImageBase);
  pe::TImageDosHeader dosHeader;
  std::memcpy(&dosHeader, headers, sizeof dosHeader);
  pe::TImageOptionalHeader64 optional;
  // The optional header follows the 4-byte NT signature and the file header, which start at
  // e_lfanew. It is read from the mapped image, so this also relies on the loader having placed
  // the headers at ImageBase.
  std::memcpy(&optional, headers + dosHeader.e_lfanew + 4 + sizeof(pe::TImageFileHeader), sizeof optional);
  EXPECT_NE(optional.DataDirectory[pe::DirectoryBaseRelocation].Size, 0u);
  std::vector<uint8_t> block(16);
  // The 10 bytes are the nine letters and the terminating zero, so what Get copies back is a
  // complete C string.
  library.Set("relocated", 10, 0);
  library.Get(block.data(), 10, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(block.data()), "relocated");
}

TEST(SharedThingDll, EmbeddedImageIsTheBuiltLibrary) {
  auto onDisk = StreamFromFile(SHAREDTHING_DLL_PATH);
  // Asserted first, because memcmp reads SharedThingImageSize bytes from both sides and would run
  // past a shorter file.
  ASSERT_EQ(SharedThingImageSize, onDisk->Size());
  EXPECT_EQ(std::memcmp(SharedThingImage, onDisk->Memory(), SharedThingImageSize), 0);
}

TEST(SharedThingDll, TwoCopiesShareOneBlockThatStartsAsZerosAndGoesAwayAfterBoth) {
  auto first = std::make_unique<TSharedThing>();
  ASSERT_TRUE(first->Loaded);
  ASSERT_TRUE(BlockExists("dllmemfilemap"));
  // Filled with a non-zero pattern, so the zeros found afterwards must have been written by Get.
  std::vector<uint8_t> whole(BlockSize, 0xAA);
  first->Get(whole.data(), BlockSize, 0);
  EXPECT_TRUE(AllZero(whole));

  auto second = std::make_unique<TSharedThing>();  // opens it without clearing it
  ASSERT_TRUE(second->Loaded);
  const int32_t leds[4] = {1, 0, 1, 1};
  first->Set(leds, sizeof leds, LedOffset);
  int32_t driveEight = -1;
  // Reads four bytes at the start of the array just written, so it gets leds[0], which is 1. The
  // -1 beforehand shows that Get stored something.
  second->Get(&driveEight, 4, LedOffset);
  EXPECT_EQ(driveEight, 1);
  int32_t allDrives[4] = {};
  second->Get(allDrives, sizeof allDrives, LedOffset);
  EXPECT_EQ(std::memcmp(allDrives, leds, sizeof leds), 0);
  int32_t unused = -1;
  second->Get(&unused, 4, 105472);
  EXPECT_EQ(unused, 0);

  // The copy that created the block goes first, so the block's life must depend on who still has
  // it open and not on its creator.
  first.reset();
  EXPECT_TRUE(BlockExists("dllmemfilemap"));
  second->Get(&driveEight, 4, LedOffset);
  EXPECT_EQ(driveEight, 1) << "the block lives while any copy has it open";
  second.reset();
  EXPECT_FALSE(BlockExists("dllmemfilemap"));
}

TEST(SharedThingDll, BlockLeftOverFromADeadRunCountsAsNew) {
  UseTestMappingPrefix();
  std::string objectName = platform::FileMapping::ObjectName("dllmemfilemap");
  // O_EXCL makes the test fail here if an object of that name already exists, instead of
  // overwriting it.
  int fd = open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // The leftover gets the full block size, so its size gives no hint that it is stale.
  ASSERT_EQ(ftruncate(fd, BlockSize), 0);
  ASSERT_EQ(pwrite(fd, "stale", 5, 0), 5);
  close(fd);  // nobody holds it now, as after a crash

  {
    // The inner scope destroys the library before the check below that the block is gone.
    TSharedThing library;
    ASSERT_TRUE(library.Loaded);
    char bytes[5] = {1, 1, 1, 1, 1};
    library.Get(bytes, 5, 0);
    EXPECT_EQ(std::memcmp(bytes, "\0\0\0\0\0", 5), 0);
  }
  EXPECT_FALSE(BlockExists("dllmemfilemap"));
}

TEST(SharedThingDll, BlockHeldElsewhereIsOpenedWithoutClearing) {
  UseTestMappingPrefix();
  auto held = platform::FileMapping::Open("dllmemfilemap", BlockSize);
  ASSERT_TRUE(held.Mapping);
  EXPECT_FALSE(held.AlreadyExisted);
  auto* view = static_cast<uint8_t*>(held.Mapping->MapView(0, BlockSize, true));
  ASSERT_NE(view, nullptr);
  // A marker written before the library loads: reading 7 through Get proves that the library
  // opened this block and didn't clear it. The byte at 101 tests the other direction, from Set to
  // this view, after the library has been unloaded.
  view[100] = 7;
  {
    TSharedThing library;
    ASSERT_TRUE(library.Loaded);
    uint8_t value = 0;
    library.Get(&value, 1, 100);
    EXPECT_EQ(value, 7);
    value = 9;
    library.Set(&value, 1, 101);
  }
  EXPECT_EQ(view[101], 9);
  platform::FileMapping::UnmapView(view, BlockSize);
  held.Mapping.reset();
  EXPECT_FALSE(BlockExists("dllmemfilemap"));
}

}  // namespace
