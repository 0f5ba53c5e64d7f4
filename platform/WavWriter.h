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

  bool IsOpen() const { return file_ != nullptr; }
  uint32_t DataBytes() const { return dataBytes_; }

 private:
  std::FILE* file_ = nullptr;
  uint32_t dataBytes_ = 0;
  int32_t sampleRate_ = 0;
  int32_t channels_ = 0;
  bool ok_ = true;
};

}  // namespace platform
