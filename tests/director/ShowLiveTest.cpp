// The real show in the two situations a user meets besides the plain show: an emulator that is
// already running, and a show without a keystroke script that records the user's keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "tests/support/ShowSession.h"

namespace {

using e2e::Joined;
using e2e::WaitFor;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    files.push_back(it->path().string());
  return files;
}

TEST(ShowLive, AnEmulatorAlreadyRunningGetsTheNoticeIsUsedAndIsLeftRunning) {
  e2e::TShowSession session;
  ASSERT_TRUE(session.StartDisplay());
  const std::string received = session.Root() + "/emulator-received";
  const pid_t emulator =
      session.StartHelper(FAKE_EMULATOR_PATH, {{"FAKE_EMULATOR", "window"}, {"FAKE_OUT", received}});
  ASSERT_GT(emulator, 0);
  const std::string endpoint = session.Root() + "/run/Frodo";
  ASSERT_TRUE(WaitFor(10, [&] { return std::filesystem::exists(endpoint); }));

  ASSERT_TRUE(session.StartShow());
  // The notice is a message box with the system's caption; its text also goes to the log.
  ASSERT_TRUE(WaitFor(20, [&] {
    return session.Output().find("Oh my god, please kill c64.dat from task manager first!") !=
           std::string::npos;
  })) << session.Output();
  // The box waits for its OK: the test gives it the keyboard and presses Return, as a person
  // would. Then the viewer's window comes up.
  ASSERT_TRUE(WaitFor(30, [&] {
    session.Screen().ConfirmBox("Error");
    return session.Screen().WindowShown("c64show");
  })) << session.Output();

  // The disk command is posted once the show is set up; it goes on without frames until it is
  // clicked, and has started no emulator.
  ASSERT_TRUE(WaitFor(20, [&] { return ReadFile(received).find("273 40004 0") != std::string::npos; }))
      << ReadFile(received);
  EXPECT_EQ(session.WaitForExit(0), -1) << "the show ended by itself";
  EXPECT_TRUE(session.ShowChildren().empty());
  ASSERT_TRUE(session.Click(512, 384));
  EXPECT_EQ(session.WaitForExit(10), 0) << session.Output();

  // The running emulator got the disk command and was left alone with its window.
  EXPECT_EQ(kill(emulator, 0), 0) << "the show ended an emulator it did not start";
  EXPECT_TRUE(std::filesystem::exists(endpoint));
  const auto left = FilesIn(session.Root() + "/tmp");
  EXPECT_TRUE(left.empty()) << Joined(left);
}

TEST(ShowLive, WithoutAScriptTheKeysAreRecordedAndKeptWithTheTimeInTheName) {
  e2e::TShowSession session;
  ASSERT_TRUE(session.StartDisplay());
  ASSERT_TRUE(session.StartShow({}, UNSCRIPTED_SHOW_PATH));
  std::vector<pid_t> emulator;
  ASSERT_TRUE(WaitFor(20, [&] {
    emulator = session.ShowChildren();
    return !emulator.empty();
  })) << session.Output();
  ASSERT_TRUE(WaitFor(20, [&] {
    return session.Screenshot(500, 370, 24, 24).MeanBrightness(0, 0, 24, 24) > 10;
  })) << "no frame drawn";
  // The emulator stays hidden because the show says so: a show under another name gets no
  // emulator window over its own.
  EXPECT_FALSE(session.Screen().WindowShown("C64")) << "the emulator opened a window of its own";
  // No window manager gives the show's window the keyboard: the test does.
  ASSERT_TRUE(session.Xdotool({"mousemove", "512", "384"}));
  ASSERT_TRUE(session.Xdotool({"search", "--name", "^c64show$", "windowfocus", "--sync", "%1"}));
  ASSERT_TRUE(session.Xdotool({"key", "--delay", "150", "l", "i", "s", "t", "Return"}));
  // The click comes after the keys, so the show has taken them when it ends.
  ASSERT_TRUE(session.Click(512, 384));
  EXPECT_EQ(session.WaitForExit(10), 0) << session.Output();

  const std::string output = session.Output();
  std::smatch match;
  const std::regex saved("Recorded keystroke script saved as (" + session.Root() +
                         "/data/c64show/events-[0-9]{8}-[0-9]{6}\\.dat)");
  ASSERT_TRUE(std::regex_search(output, match, saved)) << output;
  const std::string script = ReadFile(match[1].str());
  ASSERT_EQ(script.size(), 10u * 21u) << "five keys, each down and up\n" << output;
  const int32_t expectedKeys[] = {'L', 'I', 'S', 'T', 0x0D};
  double previous = 0;
  for (size_t i = 0; i < 10; ++i) {
    double time;
    int32_t message, wParam;
    std::memcpy(&time, &script[i * 21], 8);
    std::memcpy(&message, &script[i * 21 + 8], 4);
    std::memcpy(&wParam, &script[i * 21 + 16], 4);
    EXPECT_EQ(message, i % 2 == 0 ? 256 : 257) << "record " << i;
    EXPECT_EQ(wParam, expectedKeys[i / 2]) << "record " << i;
    EXPECT_EQ(script[i * 21 + 20], 1);
    EXPECT_GE(time, previous);
    previous = time;
  }
  struct stat info {};
  ASSERT_EQ(stat((session.Root() + "/data/c64show").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const auto left = session.Leftovers(emulator);
  EXPECT_TRUE(left.empty()) << Joined(left);
}

}  // namespace
