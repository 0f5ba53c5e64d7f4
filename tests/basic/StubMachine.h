#pragma once
// The BASIC ROM on the emulator core with the stub KERNAL: lines typed through CHRIN,
// everything printed through CHROUT collected as text.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emulator/chips/C64Board.h"

namespace basic::test {

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StubMachine {
 public:
  static constexpr uint16_t Transcript = 0xC000;
  static constexpr uint16_t Script = 0xC800;
  static constexpr uint16_t ScriptEnd = 0xCFF0;
  static constexpr uint16_t DoneFlag = 0xCFFF;

  // Types the lines (each ends with RETURN), runs until all are read or the frame
  // limit passes, and returns the transcript (input echoed, CR as '\n').
  std::string Run(const std::string& lines, int maxFrames = 3000) {
    auto basic = ReadFile(std::string(BASIC_ROM_DIR "/basic.bin"));
    auto kernal = ReadFile(BASIC_STUB_KERNAL);
    EXPECT_EQ(basic.size(), 8192u);
    EXPECT_EQ(kernal.size(), 8192u);
    std::array<uint8_t, 4096> character{};
    std::string error;
    EXPECT_TRUE(Board->SetRoms({basic, kernal, character}, &error)) << error;
    uint16_t at = Script;
    for (char c : lines) {
      if (at >= ScriptEnd) break;
      Board->Memory.Ram[at++] = c == '\n' ? 13 : static_cast<uint8_t>(c);
    }
    Board->Memory.Ram[at] = 0;
    Board->Reset();
    for (Frames = 0; Frames < maxFrames && Board->Memory.Ram[DoneFlag] == 0; ++Frames) Board->RunFrame();
    std::string out;
    for (uint16_t a = Transcript; a < Script && Board->Memory.Ram[a] != 0; ++a) {
      uint8_t c = Board->Memory.Ram[a];
      out += c == 13 ? '\n' : c == 0x1D ? ' ' : static_cast<char>(c);  // cursor right: a gap
    }
    return out;
  }
  // The output of one direct-mode line: what follows its echo, up to "READY.".
  std::string Direct(const std::string& line) {
    std::string out = Run(line + "\n");
    size_t at = out.find(line + "\n");
    if (at == std::string::npos) return "<no echo>";
    at += line.size() + 1;
    size_t end = out.find("READY.\n", at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  bool Finished() const { return Board->Memory.Ram[DoneFlag] != 0; }

  std::unique_ptr<emulator::C64Board> Board = std::make_unique<emulator::C64Board>();
  int Frames = 0;
};

}  // namespace basic::test
