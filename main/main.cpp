// c64show: the program entry. Everything happens while the director is created; the show
// takes no arguments besides the few for running it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "director/ShowStats.h"
#include "director/Unit3.h"
#include "main/Application.h"
#include "main/Display.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* Usage =
    "Usage: c64show [--window] [--size WxH] [--stats]\n"
    "\n"
    "A Commodore 64, its floppy drive and a monitor in 3D, with music, while an emulated C64\n"
    "lists its disk and runs a program. From the middle of the song on, the keyboard goes to the\n"
    "C64 and the mouse moves the camera (right button: zoom). A left click ends the show.\n"
    "\n"
    "  --window   show it in a 1024 x 768 window instead of full screen\n"
    "  --size WxH draw the picture at W x H pixels (default: the screen's own resolution with\n"
    "             4:3 kept, or 1024 x 768 scaled up on a software renderer)\n"
    "  --stats    at the end, print frames drawn, frame times and CPU time\n"
    "  --help     this text\n";

// "WxH" with both between 64 and 16384.
bool ParseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto number = [](std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > 5) return false;
    value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return value >= 64 && value <= 16384;
  };
  return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

}  // namespace

int main(int argc, char** argv) {
  const double processStart = director::SteadySeconds();
  TShowOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--window") {
      options.Windowed = true;
    } else if (arg == "--size") {
      if (i + 1 >= argc || !ParseSize(argv[i + 1], options.PictureWidth, options.PictureHeight)) {
        std::fprintf(stderr, "c64show: --size needs WxH, each from 64 to 16384 (for example 1920x1440)\n\n%s",
                     Usage);
        return 2;
      }
      ++i;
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
  std::unique_ptr<TDataModule3> show;
  try {
    show = std::make_unique<TDataModule3>(options);
    DataModule3 = show.get();
    shown = DataModule3->DataModuleCreate();
  } catch (const std::exception& e) {
    platform::MessageBoxA(e.what(), "c64show");
  }
  Application->Run();
  if (options.Stats && DataModule3 != nullptr) DataModule3->Stats().Print(stdout, processStart);
  DataModule3 = nullptr;
  show.reset();
  Application = nullptr;
  return shown ? 0 : 1;
}
