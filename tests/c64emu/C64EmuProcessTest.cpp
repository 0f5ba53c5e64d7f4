// c64emu as the show meets it: a real process in a directory of its own, its endpoint
// "Frodo", and the shared block read through sharedthing.dll.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "emulator/chips/C64Board.h"
#include "emulator/drive/D64Image.h"
#include "emulator/drive/DiskDirectory.h"
#include "sharedthing/SharedBlockLayout.h"
#include "tests/c64emu/EmulatorProcess.h"

namespace {

namespace fs = std::filesystem;

// The frames the same ROMs show after a cold start with no input: the boot screen (with the
// cursor on and off), made by a board in this process.
std::set<std::vector<uint8_t>> BootFrames(const EmulatorDir& dir) {
  auto read = [&](const char* name) {
    std::ifstream in(dir.Path() + name, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  std::vector<uint8_t> basic = read("Basic ROM"), kernal = read("Kernal ROM"), character = read("Char ROM");
  auto board = std::make_unique<emulator::C64Board>();
  std::string error;
  EXPECT_TRUE(board->SetRoms({basic, kernal, character}, &error)) << error;
  board->Reset();
  std::set<std::vector<uint8_t>> frames;
  for (int frame = 0; frame < 400; frame++) {
    board->RunFrame();
    if (frame >= 200) frames.insert(std::vector<uint8_t>(board->Frame(), board->Frame() + SharedFrameBytes));
  }
  return frames;
}

bool ShowsBootScreen(const BlockReader& block, const std::set<std::vector<uint8_t>>& boot) {
  return WaitFor([&] { return boot.count(block.Frame()) != 0; });
}

TEST(C64Emu, PublishesTheBootScreenColourTableAndDarkLed) {
  EmulatorDir dir;
  BlockReader block;  // opened first, as the show does
  ASSERT_TRUE(block.Loaded());
  EmulatorProcess emulator(dir);
  ASSERT_NE(emulator.WaitForWindow(), nullptr) << emulator.Stderr();
  auto boot = BootFrames(dir);
  EXPECT_TRUE(ShowsBootScreen(block, boot)) << FrameText(block.Frame());
  EXPECT_NE(FrameText(block.Frame()).find("READY."), std::string::npos) << FrameText(block.Frame());

  std::vector<uint8_t> colours = block.Read(SharedColourTableOffset, SharedColourTableBytes);
  for (uint32_t v = 0; v < 256; v++) {
    uint32_t rgb = SharedPalette[v % 16];
    const uint8_t expected[4] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};  // B, G, R, 0
    ASSERT_EQ(std::memcmp(&colours[v * 4], expected, 4), 0) << "entry " << v;
  }
  EXPECT_EQ(block.Read(105472, 4), std::vector<uint8_t>(4, 0)) << "the word before the LEDs stays 0";
  EXPECT_EQ(block.Read(SharedLedOffset, SharedLedBytes), std::vector<uint8_t>(16, 0)) << "no drive is busy";
}

// Keys by position: LOAD"$",8 typed with Shift+2 for the quotes and Shift+4 for the dollar.
TEST(C64Emu, PostedKeysTypeAndResetBringsBackTheBootScreen) {
  EmulatorDir dir;
  BlockReader block;
  EmulatorProcess emulator(dir);
  platform::HWND window = emulator.WaitForWindow();
  ASSERT_NE(window, nullptr) << emulator.Stderr();
  auto boot = BootFrames(dir);
  ASSERT_TRUE(ShowsBootScreen(block, boot));

  struct {
    uint8_t VirtualKey, ScanCode;
    bool Shift;
  } const keys[] = {{'L', 0x26, false}, {'O', 0x18, false},  {'A', 0x1E, false},
                    {'D', 0x20, false}, {'2', 0x03, true},   {'4', 0x05, true},
                    {'2', 0x03, true},  {0xBC, 0x33, false}, {'8', 0x09, false}};
  for (const auto& key : keys) PostKey(window, key.VirtualKey, key.ScanCode, key.Shift);
  EXPECT_TRUE(WaitFor([&] { return FrameText(block.Frame()).find("LOAD\"$\",8") != std::string::npos; }))
      << FrameText(block.Frame());

  // A repeated key-down (previous state set) neither releases nor presses again.
  platform::PostMessageA(window, platform::WM_KEYDOWN, 'X', 1 | 0x2D << 16);
  for (int i = 0; i < 20; i++)
    platform::PostMessageA(window, platform::WM_KEYDOWN, 'X', 1 | 0x2D << 16 | 1 << 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  platform::PostMessageA(window, platform::WM_KEYUP, 'X', 1 | 0x2D << 16 | 3ll << 30);
  // The key typed next lands right behind a single X: a repeat would have put another X there.
  PostKey(window, 'Y', 0x15);
  EXPECT_TRUE(WaitFor([&] { return FrameText(block.Frame()).find("LOAD\"$\",8XY") != std::string::npos; }))
      << "X typed once only, then Y\n"
      << FrameText(block.Frame());

  // Messages the emulator does not take change nothing.
  platform::PostMessageA(window, platform::WM_CHAR, 'Q', 0);
  platform::PostMessageA(window, platform::WM_COMMAND, 12345, 0);

  ASSERT_TRUE(platform::PostMessageA(window, platform::WM_COMMAND, 40002, 0));
  EXPECT_TRUE(ShowsBootScreen(block, boot)) << FrameText(block.Frame());
}

// A whole line posted in one burst, every key-up right behind its key-down, is still typed
// key by key: the emulator holds each key long enough for the keyboard scan.
TEST(C64Emu, KeysPostedInOneBurstAreAllTyped) {
  EmulatorDir dir;
  BlockReader block;
  EmulatorProcess emulator(dir);
  platform::HWND window = emulator.WaitForWindow();
  ASSERT_NE(window, nullptr) << emulator.Stderr();
  ASSERT_TRUE(ShowsBootScreen(block, BootFrames(dir)));
  auto post = [&](platform::UINT message, uint8_t key, uint8_t scan) {
    uint64_t lParam = 1 | uint64_t(scan) << 16;
    if (message == platform::WM_KEYUP) lParam |= 3ull << 30;
    platform::PostMessageA(window, message, key, platform::LPARAM(lParam));
  };
  const std::pair<uint8_t, uint8_t> letters[] = {{'P', 0x19}, {'O', 0x18}, {'K', 0x25}, {'E', 0x12},
                                                 {'1', 0x02}, {'0', 0x0B}, {'0', 0x0B}, {'0', 0x0B}};
  for (const auto& [key, scan] : letters) {
    post(platform::WM_KEYDOWN, key, scan);
    post(platform::WM_KEYUP, key, scan);
  }
  EXPECT_TRUE(WaitFor([&] { return FrameText(block.Frame()).find("POKE1000") != std::string::npos; }))
      << FrameText(block.Frame());
}

// F12 resets as 40002 does; 40004 steps to ALEB.D64 when present and stays otherwise, and the
// emulator goes on publishing either way.
TEST(C64Emu, F12ResetsAndNextDiskKeepsRunning) {
  for (bool withSecondDisk : {false, true}) {
    SCOPED_TRACE(withSecondDisk ? "with ALEB.D64" : "ALEA.D64 only");
    EmulatorDir dir;
    if (withSecondDisk) dir.Write("ALEB.D64", std::vector<uint8_t>(174848, 0));
    BlockReader block;
    EmulatorProcess emulator(dir);
    platform::HWND window = emulator.WaitForWindow();
    ASSERT_NE(window, nullptr);
    auto boot = BootFrames(dir);
    ASSERT_TRUE(ShowsBootScreen(block, boot));
    PostKey(window, 'Q', 0x10);
    ASSERT_TRUE(WaitFor([&] { return boot.count(block.Frame()) == 0; })) << "the Q shows";
    PostKey(window, 0x7B, 0x58);  // F12
    EXPECT_TRUE(ShowsBootScreen(block, boot));
    ASSERT_TRUE(platform::PostMessageA(window, platform::WM_COMMAND, 40004, 0));
    PostKey(window, 'Q', 0x10);
    EXPECT_TRUE(WaitFor([&] { return boot.count(block.Frame()) == 0; })) << "still running";
  }
}

// A formatted, empty disk named `name` (id "T1").
std::vector<uint8_t> FormattedDisk(const std::string& name) {
  emulator::D64Image image;
  emulator::DiskDirectory directory(image);
  const std::string id = "T1";
  directory.Format(name, &id);
  return image.Bytes();
}

// Types a line of capitals, digits, spaces, '"', '$' and ',' by posting PC keys, then RETURN.
void TypeLine(platform::HWND window, const std::string& text) {
  static const char Letters[] = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";  // set 1 from 0x10
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') {
      uint8_t scan = uint8_t(0x10 + (std::strchr(Letters, c) - Letters));
      PostKey(window, uint8_t(c), scan);
    } else if (c >= '1' && c <= '9') {
      PostKey(window, uint8_t(c), uint8_t(c - '1' + 0x02));
    } else if (c == '0') {
      PostKey(window, '0', 0x0B);
    } else if (c == '"') {
      PostKey(window, '2', 0x03, true);
    } else if (c == '$') {
      PostKey(window, '4', 0x05, true);
    } else if (c == ',') {
      PostKey(window, 0xBC, 0x33);
    } else if (c == ' ') {
      PostKey(window, 0x20, 0x39);
    } else {
      ADD_FAILURE() << "cannot type '" << c << "'";
    }
  }
  PostKey(window, 0x0D, 0x1C);  // RETURN
}

// LOAD"$",8 from the drive at its real pace: the LED word in the block is 1 while the directory
// loads and 0 once it is in; LIST then shows it in the block's frame.
std::string LoadAndListDirectory(platform::HWND window, const BlockReader& block) {
  TypeLine(window, "LOAD\"$\",8");
  EXPECT_TRUE(WaitFor([&] { return block.Led8() == 1; })) << "the LED never lit";
  EXPECT_TRUE(WaitFor([&] { return block.Led8() == 0; })) << "the LED stayed lit";
  EXPECT_TRUE(WaitFor([&] {
    const std::string text = FrameText(block.Frame());
    const size_t loading = text.find("\nLOADING ");
    return loading != std::string::npos && text.find("\nREADY. ", loading) == loading + 41;
  })) << FrameText(block.Frame());
  TypeLine(window, "LIST");
  WaitFor([&] { return FrameText(block.Frame()).find("BLOCKS FREE.") != std::string::npos; });
  return FrameText(block.Frame());
}

TEST(C64Emu, TypedLoadOfTheDirectoryLightsTheLedAndListsTheDiskInTheBlock) {
  EmulatorDir dir;
  dir.Write("ALEA.D64", FormattedDisk("FIRST DISK"));
  BlockReader block;
  EmulatorProcess emulator(dir);
  platform::HWND window = emulator.WaitForWindow();
  ASSERT_NE(window, nullptr) << emulator.Stderr();
  ASSERT_TRUE(ShowsBootScreen(block, BootFrames(dir)));
  EXPECT_EQ(block.Led8(), 0);
  const std::string listed = LoadAndListDirectory(window, block);
  EXPECT_NE(listed.find("0 \"FIRST DISK      \" T1 2A"), std::string::npos) << listed;
  EXPECT_NE(listed.find("664 BLOCKS FREE."), std::string::npos) << listed;
}

// 40004 puts ALEB.D64 in when it exists and keeps ALEA.D64 otherwise; the listing says which.
TEST(C64Emu, NextDiskCommandTakesAlebWhenPresentAndKeepsAleaOtherwise) {
  for (bool withSecondDisk : {false, true}) {
    SCOPED_TRACE(withSecondDisk ? "with ALEB.D64" : "ALEA.D64 only");
    EmulatorDir dir;
    dir.Write("ALEA.D64", FormattedDisk("FIRST DISK"));
    if (withSecondDisk) dir.Write("ALEB.D64", FormattedDisk("SECOND DISK"));
    BlockReader block;
    EmulatorProcess emulator(dir);
    platform::HWND window = emulator.WaitForWindow();
    ASSERT_NE(window, nullptr) << emulator.Stderr();
    ASSERT_TRUE(ShowsBootScreen(block, BootFrames(dir)));
    ASSERT_TRUE(platform::PostMessageA(window, platform::WM_COMMAND, 40004, 0));
    const std::string listed = LoadAndListDirectory(window, block);
    EXPECT_NE(listed.find(withSecondDisk ? "\"SECOND DISK     \"" : "\"FIRST DISK      \""),
              std::string::npos)
        << listed;
  }
}

// (A ROM file that is missing altogether is taken from the program: see C64EmuOwnTest.)
TEST(C64Emu, EachWrongSizedRomStopsItWithItsMessageAndNoWindow) {
  for (const char* rom : {"Basic ROM", "Kernal ROM", "Char ROM", "1541 ROM"}) {
    {
      SCOPED_TRACE(std::string(rom) + " wrongly sized");
      EmulatorDir dir;
      dir.Write(rom, std::vector<uint8_t>(100));
      EmulatorProcess emulator(dir);
      EXPECT_NE(emulator.WaitForExit(), 0);
      EXPECT_NE(emulator.Stderr().find(std::string("Can't find '") + rom + "'."), std::string::npos)
          << emulator.Stderr();
      EXPECT_EQ(platform::FindWindowA("Frodo"), nullptr);
      EXPECT_FALSE(fs::exists(dir.RuntimeDir() + "/Frodo"));
    }
  }
}

// An input that is no regular file (or a KERNAL that is none) ends it at once with status 1
// and a message naming the file: no abort, no hang on a FIFO, no reading /dev/zero for ever.
TEST(C64Emu, InputsThatAreNoRegularFileStopItWithAMessage) {
  for (const char* name : {"Frodo.fpr", "sharedthing.dll", "Kernal ROM"}) {
    for (const char* kind : {"directory", "FIFO", "link to /dev/zero"}) {
      SCOPED_TRACE(std::string(name) + " as a " + kind);
      EmulatorDir dir;
      const std::string path = dir.Path() + name;
      dir.Remove(name);
      if (std::string(kind) == "directory") fs::create_directory(path);
      if (std::string(kind) == "FIFO") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      }
      if (std::string(kind) == "link to /dev/zero") fs::create_symlink("/dev/zero", path);
      EmulatorProcess emulator(dir);
      EXPECT_EQ(emulator.WaitForExit(), 1);
      EXPECT_NE(emulator.Stderr().find(std::string("'") + name + "'"), std::string::npos)
          << emulator.Stderr();
      EXPECT_FALSE(fs::exists(dir.RuntimeDir() + "/Frodo"));
    }
  }
  EmulatorDir dir;
  dir.Write("Kernal ROM", std::vector<uint8_t>(8192, 0));
  EmulatorProcess emulator(dir);
  EXPECT_EQ(emulator.WaitForExit(), 1);
  EXPECT_NE(emulator.Stderr().find("'Kernal ROM' is not a KERNAL ROM"), std::string::npos)
      << emulator.Stderr();
}

TEST(C64Emu, DiskThatIsAFifoLeavesTheDriveEmpty) {
  EmulatorDir dir;
  dir.Remove("ALEA.D64");
  ASSERT_EQ(mkfifo((dir.Path() + "ALEA.D64").c_str(), 0600), 0);
  EmulatorProcess emulator(dir);
  EXPECT_NE(emulator.WaitForWindow(), nullptr) << emulator.Stderr();
  EXPECT_TRUE(WaitFor([&] { return emulator.Stderr().find("drive 8 is empty") != std::string::npos; }))
      << emulator.Stderr();
}

TEST(C64Emu, MissingOrBrokenLibraryStopsItWithAMessage) {
  for (bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "broken" : "missing");
    EmulatorDir dir;
    if (broken)
      dir.Write("sharedthing.dll", std::vector<uint8_t>(4096, 0x4D));
    else
      dir.Remove("sharedthing.dll");
    EmulatorProcess emulator(dir);
    EXPECT_NE(emulator.WaitForExit(), 0);
    EXPECT_NE(emulator.Stderr().find("sharedthing.dll"), std::string::npos) << emulator.Stderr();
    EXPECT_FALSE(fs::exists(dir.RuntimeDir() + "/Frodo"));
  }
}

// A runtime folder it must refuse stops it with the folder and the reason, not with what
// failed in consequence (the library's start).
TEST(C64Emu, RefusedRuntimeFolderIsNamedWithItsReason) {
  struct Case {
    const char* Kind;
    const char* Reason;
  };
  for (const Case& c : {Case{"another user's", "belongs to another user"}, Case{"link", "is a symbolic link"},
                        Case{"file", "is not a folder"}}) {
    SCOPED_TRACE(c.Kind);
    EmulatorDir dir;
    fs::remove_all(dir.RuntimeDir());
    if (std::string(c.Kind) == "link") {
      fs::create_directory(dir.Path() + "elsewhere");
      fs::create_directory_symlink(dir.Path() + "elsewhere", dir.RuntimeDir());
    } else if (std::string(c.Kind) == "file") {
      dir.Write("run", {1, 2, 3});
    } else {
      fs::create_directory(dir.RuntimeDir());
      if (chown(dir.RuntimeDir().c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only root can give a folder away";
    }
    EmulatorProcess emulator(dir);
    EXPECT_NE(emulator.WaitForExit(), 0);
    const std::string said = emulator.Stderr();
    EXPECT_NE(said.find("the runtime folder " + dir.RuntimeDir() + " (C64SHOW_RUNTIME_DIR) was refused"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(c.Reason), std::string::npos) << said;
    EXPECT_EQ(said.find("entry point returned FALSE"), std::string::npos) << said;
  }
}

TEST(C64Emu, SigtermAndSigintLeaveNoEndpointAndNoBlock) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    EmulatorDir dir;
    EmulatorProcess emulator(dir);
    ASSERT_NE(emulator.WaitForWindow(), nullptr) << emulator.Stderr();
    ASSERT_FALSE(fs::is_empty(dir.RuntimeDir()));
    kill(emulator.Pid(), signal);
    EXPECT_EQ(emulator.WaitForExit(), 0);
    EXPECT_TRUE(fs::is_empty(dir.RuntimeDir())) << "endpoint or block left behind";
  }
}

TEST(C64Emu, SecondInstanceDoesNotStealTheEndpoint) {
  EmulatorDir dir;
  EmulatorProcess first(dir);
  platform::HWND window = first.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EmulatorProcess second(dir);
  EXPECT_NE(second.WaitForExit(), 0);
  EXPECT_NE(second.Stderr().find("Frodo"), std::string::npos) << second.Stderr();
  EXPECT_TRUE(platform::PostMessageA(window, platform::WM_COMMAND, 40002, 0));
  kill(first.Pid(), SIGTERM);
  EXPECT_EQ(first.WaitForExit(), 0) << "the first one still ran";
}

// The show dies: the emulator it started ends too.
TEST(C64Emu, EndsWhenItsParentDies) {
  EmulatorDir dir;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t parent = fork();
  if (parent == 0) {
    EmulatorProcess* child = new EmulatorProcess(dir);  // never destroyed: the parent just dies
    pid_t pid = child->Pid();
    if (write(pipeFds[1], &pid, sizeof pid) != sizeof pid) _exit(1);
    pause();
    _exit(0);
  }
  close(pipeFds[1]);
  pid_t emulatorPid = -1;
  ASSERT_EQ(read(pipeFds[0], &emulatorPid, sizeof emulatorPid), ssize_t(sizeof emulatorPid));
  close(pipeFds[0]);
  ASSERT_TRUE(WaitFor([&] { return platform::FindWindowA("Frodo") != nullptr; }));
  kill(parent, SIGKILL);
  waitpid(parent, nullptr, 0);
  EXPECT_TRUE(WaitFor([&] { return kill(emulatorPid, 0) != 0 || fs::is_empty(dir.RuntimeDir()); }));
  EXPECT_TRUE(WaitFor([&] { return fs::is_empty(dir.RuntimeDir()); })) << "it ended and cleaned up";
}

}  // namespace
