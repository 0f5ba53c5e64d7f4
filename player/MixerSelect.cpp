/*
 * Condenses a voice's present state into an index into the mixer's routine tables and pairs that
 * routine with its interpolation table; a mode beyond the tables, or an output channel count other
 * than 1 or 2, leaves the routine null.
 */
#include "player/InterpolationTables.h"
#include "player/Mixer.h"
#include "player/VexoXM.h"

TVexoXMMixSelection SelectMixRoutine(const TVexoXM& Player, const TVexoXMChannel& Channel) {
  TVexoXMMixSelection selection;
  int interpolation = Player.InterpolationMode;
  if (interpolation == InterpolationCubicSpline) selection.Table = Player.CubicSpline->Table;
  if (interpolation == InterpolationWindowedFIR) selection.Table = Player.WindowedFIR->Table;
  // A voice at exactly the output rate needs no interpolation.
  if (Channel.Increment == (uint64_t{1} << 32)) interpolation = InterpolationNone;
  // Other modes are not valid; they must not index past the tables.
  if (interpolation >= TVexoXM::InterpolationModes) return selection;

  const int layout = Channel.Sample && Channel.Sample->Channels == 2 ? 1 : 0;
  int filter = 0;
  if (Channel.FilterEnabled) filter = Channel.FilterMode == 0 ? 1 : Channel.FilterMode == 1 ? 2 : 0;
  const int ramp = Channel.RampStepLeft != 0 || Channel.RampStepRight != 0 ? 1 : 0;

  if (Player.OutputChannels == 1) {
    selection.Routine = MonoMixRoutines[interpolation * 12 + layout * 6 + ramp * 3 + filter];
  } else if (Player.OutputChannels == 2) {
    // Unsplit routines drive both outputs from the left side's volume and ramp, so a difference in
    // step, current value or target needs the split form.
    const bool equal = Channel.RampStepLeft == Channel.RampStepRight &&
                       Channel.RampVolumeLeft == Channel.RampVolumeRight &&
                       Channel.RampTargetLeft == Channel.RampTargetRight;
    const int split = equal ? 0 : 1;
    // Interpolation 1, a two-channel sample, a ramp, filter 2 and unequal sides give 24 + 12 + 6 +
    // 4 + 1 = 47.
    selection.Routine = StereoMixRoutines[interpolation * 24 + layout * 12 + ramp * 6 + filter * 2 + split];
  }
  return selection;
}
