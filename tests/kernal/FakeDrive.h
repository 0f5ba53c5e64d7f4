#pragma once
// A disk drive for the KERNAL tests that serves the serial bus calls at their entry
// points (TALK $ED09 ... ACPTR $EE13) the way a drive emulation's trap does: when the CPU
// reaches one, the drive does the call's work and returns to the caller.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "emulator/chips/C64Board.h"

namespace kernaltest {

class FakeDrive {
 public:
  explicit FakeDrive(int device) : Device(device) {}

  // Runs one frame, serving the bus calls the CPU makes.
  void RunFrame(emulator::C64Board& board) {
    board.Vic.FrameReady = false;
    while (!board.Vic.FrameReady) {
      if (Serve(board)) continue;
      board.Cpu.Step();
    }
  }

  std::map<std::string, std::vector<uint8_t>> Files;
  std::vector<std::string> Log;  // the calls, as "LISTEN 8", "SECOND F0", ...

 private:
  bool Serve(emulator::C64Board& board) {
    auto& cpu = board.Cpu;
    uint8_t& status = board.Memory.Ram[0x90];
    switch (cpu.PC) {
      case 0xED09:  // TALK
      case 0xED0C:  // LISTEN
        Log.push_back((cpu.PC == 0xED09 ? "TALK " : "LISTEN ") + std::to_string(cpu.A));
        Addressed = cpu.A == Device;
        Talking = cpu.PC == 0xED09;
        if (!Addressed) status |= 0x80;
        break;
      case 0xEDB9:  // SECOND
      case 0xEDC7:  // TKSA
        Log.push_back(Hex(cpu.PC == 0xEDB9 ? "SECOND " : "TKSA ", cpu.A));
        if (Addressed) Command(cpu.A);
        break;
      case 0xEDDD:  // CIOUT
        if (Addressed) Incoming.push_back(cpu.A);
        break;
      case 0xEDEF:  // UNTLK
      case 0xEDFE:  // UNLSN
        Log.push_back(cpu.PC == 0xEDEF ? "UNTLK" : "UNLSN");
        if (Addressed && cpu.PC == 0xEDFE) EndListen();
        Addressed = false;
        break;
      case 0xEE13: {  // ACPTR
        auto& data = Channels[Channel];
        if (!Addressed || !Talking || Position[Channel] >= data.size()) {
          status |= 0x42;
          cpu.A = 0x0D;
        } else {
          cpu.A = data[Position[Channel]++];
          if (Position[Channel] == data.size()) status |= 0x40;
        }
        break;
      }
      default:
        return false;
    }
    // return to the caller, as RTS does, with carry clear
    uint16_t ret = static_cast<uint16_t>(board.Memory.Ram[0x100 + uint8_t(cpu.S + 1)] |
                                         board.Memory.Ram[0x100 + uint8_t(cpu.S + 2)] << 8);
    cpu.S = static_cast<uint8_t>(cpu.S + 2);
    cpu.PC = static_cast<uint16_t>(ret + 1);
    cpu.P &= static_cast<uint8_t>(~emulator::Cpu6510<emulator::C64Board>::FlagC);
    return true;
  }

  static std::string Hex(const char* name, uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return name + std::string(text);
  }

  void Command(uint8_t command) {
    Channel = command & 0x0F;
    Mode = command & 0xF0;
    Incoming.clear();
    if (Mode == 0xE0) {
      if (Saving.count(Channel)) Files[Saving[Channel]] = Channels[Channel];
      Saving.erase(Channel);
      Channels.erase(Channel);
    }
  }

  void EndListen() {
    if (Mode == 0xF0) {  // the file name of an OPEN
      std::string name(Incoming.begin(), Incoming.end());
      if (Channel == 1) {
        Saving[Channel] = name;
        Channels[Channel].clear();
      } else {
        auto file = Files.find(name);
        Channels[Channel] = file == Files.end() ? std::vector<uint8_t>{} : file->second;
        Position[Channel] = 0;
      }
    } else if (Mode == 0x60) {
      auto& data = Channels[Channel];
      data.insert(data.end(), Incoming.begin(), Incoming.end());
    }
    Incoming.clear();
  }

  int Device;
  bool Addressed = false, Talking = false;
  uint8_t Channel = 0, Mode = 0;
  std::vector<uint8_t> Incoming;
  std::map<int, std::vector<uint8_t>> Channels;
  std::map<int, size_t> Position;
  std::map<int, std::string> Saving;
};

}  // namespace kernaltest
