#pragma once
// Talks to a Drive1541 the way the KERNAL's LOAD, SAVE, OPEN, PRINT#, INPUT# and CLOSE do on
// the serial bus, for the DOS tests.
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/drive/Drive1541.h"

namespace emulator::test {

struct DriveBus {
  explicit DriveBus(Drive1541& drive) : Drive(drive) {}

  void Open(int channel, const std::string& name) {
    Drive.Listen();
    Drive.Second(static_cast<uint8_t>(0xF0 | channel));
    for (char c : name) Drive.Ciout(static_cast<uint8_t>(c));
    Drive.Unlisten();
  }
  void Close(int channel) {
    Drive.Listen();
    Drive.Second(static_cast<uint8_t>(0xE0 | channel));
    Drive.Unlisten();
  }
  // Everything the channel sends; `answered` false when the drive did not answer at all.
  std::vector<uint8_t> Read(int channel, bool* answered = nullptr) {
    std::vector<uint8_t> data;
    Drive.Talk();
    Drive.Tksa(static_cast<uint8_t>(0x60 | channel));
    uint8_t byte = 0;
    bool last = false, any = false;
    while (!last && Drive.Acptr(byte, last)) {
      data.push_back(byte);
      any = true;
    }
    Drive.Untalk();
    if (answered) *answered = any;
    return data;
  }
  void Write(int channel, const std::vector<uint8_t>& data) {
    Drive.Listen();
    Drive.Second(static_cast<uint8_t>(0x60 | channel));
    for (uint8_t b : data) Drive.Ciout(b);
    Drive.Unlisten();
  }
  // LOAD"name",8: open on channel 0, read, close.
  std::vector<uint8_t> Load(const std::string& name, bool* answered = nullptr) {
    Open(0, name);
    std::vector<uint8_t> data = Read(0, answered);
    Close(0);
    return data;
  }
  // SAVE"name",8: open on channel 1, send, close.
  void Save(const std::string& name, const std::vector<uint8_t>& data) {
    Open(1, name);
    Write(1, data);
    Close(1);
  }
  void Command(const std::string& command) {
    Drive.Listen();
    Drive.Second(0x6F);
    for (char c : command) Drive.Ciout(static_cast<uint8_t>(c));
    Drive.Ciout('\r');
    Drive.Unlisten();
  }
  // INPUT#15 of the whole status line, without its CR.
  std::string Status() {
    const std::vector<uint8_t> bytes = Read(15);
    std::string text(bytes.begin(), bytes.end());
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
  }

  Drive1541& Drive;
};

// A BASIC program as LIST shows it: line number, a space, the text (no tokens expected).
inline std::vector<std::string> ListProgram(const std::vector<uint8_t>& program) {
  std::vector<std::string> lines;
  size_t at = 2;
  while (at + 4 <= program.size() && (program[at] | program[at + 1])) {
    std::string line = std::to_string(program[at + 2] | program[at + 3] << 8) + " ";
    at += 4;
    while (at < program.size() && program[at]) line += static_cast<char>(program[at++]);
    ++at;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace emulator::test
