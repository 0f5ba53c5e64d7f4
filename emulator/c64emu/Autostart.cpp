#include "emulator/c64emu/Autostart.h"

#include <cstdio>
#include <iostream>

#include "emulator/host/FrameOutput.h"

namespace c64emu {
namespace {

constexpr const char* LoadCommand = "LOAD\"*\",8,1";
// Emulated frames to wait for BASIC to start and for a load to end before giving up.
constexpr int BootFrames = 50 * 20, LoadFrames = 50 * 120;
// Frames after a reset within which the KERNAL has surely cleared the zero page.
constexpr int SettleFrames = 5;

// Whether a line reading READY. stands below the last line that starts with `after` (or
// anywhere when `after` is empty) on the text screen.
bool ReadyBelow(const std::string& screen, const std::string& after) {
  size_t from = 0;
  if (!after.empty()) {
    from = screen.rfind(after);
    if (from == std::string::npos) return false;
  }
  return screen.find("READY.", from) != std::string::npos;
}

void PutWord(emulator::C64Board& board, uint16_t address, uint16_t value) {
  board.Memory.Ram[address] = uint8_t(value);
  board.Memory.Ram[address + 1] = uint8_t(value >> 8);
}

}  // namespace

bool ParseProgramFile(const std::vector<uint8_t>& file, ProgramFile& program, std::string* error) {
  if (file.size() < 3) {
    if (error) *error = "a program file needs a load address and at least one byte";
    return false;
  }
  const size_t start = file[0] | file[1] << 8;
  const size_t end = start + file.size() - 2;
  if (end > 0x10000) {
    if (error) *error = "the program runs past the end of memory";
    return false;
  }
  program.Start = uint16_t(start);
  program.End = uint16_t(end);  // 0x10000 wraps to 0: a program that fills memory to the top
  program.Bytes.assign(file.begin() + 2, file.end());
  return true;
}

void Autostart::StartDisk() {
  State = Step::WaitReady;
  Disk = true;
  FramesWaited = 0;
}

void Autostart::StartProgram(ProgramFile program) {
  State = Step::WaitReady;
  Disk = false;
  Program = std::move(program);
  FramesWaited = 0;
}

void Autostart::Frame(emulator::C64Board& board, KeyTyper& typer) {
  if (State == Step::Idle || !typer.Idle()) return;
  ++FramesWaited;
  const std::string screen = emulator::ScreenText(board);
  if (State == Step::WaitReady) {
    // After a reset the screen before it still says READY. for a while: BASIC is ready once
    // the KERNAL has cleared memory's first page and BASIC has set where its program starts.
    const bool basicSet = board.Memory.Ram[0x2C] != 0;
    if (FramesWaited > SettleFrames && basicSet && ReadyBelow(screen, "")) {
      Finish(board, typer);
    } else if (FramesWaited > BootFrames) {
      Tell("BASIC did not say READY.; nothing started");
      State = Step::Idle;
    }
    return;
  }
  // Waiting for the load to end: RUN after READY., nothing after an error.
  const size_t command = screen.rfind(LoadCommand);
  if (command != std::string::npos && screen.find("ERROR", command) != std::string::npos) {
    Tell("the disk's first program did not load");
    State = Step::Idle;
  } else if (ReadyBelow(screen, LoadCommand)) {
    typer.Type("RUN\n");
    State = Step::Idle;
  } else if (FramesWaited > LoadFrames) {
    Tell("the load did not end; not started");
    State = Step::Idle;
  }
}

void Autostart::Finish(emulator::C64Board& board, KeyTyper& typer) {
  FramesWaited = 0;
  if (Disk) {
    typer.Type(std::string(LoadCommand) + "\n");
    State = Step::WaitLoaded;
    return;
  }
  State = Step::Idle;
  if (PlaceProgram(board, Program)) {
    typer.Type("RUN\n");
    return;
  }
  char range[40];
  std::snprintf(range, sizeof range, "$%04X-$%04X", Program.Start, uint16_t(Program.End - 1));
  Tell(std::string("machine code at ") + range + "; start it with SYS " + std::to_string(Program.Start));
  typer.Type("SYS" + std::to_string(Program.Start));
}

bool PlaceProgram(emulator::C64Board& board, const ProgramFile& program) {
  auto& ram = board.Memory.Ram;
  std::copy(program.Bytes.begin(), program.Bytes.end(), ram.begin() + program.Start);
  const uint16_t basicStart = uint16_t(ram[0x2B] | ram[0x2C] << 8);
  if (program.Start != basicStart) return false;
  // As LOAD leaves a BASIC program: its variables start right after it.
  for (uint16_t pointer : {0x2D, 0x2F, 0x31, 0xAE}) PutWord(board, pointer, program.End);
  return true;
}

void Autostart::Tell(const std::string& text) {
  if (Report)
    Report(text);
  else
    std::cerr << "c64emu: " << text << "\n";
}

}  // namespace c64emu
