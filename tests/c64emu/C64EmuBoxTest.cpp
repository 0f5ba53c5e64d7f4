// c64emu's message boxes under a real display with fonts: a box that waits for its OK still
// ends on SIGTERM or Ctrl-C, and when the program is killed (as a show that failed does after
// its grace period) the box and its helper go with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tests/c64emu/EmulatorProcess.h"
#include "tests/support/ProcessTree.h"
#include "tests/support/VirtualDisplay.h"

namespace {

TEST(C64EmuBox, TheBadRomBoxEndsWithTheProgram) {
  testsupport::TVirtualDisplay display;
  ASSERT_TRUE(display.Start());
  for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    EmulatorDir dir;
    dir.Write("Basic ROM",
              std::vector<uint8_t>(100));  // wrong size (a missing one is replaced by the built-in ROM)
    EmulatorProcess emulator(dir, display.Name());
    ASSERT_TRUE(WaitFor([&] { return display.WindowShown("Frodo"); }, 30)) << emulator.Stderr();
    EXPECT_NE(emulator.Stderr().find("Can't find 'Basic ROM'."), std::string::npos) << emulator.Stderr();
    const std::vector<pid_t> below = testsupport::Descendants(emulator.Pid());
    ASSERT_FALSE(below.empty()) << "no process shows the box";
    kill(emulator.Pid(), signal);
    EXPECT_NE(emulator.WaitForExit(), -1) << "still running with its box up";
    EXPECT_TRUE(WaitFor([&] { return testsupport::StillRunning(below).empty(); }))
        << testsupport::StillRunning(below).size() << " processes of the box stayed";
    EXPECT_FALSE(display.WindowShown("Frodo"));
  }
}

// The program that started it dies (a show that failed and was killed) while the box is up:
// the emulator ends, and its box with it.
TEST(C64EmuBox, TheBoxEndsWhenTheStarterDies) {
  testsupport::TVirtualDisplay display;
  ASSERT_TRUE(display.Start());
  EmulatorDir dir;
  dir.Write("Char ROM",
            std::vector<uint8_t>(100));  // wrong size (a missing one is replaced by the built-in ROM)
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t starter = fork();
  if (starter == 0) {
    auto* child = new EmulatorProcess(dir, display.Name());  // never destroyed: the starter just dies
    const pid_t pid = child->Pid();
    if (write(pipeFds[1], &pid, sizeof pid) != sizeof pid) _exit(1);
    pause();
    _exit(0);
  }
  close(pipeFds[1]);
  pid_t emulator = -1;
  ASSERT_EQ(read(pipeFds[0], &emulator, sizeof emulator), ssize_t(sizeof emulator));
  close(pipeFds[0]);
  ASSERT_TRUE(WaitFor([&] { return display.WindowShown("Frodo"); }, 30));
  std::vector<pid_t> gone = testsupport::Descendants(emulator);
  gone.push_back(emulator);
  kill(starter, SIGKILL);
  waitpid(starter, nullptr, 0);
  EXPECT_TRUE(WaitFor([&] { return testsupport::StillRunning(gone).empty(); }))
      << testsupport::StillRunning(gone).size() << " processes stayed";
  EXPECT_FALSE(display.WindowShown("Frodo"));
}

// Confirmed as a person does, the box lets the program end with its failure status.
TEST(C64EmuBox, ReturnConfirmsTheBox) {
  testsupport::TVirtualDisplay display;
  ASSERT_TRUE(display.Start());
  EmulatorDir dir;
  dir.Write("Kernal ROM",
            std::vector<uint8_t>(100));  // wrong size (a missing one is replaced by the built-in ROM)
  EmulatorProcess emulator(dir, display.Name());
  ASSERT_TRUE(WaitFor([&] { return display.WindowShown("Frodo"); }, 30)) << emulator.Stderr();
  ASSERT_TRUE(display.ConfirmBox("Frodo"));
  EXPECT_EQ(emulator.WaitForExit(), 1);
}

}  // namespace
