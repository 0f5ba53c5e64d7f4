// The show's message boxes under a real display with fonts: while one waits for its OK, the
// show still ends on SIGTERM, Ctrl-C or being killed, and no box or helper process stays.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "tests/support/ProcessTree.h"
#include "tests/support/ShowSession.h"

namespace {

using e2e::WaitFor;

struct TSignalCase {
  const char* What;
  int Signal;
  int ExitStatus;  // as TShowSession reports it
};

// Everything below the show while its box is up; waits for the box first.
std::vector<pid_t> BoxUp(e2e::TShowSession& session, const std::string& title) {
  EXPECT_TRUE(WaitFor(30, [&] { return session.Screen().WindowShown(title); })) << session.Output();
  return testsupport::Descendants(session.ShowPid());
}

void ExpectNothingLeft(e2e::TShowSession& session, const std::vector<pid_t>& below,
                       const std::string& title) {
  EXPECT_TRUE(WaitFor(10, [&] { return testsupport::StillRunning(below).empty(); }))
      << testsupport::StillRunning(below).size() << " processes of the box stayed";
  EXPECT_FALSE(session.Screen().WindowShown(title));
}

// The notice about an emulator that runs already (two shows started at once meet it too).
TEST(ShowMessageBox, TheAlreadyRunningNoticeEndsWithTheShow) {
  const TSignalCase cases[] = {
      {"SIGTERM", SIGTERM, 0}, {"SIGINT", SIGINT, 0}, {"SIGKILL", SIGKILL, 128 + SIGKILL}};
  for (const TSignalCase& c : cases) {
    SCOPED_TRACE(c.What);
    e2e::TShowSession session;
    ASSERT_TRUE(session.StartDisplay());
    ASSERT_GT(session.StartHelper(FAKE_EMULATOR_PATH, {{"FAKE_EMULATOR", "window"}}), 0);
    ASSERT_TRUE(WaitFor(10, [&] { return std::filesystem::exists(session.Root() + "/run/Frodo"); }));
    ASSERT_TRUE(session.StartShow());
    const std::vector<pid_t> below = BoxUp(session, "Error");
    ASSERT_FALSE(below.empty()) << "no process shows the box";
    session.SendSignal(c.Signal);
    EXPECT_EQ(session.WaitForExit(10), c.ExitStatus) << session.Output();
    ExpectNothingLeft(session, below, "Error");
  }
}

// A show that cannot start says why in a box; a signal still ends it, with status 1.
TEST(ShowMessageBox, AStartUpFailureBoxEndsOnSigterm) {
  e2e::TShowSession session;
  ASSERT_TRUE(session.StartDisplay());
  ASSERT_TRUE(session.StartShow({}, "", {{"TMPDIR", session.Root() + "/missing"}}));
  const std::vector<pid_t> below = BoxUp(session, "c64show");
  EXPECT_NE(session.Output().find("temporary directory"), std::string::npos) << session.Output();
  session.SendSignal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(10), 1) << session.Output();
  ExpectNothingLeft(session, below, "c64show");
  EXPECT_TRUE(session.Leftovers({}).empty()) << e2e::Joined(session.Leftovers({}));
}

}  // namespace
