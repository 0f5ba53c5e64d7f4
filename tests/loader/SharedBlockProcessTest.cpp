// Two real processes share the block: an emulator-like peer that loads sharedthing.dll from
// disk and writes through SetSharedMem, and a show-like probe whose sharedthing unit loads
// the embedded copy and reads through GetSharedMem.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/loader/LoaderTestSupport.h"

extern char** environ;

namespace {

// A child with our mapping prefix in its environment; optionally with pipes to its stdin
// and from its stdout.
class TChild {
 public:
  TChild(std::vector<std::string> arguments, bool withPipes) {
    std::vector<std::string> environment = {"C64SHOW_MAPPING_PREFIX=" + UseTestMappingPrefix()};
    for (char** entry = environ; *entry != nullptr; entry++)
      if (std::string(*entry).rfind("C64SHOW_MAPPING_PREFIX=", 0) != 0) environment.push_back(*entry);
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
    if (withPipes) {
      if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
      posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
      posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    }
    if (posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (withPipes) {
      close(toChild[0]);
      close(fromChild[1]);
      Stdin = toChild[1];
      Stdout = fromChild[0];
    }
  }
  ~TChild() {
    CloseStdin();
    if (Stdout >= 0) close(Stdout);
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
  }

  bool Started() const { return Pid > 0; }
  std::string ReadLine() {
    std::string line;
    char c;
    while (read(Stdout, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void CloseStdin() {
    if (Stdin >= 0) close(Stdin);
    Stdin = -1;
  }
  void Kill() { kill(Pid, SIGKILL); }
  // The exit code, -1 when it did not exit normally within the time.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(Pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t Pid = -1;
  int Stdin = -1, Stdout = -1;
};

int RunShowProbe(const char* mode) {
  TChild probe({SHOW_PROBE_PATH, mode}, false);
  return probe.Started() ? probe.Wait() : -1;
}

TEST(SharedBlockProcesses, ShowReadsAFreshBlockAsZerosAndLeavesNothingBehind) {
  EXPECT_EQ(RunShowProbe("check-zero"), 0);
  EXPECT_FALSE(BlockExists("dllmemfilemap"));
}

TEST(SharedBlockProcesses, WhatTheEmulatorWritesTheShowReads) {
  TChild emulator({PEER_PATH, SHAREDTHING_DLL_PATH, "write-hold"}, true);
  ASSERT_TRUE(emulator.Started());
  ASSERT_EQ(emulator.ReadLine(), "written");
  EXPECT_EQ(RunShowProbe("check-pattern"), 0);
  EXPECT_TRUE(BlockExists("dllmemfilemap")) << "still open in the emulator";
  emulator.CloseStdin();
  EXPECT_EQ(emulator.Wait(), 0);
  EXPECT_FALSE(BlockExists("dllmemfilemap"));
}

TEST(SharedBlockProcesses, BlockOfAKilledProcessCountsAsNewAndIsRemovedAfterUse) {
  TChild emulator({PEER_PATH, SHAREDTHING_DLL_PATH, "write-hold"}, true);
  ASSERT_TRUE(emulator.Started());
  ASSERT_EQ(emulator.ReadLine(), "written");
  emulator.Kill();  // as the show ends the emulator: no detach runs
  EXPECT_EQ(emulator.Wait(), -1);
  EXPECT_EQ(RunShowProbe("check-zero"), 0);
  EXPECT_FALSE(BlockExists("dllmemfilemap"));
}

TEST(SharedBlockProcesses, EmulatorOpensTheShowsBlockWithoutClearingIt) {
  // A show-like holder in this process, then the emulator-like peer opens the same block.
  TChild writer({PEER_PATH, SHAREDTHING_DLL_PATH, "write-hold"}, true);
  ASSERT_TRUE(writer.Started());
  ASSERT_EQ(writer.ReadLine(), "written");
  TChild second({PEER_PATH, SHAREDTHING_DLL_PATH, "check-zero"}, false);
  EXPECT_EQ(second.Wait(), 1) << "a second opener must see the data, not zeros";
  writer.CloseStdin();
  EXPECT_EQ(writer.Wait(), 0);
  EXPECT_FALSE(BlockExists("dllmemfilemap"));
}

}  // namespace
