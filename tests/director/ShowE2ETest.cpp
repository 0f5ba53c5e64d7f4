// The real show under a virtual display: real c64show, real emulator, real song and script.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "tests/support/ShowSession.h"

namespace {

using e2e::Joined;
using e2e::Sleep;
using e2e::WaitFor;

class ShowE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Session.StartDisplay());
    // The figures (frames drawn, frame times) say after a failure whether the machine gave the
    // show the frame rate its cuts need.
    ASSERT_TRUE(Session.StartShow({"--stats"}));
  }
  void TearDown() override {
    if (HasFailure() && Session.WaitForExit(10) >= 0)
      std::printf("The show's output:\n%s", Session.Output().c_str());
  }
  // Waits for the emulator to be up (the show's only child) and returns it.
  std::vector<pid_t> Emulator() {
    for (int i = 0; i < 100; ++i) {
      auto children = Session.ShowChildren();
      if (!children.empty()) return children;
      Sleep(0.1);
    }
    return {};
  }
  // The show is past its start-up (the emulator's window found) once it draws: the monitor
  // lights up the middle. A show still starting would end with a start-up failure instead.
  bool Drawing() {
    return WaitFor(30, [&] { return Middle().MeanBrightness(0, 0, MiddleSize, MiddleSize) > 10; });
  }
  // The middle of the screen, where the shots put what they look at.
  static constexpr int MiddleSize = 24;
  e2e::TPicture Middle() const { return Session.Screenshot(500, 372, MiddleSize, MiddleSize); }
  void Save(const e2e::TPicture& picture, const std::string& name) {
    picture.SavePng(std::string(SCREENSHOT_DIR) + "/" + name + ".png");
  }
  e2e::TShowSession Session;
};

TEST_F(ShowE2E, PlaysThroughTheOpeningShotsAndEndsCleanlyOnALeftClick) {
  const std::vector<pid_t> emulator = Emulator();
  ASSERT_FALSE(emulator.empty()) << Session.Output();
  // The show's clock starts with its first frame: the monitor lights up the middle.
  ASSERT_TRUE(WaitFor(20, [&] { return Middle().MeanBrightness(0, 0, MiddleSize, MiddleSize) > 10; }))
      << "no frame drawn\n"
      << Session.Output();
  const auto first = std::chrono::steady_clock::now();
  auto showTime = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
  };
  auto sleepUntil = [&](double seconds) { Sleep(std::max(0.0, seconds - showTime())); };

  sleepUntil(4.0);
  const e2e::TPicture opening = Session.Screenshot();
  Save(opening, "show-opening");
  ASSERT_EQ(opening.Width, 1024);
  // The computer scene on black: models and monitor light up the middle, the corners stay dark.
  EXPECT_GT(opening.MeanBrightness(256, 192, 768, 576), 20.0);
  EXPECT_GT(opening.DarkShare(0, 0, 100, 100), 0.5);
  // The opening shot shows the screen; before LIST it holds a few lines: the banner, READY.
  // and LOAD being typed.
  sleepUntil(6.0);
  const int beforeList = Session.Screenshot().TextLinesOnScreen();
  EXPECT_GE(beforeList, 2) << "no C64 screen on the monitor in the opening shot";
  EXPECT_LE(beforeList, 6);

  // Order 1 (from 7.3 s) looks at the drive's LED, which sits in the middle of the picture; the
  // directory is loaded from 10 s on. Its light is off before, then lit.
  sleepUntil(9.0);
  const e2e::TPicture closeUp = Session.Screenshot();
  Save(closeUp, "show-led-closeup");
  EXPECT_GT(closeUp.DifferenceTo(opening), 8.0) << "the song position did not cut to the next shot";
  const auto unlit = closeUp.MeanColour(500, 372, 524, 396);
  EXPECT_LT(unlit[0], 80.0) << "the LED is lit before the drive works";
  bool lit = false;
  while (!lit && showTime() < 13.0) {
    const auto colour = Middle().MeanColour(0, 0, MiddleSize, MiddleSize);
    lit = colour[0] > 100.0 && colour[0] > colour[1] + 40.0;
    Sleep(0.05);
  }
  EXPECT_TRUE(lit) << "the drive's LED did not light while the directory loaded";
  Save(Session.Screenshot(), "show-loading");

  // The monitor shots after LIST: order 2 (from 14.6 s) and order 4 (from 29.3 s), where the
  // listing fills the screen with a dozen lines until RUN clears it at 36.3 s.
  int most = 0;
  for (const auto& [from, to] : {std::pair{17.8, 21.8}, std::pair{30.5, 35.5}}) {
    if (most >= 10) break;
    sleepUntil(from);
    while (most < 10 && showTime() < to) {
      const e2e::TPicture picture = Session.Screenshot();
      const int lines = picture.TextLinesOnScreen();
      if (lines > most) {
        most = lines;
        Save(picture, "show-listing");
      }
      Sleep(0.5);
    }
  }
  EXPECT_GE(most, 10) << "no directory listing on the monitor";

  EXPECT_EQ(Session.WaitForExit(0), -1) << "the show ended by itself";
  ASSERT_TRUE(Session.Click(512, 384));
  const auto clicked = std::chrono::steady_clock::now();
  EXPECT_EQ(Session.WaitForExit(5.0), 0) << Session.Output();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count(), 2.0);
  const auto left = Session.Leftovers(emulator);
  EXPECT_TRUE(left.empty()) << Joined(left);
}

TEST_F(ShowE2E, SigtermMidShowCleansUpTheSameWay) {
  const std::vector<pid_t> emulator = Emulator();
  ASSERT_FALSE(emulator.empty()) << Session.Output();
  ASSERT_TRUE(Drawing()) << "no frame drawn\n" << Session.Output();
  Session.SendSignal(SIGTERM);
  EXPECT_EQ(Session.WaitForExit(5.0), 0) << Session.Output();
  const auto left = Session.Leftovers(emulator);
  EXPECT_TRUE(left.empty()) << Joined(left);
}

TEST_F(ShowE2E, AnEmulatorThatDiesMidShowFreezesThePictureButNotTheShow) {
  const std::vector<pid_t> emulator = Emulator();
  ASSERT_FALSE(emulator.empty()) << Session.Output();
  ASSERT_TRUE(Drawing()) << "no frame drawn\n" << Session.Output();
  for (pid_t pid : emulator) kill(pid, SIGKILL);
  Sleep(1.0);
  const e2e::TPicture before = Session.Screenshot();
  Sleep(2.0);
  const e2e::TPicture after = Session.Screenshot();
  EXPECT_EQ(Session.WaitForExit(0), -1) << "the show ended with its emulator";
  EXPECT_GT(after.DifferenceTo(before), 0.0) << "the show stopped drawing";  // the camera still moves
  ASSERT_TRUE(Session.Click(512, 384));
  EXPECT_EQ(Session.WaitForExit(5.0), 0) << Session.Output();
  const auto left = Session.Leftovers(emulator);
  EXPECT_TRUE(left.empty()) << Joined(left);
}

// Start and stop as a person does it while the emulator is killed from outside at any moment
// of the start or the show: once the show's window is up, one left click on it ends the show
// within seconds. Only a start that the emulator did not live through, noticed before the
// click, says so in a box instead, whose OK ends it. Either way nothing is left behind.
TEST(ShowStartStop, AClickEndsTheShowWhereverTheEmulatorDied) {
  e2e::TShowSession session;
  ASSERT_TRUE(session.StartDisplay());
  const std::string failedStart = "The C64 emulator did not start";
  int endedByClick = 0, endedByBox = 0;
  for (int moment = 0; moment < 16; ++moment) {
    const double delay = moment * 0.2;
    SCOPED_TRACE("emulator killed " + std::to_string(delay) + " s after it started");
    ASSERT_TRUE(session.StartShow());
    std::vector<pid_t> emulator;
    ASSERT_TRUE(WaitFor(30, [&] { return !(emulator = session.ShowChildren()).empty(); })) << session.Output();
    Sleep(delay);
    for (pid_t pid : emulator) kill(pid, SIGKILL);
    ASSERT_TRUE(WaitFor(60, [&] { return session.Screen().WindowShown("c64show"); })) << session.Output();
    const bool boxFirst = session.Output().find(failedStart) != std::string::npos;
    if (!boxFirst) {
      ASSERT_TRUE(session.Click(512, 384));
    }
    int status = -1;
    ASSERT_TRUE(WaitFor(10, [&] {
      status = session.WaitForExit(0);
      return status >= 0 || session.Output().find(failedStart) != std::string::npos;
    })) << "still running after the click\n"
        << session.Output();
    if (status < 0) {  // the box came before the click reached the picture
      ASSERT_TRUE(WaitFor(30, [&] { return session.Screen().WindowShown("c64show"); })) << session.Output();
      EXPECT_TRUE(session.Screen().ConfirmBox("c64show"));
      EXPECT_EQ(session.WaitForExit(10), 1) << session.Output();
      ++endedByBox;
    } else {
      EXPECT_EQ(status, 0) << session.Output();
      ++endedByClick;
    }
    if (session.WaitForExit(0) < 0) {
      session.SendSignal(SIGKILL);
      session.WaitForExit(10);
      FAIL() << "still running: " << session.Output();
    }
    const auto left = session.Leftovers(emulator);
    EXPECT_TRUE(left.empty()) << Joined(left);
  }
  std::printf("%d shows ended by the click, %d by the box's OK\n", endedByClick, endedByBox);
}

}  // namespace
