// Reading primitives and sample decoders shared by the XM and MOD readers.
#include "player/ModuleReader.h"

#include <cstring>
#include <vector>

uint16_t LittleWord(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
// would be shifted into the sign bit.
uint32_t LittleDword(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t BigWord(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Fills all count bytes of dest whatever the block holds, so callers may decode the buffer without
// testing the result. With Size 10, Position 8 and count 4, dest is zeroed, RanOut is set, two
// bytes are copied and 2 is returned.
int32_t TVexoXMReader::ReadBytes(void* dest, int32_t count) {
  auto* out = static_cast<uint8_t*>(dest);
  const int64_t left = static_cast<int64_t>(Size) - Position;
  const int32_t n = left < count ? static_cast<int32_t>(left) : count;
  if (n != count) {
    std::memset(out, 0, static_cast<size_t>(count));
    RanOut = true;
  }
  if (n > 0) {
    // Only bytes inside the block are copied; a position before the start reads zeros.
    int64_t skipped = Position < 0 ? -static_cast<int64_t>(Position) : 0;
    // At Position -2 with count 4, the first two output bytes are zeros and the next two come from
    // Data[0] and Data[1]; Position ends at 2. The zeros count as read and do not set RanOut.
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

// A position before the start reports Size, not the larger distance to the end, so the result
// stays within 0 to Size.
int32_t TVexoXMReader::BytesLeft() const {
  if (Position < 0) return Size;
  return Position >= Size ? 0 : Size - Position;
}

// Strips bytes below 33 (controls, NUL and space) from both ends only; those between other
// characters stay. A field made up of nothing else gives an empty string.
std::string TVexoXMReader::TrimmedName(const uint8_t* bytes, int32_t width) {
  int32_t first = 0, last = width;
  while (first < last && bytes[first] < 33) ++first;
  while (last > first && bytes[last - 1] < 33) --last;
  return std::string(reinterpret_cast<const char*>(bytes) + first, static_cast<size_t>(last - first));
}

// n counts bytes. Each byte is a difference added to an accumulator that must wrap at 8 bits:
// deltas 10 and 250 give 10 and then 4, stored as 2560 and 1024 on the 16-bit scale.
void TVexoXMReader::DecodeDelta8(TVexoXMSample& sample, int32_t n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  ReadBytes(bytes.data(), n);
  sample.SetLength(n);
  int32_t* values = sample.Data;
  if (sample.Channels == 2) {
    const int32_t half = n / 2;
    // The block holds all of the left side and then all of the right, while Data interleaves them.
    // The accumulator restarts at zero for each side; carrying it over would offset the whole
    // right side.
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

// Like DecodeDelta8, but on little-endian words with a 16-bit accumulator and no scaling. n is
// still in bytes, hence the n / 2 values.
void TVexoXMReader::DecodeDelta16(TVexoXMSample& sample, int32_t n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  ReadBytes(bytes.data(), n);
  sample.SetLength(n / 2);
  int32_t* values = sample.Data;
  auto word = [&](int32_t index) { return LittleWord(&bytes[static_cast<size_t>(2 * index)]); };
  if (sample.Channels == 2) {
    // For n = 8 a side has two words: words 0 and 1 go to values 0 and 2, words 2 and 3 to values
    // 1 and 3.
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

// Here n counts decoded values, not bytes. A table of 16 signed steps comes first in the stream,
// and each following nibble picks the step to add to the 8-bit accumulator.
void TVexoXMReader::DecodeAdpcm(TVexoXMSample& sample, int32_t n) {
  uint8_t table[16];
  ReadBytes(table, 16);
  // Rounds up to whole bytes, in 64 bits because n + 1 could overflow at the largest n.
  const int32_t byteCount = static_cast<int32_t>((static_cast<int64_t>(n) + 1) / 2);
  std::vector<uint8_t> bytes(static_cast<size_t>(byteCount));
  ReadBytes(bytes.data(), byteCount);
  sample.SetLength(n);
  int8_t acc = 0;
  int32_t stored = 0;
  for (int32_t i = 0; i < byteCount; ++i) {
    // The low nibble comes first. With n = 5, three bytes hold six nibbles, and the test on stored
    // drops the last one rather than write past the sample.
    for (int32_t nibble : {bytes[static_cast<size_t>(i)] & 15, bytes[static_cast<size_t>(i)] >> 4}) {
      acc = static_cast<int8_t>(acc + static_cast<int8_t>(table[nibble]));
      if (stored < n) sample.Data[stored++] = acc * 256;
    }
  }
}

// The bytes are signed values themselves, not differences, so nothing accumulates; only the
// scaling to 16 bits is shared with the delta decoders.
void TVexoXMReader::ReadRaw8(TVexoXMSample& sample, int32_t n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  ReadBytes(bytes.data(), n);
  sample.SetLength(n);
  for (int32_t i = 0; i < n; ++i) sample.Data[i] = static_cast<int8_t>(bytes[static_cast<size_t>(i)]) * 256;
}

namespace {

// "pattern 4" or "patterns 4 to 9".
std::string Range(const char* noun, int32_t first, int32_t last) {
  if (first == last) return std::string(noun) + " " + std::to_string(first);
  return std::string(noun) + "s " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

void TVexoXMRepairs::PatternCut(int32_t pattern, int32_t row, int32_t rows) {
  Warnings.push_back("the file ends inside pattern " + std::to_string(pattern) + " (row " + std::to_string(row) +
                     " of " + std::to_string(rows) + "): the rest of the pattern is empty");
}

void TVexoXMRepairs::PatternsMissing(int32_t first, int32_t last) {
  Warnings.push_back("the file ends before pattern " + std::to_string(first) + ": " + Range("pattern", first, last) +
                     (first == last ? " is" : " are") + " empty");
}

void TVexoXMRepairs::InstrumentCut(int32_t instrument) {
  Warnings.push_back("the file ends inside the header of instrument " + std::to_string(instrument) +
                     ": it has no samples");
}

void TVexoXMRepairs::InstrumentsMissing(int32_t first, int32_t last) {
  Warnings.push_back("the file ends before instrument " + std::to_string(first) + ": " +
                     Range("instrument", first, last) + (first == last ? " is" : " are") + " missing");
}

// Sample damage is gathered here instead of being reported per sample. The first call with data
// kept is described by name; every other call only raises the silent count. SamplesAt remembers
// where in Warnings the first call came, so that Take can put the summary there.
void TVexoXMRepairs::SampleData(const std::string& which, int64_t kept, int64_t declared, const char* unit) {
  if (SamplesAt == std::string::npos) SamplesAt = Warnings.size();
  if (CutSample.empty() && kept > 0) {
    CutSample = "the file ends inside the data of " + which + ": " + std::to_string(kept) + " of its " +
                std::to_string(declared) + " " + unit + " are kept";
  } else {
    ++SilentSamples;
  }
}

void TVexoXMRepairs::ChunkCut(const std::string& id) {
  Warnings.push_back("the file ends inside its \"" + id + "\" chunk: the part that is there is kept");
}

void TVexoXMRepairs::TrailingBytes(int64_t count) {
  Warnings.push_back(count == 1 ? "the last byte is no part of the module and is ignored"
                                : "the last " + std::to_string(count) +
                                      " bytes are no part of the module and are ignored");
}

// Hands over the warnings and resets the collector for another load. If one warning precedes three
// SampleData calls with 100, 0 and 0 kept and a ChunkCut follows, the result is that warning, the
// cut sample, "2 samples", then the chunk.
std::vector<std::string> TVexoXMRepairs::Take() {
  std::vector<std::string> samples;
  if (!CutSample.empty()) samples.push_back(CutSample);
  if (SilentSamples == 1) samples.push_back("the file ends before the data of 1 sample: it is silent");
  if (SilentSamples > 1)
    samples.push_back("the file ends before the data of " + std::to_string(SilentSamples) +
                      " samples: they are silent");
  // SamplesAt holds a real index here, since SampleData sets it before it touches CutSample or
  // SilentSamples.
  if (!samples.empty())
    Warnings.insert(Warnings.begin() + static_cast<std::ptrdiff_t>(SamplesAt), samples.begin(), samples.end());
  std::vector<std::string> taken;
  taken.swap(Warnings);
  CutSample.clear();
  SilentSamples = 0;
  SamplesAt = std::string::npos;
  return taken;
}
