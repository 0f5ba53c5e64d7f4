/*
 * Starts the helper program as a real child process and checks starting, waiting, killing and
 * window messages between two processes. A test sets HELPER_MODE and the other variables before it
 * calls Start, because the helper takes its orders from the environment it inherits, and reads the
 * outcome from the file that HELPER_OUT names. The fixture adds a work folder to the endpoint
 * directory of its base, and the child inherits that directory too, so both sides look for windows
 * in the same place.
 */
#include "platform/Process.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "WindowDirFixture.h"
#include "platform/WindowMessages.h"

namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls until `path` holds `text` (or ~5 s pass).
bool WaitForText(const std::string& path, const std::string& text) {
  // 1000 rounds of 5 ms make the 5 s. The file need not exist yet, since a missing one reads as
  // empty and is tried again.
  for (int i = 0; i < 1000; ++i) {
    if (ReadAll(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class ProcessTest : public WindowDirFixture {
 protected:
  void SetUp() override {
    WindowDirFixture::SetUp();
    char pattern[] = "/tmp/c64show-process-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Work = pattern;
    Out = Work + "/out.txt";
    setenv("HELPER_OUT", Out.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("HELPER_MODE");
    unsetenv("HELPER_OUT");
    unsetenv("HELPER_CLASS");
    fs::remove_all(Work);
    WindowDirFixture::TearDown();
  }
  // Starts the helper as the window "Frodo" and finds it once it is up.
  void StartHelperWindow(platform::Process& process, platform::HWND& window) {
    // The ASSERTs below return from this function only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    setenv("HELPER_MODE", "window", 1);
    setenv("HELPER_CLASS", "Frodo", 1);
    ASSERT_TRUE(process.Start(HELPER_PATH));
    // The helper writes "ready" only after its Create succeeded, so the search that follows cannot
    // come too early.
    ASSERT_TRUE(WaitForText(Out, "ready"));
    window = platform::FindWindowA("Frodo");
    ASSERT_NE(window, nullptr);
  }

  std::string Work, Out;
};

TEST_F(ProcessTest, PathWithSpacesStartsThatProgramWithNoArguments) {
  // A decoy named like the first word of the path must not be what runs.
  const std::string dir = Work + "/my temp dir";
  fs::create_directories(dir);
  const std::string program = dir + "/C64 dat";
  fs::copy_file(HELPER_PATH, program);
  // If the path were split at its first space, this script would run and leave "decoy" in Out,
  // which fails the comparison at the end.
  std::ofstream(Work + "/my") << "#!/bin/sh\necho decoy > " << Out << "\n";
  // A file written by ofstream has no execute bit; without it the decoy could not run and would
  // prove nothing.
  chmod((Work + "/my").c_str(), 0700);

  setenv("HELPER_MODE", "report", 1);
  platform::Process process;
  ASSERT_TRUE(process.Start(program));
  ASSERT_TRUE(process.Wait(5000));
  EXPECT_TRUE(WIFEXITED(process.ExitStatus()));
  EXPECT_EQ(WEXITSTATUS(process.ExitStatus()), 0);
  EXPECT_EQ(ReadAll(Out), "1|" + program + "|" + fs::current_path().string())
      << "argv[0] only, cwd inherited";
}

TEST_F(ProcessTest, MissingProgramDoesNotStart) {
  platform::Process process;
  // The folder exists but the file does not, so Start itself has to report the failure.
  EXPECT_FALSE(process.Start(Work + "/no such program"));
  EXPECT_FALSE(process.Running());
  process.Terminate();  // harmless without a child
}

TEST_F(ProcessTest, TerminateKillsAndReaps) {
  setenv("HELPER_MODE", "sleep", 1);
  platform::Process process;
  ASSERT_TRUE(process.Start(HELPER_PATH));
  // Kept from before Terminate, for the waitpid at the end.
  const pid_t pid = process.Pid();
  EXPECT_TRUE(process.Running());
  // The helper sleeps until killed, so this wait runs out and must leave the child running.
  EXPECT_FALSE(process.Wait(50));
  process.Terminate();
  EXPECT_FALSE(process.Running());
  EXPECT_TRUE(WIFSIGNALED(process.ExitStatus()));
  // A zombie would return its pid here and a living child 0; -1 means this process has no such
  // child any more.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "already reaped: no zombie left";
}

TEST_F(ProcessTest, HelperWindowReceivesWhatWePost) {
  platform::Process process;
  platform::HWND window = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartHelperWindow(process, window));
  // The helper appends a line for each record and exits with 0 at WM_CLOSE, so waiting for its
  // exit also ensures that the lines are complete.
  EXPECT_TRUE(platform::PostMessageA(window, platform::WM_COMMAND, 40004, 0));
  EXPECT_TRUE(platform::PostMessageA(window, platform::WM_KEYDOWN, 0x20, 0x00390001));
  EXPECT_TRUE(platform::PostMessageA(window, platform::WM_CLOSE, 0, 0));
  ASSERT_TRUE(process.Wait(5000));
  EXPECT_EQ(WEXITSTATUS(process.ExitStatus()), 0);
  // The numbers are decimal: WM_COMMAND 0x111 is 273, WM_KEYDOWN 0x100 is 256, 0x20 is 32, and
  // 0x00390001 is 57 * 65536 + 1 = 3735553.
  EXPECT_EQ(ReadAll(Out), "ready\n273 40004 0\n256 32 3735553\n");
  EXPECT_EQ(platform::FindWindowA("Frodo"), nullptr) << "a closed window removes its socket";
}

TEST_F(ProcessTest, KilledWindowLeavesStaleSocketThatCountsAsNone) {
  platform::Process process;
  platform::HWND window = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartHelperWindow(process, window));
  process.Terminate();

  const std::string socketPath = platform::WindowDirectory() + "Frodo";
  // Asks about the name itself. The helper was killed before its endpoint's destructor could
  // remove the socket.
  ASSERT_TRUE(fs::exists(fs::symlink_status(socketPath))) << "SIGKILL leaves the socket file behind";
  EXPECT_EQ(platform::FindWindowA("Frodo"), nullptr);
  EXPECT_FALSE(platform::PostMessageA(window, platform::WM_COMMAND, 40004, 0));

  platform::WindowEndpoint replacement;
  // The stale socket must not block a new endpoint of the same class.
  ASSERT_TRUE(replacement.Create("Frodo"));
  EXPECT_NE(platform::FindWindowA("Frodo"), nullptr);
  EXPECT_TRUE(platform::PostMessageA(window, platform::WM_COMMAND, 40002, 0))
      << "the old handle names the class";
  auto got = replacement.Poll();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->WParam, 40002u);
}

TEST_F(ProcessTest, MessageBoxWithoutDisplayWritesTheTextToStderr) {
  const char* display = std::getenv("DISPLAY");
  // Copied, because the pointer from getenv need not stay valid once the variable is unset.
  const std::string savedDisplay = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("HELPER_MODE", "message", 1);
  setenv("HELPER_TEXT", "Oh my god, please kill c64.dat from task manager first!", 1);
  platform::Process process;
  const bool started = process.Start(HELPER_PATH);
  // Restored before the ASSERT, so a failed start does not leave later tests without their
  // display.
  if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
  unsetenv("HELPER_TEXT");
  ASSERT_TRUE(started);
  ASSERT_TRUE(process.Wait(5000)) << "no display: nothing may wait for a click";
  EXPECT_EQ(ReadAll(Out), "Error: Oh my god, please kill c64.dat from task manager first!\n");
}

}  // namespace
