#pragma once
// Writes 16-bit PCM WAV files: a RIFF header whose sizes are filled in on Close.
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();  // closes

  // Creates (or truncates) the file and writes a header for an empty stream.
  bool Open(const std::string& path, int32_t sampleRate, int32_t channels);
  // Appends `count` interleaved values.
  bool Write(const int16_t* values, size_t count);
  // Writes the final sizes and closes; true when every write succeeded.
  bool Close();

  bool IsOpen() const { return File != nullptr; }
  uint32_t DataBytes() const { return DataByteCount; }

 private:
  std::FILE* File = nullptr;
  uint32_t DataByteCount = 0;
  int32_t SampleRate = 0;
  int32_t Channels = 0;
  bool AllWritten = true;
};

}  // namespace platform
