// The real show where it cannot start: with no display it says why, exits with status 1 and
// leaves nothing behind.
#include <gtest/gtest.h>

#include <utility>

#include "tests/support/ShowSession.h"
#include "tests/support/VirtualDisplay.h"

namespace {

// No display at all, or one named that has no server (SDL would draw off screen, unseen): the
// same message at once, status 1, and neither the show nor an emulator left running.
TEST(ShowStartFailure, NoDisplayEndsWithAMessageAndNothingLeft) {
  const std::pair<const char*, std::string> cases[] = {
      {"no DISPLAY", ""}, {"a display without a server", testsupport::UnusedDisplayName()}};
  for (const auto& [what, display] : cases) {
    SCOPED_TRACE(what);
    e2e::TShowSession session;
    session.UseDisplay(display);
    ASSERT_TRUE(session.StartShow());
    std::vector<pid_t> children;
    int status = -1;
    for (int i = 0; i < 200 && status < 0; ++i) {
      for (pid_t pid : session.ShowChildren()) children.push_back(pid);
      status = session.WaitForExit(0.05);
    }
    ASSERT_EQ(status, 1) << session.Output();
    EXPECT_NE(session.Output().find(
                  "c64show needs a display: DISPLAY or WAYLAND_DISPLAY must name one that is running."),
              std::string::npos)
        << session.Output();
    const auto left = session.Leftovers(children);
    EXPECT_TRUE(left.empty()) << e2e::Joined(left);
  }
}

TEST(ShowStartFailure, HelpNamesTheOptions) {
  e2e::TShowSession session;
  ASSERT_TRUE(session.StartShow({"--help"}));
  ASSERT_EQ(session.WaitForExit(10), 0);
  for (const char* option : {"--window", "--size", "--stats", "--help"})
    EXPECT_NE(session.Output().find(option), std::string::npos) << option;
  EXPECT_TRUE(session.Leftovers({}).empty());
}

TEST(ShowStartFailure, AnUnknownOptionIsRefused) {
  e2e::TShowSession session;
  ASSERT_TRUE(session.StartShow({"--fullscreen"}));
  EXPECT_EQ(session.WaitForExit(10), 2);
  EXPECT_NE(session.Output().find("unknown option '--fullscreen'"), std::string::npos) << session.Output();
}

TEST(ShowStartFailure, APictureSizeItCannotUseIsRefused) {
  const std::vector<std::vector<std::string>> cases = {{"--size"},          {"--size", "1024"},
                                                       {"--size", "10x10"}, {"--size", "800x600x"},
                                                       {"--size", "x768"},  {"--size", "99999x768"}};
  for (const auto& arguments : cases) {
    e2e::TShowSession session;
    ASSERT_TRUE(session.StartShow(arguments));
    EXPECT_EQ(session.WaitForExit(10), 2) << arguments.back();
    EXPECT_NE(session.Output().find("--size needs WxH"), std::string::npos) << session.Output();
  }
}

}  // namespace
