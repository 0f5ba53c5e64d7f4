/*
 * Runs one child at a time and holds its pid until it is reaped; a ChildPid of -1 means there is
 * nothing to wait for or kill. Wait polls through Running, which reaps without blocking, while
 * Terminate kills and then blocks until the child is collected.
 */
#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

extern char** environ;

namespace platform {

Process::Process(Process&& other) noexcept : ChildPid(other.ChildPid), WaitStatus(other.WaitStatus) {
  // Ownership moves with the pid; otherwise both destructors would kill the same child.
  other.ChildPid = -1;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Terminate();
    ChildPid = other.ChildPid;
    WaitStatus = other.WaitStatus;
    other.ChildPid = -1;
  }
  return *this;
}

Process::~Process() {
  Terminate();
}

bool Process::Start(const std::string& path, const std::vector<std::string>& arguments) {
  // The earlier child ends first, even if the new one then fails to start.
  Terminate();
  // Nothing is split or interpreted: no shell is involved.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  ChildPid = pid;
  WaitStatus = 0;
  return true;
}

bool Process::Running() {
  if (ChildPid < 0) return false;
  int status = 0;
  pid_t result = waitpid(ChildPid, &status, WNOHANG);
  if (result == 0) return true;
  if (result == ChildPid) WaitStatus = status;
  ChildPid = -1;
  return false;
}

bool Process::Wait(int timeoutMs) {
  const timespec pause{0, 5'000'000};
  // Time is counted in 5 ms sleeps: a timeout of 12 gives up after three, and 0 checks once
  // without sleeping.
  for (int waited = 0;; waited += 5) {
    if (!Running()) return true;
    if (waited >= timeoutMs) return false;
    nanosleep(&pause, nullptr);
  }
}

void Process::Terminate() {
  if (ChildPid < 0) return;
  kill(ChildPid, SIGKILL);
  int status = 0;
  while (waitpid(ChildPid, &status, 0) < 0 && errno == EINTR) {}
  WaitStatus = status;
  ChildPid = -1;
}

}  // namespace platform
