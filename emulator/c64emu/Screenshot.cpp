/*
 * Encodes one emulated frame as a PNG and stores it under a name of its own. SaveScreenshot asks
 * ScreenshotFolder for the place and encodes in memory before it creates the file, so a failed
 * encoding leaves nothing on disk. A failure returns an empty path and, when the caller passed a
 * string, the reason.
 */
#include "emulator/c64emu/Screenshot.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <vector>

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
  // The error_code overloads keep a missing or unreadable folder from throwing; it just counts as
  // no directory.
  std::error_code failed;
  const std::string home = Environment("HOME");
  if (std::string pictures = Environment("XDG_PICTURES_DIR");
      !pictures.empty() && fs::is_directory(pictures, failed))
    return pictures;
  if (!home.empty() && fs::is_directory(home + "/Pictures", failed)) return home + "/Pictures";
  std::string data = Environment("XDG_DATA_HOME");
  // With neither XDG_DATA_HOME nor HOME set the result is ./c64emu, under the working directory.
  if (data.empty()) data = home.empty() ? "." : home + "/.local/share";
  return data + "/c64emu";
}

std::string SaveScreenshot(const uint8_t* frame, std::string* error) {
  namespace fs = std::filesystem;
  const std::string folder = ScreenshotFolder();
  std::error_code failed;
  // A failure is not examined here: the open below then fails too and supplies the reason.
  fs::create_directories(folder, failed);
  char stamp[32];
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::vector<uint8_t> png = emulator::EncodeFramePng(frame);
  if (png.empty()) {
    if (error) *error = "can't save a screenshot: the picture could not be encoded";
    return "";
  }
  // A new name each time (never another file's), taken by the create itself.
  std::string path = folder + "/c64emu-" + stamp + ".png";
  int fd = -1;
  // The plain name is tried first, then -2, -3 and so on; an error other than EEXIST ends the
  // search at once.
  for (int n = 2; n < 1000; ++n) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 || errno != EEXIST) break;
    path = folder + "/c64emu-" + stamp + "-" + std::to_string(n) + ".png";
  }
  if (fd < 0) {
    if (error) *error = "can't save a screenshot as " + path + ": " + std::strerror(errno);
    return "";
  }
  // Every write and the close count: a full disk leaves no truncated or empty picture.
  bool ok = emulator::WriteWholeFile(fd, png);
  // Kept before close, which can overwrite errno.
  int why = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (!ok) {
    ::unlink(path.c_str());
    if (error) *error = "can't save a screenshot as " + path + ": " + std::strerror(why);
    return "";
  }
  return path;
}

}  // namespace c64emu
