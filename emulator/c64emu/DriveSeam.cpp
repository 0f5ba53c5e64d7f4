#include "emulator/c64emu/DriveSeam.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "emulator/C64Board.h"
#include "emulator/D64ImageFile.h"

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
  emulator::D64Image image;
  if (!path.empty()) {
    std::string why;
    if (!emulator::ReadD64File(path, image, nullptr, &why)) {
      if (error != nullptr) *error = "disk image '" + path + "': " + why;
      return false;
    }
  }
  Flush();
  image_ = std::move(image);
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

void DriveSeam::Flush() {
  std::string error;
  if (!path_.empty() && image_.Modified() && !emulator::WriteD64File(path_, image_, &error))
    std::fprintf(stderr, "c64emu: %s\n", error.c_str());
}

}  // namespace c64emu
