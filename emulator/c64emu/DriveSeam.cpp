/*
 * Puts two kinds of drive behind one set of calls: the DOS-level one, reached through a trap on
 * the board, and the true one, which takes over the ROM, disk and LED calls once True is set. Path
 * names the attached image and changes only when an attach or eject succeeds, and the next-disk
 * step starts from it.
 */
#include "emulator/c64emu/DriveSeam.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "emulator/chips/C64Board.h"
#include "emulator/drive/D64ImageFile.h"

namespace c64emu {

std::string NextDiskName(const std::string& path, const std::function<bool(const std::string&)>& exists) {
  // Shorter names have no room for a letter and the suffix, and the subtractions below would wrap.
  if (path.size() < 5) return path;
  std::string suffix = path.substr(path.size() - 4);
  for (char& c : suffix) c = char(std::toupper(static_cast<unsigned char>(c)));
  size_t letterAt = path.size() - 5;
  char letter = path[letterAt];
  if (suffix != ".D64" || !std::isalpha(static_cast<unsigned char>(letter))) return path;
  const char first = std::isupper(static_cast<unsigned char>(letter)) ? 'A' : 'a';
  std::string next = path;
  next[letterAt] = char(letter + 1);
  // Z is tested first, as the character after it is no letter. The return to A is not checked with
  // exists.
  if (letter == 'Z' || letter == 'z' || !exists(next)) next[letterAt] = first;
  return next;
}

DriveSeam::DriveSeam(emulator::C64Board& board)
    : Board(board), FDrive(std::make_unique<emulator::Drive1541>()), Trap(*FDrive) {
  FDrive->PoweredOn = false;  // until its ROM is in
  Board.BusTrap = &Trap;
}

DriveSeam::~DriveSeam() {
  // The board holds a pointer to Trap, which ends with this object.
  Board.BusTrap = nullptr;
}

void DriveSeam::UseTrueDrive() {
  Board.BusTrap = nullptr;
  True = std::make_unique<emulator::TrueDrive>(Board);
}

bool DriveSeam::Flush(std::string* error) {
  return !True || True->Flush(error);
}

bool DriveSeam::LoadRom(const std::vector<uint8_t>& rom, std::string* error) {
  if (True) return True->LoadRom(rom, error);
  FDrive->PoweredOn = FDrive->LoadRom(rom, error);
  return FDrive->PoweredOn;
}

bool DriveSeam::Attach(const std::string& path, std::string* error) {
  if (True) {
    std::string why;
    const bool ok = path.empty() ? True->Eject(&why) : True->Insert(path, &why);
    if (ok) Path = path;
    // The true drive may succeed and still leave a message; that goes to stderr, not to the
    // caller's error.
    if (ok && !why.empty()) std::fprintf(stderr, "c64emu: %s\n", why.c_str());
    if (!ok && error != nullptr) *error = why;
    return ok;
  }
  if (path.empty()) {
    FDrive->Eject();
    Path.clear();
    return true;
  }
  emulator::D64Image image;
  std::string why;
  if (!emulator::ReadD64File(path, image, nullptr, &why) || !FDrive->Insert(path, &why)) {
    if (error != nullptr) *error = "disk image '" + path + "': " + why;
    // Path still names the earlier disk here, so that one can go back in.
    if (!Path.empty()) FDrive->Insert(Path, nullptr);
    return false;
  }
  Path = path;
  return true;
}

void DriveSeam::NextDisk() {
  std::string next = NextDiskName(Path, [](const std::string& candidate) {
    struct stat info {};
    return stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  });
  // An unchanged name means there is no other disk to go to, so the present one is not attached
  // again.
  if (next != Path) Attach(next, nullptr);
}

void DriveSeam::Reset() {
  if (True) True->Reset();
  FDrive->Reset();
}

bool DriveSeam::LedLit() const {
  return True ? True->LedLit() : FDrive->LedLit();
}

}  // namespace c64emu
