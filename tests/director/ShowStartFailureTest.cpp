// The real show where it cannot start: with no display it says why, exits with status 1 and
// leaves nothing behind.
#include <gtest/gtest.h>

#include "tests/director/ShowSession.h"

namespace {

TEST(ShowStartFailure, NoDisplayEndsWithAMessageAndNothingLeft) {
  e2e::TShowSession session;  // no display started: DISPLAY is empty
  ASSERT_TRUE(session.StartShow());
  std::vector<pid_t> children;
  int status = -1;
  for (int i = 0; i < 300 && status < 0; ++i) {
    for (pid_t pid : session.ShowChildren()) children.push_back(pid);
    status = session.WaitForExit(0.05);
  }
  ASSERT_EQ(status, 1) << session.Output();
  EXPECT_FALSE(session.Output().empty());
  const auto left = session.Leftovers(children);
  std::string all;
  for (const auto& item : left) all += item + "\n";
  EXPECT_TRUE(left.empty()) << all;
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
