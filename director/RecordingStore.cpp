/*
 * Picks a per-user data directory, creates it on demand and writes a recording there under a
 * time-stamped name. SaveRecording drives the rest: it resolves and makes the directory, tries
 * names until one is free, and then hands the path to SaveEventFile.
 */
#include "director/RecordingStore.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "director/EventScript.h"

namespace director {
namespace {

bool MakeDirectories(const std::string& path) {
  // Makes each parent in turn, so the path must end in '/' for its last part to be made: "/a/b/"
  // tries "/", "/a" and "/a/b".
  for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported for a plain file, so the result is checked to be a directory.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string RecordingDirectory() {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* entry = getpwuid(getuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "";
    base = std::string(home) + "/.local/share";
  }
  if (base.back() != '/') base += '/';
  return base + "c64show/";
}

std::string RecordingFileName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char name[64];
  std::strftime(name, sizeof name, "events-%Y%m%d-%H%M%S.dat", &local);
  return name;
}

std::string SaveRecording(const std::vector<Tdemoevent>& events, std::time_t when) {
  const std::string directory = RecordingDirectory();
  if (directory.empty())
    throw std::runtime_error("No place for the recording: neither XDG_DATA_HOME nor HOME is set");
  if (!MakeDirectories(directory))
    throw std::runtime_error("Cannot create " + directory + ": " + std::strerror(errno));
  // Two recordings in the same second get a counter rather than overwriting each other.
  std::string path = directory + RecordingFileName(when);
  // Index 22 is the length of "events-YYYYMMDD-HHMMSS" (7 + 8 + 1 + 6), so the counter lands just
  // before ".dat", starting with "-2".
  for (int n = 2; access(path.c_str(), F_OK) == 0; ++n)
    path = directory + RecordingFileName(when).insert(22, "-" + std::to_string(n));
  SaveEventFile(path, events);
  return path;
}

}  // namespace director
