// Coefficient tables of the interpolating mixer: a cubic spline (4 taps) and a windowed
// sinc FIR (8 taps). Both are filled once by their constructors and never change.
#pragma once

#include <cstdint>

// 1024 rows of 4 coefficients for sample frames i-1 .. i+2; 16384 = 1.0.
class TVexoXMCubicSpline {
 public:
  static constexpr int Rows = 1024;
  static constexpr int Taps = 4;

  TVexoXMCubicSpline();
  virtual ~TVexoXMCubicSpline() = default;

  const int32_t* Row(int p) const { return Table + p * Taps; }

  int32_t Table[Rows * Taps];
};

// 4096 rows of 8 coefficients for sample frames i-3 .. i+4; 32768 = 1.0. The rows are centred
// half a frame later than the fraction: row 0 lies between frames i and i+1, row 2048 is frame
// i+1 alone.
class TVexoXMWindowedFIR {
 public:
  static constexpr int Rows = 4096;
  static constexpr int Taps = 8;

  TVexoXMWindowedFIR();
  virtual ~TVexoXMWindowedFIR() = default;

  const int32_t* Row(int p) const { return Table + p * Taps; }

  int32_t Table[Rows * Taps];
};
