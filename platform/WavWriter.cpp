/*
 * Streams 16-bit samples to disk behind a 44-byte header that is written twice: Open puts down one
 * with zero sizes, Write appends samples and counts their bytes, and Close goes back to the start
 * to store the final sizes. A failed write is remembered in AllWritten until the next successful
 * Open, so the result of Close covers the whole run.
 */
#include "platform/WavWriter.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

void PutLE(uint8_t* at, uint32_t value, int bytes) {
  // Shifting instead of copying memory makes the byte order independent of the host: 0x1234 in two
  // bytes is stored as 34 12.
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 44-byte canonical header for `dataBytes` bytes of 16-bit PCM.
void BuildHeader(uint8_t (&h)[44], int32_t sampleRate, int32_t channels, uint32_t dataBytes) {
  // Bytes per frame, one 2-byte sample for each channel: stereo gives 4, so 44100 Hz yields a byte
  // rate of 176400.
  const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
  std::memcpy(h, "RIFF", 4);
  PutLE(h + 4, 36 + dataBytes, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLE(h + 16, 16, 4);
  PutLE(h + 20, 1, 2);  // PCM
  PutLE(h + 22, static_cast<uint32_t>(channels), 2);
  PutLE(h + 24, static_cast<uint32_t>(sampleRate), 4);
  PutLE(h + 28, static_cast<uint32_t>(sampleRate) * blockAlign, 4);
  PutLE(h + 32, blockAlign, 2);
  PutLE(h + 34, 16, 2);
  std::memcpy(h + 36, "data", 4);
  PutLE(h + 40, dataBytes, 4);
}

}  // namespace

WavWriter::~WavWriter() {
  Close();
}

bool WavWriter::Open(const std::string& path, int32_t sampleRate, int32_t channels) {
  Close();
  if (sampleRate <= 0 || channels < 1 || channels > 2) return false;
  File = std::fopen(path.c_str(), "wb");
  if (!File) return false;
  DataByteCount = 0;
  AllWritten = true;
  uint8_t header[44];
  BuildHeader(header, sampleRate, channels, 0);
  AllWritten = std::fwrite(header, 1, sizeof header, File) == sizeof header;
  SampleRate = sampleRate;
  Channels = channels;
  return AllWritten;
}

bool WavWriter::Write(const int16_t* values, size_t count) {
  if (!File) return false;
  // A RIFF file cannot describe more than 4 GiB.
  if (count > (0xFFFFFFFFu - 36u - DataByteCount) / 2) return AllWritten = false;
  // The file is little-endian whatever the host is.
  uint8_t chunk[4096];
  size_t done = 0;
  while (done < count) {
    // The buffer holds 2048 samples, so 5000 go out as 2048, 2048 and 904.
    const size_t n = std::min(count - done, sizeof chunk / 2);
    for (size_t i = 0; i < n; ++i) PutLE(chunk + 2 * i, static_cast<uint16_t>(values[done + i]), 2);
    if (std::fwrite(chunk, 1, 2 * n, File) != 2 * n) AllWritten = false;
    done += n;
  }
  DataByteCount += static_cast<uint32_t>(2 * count);
  return AllWritten;
}

bool WavWriter::Close() {
  // Closing again repeats the last result, which lets the destructor follow an explicit Close.
  if (!File) return AllWritten;
  uint8_t header[44];
  BuildHeader(header, SampleRate, Channels, DataByteCount);
  // The header has a fixed length, so rewriting it leaves the samples after it untouched.
  if (std::fseek(File, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, File) != sizeof header)
    AllWritten = false;
  if (std::fclose(File) != 0) AllWritten = false;
  File = nullptr;
  return AllWritten;
}

}  // namespace platform
