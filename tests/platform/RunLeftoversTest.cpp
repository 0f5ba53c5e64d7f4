#include "platform/RunLeftovers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (and been reaped).
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// What a killed run leaves goes; what a living run, another user, or anything not named so
// holds stays; links are removed, never followed.
TEST(RunLeftovers, RemovesOnlyWhatRunsThatEndedLeft) {
  char pattern[] = "/tmp/run-leftovers-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string dead = std::to_string(EndedProcess()), alive = std::to_string(getppid());
  const std::string outside = folder + "/outside";
  fs::create_directory(outside);
  std::ofstream(outside + "/keep") << "keep";

  const std::string deadFolder = folder + "/c64show-" + dead + "-a1B2c3";
  fs::create_directory(deadFolder);
  std::ofstream(deadFolder + "/C64.dat") << "x";
  fs::create_directory_symlink(outside, deadFolder + "/link");
  fs::create_directory_symlink(outside, folder + "/c64show-" + dead + "-linkxx");
  std::ofstream(folder + "/.show.webm.partial-" + dead + "-Zz9999") << "partial";
  const std::vector<std::string> kept = {
      "c64show-" + alive + "-a1B2c3",               // its run lives
      "c64show-" + std::to_string(getpid()) + "-mine00",  // this run
      "c64show-a1B2c3",                             // no process named
      "c64show-" + dead + "-short",                 // not mkdtemp's six characters
      "c64show-e2e-" + dead + "-a1B2c3",            // another stem
      "show.webm.partial-" + dead + "-Zz9999",      // not hidden
      "outside",
  };
  for (const std::string& name : kept)
    if (name != "outside") fs::create_directory(folder + "/" + name);
  const std::string otherUsers = folder + "/c64show-" + dead + "-other0";
  fs::create_directory(otherUsers);
  const bool gaveAway = chown(otherUsers.c_str(), 65534, 65534) == 0;

  EXPECT_EQ(platform::RemoveLeftoversOfDeadRuns(folder, "c64show-"), gaveAway ? 2 : 3);
  EXPECT_EQ(platform::RemoveLeftoversOfDeadRuns(folder, ".partial-", true), 1);
  EXPECT_FALSE(fs::exists(fs::symlink_status(deadFolder)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/c64show-" + dead + "-linkxx")));
  EXPECT_FALSE(fs::exists(folder + "/.show.webm.partial-" + dead + "-Zz9999"));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
  EXPECT_TRUE(fs::exists(outside + "/keep"));
  if (gaveAway) {
    EXPECT_TRUE(fs::exists(otherUsers));
  }
  fs::remove_all(folder);
}

TEST(RunLeftovers, PatternCarriesThisProcess) {
  EXPECT_EQ(platform::RunNamePattern("c64show-"), "c64show-" + std::to_string(getpid()) + "-XXXXXX");
}

}  // namespace
