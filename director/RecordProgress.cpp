/*
 * Throttles and prints one terminal line whose speed figures are averages since construction, not
 * since the previous print.
 */
#include "director/RecordProgress.h"

#include "director/ShowStats.h"

namespace director {

TRecordProgress::TRecordProgress(std::FILE* out, double totalSeconds, int fps)
    : FOut(out), FTotal(totalSeconds), FFps(fps), FStart(SteadySeconds()), FLastPrint(FStart) {}

void TRecordProgress::Frame(double doneSeconds, int64_t frames) {
  const double now = SteadySeconds();
  // FLastPrint starts at the construction time, so the first half second prints nothing.
  if (now - FLastPrint < 0.5) return;
  FLastPrint = now;
  Print(doneSeconds, frames, now);
}

void TRecordProgress::Finish(double doneSeconds, int64_t frames) {
  Print(doneSeconds, frames, SteadySeconds());
  std::fputc('\n', FOut);
  std::fflush(FOut);
}

void TRecordProgress::Print(double doneSeconds, int64_t frames, double now) {
  const double elapsed = now - FStart;
  const double rate = elapsed > 0 ? static_cast<double>(frames) / elapsed : 0;
  // The trailing spaces cover the end of a longer earlier line; 90 frames/s at 60 fps shows as
  // 1.50x.
  std::fprintf(FOut, "\rrecording %.1f / %.1f s, %.1f frames/s (%.2fx real time)  ", doneSeconds, FTotal,
               rate, rate / FFps);
  std::fflush(FOut);
}

}  // namespace director
