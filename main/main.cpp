// c64show: the program entry. Everything happens while the director is created; the show
// takes no arguments besides the few for running it.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "director/ShowStats.h"
#include "director/Unit3.h"
#include "application/Application.h"
#include "application/Display.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* Usage =
    "Usage: c64show [--window] [--size WxH] [--stats]\n"
    "       c64show --record FILE.webm [--size WxH] [--fps N] [--seconds S]\n"
    "\n"
    "A Commodore 64, its floppy drive and a monitor in 3D, with music, while an emulated C64\n"
    "lists its disk and runs a program. From the middle of the song on, the keyboard goes to the\n"
    "C64 and the mouse moves the camera (right button: zoom). A left click ends the show.\n"
    "\n"
    "  --window   show it in a 1024 x 768 window instead of full screen\n"
    "  --size WxH draw the picture at W x H pixels, each from 64 to 8192 and no more than the\n"
    "             OpenGL device takes (default: the screen's own resolution with\n"
    "             4:3 kept, or 1024 x 768 scaled up on a software renderer)\n"
    "  --stats    at the end, print frames drawn, frame times and CPU time\n"
    "  --record FILE.webm  record the show into a video file (VP8 and Opus) instead of showing\n"
    "             it: offscreen, frame by frame, 1280 x 960 unless --size says otherwise, until a\n"
    "             few seconds after the hand-over; Ctrl-C ends it early with a shorter file\n"
    "  --fps N    frames a second of the recording, 1 to 240 (default 60)\n"
    "  --seconds S  length of the recording in seconds\n"
    "  --help     this text\n";

// A whole number from `low` to `high`.
bool ParseWhole(std::string_view text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

// Seconds as a decimal number above 0 and at most a day.
bool ParseSeconds(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value > 0 && value <= 86400;
}

// The largest side of a picture: 8K. Past it a frame's buffers alone take gigabytes, and
// few OpenGL devices draw it (the device's own limit is asked when the picture is made).
constexpr int LargestSide = 8192;

// "WxH" with both between 64 and LargestSide.
bool ParseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  return ParseWhole(text.substr(0, x), 64, LargestSide, width) &&
         ParseWhole(text.substr(x + 1), 64, LargestSide, height);
}

// Why a recording cannot be written to `path` (a folder, or in no folder), or "".
std::string RecordTargetProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path + " is a folder, not a file name";
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "there is no folder " + folder;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const double processStart = director::SteadySeconds();
  TShowOptions options;
  const char* recordingOnly = nullptr;  // an option that means something only to a recording
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--window") {
      options.Windowed = true;
    } else if (arg == "--size") {
      if (i + 1 >= argc || !ParseSize(argv[i + 1], options.PictureWidth, options.PictureHeight)) {
        std::fprintf(stderr, "c64show: --size needs WxH, each from 64 to %d (for example 1920x1440)\n\n%s",
                     LargestSide, Usage);
        return 2;
      }
      ++i;
    } else if (arg == "--record") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "c64show: --record needs a file name\n\n%s", Usage);
        return 2;
      }
      options.RecordPath = argv[++i];
    } else if (arg == "--fps") {
      if (i + 1 >= argc || !ParseWhole(argv[i + 1], 1, 240, options.RecordFps)) {
        std::fprintf(stderr, "c64show: --fps needs a whole number from 1 to 240\n\n%s", Usage);
        return 2;
      }
      ++i;
      recordingOnly = "--fps";
    } else if (arg == "--seconds") {
      if (i + 1 >= argc || !ParseSeconds(argv[i + 1], options.RecordSeconds)) {
        std::fprintf(stderr, "c64show: --seconds needs a number of seconds above 0\n\n%s", Usage);
        return 2;
      }
      ++i;
      recordingOnly = "--seconds";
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

  const bool recording = !options.RecordPath.empty();
  if (recordingOnly != nullptr && !recording) {
    std::fprintf(stderr, "c64show: %s belongs to --record\n\n%s", recordingOnly, Usage);
    return 2;
  }
  if (recording) {
    if (const std::string problem = RecordTargetProblem(options.RecordPath); !problem.empty()) {
      std::fprintf(stderr, "c64show: cannot record to %s: %s\n", options.RecordPath.c_str(), problem.c_str());
      return 2;
    }
    if (options.PictureWidth == 0) options.PictureWidth = 1280, options.PictureHeight = 960;
    // Drawn offscreen: SDL's offscreen video makes an EGL pbuffer context on an EGL device
    // (Mesa's software one with llvmpipe), so no display server is asked for anything; an EGL
    // default display, should anything open one, is Mesa's surfaceless platform.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("EGL_PLATFORM", "surfaceless", 0);
  }

  TApplication application;
  Application = &application;
  Application->Initialize();
  Application->Title = "c64show";
  // A box that waits for its OK still ends on Ctrl-C, SIGTERM or SIGHUP.
  platform::SetMessageBoxCancel(&TApplication::QuitSignalled);

  // The show is a picture: without a display to show it on, it says so instead of running unseen.
  if (!recording && !showmain::DisplayAnswers()) {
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
