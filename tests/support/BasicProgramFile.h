#pragma once
// A BASIC program as the C64 saves it, for tests that load or run one: the load address, then
// each line's link, number, already tokenised text and end byte, then the end of the program.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/LittleEndian.h"

namespace testsupport {

inline std::vector<uint8_t> BasicProgramFile(uint16_t address,
                                             const std::vector<std::pair<int, std::string>>& lines) {
  std::vector<uint8_t> file;
  platform::AppendLittleEndian(file, address, 2);
  for (const auto& [number, text] : lines) {
    const auto next = static_cast<uint16_t>(address + 4 + text.size() + 1);
    platform::AppendLittleEndian(file, next, 2);
    platform::AppendLittleEndian(file, static_cast<uint16_t>(number), 2);
    file.insert(file.end(), text.begin(), text.end());
    file.push_back(0);
    address = next;
  }
  file.insert(file.end(), {0, 0});
  return file;
}

}  // namespace testsupport
