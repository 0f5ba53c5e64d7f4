#pragma once
// The whole machine with the project's own ROMs: text is typed through the KERNAL's key
// buffer, as the editor would receive it, and the screen is read back as text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "StubMachine.h"
#include "emulator/chips/C64Board.h"
#include "emulator/drive/D64Image.h"
#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/DiskDirectory.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/Drive1541.h"
#include "emulator/drive/SerialBusTrap.h"
#include "tests/kernal/FakeDrive.h"

namespace basic::test {

class BoardMachine {
 public:
  static constexpr uint16_t KeyBuffer = 0x0277, KeyCount = 0x00C6;

  BoardMachine() {
    auto basic = ReadFile(std::string(BASIC_ROM_DIR "/basic.bin"));
    auto kernal = ReadFile(std::string(BASIC_ROM_DIR "/kernal.bin"));
    auto character = ReadFile(std::string(BASIC_ROM_DIR "/char.bin"));
    std::string error;
    EXPECT_TRUE(Board->SetRoms({basic, kernal, character}, &error)) << error;
    Board->Reset();
    RunFrames(120);
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) RunFrame();
  }
  void RunFrame() {
    if (Drive) {
      Drive->RunFrame(*Board);
    } else {
      Board->RunFrame();
    }
  }
  // Drive 8 as the emulator runs it (the DOS-level 1541 on the serial bus trap, without its
  // pacing), with a freshly formatted disk in a file at `path`, holding `programs` (name, bytes
  // with the load address).
  void AttachDrive(const std::string& path,
                   const std::vector<std::pair<std::string, std::vector<uint8_t>>>& programs = {}) {
    emulator::D64Image image;
    std::string id = "01";
    emulator::DiskDirectory(image).Format("BASIC TEST", &id);
    for (const auto& [name, bytes] : programs)
      ASSERT_EQ(emulator::SaveDiskFile(image, name, emulator::FileKind::Prg, bytes, false), 0);
    std::string error;
    ASSERT_TRUE(emulator::WriteD64File(path, image, &error)) << error;
    Disk = std::make_unique<emulator::Drive1541>();
    ASSERT_TRUE(Disk->LoadRom(ReadFile(std::string(BASIC_ROM_DIR "/1541.bin")), &error)) << error;
    ASSERT_TRUE(Disk->Insert(path, &error)) << error;
    Disk->FastLoad = true;
    Trap = std::make_unique<emulator::SerialBusTrap>(*Disk);
    Board->BusTrap = Trap.get();
  }
  uint8_t& Ram(uint16_t address) { return Board->Memory.Ram[address]; }

  // Feeds PETSCII text into the key buffer, ten keys at a time, waiting (up to
  // `maxFrames` per batch) until the machine has taken them.
  void Type(std::string_view text, int maxFrames = 600) {
    while (!text.empty()) {
      size_t n = std::min<size_t>(text.size(), 10);
      for (size_t i = 0; i < n; ++i)
        Ram(static_cast<uint16_t>(KeyBuffer + i)) = static_cast<uint8_t>(text[i]);
      Ram(KeyCount) = static_cast<uint8_t>(n);
      text.remove_prefix(n);
      for (int f = 0; f < maxFrames && Ram(KeyCount) != 0; ++f) RunFrame();
    }
    RunFrames(5);
  }
  // Types the line and RETURN, then gives the machine `frames` to work.
  void Enter(std::string_view line, int frames = 60) {
    Type(std::string(line) + "\r");
    RunFrames(frames);
  }

  // Screen rows as text (screen codes of letters, digits, punctuation; others '.').
  std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 40; ++column) {
      uint8_t code = Ram(static_cast<uint16_t>(0x0400 + row * 40 + column)) & 0x7F;
      text += code < 32   ? "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"[code]
              : code < 64 ? static_cast<char>(code)
                          : '.';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string Screen() {
    std::string text;
    for (int row = 0; row < 25; ++row) text += Row(row) + "\n";
    return text;
  }
  // The row holding the cursor.
  int CursorRow() { return Ram(0xD6); }

  std::unique_ptr<emulator::C64Board> Board = std::make_unique<emulator::C64Board>();
  std::unique_ptr<kernaltest::FakeDrive> Drive;  // serves device 8 when set
  std::unique_ptr<emulator::Drive1541> Disk;     // or the real drive (AttachDrive)
  std::unique_ptr<emulator::SerialBusTrap> Trap;
};

}  // namespace basic::test
