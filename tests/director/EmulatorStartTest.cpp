/*
 * Runs a fake emulator program as a real child process and checks how starting it and waiting for
 * its window turn out, in result and in time taken. Environment variables choose what the child
 * does, so a test sets them before the start, when the child inherits them. The time limits matter
 * as much as the results: they tell a wait that ended for the right reason from one that merely
 * ran into its deadline. The last test measures the processor time of a child that has ended.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "director/EmulatorStart.h"
#include "director/ShowStats.h"

namespace {

// The show's start path with nothing to do between the start and the wait; null also when the
// program cannot be started.
platform::HWND StartAndWait(platform::Process& process, const std::string& path, int limitMs,
                            const std::function<bool()>& cancelled) {
  // Returns before any waiting, so a missing program costs next to nothing even with a limit of
  // ten seconds.
  if (!director::StartEmulator(process, path)) return nullptr;
  return director::WaitForEmulatorWindow(
      process, std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs), cancelled);
}

// Gives a test its own runtime directory and clears the variables that steer the child afterwards.
// Without that, a delay set by one test would slow the child of the next one run in the same
// process.
class EmulatorStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/c64show-start-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    // Set before a child is started, so that the child inherits the directory in which this
    // process looks for its window.
    setenv("C64SHOW_RUNTIME_DIR", Dir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("C64SHOW_RUNTIME_DIR");
    unsetenv("FAKE_EMULATOR");
    unsetenv("FAKE_DELAY_MS");
    unsetenv("FAKE_OUT");
    std::filesystem::remove_all(Dir);
  }
  double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  }
  std::string Dir;
};

TEST_F(EmulatorStartTest, AWindowThatComesLateIsFoundByALaterSearch) {
  setenv("FAKE_EMULATOR", "window", 1);
  // The window is held back for 1.2 s, so the first searches must fail and the wait has to go on
  // searching.
  setenv("FAKE_DELAY_MS", "1200", 1);
  platform::Process process;
  const auto start = std::chrono::steady_clock::now();
  platform::HWND window = StartAndWait(process, FAKE_EMULATOR_PATH, 10000, {});
  const double took = Seconds(start);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, platform::FindWindowA("Frodo"));
  EXPECT_GE(took, 1.2);  // found by the first search after the window came up
  EXPECT_LT(took, 2.5);
  EXPECT_TRUE(process.Running());
  process.Terminate();
}

TEST_F(EmulatorStartTest, AWindowThatIsUpWhenTheStartUpWorkIsDoneNeedsNoPause) {
  setenv("FAKE_EMULATOR", "window", 1);
  platform::Process process;
  ASSERT_TRUE(director::StartEmulator(process, FAKE_EMULATOR_PATH));
  // The show's own start-up work runs here; the window comes up meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (platform::FindWindowA("Frodo") == nullptr && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Timing begins once the window is known to be up. A wait that paused before its first search
  // would go over the 20 ms allowed below.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(director::WaitForEmulatorWindow(process, deadline, {}), nullptr);
  EXPECT_LT(Seconds(start), 0.02);
  process.Terminate();
}

// Hidden because the show says so, whatever the program or its starter is called.
TEST_F(EmulatorStartTest, TheStartedProgramIsToldToStayHidden) {
  setenv("FAKE_EMULATOR", "window", 1);
  const std::string out = Dir + "/received";
  setenv("FAKE_OUT", out.c_str(), 1);
  platform::Process process;
  // The window has to be found before the file is read: the test counts on the child having
  // written its arguments by then.
  ASSERT_NE(StartAndWait(process, FAKE_EMULATOR_PATH, 10000, {}), nullptr);
  std::ifstream in(out);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "arguments --hidden");
  process.Terminate();
}

TEST_F(EmulatorStartTest, GivesUp) {
  struct Case {
    const char* what;
    const char* mode;
    const char* path;
    int limitMs;
    double atMost;
  };
  // The first case has a limit of 10 s but must finish within 2, which shows that the end of the
  // process is noticed. The second has to use up its 1.5 s.
  const Case cases[] = {
      {"a program that ends without a window", "exit", FAKE_EMULATOR_PATH, 10000, 2.0},
      {"a program that never shows its window", "hang", FAKE_EMULATOR_PATH, 1500, 3.0},
      {"a program that cannot be started", "window", "/nonexistent/C64.dat", 10000, 0.5},
  };
  for (const Case& c : cases) {
    setenv("FAKE_EMULATOR", c.mode, 1);
    platform::Process process;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(StartAndWait(process, c.path, c.limitMs, {}), nullptr) << c.what;
    EXPECT_LT(Seconds(start), c.atMost) << c.what;
    // Called in all three cases, also where the process has ended already or was never started.
    process.Terminate();
    EXPECT_FALSE(process.Running()) << c.what;
  }
}

TEST_F(EmulatorStartTest, ACancelStopsTheWait) {
  setenv("FAKE_EMULATOR", "hang", 1);
  platform::Process process;
  const auto start = std::chrono::steady_clock::now();
  // Cancelled from the first time it is asked, while the child neither shows a window nor ends.
  // Returning within 2 s of a 10 s limit can then come only from the cancel.
  EXPECT_EQ(StartAndWait(process, FAKE_EMULATOR_PATH, 10000, [] { return true; }), nullptr);
  EXPECT_LT(Seconds(start), 2.0);
}

TEST_F(EmulatorStartTest, TheStatsCountTheProcessorTimeOfTheReapedEmulator) {
  setenv("FAKE_EMULATOR", "spin", 1);
  setenv("FAKE_DELAY_MS", "700", 1);
  // Taken as a baseline, because the total also contains children reaped by earlier tests in this
  // process.
  const double before = director::TShowStats::ChildrenCpuSeconds();
  platform::Process process;
  ASSERT_TRUE(director::StartEmulator(process, FAKE_EMULATOR_PATH));
  // A child's processor time joins the parent's total once the child has been reaped, so the wait
  // must come before the second reading.
  ASSERT_TRUE(process.Wait(20000));
  EXPECT_NEAR(director::TShowStats::ChildrenCpuSeconds() - before, 0.7, 0.15);
}

}  // namespace
