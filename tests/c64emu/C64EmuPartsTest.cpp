// The emulator program's parts: settings file, key table and matrix, posted-key queue,
// next-disk names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "emulator/c64emu/DriveSeam.h"
#include "emulator/c64emu/KeyMap.h"
#include "emulator/c64emu/PostedKeyQueue.h"
#include "emulator/c64emu/Prefs.h"
#include "emulator/chips/C64Board.h"

namespace {

using c64emu::ParsePrefs;

// The parser is driven with one text that mixes good settings, blank lines and malformed ones,
// then the values and the problem list are checked together. An unknown key and blank lines are
// passed over silently, so only the four malformed lines may appear in the list.
TEST(Prefs, ReadsTheKeysThatMatterAndReportsBadLines) {
  std::vector<std::string> problems;
  c64emu::Prefs prefs = ParsePrefs(
      "DriveType8 = D64\r\nDrivePath8 = ALEA.D64\nDisplayType = window\nPrefsAtStartup = FALSE\n"
      "LimitSpeed = FALSE\nSkipFrames = 0\nSIDType = NONE\nUnknownKey = 5\n\n   \nno equals sign\n = 3\n"
      "LimitSpeed = maybe\nSkipFrames = lots\n",
      &problems);
  EXPECT_EQ(prefs.DriveType8, "D64");
  EXPECT_EQ(prefs.DrivePath8, "ALEA.D64");
  // The text says "window" in lower case; this value comes back in capitals.
  EXPECT_EQ(prefs.DisplayType, "WINDOW");
  EXPECT_FALSE(prefs.PrefsAtStartup);
  EXPECT_FALSE(prefs.LimitSpeed) << "a bad later line leaves the value alone";
  EXPECT_EQ(prefs.SkipFrames, 1) << "raised to 1: every frame is drawn";
  EXPECT_EQ(prefs.SIDType, "NONE");
  EXPECT_EQ(problems, (std::vector<std::string>{"line 11: expected \"Key = Value\"",
                                                "line 12: expected \"Key = Value\"",
                                                "line 13: LimitSpeed must be TRUE or FALSE, not \"maybe\"",
                                                "line 14: SkipFrames must be a number, not \"lots\""}));
}

// A file that cannot be found is not a problem to report. LimitSpeed is true by default, so the
// FALSE seen in the test above must have come from its text.
TEST(Prefs, MissingFileGivesDefaults) {
  std::vector<std::string> problems;
  c64emu::Prefs prefs = c64emu::ReadPrefsFile("/no/such/Frodo.fpr", &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_TRUE(prefs.LimitSpeed);
  EXPECT_EQ(prefs.DrivePath8, "");
}

TEST(KeyMap, KeysArePressedByPositionWithTheShiftTheyImply) {
  using c64emu::FindPcKey;
  // Builds the lParam of a first key-down: repeat count 1 in the low bits, the scan code from bit
  // 16, the extended flag in bit 24. Cursor up, scan 0x48 and extended, gives 0x01480001.
  auto lParam = [](int scan, bool extended) { return int64_t(1 | scan << 16 | (extended ? 1 << 24 : 0)); };
  struct {
    const char* What;
    uint64_t VirtualKey;
    int64_t LParam;
    // The names expected to be down after this one key. Cursor up and left need RSHIFT because the
    // C64 has only down and right keys, and F2 is F1 shifted in the same way.
    std::set<std::string> C64Keys;
  } const cases[] = {
      {"2 by scan code", '2', lParam(0x03, false), {"2"}},
      {"2 by virtual key alone", '2', 0, {"2"}},
      {"Left Shift", 0x10, lParam(0x2A, false), {"LSHIFT"}},
      {"cursor up", 0x26, lParam(0x48, true), {"CRSRDOWN", "RSHIFT"}},
      {"cursor left", 0x25, lParam(0x4B, true), {"CRSRRIGHT", "RSHIFT"}},
      {"cursor down", 0x28, lParam(0x50, true), {"CRSRDOWN"}},
      {"keypad 8 is not cursor up", 0x68, lParam(0x48, false), {}},
      {"F2", 0x71, lParam(0x3C, false), {"F1", "RSHIFT"}},
      {"Esc", 0x1B, lParam(0x01, false), {"RUNSTOP"}},
      {"Enter", 0x0D, lParam(0x1C, false), {"RETURN"}},
      {"Keypad Enter", 0x0D, lParam(0x1C, true), {"RETURN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A null result means the PC key has no C64 counterpart; the state then stays empty and the
    // matrix must show none of the names below.
    const c64emu::PcKey* key = FindPcKey(c.VirtualKey, c.LParam);
    emulator::KeyboardMatrix matrix;
    c64emu::KeyState state;
    if (key != nullptr) state.KeyDown(*key);
    state.Apply(matrix);
    // Each name is checked both ways, so a stray extra key fails as well as a missing one. Keys
    // outside this list go unchecked: a new case using another key must add its name here.
    for (const char* name : {"2", "LSHIFT", "RSHIFT", "CRSRDOWN", "CRSRRIGHT", "F1", "RUNSTOP", "RETURN"})
      EXPECT_EQ(matrix.IsPressed(*emulator::KeyByName(name)), c.C64Keys.count(name) == 1) << name;
  }
}

TEST(KeyMap, RepeatsChangeNothingAndSpecialKeysAct) {
  using c64emu::KeyAction;
  const c64emu::PcKey* a = c64emu::FindPcKey('A', 1 | 0x1E << 16);
  ASSERT_NE(a, nullptr);
  c64emu::KeyState state;
  // KeyDown and KeyUp return an action only when the key changes state. A second down while it is
  // held, or an up when it is already released, gives nullopt.
  EXPECT_EQ(state.KeyDown(*a), KeyAction::Matrix);
  EXPECT_EQ(state.KeyDown(*a), std::nullopt) << "a repeat";
  EXPECT_EQ(state.KeyUp(*a), KeyAction::Matrix);
  EXPECT_EQ(state.KeyUp(*a), std::nullopt);
  EXPECT_EQ(c64emu::FindPcKey(0x7A, 1 | 0x57 << 16)->Action, KeyAction::Restore);
  EXPECT_EQ(c64emu::FindPcKey(0x7B, 1 | 0x58 << 16)->Action, KeyAction::Reset);
  for (const c64emu::PcKey& key : c64emu::KeyTable()) {
    // Only Matrix rows need a C64 name that KeyByName knows; rows with other actions are skipped.
    if (key.Action == KeyAction::Matrix) {
      EXPECT_TRUE(emulator::KeyByName(key.C64Name).has_value()) << key.PcName;
    }
  }
}

TEST(NextDisk, StepsTheLetterBeforeD64AndReturnsToA) {
  std::set<std::string> files = {"ALEA.D64", "ALEB.D64", "disks/gamea.d64", "disks/gameb.d64", "ALEZ.D64"};
  auto exists = [&](const std::string& name) { return files.count(name) == 1; };
  // The letter advances if that disk exists, otherwise it goes back to A: ALEB would need ALEC,
  // which is absent, so ALEA is next. Z has no successor and also returns to A. Case is kept, and
  // names without a letter before .D64, or with another extension, come back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"ALEA.D64", "ALEB.D64"},
      {"ALEB.D64", "ALEA.D64"},
      {"disks/gamea.d64", "disks/gameb.d64"},
      {"ALEZ.D64", "ALEA.D64"},
      {"ONLYA.D64", "ONLYA.D64"},
      {"ALE1.D64", "ALE1.D64"},
      {"", ""},
      {"ALEA.T64", "ALEA.T64"},
      {".D64", ".D64"},
  };
  for (const auto& [from, to] : cases) EXPECT_EQ(c64emu::NextDiskName(from, exists), to) << from;
}

// Drive 8 takes D64 images only: anything else is refused and the disk in the drive stays.
TEST(DriveSeam, AttachesD64ImagesAndRefusesOtherFiles) {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/c64emu-drive-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = std::string(pattern) + "/";
  auto write = [&](const std::string& name, size_t size) {
    std::FILE* file = std::fopen((dir + name).c_str(), "wb");
    std::vector<char> zeros(size);
    std::fwrite(zeros.data(), 1, zeros.size(), file);
    std::fclose(file);
  };
  // 174848 bytes is 683 sectors of 256 bytes, the size of a plain 35-track image. The content is
  // all zeros, so attaching does not depend on a formatted disk.
  write("ALEA.D64", 174848);
  write("ALEB.D64", 1000);  // not an image
  auto board = std::make_unique<emulator::C64Board>();
  c64emu::DriveSeam drive(*board);
  std::string error;
  ASSERT_TRUE(drive.Attach(dir + "ALEA.D64", &error)) << error;
  EXPECT_FALSE(drive.Attach(dir + "ALEB.D64", &error));
  EXPECT_NE(error.find("ALEB.D64"), std::string::npos) << error;
  EXPECT_FALSE(drive.Attach(dir + "missing.d64", &error));
  // Two refusals have passed by now, and the path still names the image attached first.
  EXPECT_EQ(drive.ImagePath(), dir + "ALEA.D64");
  drive.NextDisk();  // ALEB.D64 exists but is no image: ALEA.D64 stays
  EXPECT_EQ(drive.ImagePath(), dir + "ALEA.D64");
  EXPECT_TRUE(drive.Attach("", &error)) << "no disk";
  std::filesystem::remove_all(dir);
}

// The frame in which each posted message is handled, for a burst posted before frame 0.
std::vector<std::pair<int64_t, c64emu::PostedMessage>> HandledFrames(
    const std::vector<c64emu::PostedMessage>& burst) {
  auto queue = std::make_unique<c64emu::PostedKeyQueue>();
  std::vector<std::pair<int64_t, c64emu::PostedMessage>> handled;
  int64_t frame = 0;
  // Captures frame by reference, so each message is recorded with the frame of the HandleDue call
  // that delivered it.
  auto handle = [&](const c64emu::PostedMessage& m) { handled.emplace_back(frame, m); };
  for (const auto& m : burst) queue->Post(m);
  // The limit of 100 frames ends the loop even if the queue never empties; the caller's size check
  // then fails.
  for (; frame < 100 && queue->Waiting() > 0; ++frame) queue->HandleDue(frame, handle);
  return handled;
}

TEST(PostedKeyQueue, BurstIsTypedKeyByKeyInOrder) {
  using platform::WM_KEYDOWN, platform::WM_KEYUP, platform::WM_COMMAND;
  // Bit 30 of lParam is the previous key state and bit 31 the transition: a key-up sets both, a
  // repeated key-down sets bit 30 alone.
  constexpr int64_t Up = int64_t(3) << 30, Repeat = int64_t(1) << 30;
  // A, A again, a repeat of B and B's release, a command, C: every key-up right behind its down.
  const std::vector<c64emu::PostedMessage> burst = {
      {WM_KEYDOWN, 'A', 0}, {WM_KEYUP, 'A', Up},       {WM_KEYDOWN, 'A', 0}, {WM_KEYUP, 'A', Up},
      {WM_KEYDOWN, 'B', 0}, {WM_KEYDOWN, 'B', Repeat}, {WM_KEYUP, 'B', Up},  {WM_COMMAND, 40002, 0},
      {WM_KEYDOWN, 'C', 0}, {WM_KEYUP, 'C', Up}};
  const auto handled = HandledFrames(burst);
  ASSERT_EQ(handled.size(), burst.size());
  const int64_t down = emulator::KeyDownFrames, up = emulator::KeyUpFrames;
  // A key is held for KeyDownFrames before its release is handled. KeyUpFrames is waited only when
  // the same key goes down again, as with the second A. B follows the release of A in the same
  // frame, its repeat costs no time, and the command and C go through in the frame of B's release.
  const std::vector<int64_t> expected = {0,
                                         down,
                                         down + up,
                                         2 * down + up,
                                         2 * down + up,
                                         2 * down + up,
                                         3 * down + up,
                                         3 * down + up,
                                         3 * down + up,
                                         4 * down + up};
  for (size_t i = 0; i < burst.size(); ++i) {
    EXPECT_EQ(handled[i].second.Message, burst[i].Message) << i << ": in the order posted";
    EXPECT_EQ(handled[i].second.WParam, burst[i].WParam) << i;
    EXPECT_EQ(handled[i].first, expected[i]) << i;
  }
}

// A window's queue holds 10000 messages; a burst that size (5000 keys, as a show that fell far
// behind posts them) is kept whole and typed key by key, in order, none handled early.
TEST(PostedKeyQueue, TenThousandMessageBurstIsTypedWholeAndInOrder) {
  constexpr int64_t Up = int64_t(3) << 30;
  std::vector<c64emu::PostedMessage> burst;
  for (int i = 0; i < 5000; ++i) {
    // Neighbouring keys always differ, so no key has to wait for its own release gap.
    platform::WPARAM key = platform::WPARAM('A' + i % 26);
    burst.push_back({platform::WM_KEYDOWN, key, 0});
    burst.push_back({platform::WM_KEYUP, key, Up});
  }
  ASSERT_GE(c64emu::PostedKeyQueue::Capacity, burst.size());
  auto queue = std::make_unique<c64emu::PostedKeyQueue>();
  std::vector<std::pair<int64_t, c64emu::PostedMessage>> handled;
  int64_t frame = -1;  // handled while posting
  auto handle = [&](const c64emu::PostedMessage& m) { handled.emplace_back(frame, m); };
  for (const auto& m : burst) EXPECT_TRUE(queue->Post(m));
  // Holds only while the burst fills the queue exactly; raising Capacity would call for a longer
  // burst here.
  EXPECT_TRUE(queue->Full());
  EXPECT_FALSE(queue->Post({platform::WM_KEYDOWN, 'Z', 0})) << "full: the message stays with its sender";
  // With about KeyDownFrames spent on each of 5000 keys, 100000 frames suffice while that constant
  // stays below 20.
  for (frame = 0; frame < 100000 && queue->Waiting() > 0; ++frame) queue->HandleDue(frame, handle);
  ASSERT_EQ(handled.size(), burst.size());
  for (size_t i = 0; i < burst.size(); ++i) {
    ASSERT_GE(handled[i].first, 0) << i << " handled before its time";
    ASSERT_EQ(handled[i].second.Message, burst[i].Message) << i;
    ASSERT_EQ(handled[i].second.WParam, burst[i].WParam) << i;
    // Odd entries are key-ups and the entry before is the matching key-down, so the difference is
    // how long the key was held.
    if (i % 2 == 1) {
      ASSERT_GE(handled[i].first - handled[i - 1].first, emulator::KeyDownFrames) << i;
    }
  }
}

}  // namespace
