#pragma once
// The files the show writes for the emulator into its private temporary directory, and their
// removal at the end.
#include <array>
#include <string>
#include <vector>

namespace director {

struct TShowFile {
  const char* ResourceName;
  const char* FileName;
  bool Optional = false;  // a show built without it writes no such file
};

// In the order they are written. The emulator program comes second; it is made executable.
// Only the keystroke script may be missing: without it the show records the user's keys.
inline constexpr std::array<TShowFile, 12> ShowFiles = {{
    {"sharedthing", "sharedthing.dll"},
    {"c64dat", "C64.dat"},
    {"c64badge", "c64badge.BMP"},
    {"events", "events.dat", true},
    {"alea", "ALEA.D64"},
    {"kernal", "Kernal ROM"},
    {"char", "Char ROM"},
    {"basic", "Basic ROM"},
    {"driverom", "1541 ROM"},
    {"frodofpr", "Frodo.fpr"},
    {"chrome", "CHROME.BMP"},
    {"sprite", "sprite.bmp"},
}};

inline constexpr const char* EmulatorFileName = "C64.dat";

// Writes the executable's resource `resourceName` to `directory` + `fileName` (replacing a file
// of that name), then appends the path to `writtenFiles`. The emulator program gets mode 0700,
// everything else 0600. Throws std::runtime_error for a missing resource or a file that
// cannot be created or written; a partly written file is removed.
void ExtractResource(const std::string& directory, const std::string& fileName,
                     const std::string& resourceName, std::vector<std::string>& writtenFiles);

// Deletes every path, first to last, ignoring failures.
void DeleteWrittenFiles(const std::vector<std::string>& writtenFiles);

}  // namespace director
