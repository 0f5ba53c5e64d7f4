#include "emulator/c64emu/Screenshot.h"

#include <time.h>

#include <cstdlib>
#include <filesystem>

#include "emulator/host/FrameOutput.h"

namespace c64emu {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string ScreenshotFolder() {
  namespace fs = std::filesystem;
  std::error_code failed;
  const std::string home = Environment("HOME");
  if (std::string pictures = Environment("XDG_PICTURES_DIR");
      !pictures.empty() && fs::is_directory(pictures, failed))
    return pictures;
  if (!home.empty() && fs::is_directory(home + "/Pictures", failed)) return home + "/Pictures";
  std::string data = Environment("XDG_DATA_HOME");
  if (data.empty()) data = home.empty() ? "." : home + "/.local/share";
  return data + "/c64emu";
}

std::string SaveScreenshot(const uint8_t* frame, std::string* error) {
  namespace fs = std::filesystem;
  const std::string folder = ScreenshotFolder();
  std::error_code failed;
  fs::create_directories(folder, failed);
  char stamp[32];
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string path = folder + "/c64emu-" + stamp + ".png";
  for (int n = 2; fs::exists(path, failed); ++n)
    path = folder + "/c64emu-" + stamp + "-" + std::to_string(n) + ".png";
  if (!emulator::WriteFramePng(frame, path)) {
    if (error) *error = "can't write " + path;
    return "";
  }
  return path;
}

}  // namespace c64emu
