#pragma once
// Writes a WebM file with one VP8 video track (number 1) and one Opus audio track (number 2):
// header, tracks, clusters of simple blocks, and cues for the video key frames, so players can seek.
// Blocks must come in time order. Times are kept in milliseconds.
#include "recorder/EbmlBuffer.h"
#include "recorder/EncodedPacket.h"

#include <cstdio>
#include <string>
#include <vector>

namespace recorder {

struct WebmTracks {
  int width = 0, height = 0, fps = 0;
  int channels = 0, sampleRate = 48000;
  std::vector<std::uint8_t> opusHeader;
  int opusPreSkip = 0;  // samples at the start the decoder drops
};

class WebmWriter {
 public:
  static constexpr int VideoTrack = 1;
  static constexpr int AudioTrack = 2;

  // `file` stays the caller's; it must be open for writing and seekable.
  bool begin(std::FILE* file, const WebmTracks& tracks, std::string& error);
  bool write(int track, const EncodedPacket& packet, std::string& error);
  // Writes the last cluster and the cues, and fills in the sizes and the duration.
  bool finish(std::string& error);

 private:
  bool flushCluster(std::string& error);
  bool put(const EbmlBuffer& buffer, std::string& error);
  bool patch(long offset, const EbmlBuffer& buffer, std::string& error);
  long tell() const;

  struct CuePoint {
    std::uint64_t timeMs;
    std::uint64_t clusterPosition;
  };

  std::FILE* file_ = nullptr;
  long segmentDataStart_ = 0;
  long segmentSizeAt_ = 0;
  long durationAt_ = 0;
  long cuesPositionAt_ = 0;
  EbmlBuffer cluster_;
  std::uint64_t clusterTimeMs_ = 0;
  bool clusterOpen_ = false;
  std::uint64_t endMs_ = 0;
  std::uint64_t videoFrameMs_ = 0;
  std::vector<CuePoint> cues_;
};

}  // namespace recorder
