/*
 * Turns readings of a steady clock, counted from construction, into progress steps for a callback.
 */
#include "scene/GLCadencer.h"

TGLCadencer::TGLCadencer() : FStart(std::chrono::steady_clock::now()) {}

double TGLCadencer::CurrentClock() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
}

bool TGLCadencer::Progress() {
  return ProgressAt(CurrentClock());
}

bool TGLCadencer::ProgressAt(double now) {
  if (!Enabled) return false;
  double delta = now - FLastTime;  // the first call's delta is the time since construction
  // FLastTime stays put, so skipped time is not lost: with a minimum of 0.01, calls at 0.006 and
  // 0.012 give one delta of 0.012.
  if (delta < MinDeltaTime) return false;
  FLastTime = now;
  if (OnProgress) OnProgress(this, delta, now);
  return true;
}
