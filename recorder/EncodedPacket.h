#pragma once
#include <cstdint>
#include <vector>

namespace recorder {

// One compressed frame, timed in nanoseconds from the start of the recording.
struct EncodedPacket {
  std::uint64_t timeNs = 0;
  bool keyFrame = false;
  std::vector<std::uint8_t> data;
};

}  // namespace recorder
