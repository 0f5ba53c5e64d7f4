#pragma once
// The disk in drive 8: an image bound to its file. A file that does not exist yet is an
// unformatted disk, which a format ("N:") creates. Writes go back to the file at once (through
// a temporary file and rename); a read-only file stays untouched and the DOS reports
// "26,WRITE PROTECT ON".
#include <functional>
#include <string>

#include "emulator/drive/D64Image.h"

namespace emulator {

class DriveMedia {
 public:
  enum class State { Empty, Unformatted, Ready };

  // Inserts the image at `path`. An unreadable file or one that is not a D64 image leaves the
  // drive empty and gives a message; a missing file is an unformatted disk.
  bool Insert(const std::string& path, std::string* error);
  // A disk held only in memory, never written to a file (the DOS fuzz target).
  void InsertImage(D64Image image);
  void Eject();
  // Inserts the next disk: the letter before ".D64" stepped (ALEA.D64 -> ALEB.D64), back to A
  // when that file is absent. Returns the path now in the drive.
  std::string InsertNext(std::string* error);
  static std::string NextDiskPath(const std::string& path,
                                  const std::function<bool(const std::string&)>& exists);

  State Status() const { return CurrentState; }
  const std::string& Path() const { return FilePath; }
  bool ReadOnly() const { return WriteProtected; }
  // The write-protect tab: the disk stays read-only until it is taken out.
  void ProtectWrites() { WriteProtected = CurrentState != State::Empty; }

  // The DOS error for reading (74 no disk, 21 unformatted) or writing (also 26), or 0.
  int CheckReadable() const;
  int CheckWritable() const;
  // Writes a changed image back to its file: 0, or 25 (write error) when the file cannot be
  // written. A format makes an unformatted disk ready.
  int Commit();

  D64Image Image;

 private:
  State CurrentState = State::Empty;
  std::string FilePath;
  bool WriteProtected = false;
};

}  // namespace emulator
