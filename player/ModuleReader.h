#pragma once
// Reading primitives shared by the XM and MOD readers: a block, a read position, reads that
// deliver zeros beyond the block, names, and the sample decoders.
#include <cstdint>
#include <string>

#include "player/VexoXMModule.h"

class TVexoXMReader {
 public:
  TVexoXMReader(const uint8_t* data, int32_t size) : Data(data), Size(size) {}

  const uint8_t* Data;
  int32_t Size;
  int32_t Position = 0;  // may lie past the end (or, after a wrapping skip, before the start)

  // Count bytes into dest; missing bytes read as zeros. Returns the bytes actually available
  // (Count, or fewer, or a negative number past the end); the position advances by that.
  int32_t ReadBytes(void* dest, int32_t count);
  uint8_t ReadByte();
  uint16_t ReadWord();
  // Position := Position + distance with 32-bit wrap-around, as a skip by a header field.
  void Skip(int64_t distance) { Position = Wrap(static_cast<int64_t>(Position) + distance); }
  void SetPosition(int64_t at) { Position = Wrap(at); }
  // Bytes of the block at or after the position (the block's size when before its start).
  int32_t BytesLeft() const;

  static int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
  }
  // A fixed-width name with characters below 33 removed from both ends.
  static std::string TrimmedName(const uint8_t* bytes, int32_t width);

  // Decoders: each fills the sample's values through SetLength.
  void DecodeDelta8(TVexoXMSample& sample, int32_t byteCount);
  void DecodeDelta16(TVexoXMSample& sample, int32_t byteCount);
  void DecodeAdpcm(TVexoXMSample& sample, int32_t valueCount);
  void ReadRaw8(TVexoXMSample& sample, int32_t byteCount);
};

uint16_t LittleWord(const uint8_t* p);
uint32_t LittleDword(const uint8_t* p);
uint16_t BigWord(const uint8_t* p);
