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
    dir_ = std::string(pattern) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST_F(ShowFilesTest, WritesTheResourceAndListsThePath) {
  std::vector<std::string> written;
  director::ExtractResource(dir_, "Sample File", "sample", written);
  director::ExtractResource(dir_, "C64.dat", "c64dat", written);
  ASSERT_EQ(written, (std::vector<std::string>{dir_ + "Sample File", dir_ + "C64.dat"}));
  const auto kernal = platform::FindResource("sample");
  ASSERT_TRUE(kernal);
  EXPECT_EQ(Contents(written[0]), std::string(kernal->begin(), kernal->end()));
  EXPECT_EQ(Mode(written[0]), 0600u);
  EXPECT_EQ(Mode(written[1]), 0700u);  // the emulator program can be run
}

TEST_F(ShowFilesTest, ReplacesAnExistingFile) {
  std::ofstream(dir_ + "Sample File") << std::string(100000, 'x');
  std::vector<std::string> written;
  director::ExtractResource(dir_, "Sample File", "sample", written);
  EXPECT_EQ(std::filesystem::file_size(dir_ + "Sample File"), platform::FindResource("sample")->size());
}

TEST_F(ShowFilesTest, NeverWritesThroughALink) {
  std::ofstream(dir_ + "target") << "keep";
  ASSERT_EQ(symlink((dir_ + "target").c_str(), (dir_ + "Sample File").c_str()), 0);
  std::vector<std::string> written;
  EXPECT_THROW(director::ExtractResource(dir_, "Sample File", "sample", written), std::runtime_error);
  EXPECT_EQ(Contents(dir_ + "target"), "keep");
  EXPECT_TRUE(written.empty());
}

TEST_F(ShowFilesTest, FailuresThrowAndListNothing) {
  std::vector<std::string> written;
  EXPECT_THROW(director::ExtractResource(dir_, "x.bin", "no-such-resource", written), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "x.bin"));
  EXPECT_THROW(director::ExtractResource(dir_ + "missing/", "Sample File", "sample", written),
               std::runtime_error);
  EXPECT_TRUE(written.empty());
}

TEST_F(ShowFilesTest, DeletesEveryListedFileAndIgnoresWhatIsAlreadyGone) {
  std::vector<std::string> written;
  director::ExtractResource(dir_, "a", "sample", written);
  written.push_back(dir_ + "never-written");
  director::ExtractResource(dir_, "b", "sample", written);
  director::DeleteWrittenFiles(written);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
