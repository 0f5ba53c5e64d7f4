// Envelope cursors: position and per-tick value of a volume or panning envelope.
#include "player/VexoXMModule.h"

namespace {
// Moves a cursor along an envelope and reads one value per tick. SetPosition finds the last point
// at or before a tick; Step interpolates from there and then advances Tick and Point. Both bound
// their point count here, so that a count beyond the array is not followed.
int32_t UsablePoints(const TVexoXMEnvelope& envelope) {
  return envelope.NumPoints < 0
             ? 0
             : (envelope.NumPoints > TVexoXMEnvelope::PointSlots ? TVexoXMEnvelope::PointSlots
                                                                 : envelope.NumPoints);
}
}  // namespace

void TVexoXMEnvelopeHandler::SetPosition(int32_t t) {
  Tick = t;
  Point = 0;
  if (Envelope == nullptr) return;
  const int32_t n = UsablePoints(*Envelope);
  for (int32_t i = 0; i < n; ++i)
    if (Envelope->Points[i].Tick <= t) Point = i;
  if (Envelope->Loop && Envelope->LoopEnd == Point) Point = Envelope->LoopStart;
}

int32_t TVexoXMEnvelopeHandler::Step() {
  if (Envelope == nullptr || !Envelope->Enabled) return 0;
  const TVexoXMEnvelope& envelope = *Envelope;
  const int32_t n = UsablePoints(envelope);
  if (n == 0) return 0;
  if (Point >= n - 1 || Point < 0) return envelope.Points[n - 1].Value;
  const TVexoXMEnvelopePoint& a = envelope.Points[Point];
  const TVexoXMEnvelopePoint& b = envelope.Points[Point + 1];
  int32_t value = a.Value;
  // Two points on the same tick would divide by zero. Halfway from 64 to 32 the result is 48.
  if (b.Tick != a.Tick)
    value = a.Value + static_cast<int32_t>(static_cast<int64_t>(Tick - a.Tick) * (b.Value - a.Value) /
                                           (b.Tick - a.Tick));
  // Clearing KeyOn ends the hold, and Tick runs on from where it stood.
  const bool heldAtSustain = envelope.Sustain && KeyOn && envelope.SustainPoint == Point;
  if (!heldAtSustain) Tick += 1;
  if (Tick == b.Tick) {
    Point += 1;
    if (Point > n - 1) Point = n - 1;
    if (envelope.Loop && envelope.LoopEnd == Point && envelope.LoopStart >= 0 &&
        envelope.LoopStart < TVexoXMEnvelope::PointSlots) {
      Point = envelope.LoopStart;
      // Tick goes back together with Point, because the next value is measured from that point's
      // tick.
      Tick = envelope.Points[Point].Tick;
    }
  }
  return value;
}
