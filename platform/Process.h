#pragma once
// Child processes: started by full path, no shell, cwd and environment inherited.
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();  // kills and reaps a child that is still running

  // Starts the program at `path` (spaces and all) with `arguments`, each passed as it stands.
  // False when it cannot start.
  bool Start(const std::string& path, const std::vector<std::string>& arguments = {});
  bool Running();                                // still alive (reaps it when it has ended)
  void Terminate();                              // SIGKILL and reap; nothing when none runs
  bool Wait(int timeoutMs);                      // true when the child ended within the time
  int ExitStatus() const { return WaitStatus; }  // raw wait status once reaped
  pid_t Pid() const { return ChildPid; }

 private:
  pid_t ChildPid = -1;
  int WaitStatus = 0;
};

}  // namespace platform
