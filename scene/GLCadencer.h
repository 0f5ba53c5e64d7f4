#pragma once
// The frame timer: calls OnProgress with deltaTime and newTime (seconds since construction,
// monotonic clock) when at least MinDeltaTime has passed. The main loop drives it by calling
// Progress once per pass (the "as soon as possible" mode).
#include <chrono>
#include <functional>

class TGLScene;

class TGLCadencer {
 public:
  using TProgressEvent = std::function<void(TGLCadencer* sender, double deltaTime, double newTime)>;

  TGLScene* Scene = nullptr;
  double MinDeltaTime = 0;
  bool Enabled = true;
  TProgressEvent OnProgress;

  TGLCadencer();
  // Seconds since construction.
  double CurrentClock() const;
  // Calls OnProgress if enabled and due; true when it did.
  bool Progress();
  // The same at a given clock reading (seconds since construction).
  bool ProgressAt(double now);
  double LastTime() const { return FLastTime; }

 private:
  std::chrono::steady_clock::time_point FStart;
  double FLastTime = 0;
};
