/*
 * Collects key strokes as entries and lays them out on a time line of press and release events
 * when Events() is first asked after a change. Type() and Press() only add an entry and mark the
 * plan stale, and they add nothing when a character or key name is unknown.
 */
#include "emulator/host/InputSchedule.h"

namespace emulator {

bool InputSchedule::Type(uint64_t frame, std::string_view text, std::string* error) {
  Entry entry{frame, {}};
  for (char c : text) {
    auto stroke = KeyForCharacter(c);
    if (!stroke) {
      *error = std::string("cannot type character '") + c + "'";
      return false;
    }
    Stroke s;
    if (stroke->Shift) s.Keys.push_back(LeftShiftKey);
    s.Keys.push_back(stroke->Key);
    entry.Strokes.push_back(std::move(s));
  }
  Entries.push_back(std::move(entry));
  PlanValid = false;
  return true;
}

bool InputSchedule::Press(uint64_t frame, std::string_view keys, int holdFrames, std::string* error) {
  Stroke s;
  // At least one frame, so that the release never falls in the frame of the press.
  s.Hold = std::max(holdFrames, 1);
  while (!keys.empty()) {
    size_t plus = keys.find('+');
    std::string_view name = keys.substr(0, plus);
    keys = plus == std::string_view::npos ? std::string_view() : keys.substr(plus + 1);
    if (name == "RESTORE" || name == "restore") {
      s.Restore = true;
      continue;
    }
    auto key = KeyByName(name);
    if (!key) {
      *error = "unknown C64 key '" + std::string(name) + "'";
      return false;
    }
    s.Keys.push_back(*key);
  }
  Entries.push_back({frame, {std::move(s)}});
  PlanValid = false;
  return true;
}

const std::vector<KeyEvent>& InputSchedule::Events() const {
  if (PlanValid) return Planned;
  std::vector<const Entry*> order;
  for (const Entry& e : Entries) order.push_back(&e);
  // Sorting pointers leaves the entries in the order given, which the stable sort needs for ties
  // the next time too.
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry* a, const Entry* b) { return a->Frame < b->Frame; });
  Planned.clear();
  uint64_t free = 0;  // the first frame at which the keyboard is free again
  for (const Entry* entry : order) {
    uint64_t frame = std::max(entry->Frame, free);
    for (const Stroke& s : entry->Strokes) {
      // Pressed in the order given (SHIFT before its key), released the other way round.
      if (s.Restore) Planned.push_back({frame, true, {}, true});
      for (C64Key key : s.Keys) Planned.push_back({frame, false, key, true});
      for (auto key = s.Keys.rbegin(); key != s.Keys.rend(); ++key)
        Planned.push_back({frame + uint64_t(s.Hold), false, *key, false});
      // A stroke at frame 10 held for 2 is released at 12, and the next one starts GapFrames after
      // that.
      frame += uint64_t(s.Hold) + GapFrames;
    }
    free = frame;
  }
  // Apply() finds its frame by binary search and needs this order; stability keeps SHIFT ahead of
  // its key within a frame.
  std::stable_sort(Planned.begin(), Planned.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.Frame < b.Frame; });
  PlanValid = true;
  return Planned;
}

}  // namespace emulator
