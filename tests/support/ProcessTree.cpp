/*
 * Finds processes through Linux's /proc. ReadState parses one process's stat line, and both public
 * functions lean on it: Descendants reads each numbered entry once and then walks the parent
 * links, while StillRunning asks again about pids the caller already has. Zombies count as ended
 * in both.
 */
#include "tests/support/ProcessTree.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace testsupport {
namespace {

struct TState {
  char State = '?';
  pid_t Parent = 0;
};

bool ReadState(pid_t pid, TState& state) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');  // the name may hold spaces and parentheses
  if (close == std::string::npos) return false;
  // Two past the parenthesis skips it and the blank, so ") S 41" yields state S and parent 41.
  std::istringstream rest(line.substr(close + 2));
  return static_cast<bool>(rest >> state.State >> state.Parent);
}

}  // namespace

std::vector<pid_t> Descendants(pid_t pid) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      // atoi gives 0 for names such as "self", which the test below drops.
      const pid_t child = std::atoi(entry->d_name);
      TState state;
      if (child > 0 && ReadState(child, state) && state.State != 'Z') children.emplace(state.Parent, child);
    }
    closedir(proc);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> next{pid};
  while (!next.empty()) {
    const pid_t parent = next.back();
    next.pop_back();
    for (auto [at, end] = children.equal_range(parent); at != end; ++at) {
      found.push_back(at->second);
      next.push_back(at->second);
    }
  }
  return found;
}

std::vector<pid_t> StillRunning(const std::vector<pid_t>& processes) {
  std::vector<pid_t> running;
  for (pid_t pid : processes) {
    TState state;
    if (ReadState(pid, state) && state.State != 'Z') running.push_back(pid);
  }
  return running;
}

}  // namespace testsupport
