#pragma once
// The run's private temporary directory: created on first use with mkdtemp under $TMPDIR
// (else /tmp), mode 0700, so that no other user can plant files or links in it. Its name
// carries the process id, so that the next run removes it should this one be killed
// (platform/RunLeftovers.h).
#include <string>

namespace platform {

// The directory's path ending with '/', or "" when it cannot be created.
std::string TempPath();

// Removes the directory and whatever is still in it (links are removed, never followed).
// Also runs at normal process exit. TempPath() afterwards creates a new directory.
void RemoveTempPath();

}  // namespace platform
