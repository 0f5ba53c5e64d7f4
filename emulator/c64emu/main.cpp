// c64emu: the C64 emulator the show starts hidden (carried as "C64.dat"), and a C64 a person
// starts with one command, in a window, with a disk or program to run. What the show needs lies
// in its working directory; on its own it needs nothing there.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "emulator/c64emu/KeyMap.h"
#include "emulator/c64emu/Lockstep.h"
#include "emulator/c64emu/QuitSignals.h"
#include "emulator/c64emu/SdlWindow.h"
#include "emulator/c64emu/Session.h"
#include "platform/MessageBox.h"

namespace {

// The two key tables come from HotKeyText and KeyTableText; the rest is fixed text, so an option
// or default changed elsewhere must be changed here by hand as well.
void PrintHelp() {
  std::cout << "usage: c64emu [--window | --hidden] [--no-autostart] [--keys symbolic|positional] [--warp]\n"
               "              [--sid 6581|8580|none] [--volume PERCENT] [--type TEXT] [--no-status]\n"
               "              [--monitor] [--cia old|new] [--lockstep CLASS] [--drive true|fast] [FILE]\n"
               "\n"
               "A C64. FILE is a disk image (.d64: attached as drive 8 and started with\n"
               "LOAD\"*\",8,1 and RUN) or a program file (.prg: put into memory as LOAD puts it,\n"
               "then RUN, or for machine code its SYS typed for you). Dropping a file on the\n"
               "window at any time resets the C64 and does the same; with Shift held a disk is\n"
               "only attached and a program only put into memory.\n"
               "\n"
               "  --window        open a window (also without it when a display is present, unless\n"
               "                  Frodo.fpr says otherwise or --hidden is given)\n"
               "  --hidden        open no window: the show starts it so and shows its picture\n"
               "  --no-autostart  only attach the disk\n"
               "  --keys K        typing in the window: symbolic (default: the character printed\n"
               "                  on the PC key is what the C64 gets) or positional (keys by\n"
               "                  their place on the keyboard, as the show sends them)\n"
               "  --warp          start in warp\n"
               "  --cia M         the timer chips: old (6526, the default) or new (8521, whose\n"
               "                  interrupt comes a cycle sooner); real C64s have either\n"
               "  --sid MODEL     the sound chip: 6581 (the default), 8580, or none for silence\n"
               "  --volume P      loudness in percent (100: the chip's own)\n"
               "  --type TEXT     typed into the C64 once it is ready (and FILE started), as a\n"
               "                  paste is: newlines are RETURN\n"
               "  --no-status     no status line over the picture (messages still go here)\n"
               "  --monitor       start stopped, in the machine-code monitor on this terminal\n"

               "  --lockstep CLASS  run frames only when asked (message 0x8064 to \"Frodo\", WParam\n"
               "                  frames), answering 0x8065 with the frames run to the window CLASS;\n"
               "                  for recordings: only the process that started it steers it\n"
               "  --drive D       drive 8: fast (default: the DOS answers at the level of its\n"
               "                  commands) or true (the 1541 as hardware with its own processor,\n"
               "                  which needs a \"1541 ROM\" with a DOS for that processor)\n"
               "  --help          this text\n"
               "\n"
               "The working directory may hold \"Basic ROM\", \"Kernal ROM\", \"Char ROM\" and\n"
               "\"1541 ROM\" (else the ROMs built into this program are used), \"Frodo.fpr\"\n"
               "(settings, one \"Key = Value\" a line: DriveType8, DrivePath8, DisplayType,\n"
               "PrefsAtStartup, LimitSpeed, SkipFrames, SIDType; else the defaults) and\n"
               "\"sharedthing.dll\", through which each frame goes to the show's shared block\n"
               "(needed only without a window). Without a window (the show starts it so) the\n"
               "endpoint \"Frodo\" takes posted key messages and the commands 40004 (next disk)\n"
               "and 40002 (reset); a C64 in a window offers neither, so a show runs beside it.\n"
               "\n"
               "Keys of the program in its window:\n"
            << c64emu::HotKeyText()
            << "\n"
               "Keys by position (PC key: C64 key) on a standard PC keyboard; with symbolic typing\n"
               "the keys that type characters give those characters instead:\n"
            << c64emu::KeyTableText()
            << "Sound: a 6581 unless --sid or Frodo.fpr's SIDType (6581, 8580, NONE) says otherwise;\n"
               "the emulator the show starts (--hidden) is always silent.\n";
}

// Ends with the process that started this one (the show): the kernel sends SIGTERM when the
// parent goes; a parent that went before we asked is seen as a changed parent.
// Returns the parent's process id.
pid_t FollowParent() {
  pid_t parent = getppid();
  // The starter can name itself in C64EMU_PARENT_PID. Without it, only a parent lost after the
  // getppid call above is noticed; with it, one that ended before this process got here is noticed
  // too, because the ids no longer match.
  if (const char* expected = std::getenv("C64EMU_PARENT_PID"); expected != nullptr && *expected != '\0')
    parent = pid_t(std::atoi(expected));
  // The signal is asked for before the parent is checked. The other way round, a parent ending
  // between the two steps would be neither seen by the check nor signalled.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) c64emu::RequestQuit();
  return parent;
}

}  // namespace

// Reads the options, prepares the signals, then runs one session. The exit status is 0 after
// --help or a finished session, 1 when the session does not start, and 2 for a bad argument.
// Arguments are taken from left to right, so where a setting such as --volume is given twice the
// last one counts.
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
    if (arg == "--warp") {
      options.Warp = true;
      continue;
    }
    // The value is checked before it is consumed. With a missing or different word the test fails,
    // i stays put and --keys itself ends up in the unknown argument message; --cia and --drive
    // work the same way.
    if (arg == "--keys" && i + 1 < argc &&
        (argv[i + 1] == std::string("symbolic") || argv[i + 1] == std::string("positional"))) {
      options.Symbolic = argv[++i] == std::string("symbolic");
      continue;
    }
    if (arg == "--cia" && i + 1 < argc && (argv[i + 1] == std::string("old") || argv[i + 1] == std::string("new"))) {
      options.NewCias = argv[++i] == std::string("new");
      continue;
    }
    // An empty class is refused because an empty LockstepReply is what selects the ordinary Run
    // below.
    if (arg == c64emu::LockstepArgument && i + 1 < argc && argv[i + 1][0] != '\0') {
      options.LockstepReply = argv[++i];
      continue;
    }
    if (arg == "--sid" && i + 1 < argc) {
      std::string model = argv[++i];
      // toupper is defined only for unsigned char values and EOF, so the cast keeps bytes above
      // 0x7F from going in as negative numbers. The upper-case copy lets none and NONE both match,
      // while the message shows argv[i] as typed.
      for (char& c : model) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (model != "6581" && model != "8580" && model != "NONE") {
        std::cerr << "c64emu: --sid takes 6581, 8580 or none, not '" << argv[i] << "'\n";
        return 2;
      }
      options.Sid = model;
      continue;
    }
    if (arg == "--volume" && i + 1 < argc) {
      char* end = nullptr;
      const long percent = std::strtol(argv[++i], &end, 10);
      // Refuses text with no number (end has not moved), anything after the number, and values out
      // of range. 50 passes; 50% stops at the percent sign and fails; a number too large for long
      // comes back as LONG_MAX and fails the upper limit.
      if (end == argv[i] || *end != '\0' || percent < 0 || percent > 100) {
        std::cerr << "c64emu: --volume takes a percentage from 0 to 100, not '" << argv[i] << "'\n";
        return 2;
      }
      options.Volume = int(percent);
      continue;
    }
    // The next argument is taken as it is, even when it is empty or begins with a dash, so --type
    // --warp types the text --warp.
    if (arg == "--type" && i + 1 < argc) {
      options.Type = argv[++i];
      continue;
    }
    if (arg == "--monitor") {
      options.Monitor = true;
      continue;
    }
    if (arg == "--no-status") {
      options.Status = false;
      continue;
    }
    if (arg == "--drive" && i + 1 < argc && (argv[i + 1] == std::string("true") || argv[i + 1] == std::string("fast"))) {
      options.TrueDrive = argv[++i] == std::string("true");
      continue;
    }
    if (arg == "--no-autostart") {
      options.Autostart = false;
      continue;
    }
    // The first argument without a leading dash becomes FILE; a second one, or an empty argument,
    // falls through to the error. A file whose name begins with a dash can be given with a path,
    // as ./-name.
    if (options.File.empty() && !arg.empty() && arg[0] != '-') {
      options.File = arg;
      continue;
    }
    std::cerr << "c64emu: unknown argument '" << arg << "' (try --help)\n";
    return 2;
  }

  // This comes before FollowParent, which asks for a SIGTERM that may arrive at any time from then
  // on; with no handler in place it would end the program without session.End().
  c64emu::InstallQuitSignals();
  // A file size limit makes a write fail, which is reported, rather than end the program.
  signal(SIGXFSZ, SIG_IGN);
  const pid_t parent = FollowParent();
  // A message box waiting for its OK still ends on these signals and with the parent.
  platform::SetMessageBoxCancel([] { return c64emu::QuitRequested().load(); });

  c64emu::Session session;
  // End is not reached when Start fails; what the session then holds goes with the object as main
  // returns.
  if (!session.Start(options)) return 1;
  // Both loops get the same quit flag that the message box callback reads.
  if (options.LockstepReply.empty())
    session.Run(c64emu::QuitRequested());
  else
    session.RunLockstep(c64emu::QuitRequested(), options.LockstepReply, parent);
  session.End();
  return 0;
}
