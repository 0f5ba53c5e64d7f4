/*
 * Checks the recorded key events from their bytes on disk to their replay. The file tests build
 * records with the program's own encoder, put them in a temporary directory and load them back; a
 * separate test pins the byte layout, since an encoder and a decoder with the same mistake would
 * still agree. The replay tests need no file: they pass a list of events, a frame time and an
 * index that the caller keeps from frame to frame.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "director/EventScript.h"

namespace {

// The parameters follow the order of the fields in the file, which differs from the usual message
// order: lParam comes before wParam. One record takes 8 + 4 + 4 + 4 + 1 = 21 bytes.
std::vector<uint8_t> Record(double time, int32_t msg, int32_t lParam, int32_t wParam, uint8_t replay) {
  Tdemoevent e;
  e.Time = time;
  e.Msg = msg;
  e.LParam = lParam;
  e.WParam = wParam;
  e.Replay = replay;
  return director::EncodeEvents({e});
}

class ScriptFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/c64show-script-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    Path = Dir + "/events.dat";
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  void Write(const std::vector<uint8_t>& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a test loads it. Opening it also empties an existing file.
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::string Dir, Path;
};

TEST(EventScript, RecordLayoutIsTimeMsgLParamWParamReplay) {
  const auto bytes = Record(4.5, 256, 0x001E0001, 0x41, 1);
  ASSERT_EQ(bytes.size(), 21u);
  double time;
  std::memcpy(&time, bytes.data(), 8);
  EXPECT_EQ(time, 4.5);
  // Integers are stored low byte first: 256 is 0x00000100, so byte 8 is 0 and byte 9 is 1. In
  // 0x001E0001 the 0x1E is the third byte, at 12 + 2 = 14.
  EXPECT_EQ(bytes[8], 0x00);
  EXPECT_EQ(bytes[9], 0x01);   // 256
  EXPECT_EQ(bytes[12], 0x01);  // lParam low byte
  EXPECT_EQ(bytes[14], 0x1E);
  EXPECT_EQ(bytes[16], 0x41);  // wParam
  EXPECT_EQ(bytes[20], 1);
}

TEST_F(ScriptFile, A2248ByteFileLoads107EventsAndIgnoresTheExtraByte) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 107; ++i) {
    // Time and lParam grow with the index, so checking the last record would reveal a reader that
    // had slipped by a byte on the way.
    const auto r = Record(4.14 + i * 0.37, i % 2 ? 257 : 256, 0x00260001 + i, 0x4C, 1);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  // 107 * 21 = 2247, and this byte makes 2248: too little for another record, and no reason to
  // reject the file.
  bytes.push_back(0xAB);
  ASSERT_EQ(bytes.size(), 2248u);
  Write(bytes);
  std::vector<Tdemoevent> events;
  EXPECT_EQ(director::LoadEventFile(Path, events), director::ScriptLoad::Loaded);
  ASSERT_EQ(events.size(), 107u);
  EXPECT_DOUBLE_EQ(events[106].Time, 4.14 + 106 * 0.37);
  EXPECT_EQ(events[106].LParam, 0x00260001 + 106);
  EXPECT_EQ(events[1].Msg, 257);
}

TEST_F(ScriptFile, AnEmptyFileIsPlaybackWithNothingToReplay) {
  // Creates a file of length zero. The list is empty here and for a missing file alike, so the
  // return value alone tells playback from recording.
  Write({});
  std::vector<Tdemoevent> events;
  EXPECT_EQ(director::LoadEventFile(Path, events), director::ScriptLoad::Loaded);
  EXPECT_TRUE(events.empty());
}

TEST_F(ScriptFile, AMissingFileMeansRecording) {
  std::vector<Tdemoevent> events;
  EXPECT_EQ(director::LoadEventFile(Dir + "/none.dat", events), director::ScriptLoad::NotOpened);
  EXPECT_TRUE(events.empty());
}

TEST_F(ScriptFile, InvalidRecordsAreRejectedWithTheRecordNamed) {
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    const char* message;
  };
  const Case cases[] = {
      {"command message", Record(1.0, 0x111, 0, 40002, 1), "record 1: message 273"},
      {"below the key range", Record(1.0, 255, 0, 0, 1), "record 1: message 255"},
      {"not a number", Record(std::nan(""), 256, 0, 0, 1), "record 1: the time"},
      {"infinite", Record(HUGE_VAL, 256, 0, 0, 1), "record 1: the time"},
  };
  for (const Case& c : cases) {
    // A valid record goes first, which makes the bad one number 1, counted from 0. It also shows
    // that nothing is handed over from a file that fails halfway: the list must stay empty
    // although record 0 was good.
    auto bytes = Record(0.5, 264, 0, 0, 1);
    bytes.insert(bytes.end(), c.record.begin(), c.record.end());
    Write(bytes);
    std::vector<Tdemoevent> events;
    try {
      director::LoadEventFile(Path, events);
      // Not FAIL, which would leave the test and skip the remaining cases.
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_TRUE(events.empty()) << c.what;
  }
}

TEST_F(ScriptFile, SavingWritesEveryEventAndReadsBackTheSame) {
  std::vector<Tdemoevent> events;
  for (int i = 0; i < 5; ++i) {
    Tdemoevent e;
    e.Time = i * 1.25;
    e.Msg = 256 + i;
    // Negative values check that the sign survives, and Replay runs from 0 to 4 to show that it is
    // stored as it is, not reduced to 0 or 1.
    e.LParam = -i;
    e.WParam = 0x30 + i;
    e.Replay = static_cast<uint8_t>(i);
    events.push_back(e);
  }
  Write(std::vector<uint8_t>(500, 0xFF));  // an existing, longer file is emptied first
  director::SaveEventFile(Path, events);
  EXPECT_EQ(std::filesystem::file_size(Path), 5 * 21u);
  std::vector<Tdemoevent> back;
  ASSERT_EQ(director::LoadEventFile(Path, back), director::ScriptLoad::Loaded);
  ASSERT_EQ(back.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(back[i].Time, events[i].Time);
    EXPECT_EQ(back[i].Msg, events[i].Msg);
    EXPECT_EQ(back[i].LParam, events[i].LParam);
    EXPECT_EQ(back[i].WParam, events[i].WParam);
    EXPECT_EQ(back[i].Replay, events[i].Replay);
  }
}

TEST_F(ScriptFile, SavingWhereNoFileCanBeCreatedSaysSoAndWritesNothing) {
  // The parent directory doesn't exist, so the file can't be created.
  const std::string path = Dir + "/missing/events.dat";
  try {
    director::SaveEventFile(path, {});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot create " + path), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Numbers the keys from 0x41 in list order, so a posted wParam tells which event it was: the third
// is 0x43, replayed or not.
std::vector<Tdemoevent> Events(std::initializer_list<std::pair<double, uint8_t>> list) {
  std::vector<Tdemoevent> events;
  int32_t key = 0x41;
  for (auto [time, replay] : list) {
    Tdemoevent e;
    e.Time = time;
    e.Msg = 256;
    e.WParam = key++;
    e.Replay = replay;
    events.push_back(e);
  }
  return events;
}

TEST(Replay, FrameByFrame) {
  // Times 0.5 0.5 1.0 (skipped) 2.0 1.5 (held back by 2.0) 3.0
  const auto events = Events({{0.5, 1}, {0.5, 1}, {1.0, 0}, {2.0, 1}, {1.5, 1}, {3.0, 1}});
  struct Frame {
    double time;
    std::vector<int32_t> posted;  // wParams
    int32_t nextAfter;
  };
  const Frame frames[] = {
      {0.5, {}, 0},            // due means strictly earlier: 0.5 is not before 0.5
      {1.2, {0x41, 0x42}, 3},  // both due, in file order; the Replay-0 event is passed over
      {1.9, {}, 3},            // 1.5 waits behind 2.0
      {2.5, {0x44, 0x45}, 5}, {10.0, {0x46}, 6}, {20.0, {}, 6},
  };
  // Carried from frame to frame. At 1.2 it moves over 0x41, 0x42 and the skipped third event and
  // stops at 3, because 2.0 isn't due. At 2.5 both 2.0 and the 1.5 behind it go out, which leaves
  // it at 5.
  int32_t next = 0;
  for (const Frame& f : frames) {
    std::vector<int32_t> posted;
    director::ReplayDueEvents(events, next, f.time, [&](const Tdemoevent& e) { posted.push_back(e.WParam); });
    EXPECT_EQ(posted, f.posted) << "frame at " << f.time;
    EXPECT_EQ(next, f.nextAfter) << "frame at " << f.time;
  }
}

TEST(Replay, EventsDueBeforeTheFirstFrameAllGoInTheFirstFrameInOrder) {
  const auto events = Events({{0.1, 1}, {0.2, 1}, {0.3, 0}, {0.4, 1}});
  int32_t next = 0;
  std::vector<int32_t> posted;
  // The result counts the events posted, 3, while the index also moves past the skipped one and
  // ends at 4.
  EXPECT_EQ(
      director::ReplayDueEvents(events, next, 2.0, [&](const Tdemoevent& e) { posted.push_back(e.WParam); }),
      3);
  EXPECT_EQ(posted, (std::vector<int32_t>{0x41, 0x42, 0x44}));
  EXPECT_EQ(next, 4);
}

}  // namespace
