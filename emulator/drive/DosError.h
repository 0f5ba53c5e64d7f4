#pragma once
// The drive's error numbers, as its command channel reports them. The texts live in the
// drive ROM (DriveRom); DosErrorName() gives a plain description for host tools.
namespace emulator::dos {

constexpr int Ok = 0;
constexpr int FilesScratched = 1;
constexpr int ReadErrorNoSync = 21;
constexpr int WriteProtectOn = 26;
constexpr int SyntaxError = 30;
constexpr int SyntaxUnknownCommand = 31;
constexpr int SyntaxLongLine = 32;
constexpr int SyntaxBadName = 33;
constexpr int SyntaxNoName = 34;
constexpr int RecordNotPresent = 50;
constexpr int OverflowInRecord = 51;
constexpr int FileTooLarge = 52;
constexpr int WriteFileOpen = 60;
constexpr int FileNotOpen = 61;
constexpr int FileNotFound = 62;
constexpr int FileExists = 63;
constexpr int FileTypeMismatch = 64;
constexpr int NoBlock = 65;
constexpr int IllegalTrackOrSector = 66;
constexpr int IllegalSystemTrackOrSector = 67;
constexpr int NoChannel = 70;
constexpr int DirError = 71;
constexpr int DiskFull = 72;
constexpr int DosVersion = 73;
constexpr int DriveNotReady = 74;

const char* DosErrorName(int error);

}  // namespace emulator::dos
