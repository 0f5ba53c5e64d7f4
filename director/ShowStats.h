#pragma once
// Figures of a run for --stats: frames drawn, mean and 99th-percentile frame time, the same for
// each order of the song (so the slow shots show), and the CPU time of the show and of its
// emulator. Counting a frame allocates nothing.
#include <array>
#include <cstdint>
#include <cstdio>

namespace director {

class TShowStats {
 public:
  // A frame was shown at `seconds` (any monotonic clock) while the song was at `order` (-1 for
  // none); the first one starts the count. The time since the frame before counts for `order`.
  void FrameShown(double seconds, int32_t order = -1);
  int64_t Frames() const { return FFrames; }
  double MeanFrameMs() const;
  double PercentileFrameMs(double fraction) const;
  // The frame times that ended in one order; 0 for an order no frame ended in.
  int64_t FramesIn(int32_t order) const;
  double MeanFrameMsIn(int32_t order) const;
  double PercentileFrameMsIn(int32_t order, double fraction) const;
  double FirstFrameAt() const { return FFirst; }
  // The show's own CPU seconds, and those of its reaped children (the emulator).
  static double OwnCpuSeconds();
  static double ChildrenCpuSeconds();
  void Print(std::FILE* out, double startupSeconds) const;

  static constexpr int32_t Orders = 32;  // orders counted one by one; later ones only in the total

 private:
  static constexpr double BucketMs = 0.05;
  static constexpr int Buckets = 20000;  // up to 1 s; longer frames land in the last one
  static constexpr double OrderBucketMs = 0.25;
  static constexpr int OrderBuckets = 400;  // up to 100 ms
  struct TOrderFigures {
    int64_t Intervals = 0;
    double TotalMs = 0;
    std::array<uint32_t, OrderBuckets> Histogram{};
  };
  std::array<uint32_t, Buckets> FHistogram{};
  std::array<TOrderFigures, Orders> FOrders{};
  int64_t FFrames = 0;
  double FFirst = -1, FLast = -1, FTotalMs = 0;
};

}  // namespace director

namespace director {
// Seconds on the monotonic clock.
double SteadySeconds();
}  // namespace director
