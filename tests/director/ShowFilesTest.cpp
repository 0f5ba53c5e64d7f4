/*
 * Checks how the show unpacks its built-in resources into a folder and removes them again.
 * ExtractResource writes one resource and, once that has succeeded, appends its path to the
 * written list; DeleteWrittenFiles later works from that list. The list must therefore name the
 * files really written and nothing else, or cleaning up would miss files or touch foreign ones.
 * Each test works in its own temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "director/ShowFiles.h"
#include "platform/Resources.h"

namespace {

class ShowFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/c64show-files-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // mkdtemp fills in the pattern in place. The slash matters because ExtractResource joins
    // folder and file name without adding one.
    Dir = std::string(pattern) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Dir;
};

// A file that cannot be opened gives an empty string, not an error.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t Mode(const std::string& path) {
  struct stat info {};
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // if stat fails, the zeroed struct gives mode 0.
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST_F(ShowFilesTest, WritesTheResourceAndListsThePath) {
  std::vector<std::string> written;
  director::ExtractResource(Dir, "Sample File", "sample", written);
  director::ExtractResource(Dir, "C64.dat", "c64dat", written);
  ASSERT_EQ(written, (std::vector<std::string>{Dir + "Sample File", Dir + "C64.dat"}));
  const auto kernal = platform::FindResource("sample");
  ASSERT_TRUE(kernal);
  EXPECT_EQ(Contents(written[0]), std::string(kernal->begin(), kernal->end()));
  EXPECT_EQ(Mode(written[0]), 0600u);
  EXPECT_EQ(Mode(written[1]), 0700u);  // the emulator program can be run
}

TEST_F(ShowFilesTest, ReplacesAnExistingFile) {
  // The temporary stream closes at the end of the statement, so the old content is on disk before
  // the extraction. The size check then shows that none of its tail remains.
  std::ofstream(Dir + "Sample File") << std::string(100000, 'x');
  std::vector<std::string> written;
  director::ExtractResource(Dir, "Sample File", "sample", written);
  EXPECT_EQ(std::filesystem::file_size(Dir + "Sample File"), platform::FindResource("sample")->size());
}

// A link waiting under the expected name must make the call throw before anything reaches the
// link's target, and the path must stay off the list.
TEST_F(ShowFilesTest, NeverWritesThroughALink) {
  std::ofstream(Dir + "target") << "keep";
  ASSERT_EQ(symlink((Dir + "target").c_str(), (Dir + "Sample File").c_str()), 0);
  std::vector<std::string> written;
  EXPECT_THROW(director::ExtractResource(Dir, "Sample File", "sample", written), std::runtime_error);
  EXPECT_EQ(Contents(Dir + "target"), "keep");
  EXPECT_TRUE(written.empty());
}

TEST_F(ShowFilesTest, FailuresThrowAndListNothing) {
  std::vector<std::string> written;
  EXPECT_THROW(director::ExtractResource(Dir, "x.bin", "no-such-resource", written), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(Dir + "x.bin"));
  // A missing folder is an error; it is not created on the way.
  EXPECT_THROW(director::ExtractResource(Dir + "missing/", "Sample File", "sample", written),
               std::runtime_error);
  EXPECT_TRUE(written.empty());
}

TEST_F(ShowFilesTest, DeletesEveryListedFileAndIgnoresWhatIsAlreadyGone) {
  std::vector<std::string> written;
  director::ExtractResource(Dir, "a", "sample", written);
  // The absent path stands between two real ones, so the test also shows that deletion carries on
  // after it and still removes b.
  written.push_back(Dir + "never-written");
  director::ExtractResource(Dir, "b", "sample", written);
  director::DeleteWrittenFiles(written);
  EXPECT_TRUE(std::filesystem::is_empty(Dir));
}

}  // namespace
