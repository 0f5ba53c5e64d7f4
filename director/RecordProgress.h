#pragma once
// The recording's progress line on the terminal: time recorded of the total, frames per second
// and the speed against real time, rewritten in place about twice a second.
#include <cstdint>
#include <cstdio>

namespace director {

class TRecordProgress {
 public:
  TRecordProgress(std::FILE* out, double totalSeconds, int fps);
  // After each frame: the video's time reached and the frames written.
  void Frame(double doneSeconds, int64_t frames);
  // The last figures and the end of the line.
  void Finish(double doneSeconds, int64_t frames);

 private:
  void Print(double doneSeconds, int64_t frames, double now);

  std::FILE* FOut;
  double FTotal;
  int FFps;
  double FStart, FLastPrint;
};

}  // namespace director
