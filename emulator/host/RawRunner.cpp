/*
 * Runs a 6502 program on a fresh RAM-only bus, one instruction at a time, and reports why and
 * where it stopped. RunRawFile() only fetches the bytes and leaves the size check to RunRaw().
 */
#include "emulator/host/RawRunner.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "emulator/chips/Cpu6510.h"
#include "emulator/host/FlatMemoryBus.h"

namespace emulator {

RawResult RunRaw(std::span<const uint8_t> binary, const RawRunOptions& options) {
  RawResult result;
  // Loading at $C000 leaves room for $4000 bytes. On this return the outcome is still the default,
  // BadInput.
  if (binary.size() > 0x10000 - static_cast<size_t>(options.LoadAddress)) {
    char text[96];
    std::snprintf(text, sizeof text, "image of %zu bytes does not fit at $%04X", binary.size(),
                  options.LoadAddress);
    result.Error = text;
    return result;
  }
  auto bus = std::make_unique<FlatMemoryBus>();
  std::copy(binary.begin(), binary.end(), bus->Ram.begin() + options.LoadAddress);
  Cpu6510<FlatMemoryBus> cpu(*bus);
  cpu.S = 0xFD;
  cpu.P = 0x24;
  cpu.PC = options.StartAddress;

  result.Outcome = RawOutcome::CycleLimit;
  // Checked between instructions, so the last one may carry the count past the limit; a limit of 0
  // runs nothing.
  while (cpu.Cycles < options.CycleLimit) {
    const uint16_t before = cpu.PC;
    cpu.Step();
    // Tested before the trap, so a halted CPU counts as jammed even if its PC has not moved.
    if (cpu.Jammed()) {
      result.Outcome = RawOutcome::Jammed;
      break;
    }
    if (cpu.PC == before) {
      result.Outcome = RawOutcome::Trapped;
      break;
    }
  }
  result.Pc = cpu.PC;
  result.Cycles = cpu.Cycles;
  return result;
}

RawResult RunRawFile(const std::string& path, const RawRunOptions& options) {
  RawResult result;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    result.Error = "cannot open " + path;
    return result;
  }
  // One byte more than RAM holds, so that an oversized file is seen as such.
  std::vector<uint8_t> data(0x10001);
  const size_t size = std::fread(data.data(), 1, data.size(), file.get());
  if (std::ferror(file.get())) {
    result.Error = "cannot read " + path;
    return result;
  }
  // Cut to what was read, or the zeros behind a short file would count as part of the image.
  data.resize(size);
  return RunRaw(data, options);
}

const char* RawOutcomeName(RawOutcome outcome) {
  switch (outcome) {
    case RawOutcome::Trapped:
      return "trapped";
    case RawOutcome::Jammed:
      return "jammed";
    case RawOutcome::CycleLimit:
      return "cycle limit";
    case RawOutcome::BadInput:
      return "bad input";
  }
  return "?";
}

}  // namespace emulator
