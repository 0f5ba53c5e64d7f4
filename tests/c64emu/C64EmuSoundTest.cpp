// c64emu's sound on a busy machine: started as a person starts it, with a sound device that plays
// in real time (no audio device here: the silent one, which takes samples at the real rate), it
// runs a minute while two programs keep both processors busy, and the sound never runs dry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "tests/c64emu/EmulatorProcess.h"
#include "tests/c64emu/WindowSession.h"

namespace {

// Programs that only spin, as many as asked, ended with the object. Each is a program of its own
// as a person's other work is (its own session, so the kernel weighs it as it weighs a build
// started in another terminal).
class Hogs {
 public:
  explicit Hogs(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        setsid();
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
      }
      if (pid > 0) Pids.push_back(pid);
    }
  }
  ~Hogs() {
    for (pid_t pid : Pids) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  size_t Count() const { return Pids.size(); }

 private:
  std::vector<pid_t> Pids;
};

TEST(C64EmuSound, NoGapsInAMinuteWhileTwoProgramsHogBothProcessors) {
  WindowSession session;
  ASSERT_TRUE(session.StartDisplay());
  // No such SDL driver: the silent device, which plays in real time.
  ASSERT_TRUE(session.Start({}, {{"SDL_AUDIODRIVER", "none-here"}}));
  ASSERT_TRUE(WaitFor([&] { return session.ScreenText().find("READY.") != std::string::npos; }, 30))
      << session.Output();
  Hogs hogs(2);
  ASSERT_EQ(hogs.Count(), 2u);
  const auto start = std::chrono::steady_clock::now();
  // Still running after the minute: the measure is what it says when it ends.
  EXPECT_FALSE(WaitFor([&] { return session.WaitForExit(0) >= 0; }, 60)) << session.Output();
  std::cout << "ran " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            << " s under load\n";
  kill(session.Pid(), SIGTERM);
  EXPECT_EQ(session.WaitForExit(20), 0) << session.Output();
  EXPECT_NE(session.Output().find("playing silently in real time"), std::string::npos) << session.Output();
  EXPECT_EQ(session.Output().find("ran dry"), std::string::npos) << session.Output();
}

}  // namespace
