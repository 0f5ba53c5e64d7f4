/*
 * Gathers interleaved samples into blocks of 960 per channel and turns each block into one Opus
 * packet. open() has to succeed first, because it creates the encoder and sets the channel count
 * that the block size depends on. encode() takes input of any length and leaves the remainder in
 * pending_ for the next call, while flush() sends silence down the same path to end the stream.
 * Packet times come from a running packet count, not from the caller.
 */
#include "recorder/OpusAudioEncoder.h"

#include <opus/opus.h>
#include <algorithm>

namespace recorder {

OpusAudioEncoder::~OpusAudioEncoder() {
  if (encoder_) opus_encoder_destroy(encoder_);
}

bool OpusAudioEncoder::open(int channels, std::string& error) {
  if (channels != 1 && channels != 2) {
    error = "Opus audio takes 1 or 2 channels, not " + std::to_string(channels);
    return false;
  }
  int status = OPUS_OK;
  encoder_ = opus_encoder_create(SampleRate, channels, OPUS_APPLICATION_AUDIO, &status);
  if (status != OPUS_OK) {
    encoder_ = nullptr;
    error = std::string("the Opus encoder did not start: ") + opus_strerror(status);
    return false;
  }
  channels_ = channels;
  opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(96000 * channels));
  opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(10));
  opus_int32 lookahead = 0;
  opus_encoder_ctl(encoder_, OPUS_GET_LOOKAHEAD(&lookahead));
  // The lookahead is counted in samples per channel at the encoder's 48 kHz; flush() and header()
  // both use it.
  preSkip_ = lookahead;
  pending_.reserve(static_cast<std::size_t>(FrameSamples * channels));
  return true;
}

// Needs exactly one full block in pending_, since opus_encode reads FrameSamples values per
// channel from it.
bool OpusAudioEncoder::encodePending(std::vector<EncodedPacket>& out, std::string& error) {
  std::uint8_t buffer[4000];
  opus_int32 bytes = opus_encode(encoder_, pending_.data(), FrameSamples, buffer, sizeof buffer);
  if (bytes < 0) {
    error = std::string("Opus encoding failed: ") + opus_strerror(bytes);
    return false;
  }
  EncodedPacket packet;
  // Each packet starts 20 ms after the one before: the packet with index 3 gets 60,000,000 ns.
  packet.timeNs = packetsOut_ * 20'000'000ull;
  packet.keyFrame = true;
  packet.data.assign(buffer, buffer + bytes);
  out.push_back(std::move(packet));
  ++packetsOut_;
  pending_.clear();
  return true;
}

bool OpusAudioEncoder::encode(const std::int16_t* samples, std::size_t frames,
                              std::vector<EncodedPacket>& out, std::string& error) {
  const std::size_t packetValues = static_cast<std::size_t>(FrameSamples * channels_);
  const std::size_t values = frames * static_cast<std::size_t>(channels_);
  // With stereo a block is 1920 values. If 1500 are pending and 1000 frames (2000 values) arrive,
  // 420 complete the block and the other 1580 stay pending.
  for (std::size_t i = 0; i < values;) {
    std::size_t take = std::min(values - i, packetValues - pending_.size());
    pending_.insert(pending_.end(), samples + i, samples + i + take);
    i += take;
    if (pending_.size() == packetValues && !encodePending(out, error)) return false;
  }
  return true;
}

bool OpusAudioEncoder::flush(std::vector<EncodedPacket>& out, std::string& error) {
  // The decoder's output lags the input by the pre-skip: without that much silence after the
  // end, the last milliseconds given would never come out.
  std::vector<std::int16_t> tail(static_cast<std::size_t>(preSkip_ * channels_), 0);
  if (!encode(tail.data(), static_cast<std::size_t>(preSkip_), out, error)) return false;
  if (pending_.empty()) return true;
  // For example, 2400 mono frames and a pre-skip of 312 make 2712: two blocks go out and the
  // remaining 792 are padded to 960.
  pending_.resize(static_cast<std::size_t>(FrameSamples * channels_), 0);
  return encodePending(out, error);
}

std::vector<std::uint8_t> OpusAudioEncoder::header() const {
  std::vector<std::uint8_t> head = {'O', 'p', 'u', 's', 'H',
                                    'e', 'a', 'd', 1,   static_cast<std::uint8_t>(channels_)};
  auto little = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) head.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  // Multi-byte fields here are little-endian, unlike the numbers EbmlBuffer writes.
  little(static_cast<std::uint32_t>(preSkip_), 2);
  little(SampleRate, 4);
  little(0, 2);       // output gain
  head.push_back(0);  // channel mapping family 0: mono or stereo
  return head;
}

}  // namespace recorder
