// Fuzz target of the keystroke-script reader: any bytes give events or a clear error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "director/EventScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Tdemoevent> events;
  std::string error;
  const bool ok = director::DecodeEvents(std::span<const uint8_t>(data, size), events, error);
  if (ok != error.empty() || (ok && events.size() != size / director::EventRecordSize)) __builtin_trap();
  if (ok && director::EncodeEvents(events).size() != size - size % director::EventRecordSize)
    __builtin_trap();
  return 0;
}
