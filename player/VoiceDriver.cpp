#include "player/VoiceDriver.h"

#include "player/Mixer.h"
#include "player/VexoXM.h"

namespace {

constexpr int64_t One = int64_t{1} << 32;

int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int64_t Frames(int64_t n) {
  return static_cast<int64_t>(static_cast<uint64_t>(n) << 32);
}

// The volume envelope or the fade-out keeps the voice at zero for good.
bool SilentForGood(const TVexoXMChannel& ch) {
  if (ch.FadeoutVolume == 0) return true;
  const TVexoXMEnvelope* envelope = ch.VolumeEnvelope.Envelope;
  if (!envelope || !envelope->Enabled || envelope->Loop || ch.VolumeEnvelopeValue != 0) return false;
  return !envelope->Sustain || ch.VolumeEnvelope.Point > envelope->SustainPoint;
}

// (Distance div Increment) + 1 with a truncating division; at most 1 for a negative distance.
int64_t FramesBefore(int64_t distance, uint64_t increment) {
  if (distance < 0) return 1;
  return static_cast<int64_t>(static_cast<uint64_t>(distance) / increment) + 1;
}

}  // namespace

int32_t PrepareRun(TVexoXM&, TVexoXMChannel& Channel, int32_t Count) {
  const TVexoXMSample& sample = *Channel.Sample;
  const int64_t end = Frames(sample.Length);
  const int64_t last = Frames(static_cast<int64_t>(sample.Length) - 1);
  const bool loop = sample.Loop != 0;
  const bool pingPong = loop && sample.PingPong != 0;
  int64_t ls = 0, le = end;
  if (loop) {
    ls = Frames(sample.LoopStart);
    le = Frames(static_cast<int64_t>(sample.LoopStart) + sample.LoopLength);
    // A loop reaching outside the sample would let a piece run past the guard frames.
    if (le > end) le = end;
    if (ls < 0) ls = 0;
    if (ls > le) ls = le;
  }
  int64_t p = Channel.Position;

  // 1. Bounds, first match only.
  if (p < ls && Channel.Backward) {
    if (pingPong) {
      p = 2 * ls - p;
      Channel.Backward = 0;
      if (p < ls || p >= (ls + le) / 2) p = ls;
    } else if (loop) {
      p = le - (ls - p);
      if (p >= le) p = le;
    } else {
      return 0;
    }
  } else if (p < 0 && !Channel.Backward) {
    p = p - (p / One) * One;
  } else if (p >= le) {
    if (pingPong) {
      p = 2 * le - p;
      Channel.Backward = 1;
      if (p < ls || p >= le) p = last + p % One;
    } else if (loop) {
      p = p - (le - ls);
      if (p < ls) p = ls;
      Channel.Backward = 0;
    } else {
      return 0;
    }
  }
  Channel.Position = p;

  // 2. Outside the sample: the voice has ended.
  if (p < 0 || p >= end || (p < ls && Channel.Backward)) return 0;

  // 3. Pieces are kept short enough that the position cannot run far at high steps.
  const uint64_t increment = Channel.Increment;
  if (increment == 0) return 0;  // a voice that does not move has no frames to play
  int64_t cap = 16384 / (static_cast<int64_t>(increment >> 32) + 1);
  if (cap < 2) cap = 2;
  const int64_t r = Count < cap ? Count : cap;

  // 4. Frames before the position reaches the loop end (forwards) or passes the loop start
  // (backwards).
  // A numerator below 0 (a forward position already at or past a very short loop's end after
  // wrapping, or a backward one on the loop start) allows the one frame at the position.
  int64_t k = r;
  const int64_t travel = static_cast<int64_t>(increment * static_cast<uint64_t>(r - 1));
  if (!Channel.Backward) {
    if (p + travel >= le) k = FramesBefore(le - p - 1, increment);
  } else {
    if (p - travel < ls) k = FramesBefore(p - ls - 1, increment);
  }
  // 5.
  int64_t n = k < r ? k : r;
  if (n < 1) n = 1;
  return static_cast<int32_t>(n);
}

void MixChannel(TVexoXM& Player, TVexoXMChannel& Channel, int32_t Start, int32_t Count) {
  if (Channel.Increment == 0) {
    Channel.Active = 0;
    return;
  }
  if (!Channel.Active || !Channel.Sample) return;

  TVexoXMMixSelection mix = SelectMixRoutine(Player, Channel);
  const int32_t outputChannels = Player.OutputChannels;
  int32_t* out = Player.MixBuffer + static_cast<intptr_t>(Start) * outputChannels;
  int32_t remaining = Count;
  while (remaining > 0) {
    int32_t piece = remaining;
    if (Channel.RampRemaining > 0 && remaining > Channel.RampRemaining) piece = Channel.RampRemaining;
    int32_t n = PrepareRun(Player, Channel, piece);
    if (n > remaining) n = remaining;
    if (n == 0) {
      // The voice has ended: its last value fades out through click removal.
      Channel.Active = 0;
      TVexoXMModule& module = *Channel.Module;
      module.ClickRemovalLeft = WrapAdd(module.ClickRemovalLeft, Channel.LastMixLeft);
      module.ClickRemovalRight = WrapAdd(module.ClickRemovalRight, Channel.LastMixRight);
      Channel.LastMixLeft = Channel.LastMixRight = 0;
      return;
    }
    Channel.Step =
        Channel.Backward ? -static_cast<int64_t>(Channel.Increment) : static_cast<int64_t>(Channel.Increment);

    const bool silent = Channel.RampVolumeLeft == 0 && Channel.RampVolumeRight == 0 &&
                        Channel.RampStepLeft == 0 && Channel.RampStepRight == 0 && !Channel.FilterEnabled;
    if (silent || !mix.Routine) {
      Channel.Position = static_cast<int64_t>(static_cast<uint64_t>(Channel.Position) +
                                              static_cast<uint64_t>(Channel.Step) * static_cast<uint64_t>(n));
      Channel.LastMixLeft = Channel.LastMixRight = 0;
      out += static_cast<intptr_t>(n) * outputChannels;
    } else {
      int32_t* lastFrame = out + static_cast<intptr_t>(n - 1) * outputChannels;
      const int32_t beforeLeft = lastFrame[0];
      const int32_t beforeRight = outputChannels == 2 ? lastFrame[1] : 0;
      mix.Routine(out, n, Channel, mix.Table);
      Channel.LastMixLeft =
          static_cast<int32_t>(static_cast<uint32_t>(lastFrame[0]) - static_cast<uint32_t>(beforeLeft));
      if (outputChannels == 2)
        Channel.LastMixRight =
            static_cast<int32_t>(static_cast<uint32_t>(lastFrame[1]) - static_cast<uint32_t>(beforeRight));
    }
    remaining -= n;

    if (Channel.RampRemaining > 0) {
      Channel.RampRemaining -= n;
      if (Channel.RampRemaining <= 0) {
        Channel.RampVolumeLeft = Channel.RampTargetLeft;
        Channel.RampVolumeRight = Channel.RampTargetRight;
        Channel.RampStepLeft = Channel.RampStepRight = 0;
        Channel.RampRemaining = 0;
        if (Channel.RampVolumeLeft == 0 && Channel.RampVolumeRight == 0 && SilentForGood(Channel)) {
          Channel.Active = 0;
          return;
        }
        mix = SelectMixRoutine(Player, Channel);
      }
    }
  }
}
