#pragma once
// Reading a whole input file (a module, a ROM image, a raw program) into memory, refusing
// what is no regular file: a directory, a device or a FIFO would otherwise fail half-way
// or never end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr size_t DefaultMaxFileBytes = size_t{1} << 30;

// The file's bytes. False, with a one-line reason in *error ("is a directory", "is not a
// regular file", "No such file or directory", "is 9000 bytes, more than 8192"), when it cannot
// be read as a whole. Opened without blocking, so a FIFO is refused rather than waited on.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error = nullptr,
                   size_t maxBytes = DefaultMaxFileBytes);

// The same for a text file (a score, a description, a program listing).
bool ReadWholeFile(const std::string& path, std::string& text, std::string* error = nullptr,
                   size_t maxBytes = DefaultMaxFileBytes);

}  // namespace platform
