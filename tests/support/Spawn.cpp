/*
 * Builds an environment and starts a program with it. EnvironmentWith copies this process's own
 * variables and leaves out those replaced or removed; its list can go to Spawn, which turns it
 * into the null-terminated arrays posix_spawnp takes and routes the child's output. Spawn does not
 * wait, so the caller has to reap the pid it gets.
 */
#include "tests/support/Spawn.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace testsupport {

std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& overrides,
                                         const std::vector<std::string>& removed) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // The "=" in the prefix keeps a name from matching a longer one: HOME leaves HOMEPAGE alone.
    for (const auto& [name, value] : overrides) replaced |= entry.rfind(name + "=", 0) == 0;
    for (const auto& name : removed) replaced |= entry.rfind(name + "=", 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (size_t i = 0; i < overrides.size(); ++i) {
    bool later = false;
    // Of DISPLAY=:1 followed by DISPLAY=:2 only the second gets in.
    for (size_t j = i + 1; j < overrides.size(); ++j) later |= overrides[j].first == overrides[i].first;
    if (!later) env.push_back(overrides[i].first + "=" + overrides[i].second);
  }
  return env;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int outputFd,
            const std::string& workingDirectory) {
  std::vector<char*> args, envp;
  // The arrays point into the caller's strings, which outlive the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace testsupport
