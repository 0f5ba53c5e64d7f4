#pragma once
// Little-endian integers in byte buffers, for the writers of binary formats (modules, C64
// programs and disk files).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Appends the `size` low bytes of `value`, least significant first.
inline void AppendLittleEndian(std::vector<uint8_t>& out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Overwrites `size` bytes from `at` with `value`, least significant first; throws
// std::out_of_range past the end of `bytes`.
inline void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace platform
