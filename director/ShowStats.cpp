#include "director/ShowStats.h"

#include <sys/resource.h>

#include <algorithm>

namespace director {

void TShowStats::FrameShown(double seconds) {
  ++FFrames;
  if (FFirst < 0) {
    FFirst = FLast = seconds;
    return;
  }
  const double ms = (seconds - FLast) * 1000.0;
  FLast = seconds;
  FTotalMs += ms;
  const int bucket = std::clamp(static_cast<int>(ms / BucketMs), 0, Buckets - 1);
  ++FHistogram[static_cast<size_t>(bucket)];
}

double TShowStats::MeanFrameMs() const {
  return FFrames > 1 ? FTotalMs / static_cast<double>(FFrames - 1) : 0.0;
}

double TShowStats::PercentileFrameMs(double fraction) const {
  const int64_t intervals = FFrames - 1;
  if (intervals <= 0) return 0.0;
  const auto wanted = static_cast<int64_t>(fraction * static_cast<double>(intervals) + 0.999999);
  int64_t seen = 0;
  for (int i = 0; i < Buckets; ++i) {
    seen += FHistogram[static_cast<size_t>(i)];
    if (seen >= wanted) return (i + 1) * BucketMs;  // the bucket's upper edge
  }
  return Buckets * BucketMs;
}

namespace {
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

double TShowStats::ChildrenCpuSeconds() {
  return CpuSeconds(RUSAGE_CHILDREN);
}

void TShowStats::Print(std::FILE* out, double startupSeconds) const {
  const double span = FFrames > 1 ? FLast - FFirst : 0.0;
  std::fprintf(out, "frames drawn:        %lld\n", static_cast<long long>(FFrames));
  std::fprintf(out, "frames per second:   %.1f\n", span > 0 ? static_cast<double>(FFrames - 1) / span : 0.0);
  std::fprintf(out, "frame time mean:     %.2f ms\n", MeanFrameMs());
  std::fprintf(out, "frame time p99:      %.2f ms\n", PercentileFrameMs(0.99));
  std::fprintf(out, "first frame after:   %.3f s\n", FFirst >= 0 ? FFirst - startupSeconds : 0.0);
  std::fprintf(out, "show CPU time:       %.2f s\n", OwnCpuSeconds());
  std::fprintf(out, "emulator CPU time:   %.2f s\n", ChildrenCpuSeconds());
}

}  // namespace director

#include <chrono>

namespace director {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace director
