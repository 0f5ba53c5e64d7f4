#pragma once
// Files and folders a run keeps only while it lives (the show's temporary folder, a recording's
// partial file) carry the id of the process that made them: "<stem><pid>-XXXXXX". A run killed
// without a chance to clean up leaves them behind; the next run of the same user removes
// those whose process is gone.
#include <string>

namespace platform {

// The mkstemp/mkdtemp pattern for a new name: stem, this process's id, "-XXXXXX".
std::string RunNamePattern(const std::string& stem);

// Removes from `folder` every entry named "<stem><pid>-XXXXXX" (with `stemAnywhere`, a hidden
// name where the stem follows other characters, as in ".show.webm.partial-<pid>-XXXXXX") that belongs to this
// user and whose process no longer runs: a folder with all it holds (links removed, never
// followed), anything else by itself. Returns how many entries went.
int RemoveLeftoversOfDeadRuns(const std::string& folder, const std::string& stem, bool stemAnywhere = false);

}  // namespace platform
