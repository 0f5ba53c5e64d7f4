/*
 * Maps a DOS error number to a fixed English description. Numbers that share a meaning share a
 * text, and the returned pointers are string literals, so a caller never frees them.
 */
#include "emulator/drive/DosError.h"

namespace emulator::dos {

const char* DosErrorName(int error) {
  switch (error) {
    case Ok:
      return "ok";
    case FilesScratched:
      return "files scratched";
    // Written as plain numbers because, of the read errors, DosError.h names only 21.
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 27:
      return "read error";
    // 25 is what DriveMedia::Commit returns when the image file cannot be written.
    case 25:
    case 28:
      return "write error";
    case WriteProtectOn:
      return "write protect on";
    case 29:
      return "disk id mismatch";
    case SyntaxError:
    case SyntaxUnknownCommand:
    case SyntaxLongLine:
    case SyntaxBadName:
    case SyntaxNoName:
      return "syntax error";
    case RecordNotPresent:
      return "record not present";
    case OverflowInRecord:
      return "overflow in record";
    case FileTooLarge:
      return "file too large";
    case NoBlock:
      return "no block";
    case WriteFileOpen:
      return "write file open";
    case FileNotOpen:
      return "file not open";
    case FileNotFound:
      return "file not found";
    case FileExists:
      return "file exists";
    case FileTypeMismatch:
      return "file type mismatch";
    case IllegalTrackOrSector:
      return "illegal track or sector";
    case IllegalSystemTrackOrSector:
      return "illegal system track or sector";
    case NoChannel:
      return "no channel";
    case DirError:
      return "directory error";
    case DiskFull:
      return "disk full";
    case DosVersion:
      return "dos version";
    case DriveNotReady:
      return "drive not ready";
    // Numbers not listed, such as 2, end here, so the result is never null.
    default:
      return "drive error";
  }
}

}  // namespace emulator::dos
