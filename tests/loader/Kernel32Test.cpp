// Our KERNEL32 file mappings as an image sees them, over real shared files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "loader/BuiltinLibraries.h"
#include "loader/Kernel32.h"
#include "platform/RuntimeDirectory.h"
#include "tests/loader/LoaderTestSupport.h"

namespace {

using namespace kernel32;

// Calls the KERNEL32 functions directly and checks results, last error codes and the shared memory
// object behind a mapping name. The mapping tests set the test prefix first, so their objects stay
// apart from a running show's. They follow one block from creation through views to the last
// release, where BlockExists must turn false. The last test covers the lookup of libraries and
// functions that an image's imports go through.
HANDLE const NoFile = reinterpret_cast<HANDLE>(INVALID_HANDLE_VALUE);

TEST(Kernel32, SecondCreateOfANameReportsThatItExisted) {
  UseTestMappingPrefix();
  // A leftover value, so that ERROR_SUCCESS below shows that a successful create resets the last
  // error itself.
  SetLastError(99);
  HANDLE first = CreateFileMappingA(NoFile, nullptr, PAGE_READWRITE, 0, 0x20000, "k32test");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateFileMappingA(NoFile, nullptr, PAGE_READWRITE, 0, 0x20000, "k32test");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  auto* a = static_cast<uint8_t*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
  // Size 0 maps from the offset to the end of the block. This view starts at 0x10000, so its byte
  // 5 is byte 0x10005 of the first view.
  auto* b = static_cast<uint8_t*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0x10000, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a[0x10005] = 42;
  EXPECT_EQ(b[5], 42) << "views of one block at different offsets";

  // The object: in the user's private directory, this user's, no access for anyone else.
  std::string objectName = platform::FileMapping::ObjectName("k32test");
  // rfind with position 0 matches at the start only, so this is a test for a prefix.
  EXPECT_EQ(objectName.rfind(platform::RuntimeDirectory(), 0), 0u);
  int fd = open(objectName.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  struct stat status {};
  ASSERT_EQ(fstat(fd, &status), 0);
  close(fd);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(status.st_uid, geteuid());
  EXPECT_EQ(status.st_size, 0x20000);

  // A view keeps the block alive after its handle is closed, as on the image's platform.
  EXPECT_EQ(CloseHandle(first), 1);
  EXPECT_EQ(CloseHandle(second), 1);
  // Both handles are closed here, and only the two views still hold the object.
  EXPECT_TRUE(BlockExists("k32test"));
  EXPECT_EQ(UnmapViewOfFile(a), 1);
  EXPECT_EQ(UnmapViewOfFile(b), 1);
  EXPECT_FALSE(BlockExists("k32test"));
}

TEST(Kernel32, BadRequestsFailWithTheirError) {
  UseTestMappingPrefix();
  struct TCase {
    const char* What;
    HANDLE File;
    DWORD Protect, SizeLow;
    const char* Name;
    DWORD Error;
  } cases[] = {
      {"backed by a file", nullptr, PAGE_READWRITE, 4096, "k32bad", ERROR_INVALID_HANDLE},
      {"no name", NoFile, PAGE_READWRITE, 4096, nullptr, ERROR_INVALID_PARAMETER},
      {"size 0", NoFile, PAGE_READWRITE, 0, "k32bad", ERROR_INVALID_PARAMETER},
      {"execute protection", NoFile, 0x40, 4096, "k32bad", ERROR_INVALID_PARAMETER},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(CreateFileMappingA(c.File, nullptr, c.Protect, 0, c.SizeLow, c.Name), nullptr);
    EXPECT_EQ(GetLastError(), c.Error);
  }
  // A refused create must not leave an object behind under its name.
  EXPECT_FALSE(BlockExists("k32bad"));

  HANDLE unknown = reinterpret_cast<HANDLE>(uintptr_t(0x777));
  EXPECT_EQ(MapViewOfFile(unknown, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(CloseHandle(unknown), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  int local = 0;
  EXPECT_EQ(UnmapViewOfFile(&local), 0);

  HANDLE mapping = CreateFileMappingA(NoFile, nullptr, PAGE_READWRITE, 0, 0x10000, "k32bad");
  ASSERT_NE(mapping, nullptr);
  // View offsets must be multiples of 0x10000, so the page-aligned 0x1000 is still refused.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0x1000, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  // One byte more than the block's 0x10000.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0x10001), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CloseHandle(mapping), 1);
  // The two failed views above must not have kept a reference, or the object would outlive its
  // only handle.
  EXPECT_FALSE(BlockExists("k32bad"));

  // A read-only mapping gives read views only.
  mapping = CreateFileMappingA(NoFile, nullptr, PAGE_READONLY, 0, 0x10000, "k32bad");
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  EXPECT_NE(view, nullptr);
  EXPECT_EQ(UnmapViewOfFile(view), 1);
  EXPECT_EQ(CloseHandle(mapping), 1);
}

TEST(Kernel32, LibraryNamesMatchWithoutRegardToCaseFunctionNamesExactly) {
  builtin::HMODULE kernel32 = builtin::LoadLibraryA("KERNEL32.dll");
  ASSERT_NE(kernel32, nullptr);
  EXPECT_EQ(builtin::LoadLibraryA("kernel32.DLL"), kernel32);
  EXPECT_EQ(builtin::LoadLibraryA("Kernel32"), kernel32);
  // The extension may be missing, but a partly written one is no match.
  EXPECT_EQ(builtin::LoadLibraryA("kernel32.dl"), nullptr);
  EXPECT_EQ(builtin::LoadLibraryA("user32.dll"), nullptr);
  EXPECT_EQ(builtin::GetProcAddress(kernel32, "GetLastError"), reinterpret_cast<void*>(&GetLastError));
  EXPECT_EQ(builtin::GetProcAddress(kernel32, "getlasterror"), nullptr);
  // The uint16_t overload looks up by ordinal; ordinal 3 is GetLastError, which the synthetic
  // images rely on too.
  EXPECT_EQ(builtin::GetProcAddress(kernel32, uint16_t(3)), reinterpret_cast<void*>(&GetLastError));
  EXPECT_EQ(builtin::GetProcAddress(kernel32, uint16_t(0)), nullptr);
  EXPECT_EQ(builtin::GetProcAddress(nullptr, "GetLastError"), nullptr);
}

}  // namespace
