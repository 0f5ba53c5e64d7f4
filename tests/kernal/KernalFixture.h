#pragma once
// The real board with our KERNAL and character ROM and the stand-in BASIC of this
// folder; keys are typed through the keyboard matrix as a user would.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/chips/C64Board.h"
#include "tests/kernal/FakeDrive.h"

namespace kernaltest {

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KernalTest : public ::testing::Test {
 protected:
  static constexpr uint16_t LineBuffer = 0x0200, LineLength = 0x02A7, LineCount = 0x02A8, GoVector = 0x02A9,
                            WarmCount = 0x02AD, IoDevice = 0x02B0, IoSecond = 0x02B1, IoVerify = 0x02B2,
                            IoNameLen = 0x02B3, SaveStart = 0x02B4, SaveEnd = 0x02B6, IoResult = 0x02B8,
                            ReadCount = 0x02BD, IoName = 0x02C0;

  void SetUp() override {
    Kernal = ReadFile(std::string(ROM_DIR "/kernal.bin"));
    Character = ReadFile(std::string(ROM_DIR "/char.bin"));
    Basic = ReadFile(std::string(KERNAL_TEST_DIR "/stubbasic.bin"));
    std::string error;
    ASSERT_TRUE(Board->SetRoms({Basic, Kernal, Character}, &error)) << error;
    Board->Reset();
    RunFrames(60);
  }

  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
      if (Drive) {
        Drive->RunFrame(*Board);
      } else {
        Board->RunFrame();
      }
    }
  }
  // Parameters for the stand-in BASIC's L, S and R commands.
  void SetFile(int device, int secondary, std::string_view name) {
    Ram(IoDevice) = static_cast<uint8_t>(device);
    Ram(IoSecond) = static_cast<uint8_t>(secondary);
    Ram(IoNameLen) = static_cast<uint8_t>(name.size());
    for (size_t i = 0; i < name.size(); ++i)
      Ram(static_cast<uint16_t>(IoName + i)) = static_cast<uint8_t>(name[i]);
  }
  // Result of the last L/S/R: A, carry, X, Y, ST.
  uint8_t ResultA() { return Ram(IoResult); }
  bool ResultCarry() { return Ram(IoResult + 1) & 1; }
  uint16_t ResultXY() { return static_cast<uint16_t>(Ram(IoResult + 2) | Ram(IoResult + 3) << 8); }
  uint8_t ResultStatus() { return Ram(IoResult + 4); }
  // Holds the keys down for a few frames, then lets go and waits.
  void Press(std::initializer_list<emulator::C64Key> keys, int holdFrames = 3) {
    for (auto k : keys) Board->Keyboard.Press(k);
    RunFrames(holdFrames);
    for (auto k : keys) Board->Keyboard.Release(k);
    RunFrames(2);
  }
  void PressNamed(std::string_view name, int holdFrames = 3) {
    Press({*emulator::KeyByName(name)}, holdFrames);
  }
  void Type(std::string_view text) {
    for (char c : text) {
      auto stroke = emulator::KeyForCharacter(c);
      ASSERT_TRUE(stroke) << "cannot type '" << c << "'";
      if (stroke->Shift) {
        Press({emulator::LeftShiftKey, stroke->Key});
      } else {
        Press({stroke->Key});
      }
    }
  }
  uint8_t& Ram(uint16_t address) { return Board->Memory.Ram[address]; }

  // One screen row as text: screen codes of letters, digits and punctuation as ASCII,
  // anything else as '.'; trailing blanks dropped.
  std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 40; ++column)
      text += ScreenChar(Ram(static_cast<uint16_t>(0x0400 + row * 40 + column)));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static char ScreenChar(uint8_t code) {
    code &= 0x7F;
    if (code < 32) return "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"[code];
    if (code < 64) return static_cast<char>(code);
    return '.';
  }
  std::string Screen() {
    std::string text;
    for (int row = 0; row < 25; ++row) text += Row(row) + "\n";
    return text;
  }
  // The row where `text` starts a row, or -1.
  int FindRow(std::string_view text) {
    for (int row = 0; row < 25; ++row) {
      if (Row(row).rfind(text, 0) == 0) return row;
    }
    return -1;
  }
  std::string LastLine() {
    return std::string(reinterpret_cast<const char*>(&Ram(LineBuffer)), Ram(LineLength));
  }

  std::unique_ptr<FakeDrive> Drive;  // drive 8 when a test attaches one
  std::unique_ptr<emulator::C64Board> Board = std::make_unique<emulator::C64Board>();
  std::vector<uint8_t> Kernal, Basic, Character;
};

}  // namespace kernaltest
