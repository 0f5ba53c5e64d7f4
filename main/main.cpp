// c64show: the program entry. Everything happens while the director is created; the show
// takes no arguments besides the few for running it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

#include "director/ShowStats.h"
#include "director/Unit3.h"
#include "main/Application.h"
#include "main/Display.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* Usage =
    "Usage: c64show [--window] [--stats]\n"
    "\n"
    "A Commodore 64, its floppy drive and a monitor in 3D, with music, while an emulated C64\n"
    "lists its disk and runs a program. From the middle of the song on, the keyboard goes to the\n"
    "C64 and the mouse moves the camera (right button: zoom). A left click ends the show.\n"
    "\n"
    "  --window   show it in a 1024 x 768 window instead of full screen\n"
    "  --stats    at the end, print frames drawn, frame times and CPU time\n"
    "  --help     this text\n";

}  // namespace

int main(int argc, char** argv) {
  const double processStart = director::SteadySeconds();
  TShowOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--window") {
      options.Windowed = true;
    } else if (arg == "--stats") {
      options.Stats = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "c64show: unknown option '%s'\n\n%s", argv[i], Usage);
      return 2;
    }
  }

  TApplication application;
  Application = &application;
  Application->Initialize();
  Application->Title = "c64show";
  // A box that waits for its OK still ends on Ctrl-C, SIGTERM or SIGHUP.
  platform::SetMessageBoxCancel(&TApplication::QuitSignalled);

  // The show is a picture: without a display to show it on, it says so instead of running unseen.
  if (!showmain::DisplayAnswers()) {
    platform::MessageBoxA(showmain::NoDisplayText, "c64show");
    Application = nullptr;
    return 1;
  }

  bool shown = false;
  try {
    DataModule3 = new TDataModule3(options);
    shown = DataModule3->DataModuleCreate();
  } catch (const std::exception& e) {
    platform::MessageBoxA(e.what(), "c64show");
  }
  Application->Run();
  if (options.Stats && DataModule3 != nullptr) DataModule3->Stats().Print(stdout, processStart);
  delete DataModule3;
  DataModule3 = nullptr;
  Application = nullptr;
  return shown ? 0 : 1;
}
