/*
 * Wires the drive's processor to its memory, two VIAs, the serial bus and the disk mechanics.
 * RunUntil steps the processor up to a given cycle, but holds back an instruction whose access to
 * VIA 1 would come at that cycle or later, so that it meets the bus as it is then.
 * Via1AccessOffset finds this out by decoding the next opcode without running it. The two port
 * classes translate between VIA pins and the bus or the mechanics, and hold a pointer back to the
 * board.
 */
#include "emulator/drive/hardware/DriveBoard.h"

#include <algorithm>
#include <cstring>

#include "emulator/drive/hardware/SerialBusWires.h"

namespace emulator {

namespace {

// The DOS-level drive's ROM starts with this; it holds texts, no code for a processor.
constexpr char DosLevelSignature[] = "C64SHOW 1541 ROM";
constexpr uint8_t DosLevelLayout = 1;

enum class Mode : uint8_t { None, Abs, AbsX, AbsY, IndX, IndY };
enum class Kind : uint8_t { Read, Write, Modify };

// The memory operand of an opcode, from the 6502's regular opcode layout.
Mode ModeOf(uint8_t op) {
  // An opcode splits into bits aaabbbcc: $AD (LDA absolute) is 101 011 01, so bbb is 3 and the
  // mode is Abs.
  const int cc = op & 3, bbb = (op >> 2) & 7, aaa = op >> 5;
  switch (bbb) {
    case 0:
      return (cc & 1) ? Mode::IndX : Mode::None;
    case 3:
      if (op == 0x20 || op == 0x4C || op == 0x6C) return Mode::None;  // jumps
      return Mode::Abs;
    case 4:
      return (cc & 1) ? Mode::IndY : Mode::None;
    case 6:
      return (cc & 1) ? Mode::AbsY : Mode::None;
    case 7:
      if (cc >= 2 && (aaa == 4 || aaa == 5)) return Mode::AbsY;  // SHX, LDX, SHA, LAX
      if (cc == 0 && aaa == 4) return Mode::Abs;                  // SHY: close enough
      return Mode::AbsX;
    // Zero page, immediate, implied and branch forms: none has a data operand that can lie at VIA
    // 1.
    default:
      return Mode::None;
  }
}

Kind KindOf(uint8_t op) {
  const int cc = op & 3, aaa = op >> 5;
  // $8D (STA) has aaa 4 and writes; $EE (INC) has aaa 7 and cc 2 and modifies; $AE (LDX) has aaa 5
  // and only reads.
  if (aaa == 4) return Kind::Write;
  if (cc >= 2 && aaa != 5) return Kind::Modify;
  return Kind::Read;
}

struct Access {
  Mode M;
  Kind K;
};

// A13 and A14 are not decoded, so $1800-$1BFF shows up again at $3800, $5800 and $7800.
constexpr bool IsVia1(uint16_t address) { return !(address & 0x8000) && (address & 0x1C00) == 0x1800; }

}  // namespace

DriveBoard::DriveBoard(int deviceNumber) : Device(deviceNumber) {
  BusLines.Board = this;
  DiskLines.Board = this;
  Via1.SetLines(&BusLines);
  Via2.SetLines(&DiskLines);
  Rom.fill(0xFF);
}

bool DriveBoard::LoadRom(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() != RomSize) {
    if (error) *error = "drive ROM: not 16384 bytes";
    return false;
  }
  // Tested before the copy, so a refused image leaves the present ROM in place.
  if (std::memcmp(bytes.data(), DosLevelSignature, sizeof DosLevelSignature - 1) == 0 &&
      bytes[sizeof DosLevelSignature - 1] == DosLevelLayout) {
    if (error) *error = "drive ROM: this ROM holds the DOS-level drive's texts and no DOS for the drive's processor";
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), Rom.begin());
  return true;
}

void DriveBoard::Reset() {
  Via1.Reset();
  Via2.Reset();
  Cpu.Reset();
}

uint8_t DriveBoard::Peek(uint16_t address) const {
  // The 16 KiB image appears twice, at $8000 and at $C000.
  if (address & 0x8000) return Rom[address & 0x3FFF];
  if ((address & 0x1800) == 0) return Ram[address & 0x07FF];
  if ((address & 0x1C00) == 0x1800) return Via1.Peek(address & 0x0F);
  if ((address & 0x1C00) == 0x1C00) return Via2.Peek(address & 0x0F);
  // Nothing answers here, so the high address byte is returned: $1234 reads as $12.
  return static_cast<uint8_t>(address >> 8);
}

// Gives the cycles from the opcode fetch to the access to VIA 1, or -1 when the next instruction
// makes none. LDA $1800 takes 4 cycles and reads in the last, so it gives 3.
int DriveBoard::Via1AccessOffset() const {
  const uint16_t pc = Cpu.PC;
  const uint8_t op = Peek(pc);
  const Mode mode = ModeOf(op);
  if (mode == Mode::None) return -1;
  const Kind kind = KindOf(op);
  // A modifying instruction counts up to its final write, two cycles after the read: INC $1800
  // gives 5.
  const int extra = kind == Kind::Modify ? 2 : 0;
  const uint16_t operand = static_cast<uint16_t>(Peek(static_cast<uint16_t>(pc + 1)) |
                                                 Peek(static_cast<uint16_t>(pc + 2)) << 8);
  uint16_t address = 0;
  int offset = 0;
  bool crossed = false;
  switch (mode) {
    case Mode::Abs:
      address = operand;
      offset = 3;
      break;
    case Mode::AbsX:
    case Mode::AbsY:
      address = static_cast<uint16_t>(operand + (mode == Mode::AbsX ? Cpu.X : Cpu.Y));
      crossed = ((address ^ operand) & 0xFF00) != 0;
      // Only a read that stays in its page saves the extra cycle: LDA $17FF,X with X = 1 crosses
      // into $1800 and gives 4.
      offset = (kind == Kind::Read && !crossed) ? 3 : 4;
      break;
    case Mode::IndX: {
      // The pointer wraps within the zero page: operand $FF with X = 2 takes the address from $01
      // and $02.
      const uint8_t pointer = static_cast<uint8_t>((operand & 0xFF) + Cpu.X);
      address = static_cast<uint16_t>(Ram[pointer] | Ram[static_cast<uint8_t>(pointer + 1)] << 8);
      offset = 5;
      break;
    }
    default: {  // IndY
      const uint8_t pointer = static_cast<uint8_t>(operand);
      const uint16_t base = static_cast<uint16_t>(Ram[pointer] | Ram[static_cast<uint8_t>(pointer + 1)] << 8);
      address = static_cast<uint16_t>(base + Cpu.Y);
      crossed = ((address ^ base) & 0xFF00) != 0;
      offset = (kind == Kind::Read && !crossed) ? 4 : 5;
      break;
    }
  }
  return IsVia1(address) ? offset + extra : -1;
}

void DriveBoard::RunUntil(uint64_t cycle) {
  while (Cpu.Cycles < cycle) {
    // No access of an instruction comes later than its 8th cycle: far enough from `cycle`,
    // nothing needs looking at.
    if (Bus && Cpu.Cycles + 8 >= cycle) {
      const int offset = Via1AccessOffset();
      // For cycle 100, LDA $1800 starting at 97 would read at 100 and has to wait for a call with
      // a later cycle; starting at 96 it reads at 99 and runs. The processor may therefore stop
      // short of the target.
      if (offset >= 0 && Cpu.Cycles + static_cast<uint64_t>(offset) >= cycle) return;
    }
    Cpu.Step();
  }
}

void DriveBoard::ByteReady() {
  // Byte ready pulses CA1 (which may latch port A) and, while CA2 lets it, the SO pin.
  Via2.SetCa1(false);
  Via2.SetCa1(true);
  if (Via2.Ca2Out()) Cpu.SetOverflow();
}

uint8_t DriveBoard::BusPort::PortB(uint8_t driven) {
  const SerialBusWires* bus = Board->Bus;
  // A set bit means a line pulled low. Bits 1, 3 and 4 are the drive's own outputs; the rest is
  // filled in from the bus, or from the board's own outputs when no bus is connected.
  uint8_t levels = static_cast<uint8_t>(driven & 0x1A);
  if (bus ? bus->DataLow() : Board->PullsData(false)) levels |= 0x01;
  if (bus ? bus->ClockLow() : Board->ClockOut) levels |= 0x04;
  if (bus && bus->AtnLow()) levels |= 0x80;
  // The device number sits in bits 5 and 6: 8 gives $00, 9 gives $20, 11 gives $60.
  levels |= static_cast<uint8_t>(((Board->Device - 8) & 3) << 5);
  return levels;
}

void DriveBoard::BusPort::OutputsChanged() {
  const uint8_t out = Board->Via1.OutputB();
  Board->DataOut = (out & 0x02) != 0;
  Board->ClockOut = (out & 0x08) != 0;
  Board->AtnAck = (out & 0x10) != 0;
}

uint8_t DriveBoard::DiskPort::PortA(uint8_t) { return Board->Mechanics.ReadLatch(); }

uint8_t DriveBoard::DiskPort::PortB(uint8_t driven) {
  // Bits 4 and 7 are inputs: bit 4 is set while the disk can be written, bit 7 is clear during a
  // SYNC.
  uint8_t levels = static_cast<uint8_t>(driven & 0x6F);
  if (!Board->Mechanics.WriteProtected()) levels |= 0x10;
  if (!Board->Mechanics.Sync()) levels |= 0x80;
  return levels;
}

// Runs for any change of the outputs and passes on all of them; an unchanged phase moves no head,
// and an unchanged write mode returns early. CB2 low selects writing.
void DriveBoard::DiskPort::OutputsChanged() {
  DriveBoard& b = *Board;
  const uint8_t out = b.Via2.OutputB();
  b.Mechanics.SetPhase(out & 3);
  b.Motor = (out & 0x04) != 0;
  b.Mechanics.SetDensity((out >> 5) & 3);
  b.Mechanics.SetWriteMode(!b.Via2.Cb2Out());
  b.Mechanics.SetWriteLatch(b.Via2.OutputA());
}

}  // namespace emulator
