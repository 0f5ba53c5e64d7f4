// Runs the vexoxm command line as a real process.
#include "tests/player/cli/CliSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/TempPath.h"
#include "player/testsong/DenseSong.h"

// Starts a program as a child process, gathers what it prints and reports how it ended. RunTool
// sends both output streams to one temporary file, may interrupt the child after a delay, waits
// for it and then reads the file back. The fixture's SetUp writes the song file that tests can
// pass to the tool.
extern char** environ;

namespace vexoxmcli {

Result RunTool(std::vector<std::string> args, int interruptAfterMs, std::vector<std::string> extraEnv,
               bool direct) {
  const std::string outPath = platform::TempPath() + "tool-output.txt";
  if (!direct) args.insert(args.begin(), VEXOXM_TOOL);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.push_back(*e);
  for (auto& e : extraEnv) envStrings.push_back(e);
  std::vector<char*> envp;
  // Pointers are taken only once envStrings is complete, since growing it could move the strings.
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the open, so that errors share the file and its write position.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  Result result;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  if (interruptAfterMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(interruptAfterMs));
    // The child has not been waited for yet, so its pid cannot belong to another process.
    kill(pid, SIGINT);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by SIGINT, signal 2, gives 130.
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(outPath);
  result.Output.assign(std::istreambuf_iterator<char>(in), {});
  return result;
}

void VexoXMCliTest::SetUp() {
  SongPath = platform::TempPath() + "dense.xm";
  const auto bytes = densesong::BuildXMFile(12, 2);
  std::ofstream(SongPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace vexoxmcli
