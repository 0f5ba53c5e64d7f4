#pragma once
// Interleaved 16-bit PCM at 48 kHz (the caller renders at that rate) to Opus packets of 20 ms.
#include "recorder/EncodedPacket.h"

#include <cstdint>
#include <string>
#include <vector>

struct OpusEncoder;

namespace recorder {

class OpusAudioEncoder {
 public:
  static constexpr int SampleRate = 48000;
  static constexpr int FrameSamples = 960;  // 20 ms per channel

  OpusAudioEncoder() = default;
  OpusAudioEncoder(const OpusAudioEncoder&) = delete;
  OpusAudioEncoder& operator=(const OpusAudioEncoder&) = delete;
  ~OpusAudioEncoder();

  bool open(int channels, std::string& error);
  // `frames` sample frames (one sample per channel each). Whole 20 ms packets go to `out`.
  bool encode(const std::int16_t* samples, std::size_t frames, std::vector<EncodedPacket>& out,
              std::string& error);
  // Adds the pre-skip's length of silence, so every sample given can be decoded, and pads the
  // last packet with silence.
  bool flush(std::vector<EncodedPacket>& out, std::string& error);

  // The "OpusHead" block the container carries, and the encoder's delay in samples (pre-skip).
  std::vector<std::uint8_t> header() const;
  int preSkip() const { return preSkip_; }

 private:
  bool encodePending(std::vector<EncodedPacket>& out, std::string& error);

  OpusEncoder* encoder_ = nullptr;
  int channels_ = 0;
  int preSkip_ = 0;
  std::vector<std::int16_t> pending_;
  std::uint64_t packetsOut_ = 0;
};

}  // namespace recorder
