#pragma once
// Small fixtures for the drive tests: formatted images, data patterns, a private folder.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulator/drive/D64Image.h"
#include "emulator/drive/DiskDirectory.h"
#include "platform/LittleEndian.h"

namespace emulator::test {

// The bytes of a file, or none when it cannot be read.
inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An image of random bytes (with an error byte of 1, "no error", for every sector if asked).
inline D64Image RandomImage(unsigned seed, bool withErrors = false) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(withErrors ? D64Image::ImageWithErrorsSize : D64Image::ImageSize);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  if (withErrors) std::fill(bytes.begin() + D64Image::ImageSize, bytes.end(), 1);
  D64Image image;
  std::string error;
  if (!image.Assign(bytes, &error)) throw std::runtime_error(error);
  return image;
}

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

// A program file: its load address, then `size` pattern bytes.
inline std::vector<uint8_t> PatternProgram(uint16_t address, size_t size) {
  std::vector<uint8_t> data;
  platform::AppendLittleEndian(data, address, 2);
  const std::vector<uint8_t> bytes = Pattern(size);
  data.insert(data.end(), bytes.begin(), bytes.end());
  return data;
}

// A file's bytes (empty when it cannot be read).
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
