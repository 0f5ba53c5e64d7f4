// TVexoXMStream: the growable byte buffer behind the opaque chunk payloads.
#include <cstdlib>
#include <cstring>
#include <new>

#include "player/VexoXMModule.h"

// A heap byte buffer with one cursor that reads and writes share. Writing or seeking past the end
// grows it through SetSize, the one place that allocates, and completed calls leave the cursor
// within 0..Size. Data comes from realloc, so it is released with free.
TVexoXMStream::~TVexoXMStream() {
  std::free(Data);
}

int32_t TVexoXMStream::Clear() {
  std::free(Data);
  Data = nullptr;
  Position = Size = Capacity = 0;
  return 0;
}

int32_t TVexoXMStream::Read(void* buffer, int32_t count) {
  int32_t n = count;
  if (Size - Position < n) n = Size - Position;
  if (n > 0) {
    std::memcpy(buffer, Data + Position, static_cast<size_t>(n));
    Position += n;
  }
  return n;
}

int32_t TVexoXMStream::ReadAt(int32_t at, void* buffer, int32_t count) {
  // A negative offset fails this test because Seek clamps it to 0; one past the end grows the
  // stream, then reads 0 bytes.
  if (Seek(at) == at) return Read(buffer, count);
  return 0;
}

int32_t TVexoXMStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return count;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int32_t inPlace = Size - Position;
  if (inPlace > count) inPlace = count;
  if (inPlace < 0) inPlace = 0;
  // With Size 10, Position 8 and count 5, two bytes overwrite and three extend, giving Size 13.
  const int32_t rest = count - inPlace;
  if (rest > 0) SetSize(Size + rest);
  std::memcpy(Data + Position, bytes, static_cast<size_t>(count));
  Position += count;
  return count;
}

int32_t TVexoXMStream::Seek(int32_t at) {
  Position = at < 0 ? 0 : at;
  if (Position > Size) {
    const int32_t oldSize = Size;
    const int32_t newPosition = Position;
    SetSize(Position);
    // realloc leaves added bytes undefined, so the gap needs zeroing.
    std::memset(Data + oldSize, 0, static_cast<size_t>(newPosition - oldSize));
    Position = newPosition;
  }
  return Position;
}

int32_t TVexoXMStream::GetPosition() {
  return Position;
}

int32_t TVexoXMStream::GetSize() {
  return Size;
}

void TVexoXMStream::SetSize(int32_t n) {
  if (n < 0) n = 0;
  // Rounds up past n: 65535 needs 65536, but 65536 takes 131072.
  const int32_t capacity = (n / 65536 + 1) * 65536;
  if (capacity != Capacity) {
    void* grown = std::realloc(Data, static_cast<size_t>(capacity));
    if (grown == nullptr) throw std::bad_alloc();
    Data = static_cast<uint8_t*>(grown);
    Capacity = capacity;
  }
  Size = n;
  if (Position > Size) Position = Size;
}
