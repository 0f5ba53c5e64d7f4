/*
 * Checks that the run's temporary directory is private, stays the same between calls, and goes
 * with its contents. The path is shared by the whole process: TempPath gives the same one until
 * RemoveTempPath, after which the next call makes a directory again, so each test ends by removing
 * it.
 */
#include "platform/TempPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

// lstat looks at the name itself, so a link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

TEST(TempPath, PrivateDirectoryEndingWithSlash) {
  const std::string path = platform::TempPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  EXPECT_EQ(platform::TempPath(), path) << "one directory per run";
  struct stat info {};
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  platform::RemoveTempPath();
}

TEST(TempPath, RemovalTakesContentsButFollowsNoLink) {
  // A file outside the directory that a link inside points at must survive.
  char outsideDir[] = "/tmp/c64show-outside-XXXXXX";
  ASSERT_NE(mkdtemp(outsideDir), nullptr);
  const std::string outside = std::string(outsideDir) + "/keep.txt";
  std::ofstream(outside) << "keep";

  const std::string path = platform::TempPath();
  std::ofstream(path + "C64.dat") << "x";
  ASSERT_EQ(mkdir((path + "sub").c_str(), 0700), 0);
  std::ofstream(path + "sub/inner") << "y";
  // Removal must delete this link but leave the folder behind it, with keep.txt, alone.
  ASSERT_EQ(symlink(outsideDir, (path + "link").c_str()), 0);

  platform::RemoveTempPath();
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Exists(outside));

  const std::string again = platform::TempPath();
  EXPECT_NE(again, "");
  EXPECT_TRUE(Exists(again));
  platform::RemoveTempPath();
  unlink(outside.c_str());
  rmdir(outsideDir);
}

}  // namespace
