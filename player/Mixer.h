#pragma once
// The voice mixer: 144 inner routines that add a piece of one voice into the 32-bit mix buffer,
// one per combination of output channels, interpolation, sample channels, volume ramp, filter
// kind and (two output channels) equal or unequal sides. The voice driver (VoiceDriver.h)
// hands them only pieces that stay inside the sample and loop and do not cross a ramp's end,
// so their loops carry no bound checks and no tests of the voice's state.
#include <cstdint>

class TVexoXM;
class TVexoXMChannel;

// Adds Count >= 1 frames at Out and leaves Out behind them. Table is the spline table
// (InterpolationCubicSpline), the FIR table (InterpolationWindowedFIR) or null. Writes back Position and, as
// far as it uses them, the ramped volumes and the filter history.
using MixRoutine = void (*)(int32_t*& Out, int32_t Count, TVexoXMChannel& Channel, const int32_t* Table);

// Interpolation x 12 + Layout x 6 + Ramp x 3 + Filter.
extern const MixRoutine MonoMixRoutines[48];
// Interpolation x 24 + Layout x 12 + Ramp x 6 + Filter x 2 + Split.
extern const MixRoutine StereoMixRoutines[96];

struct TVexoXMMixSelection {
  MixRoutine Routine = nullptr;  // null: no routine for this output channel count
  const int32_t* Table = nullptr;
};

// The routine and table for the voice's present state.
TVexoXMMixSelection SelectMixRoutine(const TVexoXM& Player, const TVexoXMChannel& Channel);
