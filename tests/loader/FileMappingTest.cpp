// The shared block's lifetime over a shared file in the private runtime directory: the gate and users locks
// under concurrent opening and closing, and refusal of objects that are not ours.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/FileMapping.h"
#include "tests/loader/LoaderTestSupport.h"

namespace {

constexpr uint64_t Size = 0x10000;

TEST(FileMapping, ConcurrentOpenersShareAHeldBlockAndTheLastCloseRemovesIt) {
  UseTestMappingPrefix();
  auto holder = platform::FileMapping::Open("fmrace", Size);
  ASSERT_TRUE(holder.Mapping);
  auto* view = static_cast<uint8_t*>(holder.Mapping->MapView(0, Size, true));
  ASSERT_NE(view, nullptr);
  view[0] = 0x5A;

  // Failures are counted in an atomic by all the threads and judged by the main thread after
  // joining them.
  std::atomic<int> wrong{0};
  auto openAndClose = [&](bool expectHeld) {
    for (int i = 0; i < 40; i++) {
      auto opened = platform::FileMapping::Open("fmrace", Size);
      if (!opened.Mapping) {
        wrong++;
        continue;
      }
      // In the second phase it depends on timing whether a block already existed, so only a failed
      // Open counts as wrong there.
      if (expectHeld) {
        auto* bytes = static_cast<uint8_t*>(opened.Mapping->MapView(0, Size, false));
        if (!opened.AlreadyExisted || bytes == nullptr || bytes[0] != 0x5A) wrong++;
        // The view is released separately from the mapping, which closes when opened goes out of
        // scope at the end of each pass.
        if (bytes != nullptr) platform::FileMapping::UnmapView(bytes, Size);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) threads.emplace_back(openAndClose, true);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0) << "a held block was cleared or not shared";

  platform::FileMapping::UnmapView(view, Size);
  holder.Mapping.reset();
  EXPECT_FALSE(BlockExists("fmrace"));

  // Nobody holds it now: openers race the last closer's removal and must never fail.
  threads.clear();
  for (int t = 0; t < 4; t++) threads.emplace_back(openAndClose, false);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(BlockExists("fmrace"));
}

TEST(FileMapping, ObjectOfAnotherUserIsRefusedAndAWrongModeIsMended) {
  UseTestMappingPrefix();
  std::string objectName = platform::FileMapping::ObjectName("fmowner");
  int fd = open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // The mode given to open is reduced by the umask, so fchmod sets it exactly.
  ASSERT_EQ(fchmod(fd, 0666), 0);
  {
    auto opened = platform::FileMapping::Open("fmowner", Size);
    ASSERT_TRUE(opened.Mapping);
    struct stat status {};
    // The status is read through the descriptor opened before, which shows that Open mended this
    // very file and didn't replace it.
    ASSERT_EQ(fstat(fd, &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
  }
  // The plain descriptor fd is still open here, yet it doesn't count as a user of the block and so
  // doesn't keep it alive.
  EXPECT_FALSE(BlockExists("fmowner"));
  close(fd);

  if (geteuid() != 0) GTEST_SKIP() << "giving an object away needs root";
  fd = open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchown(fd, 65534, 65534), 0);
  auto opened = platform::FileMapping::Open("fmowner", Size);
  EXPECT_FALSE(opened.Mapping);
  // Root could open the file regardless of its mode, so the error must come from a check of the
  // owner.
  EXPECT_EQ(opened.Error, EACCES);
  close(fd);
  // Open refused the object and left it in place, so the test removes it.
  unlink(objectName.c_str());
}

// Each name is its own block: the translation into a file name is one-to-one.
TEST(FileMapping, NamesThatLookAlikeAreDifferentBlocks) {
  UseTestMappingPrefix();
  const char* names[] = {"fm/one", "fm_one", "fm%2Fone", "fm.one", "fm one"};
  // Keeps every block open until the end. If each were closed before the next Open, it would be
  // removed, and a clash of names would go unnoticed.
  std::vector<std::shared_ptr<platform::FileMapping>> blocks;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto opened = platform::FileMapping::Open(name, Size);
    ASSERT_TRUE(opened.Mapping);
    EXPECT_FALSE(opened.AlreadyExisted) << "another name opened the same block";
    blocks.push_back(opened.Mapping);
  }
}

}  // namespace
