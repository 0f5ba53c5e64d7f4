// Reading primitives and sample decoders shared by the XM and MOD readers.
#include "player/ModuleReader.h"

#include <cstring>
#include <vector>

uint16_t LittleWord(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t LittleDword(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t BigWord(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

int32_t TVexoXMReader::ReadBytes(void* dest, int32_t count) {
  auto* out = static_cast<uint8_t*>(dest);
  const int64_t left = static_cast<int64_t>(Size) - Position;
  const int32_t n = left < count ? static_cast<int32_t>(left) : count;
  if (n != count) std::memset(out, 0, static_cast<size_t>(count));
  if (n > 0) {
    // Only bytes inside the block are copied; a position before the start reads zeros.
    int64_t skipped = Position < 0 ? -static_cast<int64_t>(Position) : 0;
    if (skipped > n) skipped = n;
    if (skipped > 0) std::memset(out, 0, static_cast<size_t>(skipped));
    if (n > skipped)
      std::memcpy(out + skipped, Data + (static_cast<int64_t>(Position) + skipped),
                  static_cast<size_t>(n - skipped));
  }
  Position = Wrap(static_cast<int64_t>(Position) + n);
  return n;
}

uint8_t TVexoXMReader::ReadByte() {
  uint8_t value = 0;
  ReadBytes(&value, 1);
  return value;
}

uint16_t TVexoXMReader::ReadWord() {
  uint8_t bytes[2];
  ReadBytes(bytes, 2);
  return LittleWord(bytes);
}

int32_t TVexoXMReader::BytesLeft() const {
  if (Position < 0) return Size;
  return Position >= Size ? 0 : Size - Position;
}

std::string TVexoXMReader::TrimmedName(const uint8_t* bytes, int32_t width) {
  int32_t first = 0, last = width;
  while (first < last && bytes[first] < 33) ++first;
  while (last > first && bytes[last - 1] < 33) --last;
  return std::string(reinterpret_cast<const char*>(bytes) + first, static_cast<size_t>(last - first));
}

void TVexoXMReader::DecodeDelta8(TVexoXMSample& sample, int32_t n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  ReadBytes(bytes.data(), n);
  sample.SetLength(n);
  int32_t* values = sample.Data;
  if (sample.Channels == 2) {
    const int32_t half = n / 2;
    for (int32_t side = 0; side < 2; ++side) {
      int8_t acc = 0;
      for (int32_t i = 0; i < half; ++i) {
        acc = static_cast<int8_t>(acc + bytes[static_cast<size_t>(side * half + i)]);
        values[2 * i + side] = acc * 256;
      }
    }
  } else {
    int8_t acc = 0;
    for (int32_t i = 0; i < n; ++i) {
      acc = static_cast<int8_t>(acc + bytes[static_cast<size_t>(i)]);
      values[i] = acc * 256;
    }
  }
}

void TVexoXMReader::DecodeDelta16(TVexoXMSample& sample, int32_t n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  ReadBytes(bytes.data(), n);
  sample.SetLength(n / 2);
  int32_t* values = sample.Data;
  auto word = [&](int32_t index) { return LittleWord(&bytes[static_cast<size_t>(2 * index)]); };
  if (sample.Channels == 2) {
    const int32_t quarter = n / 4;
    for (int32_t side = 0; side < 2; ++side) {
      int16_t acc = 0;
      for (int32_t i = 0; i < quarter; ++i) {
        acc = static_cast<int16_t>(acc + word(side * quarter + i));
        values[2 * i + side] = acc;
      }
    }
  } else {
    int16_t acc = 0;
    for (int32_t i = 0; i < n / 2; ++i) {
      acc = static_cast<int16_t>(acc + word(i));
      values[i] = acc;
    }
  }
}

void TVexoXMReader::DecodeAdpcm(TVexoXMSample& sample, int32_t n) {
  uint8_t table[16];
  ReadBytes(table, 16);
  const int32_t byteCount = static_cast<int32_t>((static_cast<int64_t>(n) + 1) / 2);
  std::vector<uint8_t> bytes(static_cast<size_t>(byteCount));
  ReadBytes(bytes.data(), byteCount);
  sample.SetLength(n);
  int8_t acc = 0;
  int32_t stored = 0;
  for (int32_t i = 0; i < byteCount; ++i) {
    for (int32_t nibble : {bytes[static_cast<size_t>(i)] & 15, bytes[static_cast<size_t>(i)] >> 4}) {
      acc = static_cast<int8_t>(acc + static_cast<int8_t>(table[nibble]));
      if (stored < n) sample.Data[stored++] = acc * 256;
    }
  }
}

void TVexoXMReader::ReadRaw8(TVexoXMSample& sample, int32_t n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  ReadBytes(bytes.data(), n);
  sample.SetLength(n);
  for (int32_t i = 0; i < n; ++i) sample.Data[i] = static_cast<int8_t>(bytes[static_cast<size_t>(i)]) * 256;
}
