#pragma once
// Figures of a run for --stats: frames drawn, mean and 99th-percentile frame time, and the CPU
// time of the show and of its emulator. Counting a frame allocates nothing.
#include <array>
#include <cstdint>
#include <cstdio>

namespace director {

class TShowStats {
 public:
  // A frame was shown at `seconds` (any monotonic clock); the first one starts the count.
  void FrameShown(double seconds);
  int64_t Frames() const { return FFrames; }
  double MeanFrameMs() const;
  double PercentileFrameMs(double fraction) const;
  double FirstFrameAt() const { return FFirst; }
  // The show's own CPU seconds, and those of its reaped children (the emulator).
  static double OwnCpuSeconds();
  static double ChildrenCpuSeconds();
  void Print(std::FILE* out, double startupSeconds) const;

 private:
  static constexpr double BucketMs = 0.05;
  static constexpr int Buckets = 20000;  // up to 1 s; longer frames land in the last one
  std::array<uint32_t, Buckets> FHistogram{};
  int64_t FFrames = 0;
  double FFirst = -1, FLast = -1, FTotalMs = 0;
};

}  // namespace director

namespace director {
// Seconds on the monotonic clock.
double SteadySeconds();
}  // namespace director
