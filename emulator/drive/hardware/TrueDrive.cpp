/*
 * Joins a drive board, its bus wires and a disk image file to the emulated C64. The drive goes on
 * the bus with the first ROM that loads. Insert reads a file into Disk, whose address the
 * mechanics get, and Flush writes it back once it is modified. For a D64, Image stays alongside,
 * because sectors that no longer decode must keep their old contents.
 */
#include "emulator/drive/hardware/TrueDrive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "emulator/chips/C64Board.h"
#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/hardware/G64Image.h"

namespace emulator {

namespace {

constexpr size_t LargestImage = 1 << 20;  // a full G64 stays well below

bool EndsWithG64(const std::string& path) {
  if (path.size() < 4) return false;
  std::string suffix = path.substr(path.size() - 4);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".g64";
}

}  // namespace

TrueDrive::TrueDrive(C64Board& board, int deviceNumber) : Drive(deviceNumber), Board(board) {}

TrueDrive::~TrueDrive() {
  if (Powered) {
    // The board was given the address of Wires, which must not outlive this object.
    Board.SerialBus.Devices = nullptr;
    Wires.Disconnect(Drive);
  }
}

bool TrueDrive::LoadRom(std::span<const uint8_t> bytes, std::string* error) {
  if (!Drive.LoadRom(bytes, error)) return false;
  if (!Powered) {
    Powered = true;
    Board.SerialBus.Devices = &Wires;
    Wires.Connect(Drive, Board.Cycle);
    // The C64 may already be pulling lines, so the wires take over its present port state.
    Wires.ComputerDrives(Board.Cia2.OwnPortA());
  }
  Drive.Reset();
  return true;
}

bool TrueDrive::Insert(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "disk image '" + path + "': " + why;
    return false;
  };
  GcrDisk disk;
  D64Image image;
  bool g64 = EndsWithG64(path);
  bool readOnly = false;
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::vector<uint8_t> bytes;
    bytes.reserve(256 * 1024);
    char chunk[65536];
    // The last, shorter read fails but still delivers bytes, hence the check of gcount.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      bytes.insert(bytes.end(), chunk, chunk + in.gcount());
      if (bytes.size() > LargestImage) return fail("too large for a disk image");
    }
    g64 = g64 || LooksLikeG64(bytes);
    std::string why;
    if (g64) {
      if (!ReadG64(bytes, disk, &why)) return fail(why);
      struct stat st {};
      // access alone can grant writing to root whatever the mode, so a file without any write bit
      // counts as read-only too.
      readOnly = ::access(path.c_str(), W_OK) != 0 || (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0);
    } else {
      D64FileInfo info;
      if (!ReadD64File(path, image, &info, &why)) return fail(why);
      disk = GcrDisk::FromD64(image);
      readOnly = info.ReadOnly;
    }
  } else if (errno != ENOENT) {
    return fail("cannot be read");
  }
  std::string why;
  // Comes after the new file was read, so a bad file leaves the old disk in place, and before the
  // members change, since Flush still needs the old path and format.
  if (HasDisk && !Eject(&why) && error) *error = why;  // reported, the new disk goes in anyway
  Disk = std::move(disk);
  Image = std::move(image);
  IsG64 = g64;
  FilePath = path;
  HasDisk = true;
  Drive.Mechanics.Insert(&Disk, readOnly);
  return true;
}

bool TrueDrive::Flush(std::string* error) {
  if (!HasDisk || !Disk.Modified) return true;
  std::string why;
  if (IsG64) {
    if (!WriteDiskImageFile(FilePath, WriteG64(Disk), &why)) {
      if (error) *error = "disk image '" + FilePath + "': " + why;
      return false;
    }
    Disk.Modified = false;
    return true;
  }
  std::vector<SectorFault> faults;
  const bool clean = Disk.ToD64(Image, &faults);
  if (!WriteD64File(FilePath, Image, &why)) {
    if (error) *error = "disk image '" + FilePath + "': " + why;
    return false;
  }
  // Cleared only after a successful write, so a failed one is tried again by the next Flush. Lost
  // sectors give false below even though the file was written.
  Disk.Modified = false;
  if (clean) return true;
  if (error) {
    *error = "disk image '" + FilePath + "': sectors that no longer read kept their old contents:";
    for (const auto& f : faults)
      *error += " " + std::to_string(f.Track) + "/" + std::to_string(f.Sector) + " (" + std::to_string(f.Error) + ")";
  }
  return false;
}

bool TrueDrive::Eject(std::string* error) {
  const bool ok = Flush(error);
  // The mechanics let go of the disk before it is emptied. This happens even when Flush failed;
  // the result only reports it.
  Drive.Mechanics.Eject();
  Disk = GcrDisk();
  HasDisk = false;
  FilePath.clear();
  return ok;
}

}  // namespace emulator
