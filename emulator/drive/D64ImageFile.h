#pragma once
// Reading a D64 image from its file and writing it back safely: the new contents go to a
// temporary file beside it, which then replaces the old one by rename, so a crash or a
// full disk never leaves a half-written image.
#include <string>

#include "emulator/drive/D64Image.h"

namespace emulator {

struct D64FileInfo {
  bool Exists = false;    // the file was there
  bool ReadOnly = false;  // we may not write it (or its folder)
};

// Reads `path` into `image`. Fails with a message for a missing or unreadable file and for
// a file that is not a D64 image (it is never read beyond the largest image size).
bool ReadD64File(const std::string& path, D64Image& image, D64FileInfo* info, std::string* error);

// Writes `image` to `path` through a temporary file and rename; keeps an existing file's mode.
bool WriteD64File(const std::string& path, const D64Image& image, std::string* error);

}  // namespace emulator
