// c64emu as a person starts it, on a display of its own: one command in an empty folder, a
// disk or program started, typing, the joystick from the keyboard, warp and the ways to quit.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "tests/c64emu/EmulatorProcess.h"
#include "tests/c64emu/WindowSession.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text screen with the blanks at the ends of its lines taken away.
std::string Trimmed(const std::string& screen) {
  std::string text;
  size_t start = 0;
  while (start < screen.size()) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
    start = end + 1;
  }
  return text;
}

// Waits until the window's text screen holds `text`; the last screen seen goes to `screen`.
bool ScreenShows(const WindowSession& session, const std::string& text, std::string& screen,
                 double seconds = 30) {
  return WaitFor(
      [&] {
        screen = Trimmed(session.ScreenText());
        return screen.find(text) != std::string::npos;
      },
      seconds);
}

// A BASIC program file at $0801: each line already tokenised (0x99 PRINT, 0x89 GOTO, 0xC2 PEEK).
std::vector<uint8_t> BasicProgram(const std::vector<std::pair<int, std::string>>& lines) {
  std::vector<uint8_t> file = {0x01, 0x08};
  uint16_t address = 0x0801;
  for (const auto& [number, text] : lines) {
    const uint16_t next = uint16_t(address + 4 + text.size() + 1);
    file.insert(file.end(), {uint8_t(next), uint8_t(next >> 8), uint8_t(number), uint8_t(number >> 8)});
    file.insert(file.end(), text.begin(), text.end());
    file.push_back(0);
    address = next;
  }
  file.insert(file.end(), {0, 0});
  return file;
}

// A session with the program started in its window.
struct Started {
  WindowSession Session;
  explicit Started(const std::vector<std::string>& arguments) {
    EXPECT_TRUE(Session.StartDisplay());
    EXPECT_TRUE(Session.Start(arguments));
  }
};

TEST(C64EmuOwn, EmptyFolderWithTheShowsDiskLoadsAndRunsItsFirstProgram) {
  if (!EmulatorDir::RealBasic()) GTEST_SKIP() << "needs the project's BASIC";
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  session.WriteFile("ALEA.D64", ReadBytes(ALEA_D64_PATH));
  ASSERT_TRUE(session.Start({"ALEA.D64"}));
  std::string screen;
  EXPECT_TRUE(ScreenShows(session, "*** THE MONDAY MACHINE ***", screen)) << screen << session.Output();
  EXPECT_EQ(std::vector<std::string>({"ALEA.D64"}), [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(session.WorkDir()))
      names.push_back(entry.path().filename());
    return names;
  }()) << "it asks for nothing else in the folder and leaves nothing there";
}

TEST(C64EmuOwn, DiskIsOnlyAttachedWithNoAutostart) {
  if (!EmulatorDir::RealBasic()) GTEST_SKIP() << "needs the project's BASIC";
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  session.WriteFile("ALEA.D64", ReadBytes(ALEA_D64_PATH));
  ASSERT_TRUE(session.Start({"--no-autostart", "ALEA.D64"}));
  std::string screen;
  ASSERT_TRUE(ScreenShows(session, "READY.", screen)) << screen << session.Output();
  EXPECT_TRUE(session.Xdotool({"type", "--delay", "60", "LOAD\"$\",8\n"}));
  EXPECT_TRUE(ScreenShows(session, "ALEA", screen)) << screen << session.Output();
  EXPECT_EQ(screen.find("RUN"), std::string::npos) << screen;
}

TEST(C64EmuOwn, BasicProgramFileIsLoadedAndRun) {
  if (!EmulatorDir::RealBasic()) GTEST_SKIP() << "needs the project's BASIC";
  for (const char* name : {"hello.prg", "HELLO.PRG"}) {
    SCOPED_TRACE(name);
    WindowSession session;
    ASSERT_TRUE(session.StartDisplay());
    session.WriteFile(name, BasicProgram({{10, "\x99\"HELLO FROM A FILE\""},
                                          {20,
                                           "\x99 6\xAC"
                                           "7"}}));
    ASSERT_TRUE(session.Start({name}));
    std::string screen;
    EXPECT_TRUE(ScreenShows(session, " 42", screen)) << screen << session.Output();
    EXPECT_NE(screen.find("READY.\nRUN\nHELLO FROM A FILE\n 42\n"), std::string::npos) << screen;
  }
}

TEST(C64EmuOwn, MachineCodeFileIsLoadedAndItsSysIsTypedForTheUser) {
  if (!EmulatorDir::RealBasic()) GTEST_SKIP() << "needs the project's BASIC";
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  // At $C000: INC $D020, RTS.
  session.WriteFile("border.prg", {0x00, 0xC0, 0xEE, 0x20, 0xD0, 0x60});
  ASSERT_TRUE(session.Start({"border.prg"}));
  std::string screen;
  ASSERT_TRUE(ScreenShows(session, "SYS49152", screen)) << screen << session.Output();
  EXPECT_NE(session.Output().find("SYS 49152"), std::string::npos) << session.Output();
  EXPECT_EQ(screen.find("READY.\nSYS49152"), screen.rfind("READY.")) << "typed, not yet run:\n" << screen;
}

TEST(C64EmuOwn, UnusableFilesStopItWithAMessage) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Message;
  } cases[] = {
      {"short.prg", {0x01, 0x08}, "load address"},
      {"top.prg", {0xFF, 0xFF, 1, 2}, "past the end of memory"},
      {"notadisk.d64", std::vector<uint8_t>(1000, 0), "notadisk.d64"},
      {"missing.d64", {}, "missing.d64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WindowSession session;
    ASSERT_TRUE(session.StartDisplay());
    if (!c.Bytes.empty()) session.WriteFile(c.Name, c.Bytes);
    ASSERT_TRUE(session.Start({c.Name}));
    EXPECT_EQ(session.WaitForExit(10), 1);
    EXPECT_NE(session.Output().find(c.Message), std::string::npos) << session.Output();
  }
}

}  // namespace
