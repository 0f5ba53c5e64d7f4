/*
 * Turns the moments at which frames appeared into frame-time figures and prints them. FrameShown
 * adds the gap since the previous frame to a sum and a histogram for the whole run, and again to
 * those of the song order the gap ended in. Means come from the sums and percentiles from the
 * histograms, so no single frame time is kept. N frames make N - 1 gaps, the divisor for the whole
 * run.
 */
#include "director/ShowStats.h"

#include <sys/resource.h>

#include <algorithm>

namespace director {

namespace {

template <size_t N>
void Count(std::array<uint32_t, N>& histogram, double bucketMs, double ms) {
  // A time past the range counts in the last bucket and a negative one in the first. With 0.05 ms
  // buckets, 16.72 ms lands in bucket 334, whose upper edge is 16.75 ms.
  const int bucket = std::clamp(static_cast<int>(ms / bucketMs), 0, static_cast<int>(N) - 1);
  ++histogram[static_cast<size_t>(bucket)];
}

// The upper edge of the bucket the wanted share of `intervals` reaches.
template <size_t N>
double Percentile(const std::array<uint32_t, N>& histogram, double bucketMs, int64_t intervals,
                  double fraction) {
  if (intervals <= 0) return 0.0;
  // Adding 0.999999 before the cut rounds a fractional rank up: 0.99 of 150 gaps is 148.5, so the
  // 149th shortest is sought.
  const auto wanted = static_cast<int64_t>(fraction * static_cast<double>(intervals) + 0.999999);
  int64_t seen = 0;
  for (size_t i = 0; i < N; ++i) {
    seen += histogram[i];
    if (seen >= wanted) return static_cast<double>(i + 1) * bucketMs;
  }
  return static_cast<double>(N) * bucketMs;
}

}  // namespace

void TShowStats::FrameShown(double seconds, int32_t order) {
  ++FFrames;
  // A negative FFirst means no frame has come yet, so the times passed in must not be negative.
  // The first frame has no gap to count.
  if (FFirst < 0) {
    FFirst = FLast = seconds;
    return;
  }
  const double ms = (seconds - FLast) * 1000.0;
  FLast = seconds;
  FTotalMs += ms;
  Count(FHistogram, BucketMs, ms);
  if (order >= 0 && order < Orders) {
    TOrderFigures& figures = FOrders[static_cast<size_t>(order)];
    ++figures.Intervals;
    figures.TotalMs += ms;
    Count(figures.Histogram, OrderBucketMs, ms);
  }
}

double TShowStats::MeanFrameMs() const {
  return FFrames > 1 ? FTotalMs / static_cast<double>(FFrames - 1) : 0.0;
}

double TShowStats::PercentileFrameMs(double fraction) const {
  return Percentile(FHistogram, BucketMs, FFrames - 1, fraction);
}

int64_t TShowStats::FramesIn(int32_t order) const {
  return order >= 0 && order < Orders ? FOrders[static_cast<size_t>(order)].Intervals : 0;
}

double TShowStats::MeanFrameMsIn(int32_t order) const {
  const int64_t frames = FramesIn(order);
  return frames > 0 ? FOrders[static_cast<size_t>(order)].TotalMs / static_cast<double>(frames) : 0.0;
}

double TShowStats::PercentileFrameMsIn(int32_t order, double fraction) const {
  const int64_t frames = FramesIn(order);
  return frames > 0
             ? Percentile(FOrders[static_cast<size_t>(order)].Histogram, OrderBucketMs, frames, fraction)
             : 0.0;
}

namespace {
// Adds user and system time; a failed query gives 0.
double CpuSeconds(int who) {
  rusage usage{};
  if (getrusage(who, &usage) != 0) return 0.0;
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

double TShowStats::OwnCpuSeconds() {
  return CpuSeconds(RUSAGE_SELF);
}

// RUSAGE_CHILDREN covers only children already waited for, so a still running emulator is left
// out.
double TShowStats::ChildrenCpuSeconds() {
  return CpuSeconds(RUSAGE_CHILDREN);
}

void TShowStats::Print(std::FILE* out, double startupSeconds) const {
  const double span = FFrames > 1 ? FLast - FFirst : 0.0;
  std::fprintf(out, "frames drawn:        %lld\n", static_cast<long long>(FFrames));
  std::fprintf(out, "frames per second:   %.1f\n", span > 0 ? static_cast<double>(FFrames - 1) / span : 0.0);
  std::fprintf(out, "frame time mean:     %.2f ms\n", MeanFrameMs());
  std::fprintf(out, "frame time p99:      %.2f ms\n", PercentileFrameMs(0.99));
  // startupSeconds must come from the same clock as the times given to FrameShown.
  std::fprintf(out, "first frame after:   %.3f s\n", FFirst >= 0 ? FFirst - startupSeconds : 0.0);
  for (int32_t order = 0; order < Orders; ++order)
    if (FramesIn(order) > 0)
      std::fprintf(out, "  order %2d:         %lld frames, mean %.2f ms, p99 %.2f ms\n",
                   static_cast<int>(order), static_cast<long long>(FramesIn(order)), MeanFrameMsIn(order),
                   PercentileFrameMsIn(order, 0.99));
  std::fprintf(out, "show CPU time:       %.2f s\n", OwnCpuSeconds());
  std::fprintf(out, "emulator CPU time:   %.2f s\n", ChildrenCpuSeconds());
}

}  // namespace director

#include <chrono>

namespace director {
// The clock's starting point is unspecified, so only differences between two readings mean
// anything.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace director
