#pragma once
// Starts what the user gave the program, as a person would at the keyboard, once BASIC says
// READY.: a disk in drive 8 with LOAD"*",8,1 and, when that load ended at READY., RUN; a program
// file put into memory where LOAD would put it, then RUN for a BASIC program, or SYS and its
// address typed (without RETURN) for machine code.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emulator/c64emu/KeyTyper.h"
#include "emulator/chips/C64Board.h"

namespace c64emu {

// Where a program file goes and how it starts.
struct ProgramFile {
  uint16_t Start = 0, End = 0;  // End: one past its last byte
  std::vector<uint8_t> Bytes;   // without the two address bytes
};

// Reads a program file's bytes: its first two bytes are the load address. False with a
// message when it is shorter than three bytes or would run past the end of memory.
bool ParseProgramFile(const std::vector<uint8_t>& file, ProgramFile& program, std::string* error);

// Puts the program into memory as LOAD leaves it (a BASIC program at BASIC's start with its
// variables after it); true when it is a BASIC program.
bool PlaceProgram(emulator::C64Board& board, const ProgramFile& program);

class Autostart {
 public:
  // Where its notices go (a load that failed, say); the terminal when not set.
  void SetReport(std::function<void(const std::string&)> report) { Report = std::move(report); }
  // Runs LOAD"*",8,1 and RUN once BASIC is ready.
  void StartDisk();
  // Puts the program into memory once BASIC is ready and starts it (see above).
  void StartProgram(ProgramFile program);
  bool Active() const { return State != Step::Idle; }
  void Cancel() { State = Step::Idle; }
  // Once a frame: looks at the screen and types into `typer`.
  void Frame(emulator::C64Board& board, KeyTyper& typer);

 private:
  enum class Step { Idle, WaitReady, WaitLoaded };
  void Finish(emulator::C64Board& board, KeyTyper& typer);
  void Tell(const std::string& text);

  std::function<void(const std::string&)> Report;

  Step State = Step::Idle;
  bool Disk = false;
  ProgramFile Program;
  int FramesWaited = 0;
};

}  // namespace c64emu
