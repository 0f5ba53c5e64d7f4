/*
 * Keeps a disk image and its file together through insertion, disk changes and write-back. Changes
 * are made to Image in memory and reach the file only through Commit. The state and the
 * write-protect flag decide which DOS error a read or write check gives.
 */
#include "emulator/drive/DriveMedia.h"

#include <sys/stat.h>

#include <cctype>

#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/DosError.h"

namespace emulator {

namespace {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool DriveMedia::Insert(const std::string& path, std::string* error) {
  // Emptying the drive first means that a file that cannot be read leaves no old disk behind.
  Eject();
  D64FileInfo info;
  D64Image image;
  if (!FileExists(path)) {
    // A new disk: the file appears when it is formatted.
    FilePath = path;
    CurrentState = State::Unformatted;
    return true;
  }
  if (!ReadD64File(path, image, &info, error)) return false;
  Image = std::move(image);
  FilePath = path;
  WriteProtected = info.ReadOnly;
  CurrentState = State::Ready;
  return true;
}

void DriveMedia::InsertImage(D64Image image) {
  Eject();
  Image = std::move(image);
  CurrentState = State::Ready;
}

void DriveMedia::Eject() {
  Image = D64Image();
  FilePath.clear();
  WriteProtected = false;
  CurrentState = State::Empty;
}

std::string DriveMedia::NextDiskPath(const std::string& path,
                                     const std::function<bool(const std::string&)>& exists) {
  const size_t n = path.size();
  // The shortest name that can be stepped has five characters: one letter and ".D64".
  if (n < 5) return path;
  const std::string suffix = path.substr(n - 4);
  if (suffix[0] != '.' || std::toupper(suffix[1]) != 'D' || suffix[2] != '6' || suffix[3] != '4') return path;
  const char letter = path[n - 5];
  if (!std::isalpha(static_cast<unsigned char>(letter))) return path;
  const char first = std::isupper(static_cast<unsigned char>(letter)) ? 'A' : 'a';
  std::string next = path;
  // 'Z' is first + 25 and wraps to 'A'. If ALEC.D64 is absent, ALEB.D64 leads to ALEA.D64, and if
  // that is absent too the path stays as it was.
  next[n - 5] = letter == first + 25 ? first : static_cast<char>(letter + 1);
  if (exists(next)) return next;
  next[n - 5] = first;
  return exists(next) ? next : path;
}

std::string DriveMedia::InsertNext(std::string* error) {
  if (FilePath.empty()) return FilePath;
  const std::string next = NextDiskPath(FilePath, FileExists);
  const std::string current = FilePath;
  // If the next disk cannot be read, the current one goes back in. Passing no error string keeps
  // the message of the first failure.
  if (!Insert(next, error) && next != current) Insert(current, nullptr);
  return FilePath;
}

int DriveMedia::CheckReadable() const {
  switch (CurrentState) {
    case State::Empty:
      return dos::DriveNotReady;
    case State::Unformatted:
      return dos::ReadErrorNoSync;
    case State::Ready:
      return dos::Ok;
  }
  return dos::DriveNotReady;
}

int DriveMedia::CheckWritable() const {
  if (int error = CheckReadable()) return error;
  return WriteProtected ? dos::WriteProtectOn : dos::Ok;
}

int DriveMedia::Commit() {
  // A protected disk also gives Ok without being written, so callers report write protection
  // themselves, as DosChannels::Close does.
  if (CurrentState == State::Empty || WriteProtected || !Image.Modified()) return dos::Ok;
  if (FilePath.empty()) {
    Image.MarkClean();
    return dos::Ok;
  }
  if (!WriteD64File(FilePath, Image, nullptr)) return 25;  // write error
  // Marked clean only after a successful write, so after a failure the next Commit tries again.
  Image.MarkClean();
  CurrentState = State::Ready;
  return dos::Ok;
}

}  // namespace emulator
