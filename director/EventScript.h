#pragma once
// The keystroke script "events.dat": 21-byte little-endian records with no header
// (double Time, int32 Msg, int32 LParam, int32 WParam, byte Replay); bytes after the last whole
// record are ignored. Loading, replay and saving.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "director/Tdemoevent.h"

namespace director {

constexpr size_t EventRecordSize = 21;
constexpr int32_t FirstKeyMessage = 256;  // WM_KEYDOWN
constexpr int32_t LastKeyMessage = 264;   // the end of the key-message range

// Decodes every whole record. A record that is not a key message, or whose time is not a
// finite number, makes the whole script invalid: `error` says which record and why.
bool DecodeEvents(std::span<const uint8_t> bytes, std::vector<Tdemoevent>& events, std::string& error);

// The records of `events`, in order.
std::vector<uint8_t> EncodeEvents(const std::vector<Tdemoevent>& events);

enum class ScriptLoad {
  Loaded,     // playback: the script was read
  NotOpened,  // the file cannot be opened: record the user's keys instead
};

// Reads the script at `path` into `events` (appending). Throws std::runtime_error with a
// clear message on a read error or an invalid script.
ScriptLoad LoadEventFile(const std::string& path, std::vector<Tdemoevent>& events);

// Writes `events` to `path`, creating or emptying it. Throws std::runtime_error saying why
// when the file cannot be created (nothing written) or on a write or close error.
void SaveEventFile(const std::string& path, const std::vector<Tdemoevent>& events);

// Posts every event due strictly before `currentTime`, in list order, starting at
// `nextEvent`; an event not yet due holds back all after it. Events whose Replay is not 1
// are passed over. Returns the number posted.
template <typename Post>
int ReplayDueEvents(const std::vector<Tdemoevent>& events, int32_t& nextEvent, double currentTime,
                    Post&& post) {
  int posted = 0;
  while (nextEvent >= 0 && static_cast<size_t>(nextEvent) < events.size() &&
         events[static_cast<size_t>(nextEvent)].Time < currentTime) {
    const Tdemoevent& event = events[static_cast<size_t>(nextEvent)];
    if (event.Replay == 1) {
      post(event);
      ++posted;
    }
    ++nextEvent;
  }
  return posted;
}

}  // namespace director
