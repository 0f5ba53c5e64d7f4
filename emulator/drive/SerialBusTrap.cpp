/*
 * Replaces the KERNAL's serial bus routines for the emulated drive with direct calls to it. Serve
 * has two states: with no routine running it looks for an entry address and lets Start make the
 * drive call and set the end time; with one running it holds the CPU at the entry until that time,
 * then Finish delivers the results and returns to the caller. The drive has thus acted at the
 * start, while the program sees the outcome at the end.
 */
#include "emulator/drive/SerialBusTrap.h"

#include "emulator/chips/C64Board.h"
#include "emulator/drive/Drive1541.h"

namespace emulator {

namespace {

constexpr uint8_t StatusEoi = 0x40, StatusTimeoutRead = 0x02;
constexpr uint8_t HiramLine = 0x02;  // the KERNAL is banked in while HIRAM is high

}  // namespace

SerialBusTrap::Routine SerialBusTrap::RoutineAt(uint16_t pc) {
  switch (pc) {
    case Talk:
      return Routine::Talk;
    case Listen:
      return Routine::Listen;
    case Second:
      return Routine::Second;
    case Tksa:
      return Routine::Tksa;
    case Ciout:
      return Routine::Ciout;
    case Untalk:
      return Routine::Untalk;
    case Unlisten:
      return Routine::Unlisten;
    case Acptr:
      return Routine::Acptr;
    default:
      return Routine::None;
  }
}

void SerialBusTrap::Reset() {
  Running = Routine::None;
  Addressed = false;
  Pacing.Reset();
  Drive.Reset();
}

bool SerialBusTrap::Serve(C64Board& board) {
  auto& cpu = board.Cpu;
  if (Running != Routine::None) {
    // The stack pointer has to match too: the same address at another stack depth is not the call
    // that was started.
    if (cpu.PC == EntryPc && cpu.S == EntryStack) {
      if (board.Cycle >= DoneAt) {
        Finish(board);
      } else {
        cpu.Wait();
      }
      return true;
    }
    // Elsewhere: an interrupt handler runs, and the routine goes on when it returns. A new
    // call to a bus routine means the old one was left (the stack was reset).
    if (RoutineAt(cpu.PC) == Routine::None) return false;
    Running = Routine::None;
    Drive.TransferRunning = false;
  }
  // With the KERNAL banked out, these addresses belong to whatever the program keeps in RAM there.
  if (!(board.Memory.BankLines() & HiramLine)) return false;
  const Routine routine = RoutineAt(cpu.PC);
  if (routine == Routine::None || !Start(board, routine)) return false;
  cpu.Wait();
  return true;
}

bool SerialBusTrap::Start(C64Board& board, Routine routine) {
  const uint8_t a = board.Cpu.A;
  if (routine == Routine::Talk || routine == Routine::Listen) {
    Addressed = a == Drive1541::DeviceNumber && Drive.PoweredOn;
  }
  // The other routines carry no device number and go by the last TALK or LISTEN. Returning false
  // lets the ROM code run.
  if (!Addressed || !Drive.PoweredOn) return false;

  const uint64_t now = board.Cycle;
  const bool fast = Drive.FastLoad;
  SetA = false;
  StatusBits = 0;
  // The time for a command byte, kept unless a case below sets another.
  DoneAt = Pacing.AtnByte(now, fast);
  switch (routine) {
    case Routine::Talk:
      Drive.Talk();
      break;
    case Routine::Listen:
      Drive.Listen();
      break;
    case Routine::Second:
      Drive.Second(a);
      break;
    case Routine::Tksa:
      Drive.Tksa(a);
      break;
    case Routine::Ciout:
      Drive.Ciout(a);
      DoneAt = Pacing.DataByte(now, fast);
      break;
    case Routine::Untalk:
      Drive.Untalk();
      Addressed = false;
      break;
    case Routine::Unlisten:
      // Opening a file or running a command: the drive reads the directory first.
      if (Drive.Unlisten()) DoneAt = Pacing.AtnByte(now, fast, DrivePacing::OpenCycles);
      Addressed = false;
      break;
    case Routine::Acptr: {
      uint8_t byte = 0;
      bool last = false;
      // Only this routine returns a value in A; the others leave A and its flags alone.
      SetA = true;
      if (Drive.Acptr(byte, last)) {
        ResultA = byte;
        StatusBits = last ? StatusEoi : 0;
        DoneAt = Pacing.DataByte(now, fast);
      } else {
        ResultA = 0x0D;
        StatusBits = StatusEoi | StatusTimeoutRead;
      }
      break;
    }
    case Routine::None:
      return false;
  }
  Running = routine;
  EntryPc = board.Cpu.PC;
  EntryStack = board.Cpu.S;
  Drive.TransferRunning = true;
  return true;
}

void SerialBusTrap::Finish(C64Board& board) {
  auto& cpu = board.Cpu;
  auto& ram = board.Memory.Ram;
  using Cpu = decltype(board.Cpu);
  if (SetA) {
    cpu.A = ResultA;
    cpu.P = static_cast<uint8_t>((cpu.P & ~(Cpu::FlagN | Cpu::FlagZ)) | (ResultA & Cpu::FlagN) |
                                 (ResultA ? 0 : Cpu::FlagZ));
  }
  // Added to the bits already there, so an earlier error stays visible in ST.
  ram[StatusAddress] |= StatusBits;
  cpu.P &= static_cast<uint8_t>(~Cpu::FlagC);
  // RTS: the return address is on the stack (always RAM), minus one.
  const uint8_t lo = ram[0x100 | static_cast<uint8_t>(cpu.S + 1)];
  const uint8_t hi = ram[0x100 | static_cast<uint8_t>(cpu.S + 2)];
  cpu.S = static_cast<uint8_t>(cpu.S + 2);
  // Low byte $34 and high byte $12 on the stack lead to $1235. The casts above wrap the stack
  // pointer within page 1.
  cpu.PC = static_cast<uint16_t>((lo | hi << 8) + 1);
  Running = Routine::None;
  Drive.TransferRunning = false;
  cpu.Wait();
}

}  // namespace emulator
