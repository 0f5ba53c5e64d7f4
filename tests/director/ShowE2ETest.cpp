// The real show under a virtual display: real c64show, real emulator, real song and script.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/director/ShowSession.h"

namespace {

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string Joined(const std::vector<std::string>& items) {
  std::string all;
  for (const auto& item : items) all += item + "\n";
  return all;
}

class ShowE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.StartDisplay());
    ASSERT_TRUE(session_.StartShow());
  }
  // Waits for the emulator to be up (the show's only child) and returns it.
  std::vector<pid_t> Emulator() {
    for (int i = 0; i < 100; ++i) {
      auto children = session_.ShowChildren();
      if (!children.empty()) return children;
      Sleep(0.1);
    }
    return {};
  }
  void Save(const e2e::TPicture& picture, const std::string& name) {
    picture.SavePng(std::string(SCREENSHOT_DIR) + "/" + name + ".png");
  }
  e2e::TShowSession session_;
};

TEST_F(ShowE2E, PlaysThroughTheOpeningShotsAndEndsCleanlyOnALeftClick) {
  const std::vector<pid_t> emulator = Emulator();
  ASSERT_FALSE(emulator.empty()) << session_.Output();
  Sleep(4.0);
  const e2e::TPicture opening = session_.Screenshot();
  Save(opening, "show-opening");
  ASSERT_EQ(opening.Width, 1024);
  // The computer scene on black: models and monitor light up the middle, the corners stay dark.
  EXPECT_GT(opening.MeanBrightness(256, 192, 768, 576), 20.0);
  EXPECT_GT(opening.DarkShare(0, 0, 100, 100), 0.5);

  Sleep(5.0);  // order 1 starts about 7.3 s into the song: the close-up of the drive LED
  const e2e::TPicture closeUp = session_.Screenshot();
  Save(closeUp, "show-led-closeup");
  EXPECT_GT(closeUp.DifferenceTo(opening), 8.0) << "the song position did not cut to the next shot";

  Sleep(9.0);  // about 18 s: the directory listing is on the monitor
  Save(session_.Screenshot(), "show-listing");
  Sleep(6.0);  // about 24 s: the program loads, the drive LED is lit
  Save(session_.Screenshot(), "show-loading");

  EXPECT_EQ(session_.WaitForExit(0), -1) << "the show ended by itself";
  ASSERT_TRUE(session_.Click(512, 384));
  const auto clicked = std::chrono::steady_clock::now();
  EXPECT_EQ(session_.WaitForExit(5.0), 0) << session_.Output();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count(), 2.0);
  const auto left = session_.Leftovers(emulator);
  EXPECT_TRUE(left.empty()) << Joined(left);
}

TEST_F(ShowE2E, SigtermMidShowCleansUpTheSameWay) {
  const std::vector<pid_t> emulator = Emulator();
  ASSERT_FALSE(emulator.empty()) << session_.Output();
  Sleep(3.0);
  session_.SendSignal(SIGTERM);
  EXPECT_EQ(session_.WaitForExit(5.0), 0) << session_.Output();
  const auto left = session_.Leftovers(emulator);
  EXPECT_TRUE(left.empty()) << Joined(left);
}

TEST_F(ShowE2E, AnEmulatorThatDiesMidShowFreezesThePictureButNotTheShow) {
  const std::vector<pid_t> emulator = Emulator();
  ASSERT_FALSE(emulator.empty()) << session_.Output();
  Sleep(3.0);
  for (pid_t pid : emulator) kill(pid, SIGKILL);
  Sleep(1.0);
  const e2e::TPicture before = session_.Screenshot();
  Sleep(2.0);
  const e2e::TPicture after = session_.Screenshot();
  EXPECT_EQ(session_.WaitForExit(0), -1) << "the show ended with its emulator";
  EXPECT_GT(after.DifferenceTo(before), 0.0) << "the show stopped drawing";  // the camera still moves
  ASSERT_TRUE(session_.Click(512, 384));
  EXPECT_EQ(session_.WaitForExit(5.0), 0) << session_.Output();
  const auto left = session_.Leftovers(emulator);
  EXPECT_TRUE(left.empty()) << Joined(left);
}

}  // namespace
