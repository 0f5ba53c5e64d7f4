#pragma once
// Runs the vexoxm command line as a real process; the fixture writes the dense song to a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexoxmcli {

struct Result {
  int Status = -1;  // exit code, or 128 + signal
  std::string Output;
};

// Runs vexoxm with the arguments; after `interruptAfterMs` (when >= 0) it gets SIGINT.
// With `direct`, args[0] is the program to run instead of vexoxm.
Result RunTool(std::vector<std::string> args, int interruptAfterMs = -1,
               std::vector<std::string> extraEnv = {}, bool direct = false);

class VexoXMCliTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string SongPath;
};

}  // namespace vexoxmcli
