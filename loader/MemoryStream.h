#pragma once
// A seekable stream over bytes held in memory, the form in which the loader takes an image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TMemoryStream {
 public:
  // Writes at the position (growing the stream) and moves the position past the bytes.
  void Write(const void* buffer, size_t count);
  // Reads up to `count` bytes from the position; returns how many it read.
  size_t Read(void* buffer, size_t count);
  // Moves to `offset` from the start (past the end is allowed; reads there give nothing).
  uint64_t Seek(uint64_t offset) { return At = offset; }
  uint64_t Position() const { return At; }
  uint64_t Size() const { return Bytes.size(); }
  const uint8_t* Memory() const { return Bytes.data(); }
  // Replaces the contents with the file's bytes; false, with the reason in *error, when it is
  // no regular file, is larger than maxBytes or cannot be read.
  bool LoadFromFile(const std::string& path, std::string* error = nullptr,
                    size_t maxBytes = size_t{64} << 20);

 private:
  std::vector<uint8_t> Bytes;
  uint64_t At = 0;
};
