#pragma once
// The processes a program started, directly or further down, and whether they still live.
#include <sys/types.h>

#include <vector>

namespace testsupport {

// Every living descendant of `pid` (children, their children, ...), as they are now.
std::vector<pid_t> Descendants(pid_t pid);
// Those of `processes` that still run (a zombie waiting for its reaper has ended).
std::vector<pid_t> StillRunning(const std::vector<pid_t>& processes);

}  // namespace testsupport
