#pragma once
// The voice driver: renders one channel's voice for a run of output frames. It cuts the run
// into pieces that stay inside the sample and its loop and end where a volume ramp ends,
// settles the position at loop ends and ping-pong turns, hands each piece to the inner mixing
// routine, skips the work for silent voices and stops voices that have ended.
#include <cstdint>

class TVexoXM;
class TVexoXMChannel;

// Adds the voice into frames Start .. Start + Count - 1 of the player's mix buffer.
void MixChannel(TVexoXM& Player, TVexoXMChannel& Channel, int32_t Start, int32_t Count);

// Settles the position at the bounds, then returns how many frames (1 .. Count) can be mixed
// before the next bound, or 0 when the voice has ended. Count >= 1.
int32_t PrepareRun(TVexoXM& Player, TVexoXMChannel& Channel, int32_t Count);
