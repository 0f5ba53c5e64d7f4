#pragma once
// Reads a WebM file with libwebm's parser into plain lists, for checking what the recorder wrote
// (tests, and the tools that look at recordings).
#include <cstdint>
#include <string>
#include <vector>

struct WebmBlock {
  std::uint64_t timeMs = 0;  // cluster time plus the block's offset
  bool keyFrame = false;
  std::vector<std::uint8_t> data;
};

struct WebmTrackInfo {
  std::uint64_t number = 0;
  std::string codec;
  std::uint64_t width = 0, height = 0;
  double samplingFrequency = 0;
  std::uint64_t channels = 0;
  std::uint64_t codecDelayNs = 0;
  std::vector<std::uint8_t> codecPrivate;
  std::vector<WebmBlock> blocks;
};

struct WebmContents {
  bool parsedToEnd = false;
  double durationMs = 0;
  std::vector<WebmTrackInfo> tracks;
  int cuePoints = 0;
  std::vector<std::uint64_t> blockTimesInFileOrder;  // all tracks
  const WebmTrackInfo* track(const std::string& codec) const;
};

WebmContents readWebm(const std::string& path);
