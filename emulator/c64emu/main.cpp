// c64emu: the C64 emulator the show starts hidden (carried as "C64.dat"), and a C64 a user
// can run on its own with --window. Everything it needs lies in its working directory.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "emulator/c64emu/KeyMap.h"
#include "emulator/c64emu/Session.h"
#include "platform/MessageBox.h"

namespace {

std::atomic<bool> stopRequested{false};

void RequestStop(int) {
  stopRequested = true;
}

void PrintHelp() {
  std::cout << "usage: c64emu [--window | --hidden]\n"
               "\n"
               "Runs a C64 from the files in the working directory: \"Frodo.fpr\" (settings,\n"
               "one \"Key = Value\" a line: DriveType8, DrivePath8, DisplayType, PrefsAtStartup,\n"
               "LimitSpeed, SkipFrames, SIDType), \"Basic ROM\", \"Kernal ROM\", \"Char ROM\",\n"
               "\"1541 ROM\" and \"sharedthing.dll\". Each frame goes to the shared block; the\n"
               "window endpoint \"Frodo\" takes posted key messages and the commands 40004 (next\n"
               "disk) and 40002 (reset).\n"
               "\n"
               "  --window   open a window (also when DisplayType = WINDOW and a display is\n"
               "             present, unless --hidden is given)\n"
               "  --hidden   open no window: the show starts it so and shows its picture\n"
               "  --help     this text\n"
               "\n"
               "In the window: F9 steps to the next disk; drop a .D64 file on it to attach it.\n"
               "\n"
               "Keys (PC key: C64 key), by position on a standard PC keyboard:\n"
            << c64emu::KeyTableText() << "SIDType: every kind is silent (sound is not emulated).\n";
}

// Ends with the process that started this one (the show): the kernel sends SIGTERM when the
// parent goes; a parent that went before we asked is seen as a changed parent.
void FollowParent() {
  pid_t parent = getppid();
  if (const char* expected = std::getenv("C64EMU_PARENT_PID"); expected != nullptr && *expected != '\0')
    parent = pid_t(std::atoi(expected));
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) stopRequested = true;
}

}  // namespace

int main(int argc, char** argv) {
  c64emu::SessionOptions options;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--window") {
      options.ForceWindow = true;
      continue;
    }
    if (arg == "--hidden") {
      options.Hidden = true;
      continue;
    }
    std::cerr << "c64emu: unknown argument '" << arg << "' (try --help)\n";
    return 2;
  }

  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  FollowParent();
  // A message box waiting for its OK still ends on these signals and with the parent.
  platform::SetMessageBoxCancel([] { return stopRequested.load(); });

  c64emu::Session session;
  if (!session.Start(options)) return 1;
  session.Run(stopRequested);
  session.End();
  return 0;
}
