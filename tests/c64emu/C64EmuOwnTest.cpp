// c64emu as a person starts it, on a display of its own: one command in an empty folder, a
// disk or program started, typing, the joystick from the keyboard, warp and the ways to quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "tests/c64emu/EmulatorProcess.h"
#include "tests/c64emu/WindowSession.h"
#include "tests/support/BasicProgramFile.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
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
  return testsupport::BasicProgramFile(0x0801, lines);
}

// The number on the lowest line of the screen that holds one, or -1.
long LastNumber(const std::string& screen) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(screen.substr(start, end - start));
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const size_t digit = line->find_first_of("0123456789");
    if (digit != std::string::npos && line->find_first_not_of(" 0123456789") == std::string::npos)
      return std::stol(line->substr(digit));
  }
  return -1;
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
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  session.WriteFile("ALEA.D64", ReadBytes(ALEA_D64_PATH));
  ASSERT_TRUE(session.Start({"--no-autostart", "ALEA.D64"}));
  std::string screen;
  ASSERT_TRUE(ScreenShows(session, "READY.", screen)) << screen << session.Output();
  EXPECT_TRUE(session.Xdotool({"type", "--delay", "60", "LOAD\"$\",8"}));
  EXPECT_TRUE(session.Xdotool({"key", "Return"}));
  ASSERT_TRUE(ScreenShows(session, "LOADING\nREADY.", screen)) << screen << session.Output();
  EXPECT_TRUE(session.Xdotool({"type", "--delay", "60", "list"}));
  EXPECT_TRUE(session.Xdotool({"key", "Return"}));
  EXPECT_TRUE(ScreenShows(session, "BLOCKS FREE.", screen)) << screen << session.Output();
  EXPECT_EQ(screen.find("RUN"), std::string::npos) << screen;
}

TEST(C64EmuOwn, BasicProgramFileIsLoadedAndRun) {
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

TEST(C64EmuOwn, DroppedFilesAreStartedAtAnyTimeAndWithShiftOnlyAttached) {
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  session.WriteFile("busy.prg", BasicProgram({{10, "\x99\"BUSY\";:\x89" "10"}}));  // 10 PRINT"BUSY";:GOTO 10
  session.WriteFile("dropped.prg", BasicProgram({{10, "\x99\"DROPPED ON THE WINDOW\""}}));
  session.WriteFile("ALEA.D64", ReadBytes(ALEA_D64_PATH));
  ASSERT_TRUE(session.Start({"busy.prg"}));
  std::string screen;
  ASSERT_TRUE(ScreenShows(session, "BUSYBUSY", screen)) << screen << session.Output();
  // While a program runs: the C64 is reset and the dropped one started.
  EXPECT_TRUE(session.DropFile(session.WorkDir() + "/dropped.prg"));
  EXPECT_TRUE(ScreenShows(session, "RUN\nDROPPED ON THE WINDOW\n", screen)) << screen << session.Output();
  // With Shift: the disk only goes into the drive; the C64 stays at what it shows.
  EXPECT_TRUE(session.Xdotool({"keydown", "shift"}));
  EXPECT_TRUE(session.DropFile(session.WorkDir() + "/ALEA.D64"));
  EXPECT_TRUE(session.Xdotool({"keyup", "shift"}));
  EXPECT_TRUE(WaitFor([&] { return session.Output().find("Drive 8: ALEA.D64") != std::string::npos; }))
      << session.Output();
  EXPECT_TRUE(session.Xdotool({"type", "--delay", "60", "load\"$\",8"}));
  EXPECT_TRUE(session.Xdotool({"key", "Return"}));
  EXPECT_TRUE(ScreenShows(session, "LOADING\nREADY.", screen)) << screen << session.Output();
  EXPECT_NE(screen.find("DROPPED ON THE WINDOW"), std::string::npos) << "no reset:\n" << screen;
  // A file it cannot use leaves the C64 as it is and says why.
  session.WriteFile("notadisk.d64", std::vector<uint8_t>(1000, 0));
  EXPECT_TRUE(session.DropFile(session.WorkDir() + "/notadisk.d64"));
  EXPECT_TRUE(WaitFor([&] { return session.Output().find("notadisk.d64") != std::string::npos; }))
      << session.Output();
  EXPECT_EQ(session.WaitForExit(0), -1);
}

// What a person types or pastes goes in as fast as the C64's editor takes it: a listing with
// RETURNs is entered and runs. The C64's own clock measures the rate.
TEST(C64EmuOwn, TypedAndPastedTextIsEnteredAsFastAsTheEditorTakesIt) {
  std::string lines;
  for (int line = 10; line <= 100; line += 10)
    lines += std::to_string(line) + " rem " + std::string(30, 'x') + "\n";
  lines += "110 print \"typed\";6*7\n";
  // TI$ is set first: entering lines clears BASIC's variables, not its clock.
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  ASSERT_TRUE(session.Start({"--type", "ti$=\"000000\"\n" + lines + "print ti:run\n"}));
  std::string screen;
  ASSERT_TRUE(ScreenShows(session, "TYPED 42\n", screen)) << screen << session.Output();
  const long jiffies = LastNumber(screen.substr(0, screen.find("TYPED 42")));
  const double perSecond = double(lines.size() + 9) / (double(jiffies) / 60);
  std::cout << "typed " << lines.size() + 9 << " characters in " << jiffies << " jiffies: " << perSecond
            << " a second\n";
  EXPECT_GE(perSecond, 60) << screen;

  // The clipboard (Ctrl+V, Shift+Insert) and the selection (middle button).
  EXPECT_TRUE(session.PasteThrough("CLIPBOARD", "print \"clip\";6*7\r\n", {"key", "ctrl+v"}));
  EXPECT_TRUE(ScreenShows(session, "CLIP 42\n", screen)) << screen << session.Output();
  EXPECT_TRUE(session.PasteThrough("CLIPBOARD", "print \"insert\";6*7\n", {"key", "shift+Insert"}));
  EXPECT_TRUE(ScreenShows(session, "INSERT 42\n", screen)) << screen << session.Output();
  EXPECT_TRUE(session.PasteThrough("PRIMARY", "print \u201Cselection\u201D;6*7\n",
                                   {"mousemove", "300", "300", "click", "2"}));
  EXPECT_TRUE(ScreenShows(session, "SELECTION 42\n", screen)) << screen << session.Output();
}

// The show finds its emulator by the endpoint "Frodo": a C64 in a window of its own must not
// answer, or a show started next to it would take it for its own; the hidden one still does.
TEST(C64EmuOwn, AWindowOfItsOwnAnswersNoShowWhileAHiddenOneDoes) {
  Started started({});
  std::string screen;
  ASSERT_TRUE(ScreenShows(started.Session, "READY.", screen)) << screen << started.Session.Output();
  const std::string endpoint = started.Session.RuntimeDir() + "/Frodo";
  EXPECT_FALSE(fs::exists(endpoint));
  started.Session.WriteFile("sharedthing.dll", ReadBytes(SHAREDTHING_DLL_PATH));
  ASSERT_GT(started.Session.StartAnother({"--hidden"}, "hidden.txt"), 0);
  EXPECT_TRUE(WaitFor([&] { return fs::exists(endpoint); }, 20)) << started.Session.ReadOutput("hidden.txt");
  // And a second window next to both.
  ASSERT_GT(started.Session.StartAnother({"--window"}, "second.txt"), 0);
  EXPECT_TRUE(WaitFor([&] { return started.Session.Xdotool({"search", "--name", "C64", "getwindowpid"}) &&
                                   started.Session.ReadOutput("second.txt").empty(); }, 5));
  EXPECT_EQ(started.Session.WaitForExit(0), -1) << started.Session.Output();
}

// The status line sits in the lower border, clear of the text, and fades; --no-status keeps the
// picture clean (the message still goes to the terminal).
TEST(C64EmuOwn, StatusLineSaysWhatHappenedAndFades) {
  // C64 pixels in the status line's band that are not the border's colour.
  auto marked = [](const WindowSession& session) {
    const std::vector<uint8_t> frame = session.Frame();
    if (frame.empty()) return -1;
    int count = 0;
    for (int y = 248; y < 264; ++y)
      for (uint32_t x = 0; x < SharedFrameWidth; ++x) count += frame[size_t(y) * SharedFrameWidth + x] != frame[0];
    return count;
  };
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    Started started(shown ? std::vector<std::string>{} : std::vector<std::string>{"--no-status"});
    std::string screen;
    ASSERT_TRUE(ScreenShows(started.Session, "READY.", screen)) << screen << started.Session.Output();
    EXPECT_EQ(marked(started.Session), 0);
    EXPECT_TRUE(started.Session.Xdotool({"key", "alt+a"}));  // sound off
    EXPECT_TRUE(WaitFor([&] { return started.Session.Output().find("Sound off") != std::string::npos; }))
        << started.Session.Output();
    if (shown) {
      EXPECT_TRUE(WaitFor([&] { return marked(started.Session) > 100; })) << started.Session.Output();
      EXPECT_TRUE(WaitFor([&] { return marked(started.Session) == 0; }, 20)) << "it fades";
    } else {
      // A picture drawn after the message: typed text on the screen.
      EXPECT_TRUE(started.Session.Xdotool({"type", "abc"}));
      EXPECT_TRUE(ScreenShows(started.Session, "READY.\nABC", screen)) << screen;
      EXPECT_EQ(marked(started.Session), 0);
    }
  }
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


TEST(C64EmuOwn, TypingGivesTheCharactersPrintedOnThePcKeys) {
  const struct {
    std::vector<std::string> Arguments;
    std::vector<std::vector<std::string>> Typing;
    const char* Expected;
  } cases[] = {
      // Shift+' is '"', Shift+8 is '*', lower case comes out as the C64's capitals.
      {{}, {{"type", "--delay", "80", "LOAD\"*\",8"}}, "READY.\nLOAD\"*\",8\n"},
      // Every key pressed and let go at once, many a frame: none is lost.
      {{}, {{"type", "--delay", "0", "print 6*7"}, {"key", "Return"}}, "PRINT 6*7\n 42\n"},
      // By position, as the show sends keys: Shift+2 is the C64's Shift+2, and keys tapped
      // within one frame are all seen.
      {{"--keys", "positional"}, {{"key", "--delay", "0", "shift+2", "q", "w", "e"}}, "READY.\n\"QWE\n"},
      // Delete: the character under the cursor goes.
      {{}, {{"type", "abcd"}, {"key", "Left", "Left", "Delete"}}, "READY.\nABD\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    Started started(c.Arguments);
    std::string screen;
    ASSERT_TRUE(ScreenShows(started.Session, "READY.", screen)) << screen << started.Session.Output();
    for (const auto& typing : c.Typing) EXPECT_TRUE(started.Session.Xdotool(typing));
    EXPECT_TRUE(ScreenShows(started.Session, c.Expected, screen)) << screen;
  }
}

// In the lower-case set Shift and a letter give the capital (character code 193 for 'A'); what
// the C64 has no key for is refused with a word, not dropped unseen.
TEST(C64EmuOwn, CapitalsInTheLowerCaseSetAndKeysTheC64Lacks) {
  Started started({});
  std::string screen;
  ASSERT_TRUE(ScreenShows(started.Session, "READY.", screen)) << screen << started.Session.Output();
  EXPECT_TRUE(started.Session.Xdotool({"type", "--delay", "40", "print chr$(14)"}));
  EXPECT_TRUE(started.Session.Xdotool({"key", "Return"}));
  EXPECT_TRUE(started.Session.Xdotool({"type", "--delay", "40", "print asc(\"A\")+asc(\"b\")*1000"}));
  EXPECT_TRUE(started.Session.Xdotool({"key", "Return"}));
  EXPECT_TRUE(WaitFor([&] { return LastNumber(started.Session.ScreenText()) == 66193; }))
      << started.Session.ScreenText();
  EXPECT_TRUE(started.Session.Xdotool({"type", "{"}));
  EXPECT_TRUE(WaitFor([&] { return started.Session.Output().find("no key for '{'") != std::string::npos; }))
      << started.Session.Output();
}

TEST(C64EmuOwn, KeyboardJoystickClosesCia1Lines) {
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  // 10 PRINT PEEK(56320)*1000+PEEK(56321):GOTO 10 -- port 2's lines, then port 1's.
  session.WriteFile("joy.prg", BasicProgram({{10,
                                              "\x99\xC2(56320)\xAC"
                                              "1000\xAA\xC2(56321):\x89"
                                              "10"}}));
  ASSERT_TRUE(session.Start({"joy.prg"}));
  const struct {
    std::vector<std::string> Down, Up;
    long Expected;
  } cases[] = {
      {{}, {}, 127255},                                  // nothing closed
      {{"keydown", "KP_8"}, {"keyup", "KP_8"}, 126255},  // keypad 8: up
      {{"keydown", "KP_3"}, {"keyup", "KP_3"}, 117255},  // keypad 3: down and right
      {{"keydown", "KP_0"}, {"keyup", "KP_0"}, 111255},  // keypad 0: fire
      {{"key", "F10", "keydown", "KP_4"}, {"keyup", "KP_4", "key", "F10"}, 127251},  // port 1: left
      // Cursor keys. (Their fire key, Right Ctrl, is not sent here: xdotool presses Left Ctrl,
      // the C64's Commodore key, with it.)
      {{"key", "alt+j", "keydown", "Up"}, {"keyup", "Up"}, 126255},
      {{"key", "alt+j", "keydown", "Up"}, {"keyup", "Up"}, 127255},  // none: the cursor key is the C64's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    if (!c.Down.empty()) {
      EXPECT_TRUE(session.Xdotool(c.Down));
    }
    EXPECT_TRUE(WaitFor([&] { return LastNumber(session.ScreenText()) == c.Expected; }, 20))
        << session.ScreenText() << session.Output();
    if (!c.Up.empty()) {
      EXPECT_TRUE(session.Xdotool(c.Up));
    }
  }
}

TEST(C64EmuOwn, WarpRunsFasterThanRealTimeAndWarpAndPauseSaySoInTheTitle) {
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  session.WriteFile("clock.prg", BasicProgram({{10,
                                                "\x99TI:\x89"
                                                "10"}}));  // 10 PRINT TI:GOTO 10
  ASSERT_TRUE(session.Start({"clock.prg"}));
  ASSERT_TRUE(WaitFor([&] { return LastNumber(session.ScreenText()) > 0; }, 20)) << session.ScreenText();
  EXPECT_TRUE(session.Xdotool({"key", "alt+w"}));
  EXPECT_TRUE(WaitFor([&] { return session.Xdotool({"search", "--name", "WARP"}); }));
  // The jiffy clock counts 60 a second of the C64's time.
  auto clock = [&](long& jiffies) {
    jiffies = LastNumber(session.ScreenText());
    return std::chrono::steady_clock::now();
  };
  long before = 0, after = 0;
  const auto start = clock(before);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const auto end = clock(after);
  const double seconds = std::chrono::duration<double>(end - start).count();
  const double speed = (after - before) / 60.0 / seconds;
  std::cout << "warp: " << speed << " times real time\n";
  // Limited to real time the clock can never run ahead of the wall; unlimited it does by far
  // (about 90 times on one free core, bench/emulator). Twice keeps the test true on a loaded
  // machine, where the program may get a few percent of a core.
  EXPECT_GT(speed, 2) << before << " to " << after << " jiffies in " << seconds << " s";
  EXPECT_TRUE(session.Xdotool({"key", "alt+w"}));
  EXPECT_TRUE(WaitFor([&] { return !session.Xdotool({"search", "--name", "WARP"}); }));
  // Pause says so too, and the clock goes on afterwards.
  EXPECT_TRUE(session.Xdotool({"key", "alt+p"}));
  EXPECT_TRUE(WaitFor([&] { return session.Xdotool({"search", "--name", "PAUSED"}); }));
  EXPECT_TRUE(session.Xdotool({"key", "Pause"}));
  EXPECT_TRUE(WaitFor([&] { return !session.Xdotool({"search", "--name", "PAUSED"}); }));
  const long resumed = LastNumber(session.ScreenText());
  EXPECT_TRUE(WaitFor([&] { return LastNumber(session.ScreenText()) > resumed; }));
}

TEST(C64EmuOwn, ScreenshotKeyWritesAPngToTheDataFolder) {
  Started started({});
  std::string screen;
  ASSERT_TRUE(WaitFor([&] { return !started.Session.ScreenText().empty(); })) << started.Session.Output();
  const std::string folder = started.Session.HomeDir() + "/.local/share/c64emu";
  EXPECT_TRUE(started.Session.Xdotool({"key", "alt+s"}));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(folder) && !fs::is_empty(folder); }))
      << started.Session.Output();
  const std::vector<uint8_t> png = ReadBytes(fs::directory_iterator(folder)->path());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

// A disk that takes only a few bytes more (a file size limit stands in for a full disk): the
// screenshot is reported as failed, on stderr, and leaves no truncated file. The limit also
// holds for the program's output file, which keeps room for the reports.
TEST(C64EmuOwn, ScreenshotThatCannotBeWrittenWholeLeavesNoFileAndSaysSo) {
  Started started({});
  ASSERT_TRUE(WaitFor([&] { return !started.Session.ScreenText().empty(); })) << started.Session.Output();
  const std::string folder = started.Session.HomeDir() + "/.local/share/c64emu";
  // A whole one first, for its size.
  EXPECT_TRUE(started.Session.Xdotool({"key", "alt+s"}));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(folder) && !fs::is_empty(folder); })) << started.Session.Output();
  const fs::path whole = fs::directory_iterator(folder)->path();
  ASSERT_TRUE(WaitFor([&] { return fs::file_size(whole) > 0 && Count(started.Session.Output(), "screenshot") > 0; }));
  const uintmax_t pictureSize = fs::file_size(whole);
  fs::remove(whole);
  constexpr uintmax_t Room = 512;  // for the reports
  const uintmax_t outputSize = started.Session.Output().size();
  ASSERT_GT(pictureSize, outputSize + 2 * Room) << "a picture too small to be cut";

  const rlimit small{outputSize + Room, RLIM_INFINITY};  // the soft limit: it can be raised again
  ASSERT_EQ(prlimit(started.Session.Pid(), RLIMIT_FSIZE, &small, nullptr), 0) << std::strerror(errno);
  EXPECT_TRUE(started.Session.Xdotool({"key", "alt+s"}));
  ASSERT_TRUE(WaitFor([&] { return started.Session.Output().find("can't save a screenshot") != std::string::npos; }))
      << started.Session.Output();
  EXPECT_NE(started.Session.Output().find("File too large"), std::string::npos) << started.Session.Output();
  EXPECT_TRUE(fs::is_empty(folder)) << fs::directory_iterator(folder)->path();

  // With room again, the next one is saved.
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(prlimit(started.Session.Pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
  EXPECT_TRUE(started.Session.Xdotool({"key", "alt+s"}));
  EXPECT_TRUE(WaitFor([&] { return !fs::is_empty(folder); })) << started.Session.Output();
}

TEST(C64EmuOwn, QuitsOnWindowCloseCtrlCAndSigterm) {
  for (int way : {0, SIGINT, SIGTERM}) {
    SCOPED_TRACE(way);
    Started started({});
    ASSERT_TRUE(WaitFor([&] { return !started.Session.ScreenText().empty(); })) << started.Session.Output();
    if (way == 0)
      EXPECT_TRUE(started.Session.CloseWindow());
    else
      kill(started.Session.Pid(), way);
    EXPECT_EQ(started.Session.WaitForExit(10), 0) << started.Session.Output();
  }
}

// A message box waits for its OK; a signal still ends the program.
TEST(C64EmuOwn, SigtermEndsItWhileAMessageBoxWaits) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    WindowSession session;
    ASSERT_TRUE(session.StartDisplay());
    session.WriteFile("Kernal ROM", std::vector<uint8_t>(100));
    ASSERT_TRUE(session.Start({"--window"}));
    ASSERT_TRUE(
        WaitFor([&] { return session.Output().find("Can't find 'Kernal ROM'") != std::string::npos; }));
    kill(session.Pid(), signal);
    EXPECT_EQ(session.WaitForExit(10), 128 + signal) << session.Output();
  }
}

}  // namespace
