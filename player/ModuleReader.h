#pragma once
// Reading primitives shared by the XM and MOD readers: a block, a read position, reads that
// deliver zeros beyond the block, names, and the sample decoders.
#include <cstdint>
#include <string>
#include <vector>

#include "player/VexoXMModule.h"

class TVexoXMReader {
 public:
  TVexoXMReader(const uint8_t* data, int32_t size) : Data(data), Size(size) {}

  const uint8_t* Data;
  int32_t Size;
  int32_t Position = 0;  // may lie past the end (or, after a wrapping skip, before the start)
  bool RanOut = false;   // a read has come up short: the block ended inside it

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

// What a reader mended in a damaged file, as sentences for LoadWarnings: each kind of repair
// once, however many structures it touched.
class TVexoXMRepairs {
 public:
  void PatternCut(int32_t pattern, int32_t row, int32_t rows);
  void PatternsMissing(int32_t first, int32_t last);
  void InstrumentCut(int32_t instrument);
  void InstrumentsMissing(int32_t first, int32_t last);
  // A sample whose data the file holds only in part (Which names it, e.g. "sample 2"). The
  // first one is named with what was kept; every later one is counted as silent.
  void SampleData(const std::string& which, int64_t kept, int64_t declared, const char* unit);
  void ChunkCut(const std::string& id);
  void TrailingBytes(int64_t count);
  // The sentences, in the order the repairs were made (samples gathered into one or two).
  std::vector<std::string> Take();

 private:
  std::vector<std::string> Warnings;
  std::string CutSample;  // the first sample cut short, as a sentence
  int32_t SilentSamples = 0;
  size_t SamplesAt = std::string::npos;  // where the sample sentences go among Warnings
};

uint16_t LittleWord(const uint8_t* p);
uint32_t LittleDword(const uint8_t* p);
uint16_t BigWord(const uint8_t* p);
