#include "emulator/c64emu/DriveSeam.h"

#include <sys/stat.h>

#include <cctype>

#include "emulator/C64Board.h"

namespace c64emu {

std::string NextDiskName(const std::string& path, const std::function<bool(const std::string&)>& exists) {
  if (path.size() < 5) return path;
  std::string suffix = path.substr(path.size() - 4);
  for (char& c : suffix) c = char(std::toupper(static_cast<unsigned char>(c)));
  size_t letterAt = path.size() - 5;
  char letter = path[letterAt];
  if (suffix != ".D64" || !std::isalpha(static_cast<unsigned char>(letter))) return path;
  const char first = std::isupper(static_cast<unsigned char>(letter)) ? 'A' : 'a';
  std::string next = path;
  next[letterAt] = char(letter + 1);
  if (letter == 'Z' || letter == 'z' || !exists(next)) next[letterAt] = first;
  return next;
}

bool DriveSeam::Attach(const std::string& path, std::string* error) {
  if (!path.empty()) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      if (error != nullptr) *error = "cannot open disk image '" + path + "'";
      return false;
    }
  }
  path_ = path;
  return true;
}

void DriveSeam::NextDisk() {
  std::string next = NextDiskName(path_, [](const std::string& candidate) {
    struct stat info {};
    return stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  });
  if (next != path_) Attach(next, nullptr);
}

void DriveSeam::Reset() {}

bool DriveSeam::LedLit() const {
  return false;
}

void DriveSeam::Flush() {}

}  // namespace c64emu
