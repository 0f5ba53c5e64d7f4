/*
 * Checks where keystroke recordings are stored and under which name, using real files. The fixture
 * makes a temporary folder and remembers XDG_DATA_HOME and HOME, since the tests point these
 * process-wide variables into that folder; afterwards it restores them and deletes the folder. The
 * file name test needs neither and runs without the fixture.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "director/EventScript.h"
#include "director/RecordingStore.h"

namespace {

class RecordingStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/c64show-recording-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    // The Had flags tell an unset variable from an empty one, so that TearDown can unset it again
    // instead of leaving it empty.
    if (const char* v = getenv("XDG_DATA_HOME")) SavedData = v, HadData = true;
    if (const char* v = getenv("HOME")) SavedHome = v, HadHome = true;
  }
  void TearDown() override {
    HadData ? setenv("XDG_DATA_HOME", SavedData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    HadHome ? setenv("HOME", SavedHome.c_str(), 1) : unsetenv("HOME");
    std::filesystem::remove_all(Dir);
  }
  std::string Dir, SavedData, SavedHome;
  bool HadData = false, HadHome = false;
};

TEST_F(RecordingStoreTest, DataHomeFirstThenTheHomeFolder) {
  setenv("XDG_DATA_HOME", (Dir + "/data").c_str(), 1);
  EXPECT_EQ(director::RecordingDirectory(), Dir + "/data/c64show/");
  // A relative path in XDG_DATA_HOME counts as not set, so the folder under HOME is used, just as
  // when the variable is missing.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", Dir.c_str(), 1);
  EXPECT_EQ(director::RecordingDirectory(), Dir + "/.local/share/c64show/");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(director::RecordingDirectory(), Dir + "/.local/share/c64show/");
}

TEST_F(RecordingStoreTest, SavesUnderATimeStampedNameAndNeverOverwrites) {
  // Neither deep nor data exists yet, so saving has to create the whole chain of folders.
  setenv("XDG_DATA_HOME", (Dir + "/deep/data").c_str(), 1);
  Tdemoevent e;
  e.Time = 1.5;
  e.Msg = 256;
  e.WParam = 0x41;
  e.Replay = 1;
  const std::time_t when = 1700000000;
  const std::string first = director::SaveRecording({e, e}, when);
  // The same time stamp gives the same base name, so the second save has to pick another name and
  // leave the first file intact.
  const std::string second = director::SaveRecording({e}, when);
  EXPECT_EQ(first, Dir + "/deep/data/c64show/" + director::RecordingFileName(when));
  EXPECT_NE(first, second);
  // A record takes 21 bytes, so two events make 42 and one makes 21.
  EXPECT_EQ(std::filesystem::file_size(first), 42u);
  EXPECT_EQ(std::filesystem::file_size(second), 21u);
  std::vector<Tdemoevent> back;
  EXPECT_EQ(director::LoadEventFile(second, back), director::ScriptLoad::Loaded);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].WParam, 0x41);
  struct stat info {};
  ASSERT_EQ(stat((Dir + "/deep/data/c64show").c_str(), &info), 0);
  // Only the owner may enter the folder, as recordings hold what the user typed.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(RecordingFileName, CarriesDateAndTime) {
  const std::string name = director::RecordingFileName(1700000000);
  // The length proves that every field is zero-padded to its full width; the prefix below stops
  // before the last digit of the day.
  EXPECT_EQ(name.size(), std::string("events-YYYYMMDD-HHMMSS.dat").size());
  EXPECT_EQ(name.rfind("events-2023111", 0), 0u) << name;  // 14 or 15 November, by time zone
}

}  // namespace
