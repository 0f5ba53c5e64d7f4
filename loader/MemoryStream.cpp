/*
 * Copies bytes into and out of one vector at a single position that reads and writes share, so
 * reading back what was written needs a seek first.
 */
#include "loader/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "platform/ReadFile.h"

void TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return;
  // After a seek past the end, resize fills the gap with zeros.
  if (At + count > Bytes.size()) Bytes.resize(At + count);
  std::memcpy(Bytes.data() + At, buffer, count);
  At += count;
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (At >= Bytes.size()) return 0;
  size_t available = std::min<uint64_t>(count, Bytes.size() - At);
  std::memcpy(buffer, Bytes.data() + At, available);
  At += available;
  return available;
}

bool TMemoryStream::LoadFromFile(const std::string& path, std::string* error, size_t maxBytes) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes, error, maxBytes)) return false;
  Bytes = std::move(bytes);
  At = 0;
  return true;
}
