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

DriveSeam::DriveSeam(emulator::C64Board& board)
    : board_(board), drive_(std::make_unique<emulator::Drive1541>()), trap_(*drive_) {
  drive_->PoweredOn = false;  // until its ROM is in
  board_.BusTrap = &trap_;
}

DriveSeam::~DriveSeam() {
  board_.BusTrap = nullptr;
}

bool DriveSeam::LoadRom(const std::vector<uint8_t>& rom, std::string* error) {
  drive_->PoweredOn = drive_->LoadRom(rom, error);
  return drive_->PoweredOn;
}

bool DriveSeam::Attach(const std::string& path, std::string* error) {
  if (path.empty()) {
    drive_->Eject();
    path_.clear();
    return true;
  }
  emulator::D64Image image;
  std::string why;
  if (!emulator::ReadD64File(path, image, nullptr, &why) || !drive_->Insert(path, &why)) {
    if (error != nullptr) *error = "disk image '" + path + "': " + why;
    if (!path_.empty()) drive_->Insert(path_, nullptr);
    return false;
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

void DriveSeam::Reset() {
  drive_->Reset();
}

bool DriveSeam::LedLit() const {
  return drive_->LedLit();
}

}  // namespace c64emu
