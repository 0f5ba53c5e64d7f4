#pragma once
// The emulator's settings file, "Frodo.fpr": one "Key = Value" pair a line. Unknown keys are
// ignored; a line without a key and '=' is reported and skipped; a missing file means the
// defaults below.
#include <string>
#include <string_view>
#include <vector>

namespace c64emu {

struct Prefs {
  std::string DriveType8 = "D64";
  std::string DrivePath8;  // the disk image in drive 8; empty: no disk
  std::string DisplayType = "WINDOW";
  bool PrefsAtStartup = false;   // no settings dialog exists here: read, then ignored
  bool LimitSpeed = true;        // real time; false runs as fast as it can
  int SkipFrames = 1;            // every frame is drawn: raised to 1 whatever the file says
  std::string SIDType = "NONE";  // the sound chip: 6581, 8580, or NONE (silent)
  bool SIDTypeGiven = false;     // the file names the chip (else c64emu on its own plays a 6581)
};

// Settings files larger than this are not ours (a real one has a few hundred bytes).
inline constexpr size_t MaxPrefsFileBytes = size_t{16} << 20;
// Problems listed one by one; the rest are counted in a last line "and 12345 more bad lines".
inline constexpr size_t MaxListedProblems = 20;
// A value longer than this is a bad line (no path or name of ours is that long).
inline constexpr size_t MaxValueLength = 4096;

// Reads the text of a settings file. Each problem becomes one line in `problems`
// ("line 3: ..."), at most MaxListedProblems and a count of the rest; the line is skipped.
Prefs ParsePrefs(std::string_view text, std::vector<std::string>* problems);

// Reads the file; a missing file gives the defaults and no problem. A file that cannot be
// read (a directory, a FIFO, larger than MaxPrefsFileBytes, unreadable) gives the defaults
// and its reason in *error; otherwise *error is left empty.
Prefs ReadPrefsFile(const std::string& path, std::vector<std::string>* problems,
                    std::string* error = nullptr);

// Text from a settings file as a message shows it: at most `length` bytes, printable ASCII,
// "..." where it was cut.
std::string Shortened(std::string_view text, size_t length = 60);

}  // namespace c64emu
