/*
 * Turns text and named keys into key events stamped with frames, collected in one list. Events of
 * the same frame are applied in list order, so the order of appending matters.
 */
#include "emulator/InputSchedule.h"

namespace emulator {

bool InputSchedule::Type(uint64_t frame, std::string_view text, std::string* error) {
  for (char c : text) {
    auto stroke = KeyForCharacter(c);
    if (!stroke) {
      *error = std::string("cannot type character '") + c + "'";
      return false;
    }
    // Shift goes down before the key and up after it, so the key is not seen unshifted.
    if (stroke->Shift) Planned.push_back({frame, false, LeftShiftKey, true});
    Planned.push_back({frame, false, stroke->Key, true});
    Planned.push_back({frame + HoldFrames, false, stroke->Key, false});
    if (stroke->Shift) Planned.push_back({frame + HoldFrames, false, LeftShiftKey, false});
    // Holding 2 and pausing 2 frames, characters start at 10, 14, 18.
    frame += HoldFrames + GapFrames;
  }
  return true;
}

bool InputSchedule::Press(uint64_t frame, std::string_view keys, int holdFrames, std::string* error) {
  // Collected apart, so an unknown name plans nothing.
  std::vector<KeyEvent> planned;
  while (!keys.empty()) {
    size_t plus = keys.find('+');
    std::string_view name = keys.substr(0, plus);
    keys = plus == std::string_view::npos ? std::string_view() : keys.substr(plus + 1);
    if (name == "RESTORE" || name == "restore") {
      // No release is planned, as Apply ignores it.
      planned.push_back({frame, true, {}, true});
      continue;
    }
    auto key = KeyByName(name);
    if (!key) {
      *error = "unknown C64 key '" + std::string(name) + "'";
      return false;
    }
    planned.push_back({frame, false, *key, true});
    planned.push_back({frame + static_cast<uint64_t>(holdFrames), false, *key, false});
  }
  Planned.insert(Planned.end(), planned.begin(), planned.end());
  return true;
}

}  // namespace emulator
