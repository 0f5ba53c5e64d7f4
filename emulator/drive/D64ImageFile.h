#pragma once
// Reading a D64 image from its file and writing it back safely: the new contents go to a
// temporary file beside the file the path names (links followed), which then replaces it by
// rename, so a crash or a full disk never leaves a half-written image. A file with other names
// (hard links), or one whose folder takes no new file, is written in place instead.
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/drive/D64Image.h"

namespace emulator {

struct D64FileInfo {
  bool Exists = false;    // the file was there
  bool ReadOnly = false;  // we may not write it, or it has no write bit
};

// Reads `path` into `image`. Fails with a message for a missing or unreadable file and for
// a file that is not a D64 image (it is never read beyond the largest image size).
bool ReadD64File(const std::string& path, D64Image& image, D64FileInfo* info, std::string* error);

// Writes `image` to the file `path` names (a link stays a link); keeps an existing file's
// mode (and owner, for root). Refuses a file without any write bit.
bool WriteD64File(const std::string& path, const D64Image& image, std::string* error);
// The same for any disk image's bytes (a G64).
bool WriteDiskImageFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace emulator
