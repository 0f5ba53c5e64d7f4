#pragma once
// Small fixtures for the drive tests: formatted images, data patterns, a private folder.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/drive/D64Image.h"
#include "emulator/drive/DiskDirectory.h"

namespace emulator::test {

inline D64Image FormattedImage(const std::string& name = "TEST DISK", const std::string& id = "01") {
  D64Image image;
  DiskDirectory(image).Format(name, &id);
  image.MarkClean();
  return image;
}

// Bytes that differ from block to block, so a misplaced block shows.
inline std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 254);
  return data;
}

// A folder of its own under $TMPDIR, removed with everything in it.
struct TempFolder {
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "drive-test-XXXXXX").string();
    Path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  std::string Path;
};

}  // namespace emulator::test
