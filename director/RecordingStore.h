#pragma once
// Where a recorded keystroke script is kept: outside the temporary directory, which the show
// empties at the end.
#include <ctime>
#include <string>
#include <vector>

#include "director/Tdemoevent.h"

namespace director {

// $XDG_DATA_HOME/c64show/, else ~/.local/share/c64show/ (ending with '/'); "" when neither
// is known.
std::string RecordingDirectory();

// "events-YYYYMMDD-HHMMSS.dat" in local time.
std::string RecordingFileName(std::time_t when);

// Saves the events under a new name in RecordingDirectory() (created 0700 when missing) and
// returns the path; throws std::runtime_error when that fails.
std::string SaveRecording(const std::vector<Tdemoevent>& events, std::time_t when);

}  // namespace director
