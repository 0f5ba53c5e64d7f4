#pragma once
// Starting helper programs from tests: one posix_spawn with an environment built from the
// test's own and the program's output sent where the test wants it.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// This process's environment without the names in `removed` and with `overrides` set; a name
// given twice takes its last value.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& overrides,
                                         const std::vector<std::string>& removed = {});

// Starts argv[0] (looked up on PATH when it has no slash) with `environment`, in
// `workingDirectory` when one is given; its standard output and error go to `outputFd`, or to
// /dev/null when it is -1. The child's pid, or -1 when it could not be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int outputFd = -1, const std::string& workingDirectory = "");

}  // namespace testsupport
