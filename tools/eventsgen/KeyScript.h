#pragma once
// The keystroke script's source: readable lines of times and keys, turned into the 21-byte key
// records the show replays (time, message, lParam, wParam, replay flag), with the virtual-key
// codes and lParam bits a real PC keyboard gives, so the emulator's positional mapping sees
// real keys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eventsgen {

struct KeyRecord {
  double Time = 0;
  int32_t Msg = 0;  // 256 key down, 257 key up
  int32_t LParam = 0;
  int32_t WParam = 0;
  uint8_t Replay = 1;
};

// Source lines: "TIME KEY KEY ..." where a key is a name (L, 8, SHIFT+O, RETURN, SPACE, COMMA,
// CRSR-UP, CRSR-DOWN, CRSR-LEFT, CRSR-RIGHT) or "HOLD:KEY:SECONDS" (held with auto-repeat).
// Keys on one line follow each other at the typing pace; '#' starts a comment.
bool CompileKeyScript(std::string_view text, std::vector<KeyRecord>& records, std::string& error);

std::vector<uint8_t> EncodeRecords(const std::vector<KeyRecord>& records);

}  // namespace eventsgen
