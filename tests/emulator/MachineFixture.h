#pragma once
// A C64 board running one of our test KERNALs (a program assembled at build time), with
// an empty BASIC ROM and a generated character ROM pattern.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emulator/chips/C64Board.h"

namespace emulator::test {

// A character ROM pattern that differs for every character and row.
inline uint8_t CharacterRomByte(int index) {
  return static_cast<uint8_t>((index * 37) ^ (index >> 3) ^ 0x5A);
}

inline std::vector<uint8_t> LoadTestKernal(const std::string& program) {
  std::ifstream in(std::string(EMULATOR_TEST_ROM_DIR "/") + program + ".rom", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MachineTest : public ::testing::Test {
 protected:
  static constexpr uint8_t BasicFill = 0xBA;

  void Boot(const std::string& program) {
    Kernal = LoadTestKernal(program);
    ASSERT_EQ(Kernal.size(), 8192u) << program;
    Basic.fill(BasicFill);
    for (int i = 0; i < 4096; ++i) Character[i] = CharacterRomByte(i);
    std::string error;
    ASSERT_TRUE(Board->SetRoms({Basic, Kernal, Character}, &error)) << error;
    Board->Reset();
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) Board->RunFrame();
  }
  uint8_t& Ram(uint16_t address) { return Board->Memory.Ram[address]; }
  uint8_t Pixel(int column, int rasterLine) const {
    return Board->Frame()[(rasterLine - Vic6569::FirstFrameLine) * Vic6569::FrameWidth + column];
  }

  std::unique_ptr<C64Board> Board = std::make_unique<C64Board>();
  std::array<uint8_t, 8192> Basic{};
  std::vector<uint8_t> Kernal;
  std::array<uint8_t, 4096> Character{};
};

// Runs the setup program: it stores every (address, value) pair, in order, then idles.
class SetupTest : public MachineTest {
 protected:
  void Poke(uint16_t address, uint8_t value) { Pokes.push_back({address, value}); }
  void RunSetup(int frames = 2) {
    size_t at = 0x0300;
    for (auto [address, value] : Pokes) {
      Ram(static_cast<uint16_t>(at++)) = static_cast<uint8_t>(address);
      Ram(static_cast<uint16_t>(at++)) = static_cast<uint8_t>(address >> 8);
      Ram(static_cast<uint16_t>(at++)) = value;
    }
    Ram(static_cast<uint16_t>(at + 1)) = 0;
    ASSERT_LE(at, 0x03FDu) << "too many register writes for the table";
    Boot("setup");
    RunFrames(frames);
  }
  std::vector<std::pair<uint16_t, uint8_t>> Pokes;
};

}  // namespace emulator::test
