#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

extern char** environ;

namespace platform {

Process::Process(Process&& other) noexcept : pid_(other.pid_), status_(other.status_) {
  other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Terminate();
    pid_ = other.pid_;
    status_ = other.status_;
    other.pid_ = -1;
  }
  return *this;
}

Process::~Process() {
  Terminate();
}

bool Process::Start(const std::string& path) {
  Terminate();
  // The path is the program and its only argument; nothing is split or interpreted.
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  pid_ = pid;
  status_ = 0;
  return true;
}

bool Process::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == 0) return true;
  if (result == pid_) status_ = status;
  pid_ = -1;
  return false;
}

bool Process::Wait(int timeoutMs) {
  const timespec pause{0, 5'000'000};
  for (int waited = 0;; waited += 5) {
    if (!Running()) return true;
    if (waited >= timeoutMs) return false;
    nanosleep(&pause, nullptr);
  }
}

void Process::Terminate() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
  status_ = status;
  pid_ = -1;
}

}  // namespace platform
