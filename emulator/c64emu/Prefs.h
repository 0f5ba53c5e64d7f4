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
};

// Reads the text of a settings file. Each problem becomes one line in `problems`
// ("line 3: ..."); the line is skipped.
Prefs ParsePrefs(std::string_view text, std::vector<std::string>* problems);

// Reads the file; a missing file gives the defaults and no problem.
Prefs ReadPrefsFile(const std::string& path, std::vector<std::string>* problems);

}  // namespace c64emu
