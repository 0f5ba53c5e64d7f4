#include "player/InterpolationTables.h"

#include <cmath>
#include <numbers>

TVexoXMCubicSpline::TVexoXMCubicSpline() {
  // Catmull-Rom weights. x is a multiple of 1/1024, so every product is exact in double and no
  // value falls on a halfway point: std::lround gives the nearest integer without ambiguity.
  for (int p = 0; p < Rows; ++p) {
    const double x = p / 1024.0;
    const double x2 = x * x;
    const double x3 = x2 * x;
    int32_t* row = Table + p * Taps;
    row[0] = static_cast<int32_t>(std::lround(16384.0 * (-0.5 * x3 + x2 - 0.5 * x)));
    row[1] = static_cast<int32_t>(std::lround(16384.0 * (1.5 * x3 - 2.5 * x2 + 1.0)));
    row[2] = static_cast<int32_t>(std::lround(16384.0 * (-1.5 * x3 + 2.0 * x2 + 0.5 * x)));
    row[3] = static_cast<int32_t>(std::lround(16384.0 * (0.5 * x3 - 0.5 * x2)));
  }
}

TVexoXMWindowedFIR::TVexoXMWindowedFIR() {
  // Full-band sinc under a Blackman window eight frames wide, shifted by half a frame.
  constexpr double pi = std::numbers::pi;
  for (int p = 0; p < Rows; ++p) {
    const double off = p / 4096.0 - 0.5;
    int32_t* row = Table + p * Taps;
    for (int j = 0; j < Taps; ++j) {
      const double t = j - off;
      const double x = t - 4.0;
      double tap = 1.0;
      if (std::fabs(x) >= 1e-12) {
        const double sinc = std::sin(pi * x) / (pi * x);
        const double window = 0.42 - 0.5 * std::cos(pi * t / 4.0) + 0.08 * std::cos(pi * t / 2.0);
        tap = sinc * window;
      }
      row[j] = static_cast<int32_t>(std::lround(32768.0 * tap));
    }
  }
}
