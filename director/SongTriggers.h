#pragma once
// The song-position triggers: each cuts to a shot when the player reaches the first row of its
// order. One latch, shared by all triggers, makes a trigger whose first row lasts several frames
// fire in every second frame of it.
#include <cstdint>

#include "director/Shots.h"

namespace director {

// Reads the player's song position as it stands: each read is one aligned 32-bit load, taken
// afresh for every test, without the player's lock (the audio thread writes these fields).
class TSongPosition {
 public:
  TSongPosition() = default;
  TSongPosition(const int32_t* order, const int32_t* row) : FOrder(order), FRow(row) {}
  int32_t Order() const { return FOrder ? __atomic_load_n(FOrder, __ATOMIC_RELAXED) : 0; }
  int32_t Row() const { return FRow ? __atomic_load_n(FRow, __ATOMIC_RELAXED) : 0; }

 private:
  const int32_t* FOrder = nullptr;
  const int32_t* FRow = nullptr;
};

enum class TriggerOutcome : uint8_t { OtherOrder, LatchCleared, Fired };

// Which order the song is in, and whether its shot has been cut to since it got there.
struct TOrderEntry {
  int32_t Order = -1;
  bool Served = false;
};

// One trigger for `order`: not this order, nothing; latch set, clear it; first row (the next
// row to read is 1), fire and set the latch; any other row, clear the latch.
inline TriggerOutcome EvaluateTrigger(int32_t order, const TSongPosition& song, uint8_t& latch) {
  if (song.Order() != order) return TriggerOutcome::OtherOrder;
  if (latch) {
    latch = 0;
    return TriggerOutcome::LatchCleared;
  }
  if (song.Row() == 1) {
    latch = 1;
    return TriggerOutcome::Fired;
  }
  latch = 0;
  return TriggerOutcome::LatchCleared;
}

// The orders with a shot of their own, in the order they are tested every frame; the first
// nine only while the scripted sequence is active.
inline constexpr int32_t ScriptedTriggerOrders[] = {
    order::DriveLed, order::Machines,      order::Logo,     order::DiskListing, order::ComputerLed,
    order::VyrLogo,  order::DemoOnMonitor, order::Circling, order::DemoCube};
inline constexpr int32_t ClosingTriggerOrders[] = {order::RealEmulator, order::YouHaveControl,
                                                   order::HandOver};

// One frame of triggers. The opening order sets CreepIn in every such frame (no latch) while the
// sequence is active. `fire(order)` performs a trigger's actions; it may change
// `sequenceActive`, which the remaining tests of this frame do not look at again.
// A frame longer than an order's first row (0.11 s: a slow or busy machine) would miss its
// cut for the whole order; so a trigger order whose first row went by unseen fires once, late,
// in the first frame that finds the song past that row.
template <typename Fire>
void RunSongTriggers(const TSongPosition& song, bool sequenceActive, uint8_t& latch, TCameraMode& cameraMode,
                     TOrderEntry& entry, Fire&& fire) {
  if (const int32_t now = song.Order(); now != entry.Order) entry = {now, false};
  auto test = [&](int32_t order) {
    const TriggerOutcome outcome = EvaluateTrigger(order, song, latch);
    const bool late = outcome != TriggerOutcome::OtherOrder && !entry.Served && song.Row() > 1;
    if (outcome != TriggerOutcome::Fired && !late) return;
    entry.Served = true;
    fire(order);
  };
  if (sequenceActive) {
    if (song.Order() == order::Opening) cameraMode = TCameraMode::CreepIn;
    for (int32_t order : ScriptedTriggerOrders) test(order);
  }
  for (int32_t order : ClosingTriggerOrders) test(order);
}

}  // namespace director
