// Every opcode: its addressing mode, length and cycle count (with and without a page cross),
// its result and flags, and the bus accesses of the addressing modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/cpu/CpuTestBus.h"

namespace cputest {
namespace {

// Runs single instructions, or short sequences of them, on a zeroed 64 KiB bus and compares
// registers, flags, cycle counts, memory and bus accesses with expected values. The opcode tables
// drive the first half: the mode picks the operand bytes and the address that Place returns,
// Prepare copies the matching registers into the CPU, and one Step is then checked for timing or
// result. A further test checks the result table against the mode table, so that an opcode left
// out is reported. The access traces and the flow tests lay out memory by hand, because there the
// stack, the vectors or the dummy reads are the point. Cycle counts are mostly compared as totals,
// which relies on a new CPU and bus for each case.
enum Mode { Imp, Imm, Zp, Zpx, Zpy, Abs, Abx, Aby, Izx, Izy, Ind, Rel, Jam, Flow };

// The opcode matrix of the NMOS 6502, undocumented opcodes included. Flow marks the opcodes
// that move PC or the stack in their own way (BRK, JSR, RTI, RTS, JMP); they are tested below.
constexpr Mode OpcodeModes[256] = {
    // 0    1    2    3    4    5    6    7    8    9    A    B    C    D    E    F
    Flow, Izx, Jam, Izx, Zp,  Zp,  Zp,  Zp,  Imp, Imm, Imp, Imm, Abs,  Abs, Abs, Abs,  // 0
    Rel,  Izy, Jam, Izy, Zpx, Zpx, Zpx, Zpx, Imp, Aby, Imp, Aby, Abx,  Abx, Abx, Abx,  // 1
    Flow, Izx, Jam, Izx, Zp,  Zp,  Zp,  Zp,  Imp, Imm, Imp, Imm, Abs,  Abs, Abs, Abs,  // 2
    Rel,  Izy, Jam, Izy, Zpx, Zpx, Zpx, Zpx, Imp, Aby, Imp, Aby, Abx,  Abx, Abx, Abx,  // 3
    Flow, Izx, Jam, Izx, Zp,  Zp,  Zp,  Zp,  Imp, Imm, Imp, Imm, Flow, Abs, Abs, Abs,  // 4
    Rel,  Izy, Jam, Izy, Zpx, Zpx, Zpx, Zpx, Imp, Aby, Imp, Aby, Abx,  Abx, Abx, Abx,  // 5
    Flow, Izx, Jam, Izx, Zp,  Zp,  Zp,  Zp,  Imp, Imm, Imp, Imm, Flow, Abs, Abs, Abs,  // 6
    Rel,  Izy, Jam, Izy, Zpx, Zpx, Zpx, Zpx, Imp, Aby, Imp, Aby, Abx,  Abx, Abx, Abx,  // 7
    Imm,  Izx, Imm, Izx, Zp,  Zp,  Zp,  Zp,  Imp, Imm, Imp, Imm, Abs,  Abs, Abs, Abs,  // 8
    Rel,  Izy, Jam, Izy, Zpx, Zpx, Zpy, Zpy, Imp, Aby, Imp, Aby, Abx,  Abx, Aby, Aby,  // 9
    Imm,  Izx, Imm, Izx, Zp,  Zp,  Zp,  Zp,  Imp, Imm, Imp, Imm, Abs,  Abs, Abs, Abs,  // A
    Rel,  Izy, Jam, Izy, Zpx, Zpx, Zpy, Zpy, Imp, Aby, Imp, Aby, Abx,  Abx, Aby, Aby,  // B
    Imm,  Izx, Imm, Izx, Zp,  Zp,  Zp,  Zp,  Imp, Imm, Imp, Imm, Abs,  Abs, Abs, Abs,  // C
    Rel,  Izy, Jam, Izy, Zpx, Zpx, Zpx, Zpx, Imp, Aby, Imp, Aby, Abx,  Abx, Abx, Abx,  // D
    Imm,  Izx, Imm, Izx, Zp,  Zp,  Zp,  Zp,  Imp, Imm, Imp, Imm, Abs,  Abs, Abs, Abs,  // E
    Rel,  Izy, Jam, Izy, Zpx, Zpx, Zpx, Zpx, Imp, Aby, Imp, Aby, Abx,  Abx, Abx, Abx,  // F
};

// Cycles from the data sheet and the known undocumented timings (branches: not taken).
constexpr uint8_t OpcodeCycles[256] = {
    // 0 1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    7, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 1
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 2
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 3
    6, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 4
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 5
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 6
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 7
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 8
    2, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 9
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // A
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // B
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // C
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // D
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // E
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // F
};

// Reads through abs,X / abs,Y / (zp),Y that pay one cycle more when the index crosses a page.
bool PaysPageCross(uint8_t op) {
  // Stores and read-modify-write opcodes are left out because their base count already contains
  // the extra cycle: STA abs,X ($9D) takes 5 and INC abs,X ($FE) takes 7 with or without a
  // crossing, while LDA abs,X ($BD) goes from 4 to 5.
  switch (op) {
    case 0x11:
    case 0x31:
    case 0x51:
    case 0x71:
    case 0xB1:
    case 0xD1:
    case 0xF1:
    case 0xB3:
    case 0x19:
    case 0x39:
    case 0x59:
    case 0x79:
    case 0xB9:
    case 0xD9:
    case 0xF9:
    case 0xBB:
    case 0xBE:
    case 0xBF:
    case 0x1D:
    case 0x3D:
    case 0x5D:
    case 0x7D:
    case 0xBD:
    case 0xDD:
    case 0xFD:
    case 0xBC:
    // These undocumented NOPs still perform the abs,X read, so they pay for a crossing like LDA
    // does.
    case 0x1C:
    case 0x3C:
    case 0x5C:
    case 0x7C:
    case 0xDC:
    case 0xFC:
      return true;
    default:
      return false;
  }
}

// Counts the opcode byte as well as the operand. The timing test adds this to ProgramAddress to
// get the expected PC, which only works for opcodes that fall through to the next instruction; it
// skips Jam, Flow and Rel for that reason.
int Length(Mode mode) {
  switch (mode) {
    case Imp:
      return 1;
    case Abs:
    case Abx:
    case Aby:
      return 3;
    default:
      return 2;
  }
}

// Lies clear of page zero, the stack page and both absolute targets, so neither the operand set-up
// nor a store by the tested opcode can overwrite the program.
constexpr uint16_t ProgramAddress = 0x0200;
// With the index of 5 the base is $123B, still in page $12. The SHA, SHX, SHY and TAS rows depend
// on that page: they store a register value ANDed with the base's high byte plus one, $12 + 1 =
// $13. Moving this to another page changes their expected results, and an index above $40 would
// cross a page even when no crossing was asked for.
constexpr uint16_t AbsTarget = 0x1240;    // effective address of absolute modes
// Crosses only for an index of 3 or more: 5 gives the base $12FD, but 2 would give $1300, which is
// already in page $13.
constexpr uint16_t CrossTarget = 0x1302;  // ... when the index crosses from page $12
// Kept apart from the pointers at $80 and $82, so that storing the operand value cannot damage
// them.
constexpr uint8_t ZpTarget = 0x40;        // effective address of zero-page modes

// The defaults serve the timing test; X and Y are 5 so that CrossTarget really is reached by
// crossing a page. The members are in the order A, X, Y, S, P, which matters for the aggregate
// initialisation in R.
struct Registers {
  uint8_t A = 0, X = 5, Y = 5, S = 0xFD, P = U;
};

// Places opcode `op` at ProgramAddress with its operand arranged so that the effective address is
// the returned one whatever X and Y hold. `cross` makes indexed modes cross a page.
uint16_t Place(CpuTestBus& bus, uint8_t op, const Registers& regs, uint8_t memValue, bool cross) {
  // Used by abs,X, abs,Y and (zp),Y alone. The other modes ignore `cross`, which is why the timing
  // test does not repeat them with it set.
  const uint16_t absTarget = cross ? CrossTarget : AbsTarget;
  uint16_t target = 0;
  bus.Ram[ProgramAddress] = op;
  switch (OpcodeModes[op]) {
    case Imp:
    case Jam:
    case Flow:
    case Rel:
      // Zero means that there is no memory operand to check; no mode with an operand yields that
      // address here.
      return 0;
    case Imm:
      // The operand byte itself plays the part of memory. Its address is returned, so the result
      // test also checks that an immediate opcode leaves it unchanged.
      bus.Ram[ProgramAddress + 1] = memValue;
      return ProgramAddress + 1;
    case Zp:
      bus.Ram[ProgramAddress + 1] = ZpTarget;
      target = ZpTarget;
      break;
    case Zpx:
      // The cast keeps the subtraction within page zero, as the CPU does with the addition. X=5
      // gives the operand $3B; X=$50 would give $F0, and $F0 + $50 wraps back to $40.
      bus.Ram[ProgramAddress + 1] = static_cast<uint8_t>(ZpTarget - regs.X);
      target = ZpTarget;
      break;
    case Zpy:
      bus.Ram[ProgramAddress + 1] = static_cast<uint8_t>(ZpTarget - regs.Y);
      target = ZpTarget;
      break;
    case Abs:
      bus.SetWord(ProgramAddress + 1, AbsTarget);
      target = AbsTarget;
      break;
    case Abx:
      // Subtracting the index here makes the CPU's addition land on the target: for a crossing
      // with X=5 the operand is $12FD and $12FD + 5 = $1302.
      bus.SetWord(ProgramAddress + 1, static_cast<uint16_t>(absTarget - regs.X));
      target = absTarget;
      break;
    case Aby:
      bus.SetWord(ProgramAddress + 1, static_cast<uint16_t>(absTarget - regs.Y));
      target = absTarget;
      break;
    case Izx:
      // The index is applied to the pointer's address, not to the target, so the pointer stays at
      // $80 and the operand moves: X=5 gives $7B, X=$3C gives $44.
      bus.Ram[ProgramAddress + 1] = static_cast<uint8_t>(0x80 - regs.X);
      bus.SetWord(0x80, AbsTarget);
      target = AbsTarget;
      break;
    case Izy:
      bus.Ram[ProgramAddress + 1] = 0x82;
      // Y is added after the pointer is read, so here it is the pointer's contents that are
      // lowered, and only Y can cause the crossing.
      bus.SetWord(0x82, static_cast<uint16_t>(absTarget - regs.Y));
      target = absTarget;
      break;
    case Ind:
      return 0;
  }
  // Goes straight into Ram rather than through Write, so that preparing a case neither advances
  // the bus cycle count nor adds to the log.
  bus.Ram[target] = memValue;
  return target;
}

// Bus must stay declared before Cpu: members are initialised in declaration order, and Cpu is
// constructed from Bus.
struct OneStep {
  CpuTestBus Bus;
  TestCpu Cpu{Bus};
  // Address whose contents the instruction may read or change; 0 when it has no memory operand.
  uint16_t Target = 0;
};

// The same registers go to Place and to the CPU. Place has already subtracted X or Y from the
// operand, so loading a different index afterwards would send the access to another address.
void Prepare(OneStep& run, uint8_t op, const Registers& regs, uint8_t memValue, bool cross) {
  run.Target = Place(run.Bus, op, regs, memValue, cross);
  run.Cpu.A = regs.A;
  run.Cpu.X = regs.X;
  run.Cpu.Y = regs.Y;
  run.Cpu.S = regs.S;
  run.Cpu.P = regs.P;
  run.Cpu.PC = ProgramAddress;
}

// Pads to two digits, enough for the opcodes passed here; a value too long for the buffer would be
// cut off by snprintf rather than overrun it.
std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%02X", value);
  return text;
}

// The cycle count is checked both in the CPU and on the bus. Since the bus counts accesses, the
// two agree only if each CPU cycle makes exactly one access, dummy reads and writes included.
TEST(OpcodeTiming, EveryOpcodeTakesItsCyclesAndLength) {
  for (int op = 0; op < 256; ++op) {
    const Mode mode = OpcodeModes[op];
    // These have no single fall-through length and cycle count: a jam stops the CPU, flow opcodes
    // set PC themselves, and a branch depends on the flags.
    if (mode == Jam || mode == Flow || mode == Rel) continue;
    for (bool cross : {false, true}) {
      if (cross && mode != Abx && mode != Aby && mode != Izy) continue;
      OneStep run;
      Prepare(run, static_cast<uint8_t>(op), Registers{}, 0x00, cross);
      run.Cpu.Step();
      // The bool adds 0 or 1. LDA (zp),Y ($B1) is expected to take 5 and then 6 cycles, STA (zp),Y
      // ($91) takes 6 both times.
      const unsigned expected = OpcodeCycles[op] + (cross && PaysPageCross(static_cast<uint8_t>(op)));
      EXPECT_EQ(run.Cpu.Cycles, expected) << "opcode " << Hex(op) << (cross ? " crossing" : "");
      EXPECT_EQ(run.Bus.Cycle, expected) << "opcode " << Hex(op);
      EXPECT_EQ(run.Cpu.PC, ProgramAddress + Length(mode)) << "opcode " << Hex(op);
      EXPECT_FALSE(run.Cpu.Jammed()) << "opcode " << Hex(op);
    }
  }
}

// One case of an operation, run through every opcode (addressing mode) listed with it.
struct OpCase {
  const char* Name;
  // All of these run with the same input registers, so an opcode belongs here only if its index
  // register suits the case. The LDX rows, for instance, start with X=$33 and index by Y.
  std::vector<uint8_t> Opcodes;
  Registers In;
  // Operand value before the step. The store rows use $00, so that the stored value shows up as a
  // change.
  uint8_t Mem;
  Registers Out;
  // Expected contents of the same address afterwards; not compared for implied opcodes, whose rows
  // simply hold 0.
  uint8_t MemOut;
};

// Takes P before S so that S can default to $FD, whereas the struct has S first. All the values
// are uint8_t, so mixing up the two orders would compile without complaint.
Registers R(uint8_t a, uint8_t x, uint8_t y, uint8_t p, uint8_t s = 0xFD) {
  return {a, x, y, s, p};
}

// These lists group opcodes that differ only in addressing mode. They must be defined above
// OpCases, which copies them while it is initialised; within one source file that happens in order
// of definition.
const std::vector<uint8_t> Lda = {0xA9, 0xA5, 0xB5, 0xAD, 0xBD, 0xB9, 0xA1, 0xB1};
const std::vector<uint8_t> Ora = {0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x01, 0x11};
const std::vector<uint8_t> And = {0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x21, 0x31};
const std::vector<uint8_t> Eor = {0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x41, 0x51};
const std::vector<uint8_t> Adc = {0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x61, 0x71};
// $EB is the undocumented twin of the immediate form $E9, so it shares every SBC case.
const std::vector<uint8_t> Sbc = {0xE9, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xE1, 0xF1, 0xEB};
const std::vector<uint8_t> Cmp = {0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xC1, 0xD1};
// Only the memory forms are in the shift and rotate lists. The accumulator forms change A instead
// of memory and have rows of their own.
const std::vector<uint8_t> Asl = {0x06, 0x16, 0x0E, 0x1E};
const std::vector<uint8_t> Lsr = {0x46, 0x56, 0x4E, 0x5E};
const std::vector<uint8_t> Rol = {0x26, 0x36, 0x2E, 0x3E};
const std::vector<uint8_t> Ror = {0x66, 0x76, 0x6E, 0x7E};
const std::vector<uint8_t> Inc = {0xE6, 0xF6, 0xEE, 0xFE};
const std::vector<uint8_t> Dec = {0xC6, 0xD6, 0xCE, 0xDE};
// Mixes implied, immediate and memory-reading forms. The shared row gives them a nonzero operand
// and mixed flags, so an accidental load, store or flag update would be noticed.
const std::vector<uint8_t> Nop = {0xEA, 0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA, 0x80, 0x82, 0x89,
                                  0xC2, 0xE2, 0x04, 0x44, 0x64, 0x14, 0x34, 0x54, 0x74, 0xD4,
                                  0xF4, 0x0C, 0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC};

// Rows read: name, opcodes, registers before, operand before, registers after, operand after.
// Combined opcodes chain two steps through the carry. In "RRA carry into add", $03 rotates to $01
// and shifts out a 1, so the sum is $10 + $01 + 1 = $12; in "RRA", $02 with C set rotates to $81
// and shifts out 0, giving $10 + $81 = $91. In "ARR V", $FF AND $40 rotates to $20; bits 6 and 5
// of that differ, so V is set, and C, a copy of bit 6, is clear.
const std::vector<OpCase> OpCases = {
    {"LDA negative", Lda, R(0x00, 5, 5, U), 0x80, R(0x80, 5, 5, U | N), 0x80},
    {"LDA zero", Lda, R(0x33, 5, 5, U | N), 0x00, R(0x00, 5, 5, U | Z), 0x00},
    {"LDX", {0xA2, 0xA6, 0xB6, 0xAE, 0xBE}, R(0, 0x33, 5, U), 0x91, R(0, 0x91, 5, U | N), 0x91},
    {"LDX zero", {0xA2, 0xA6, 0xB6, 0xAE, 0xBE}, R(0, 0x33, 5, U), 0x00, R(0, 0, 5, U | Z), 0x00},
    {"LDY", {0xA0, 0xA4, 0xB4, 0xAC, 0xBC}, R(0, 5, 0x33, U | Z), 0x91, R(0, 5, 0x91, U | N), 0x91},
    {"STA keeps flags",
     {0x85, 0x95, 0x8D, 0x9D, 0x99, 0x81, 0x91},
     R(0x5A, 5, 5, U | N | Z),
     0x00,
     R(0x5A, 5, 5, U | N | Z),
     0x5A},
    {"STX", {0x86, 0x96, 0x8E}, R(0, 0x5A, 5, U | Z), 0x00, R(0, 0x5A, 5, U | Z), 0x5A},
    {"STY", {0x84, 0x94, 0x8C}, R(0, 5, 0x5A, U | Z), 0x00, R(0, 5, 0x5A, U | Z), 0x5A},
    {"TAX", {0xAA}, R(0x80, 0, 0, U | Z), 0, R(0x80, 0x80, 0, U | N), 0},
    {"TAY", {0xA8}, R(0x00, 0, 7, U | N), 0, R(0x00, 0, 0, U | Z), 0},
    {"TXA", {0x8A}, R(0x00, 0x81, 0, U), 0, R(0x81, 0x81, 0, U | N), 0},
    {"TYA", {0x98}, R(0x33, 0, 0x00, U), 0, R(0x00, 0, 0, U | Z), 0},
    {"TSX", {0xBA}, R(0, 0, 0, U, 0xF0), 0, R(0, 0xF0, 0, U | N, 0xF0), 0},
    {"TXS sets no flags", {0x9A}, R(0, 0x00, 0, U, 0xF0), 0, R(0, 0x00, 0, U, 0x00), 0},
    {"ORA", Ora, R(0x50, 5, 5, U), 0x83, R(0xD3, 5, 5, U | N), 0x83},
    {"ORA zero", Ora, R(0x00, 5, 5, U), 0x00, R(0x00, 5, 5, U | Z), 0x00},
    {"AND", And, R(0xF0, 5, 5, U), 0x8F, R(0x80, 5, 5, U | N), 0x8F},
    {"AND zero", And, R(0x0F, 5, 5, U), 0xF0, R(0x00, 5, 5, U | Z), 0xF0},
    {"EOR", Eor, R(0xFF, 5, 5, U), 0x7F, R(0x80, 5, 5, U | N), 0x7F},
    {"EOR zero", Eor, R(0x33, 5, 5, U | N), 0x33, R(0x00, 5, 5, U | Z), 0x33},
    {"ADC overflow", Adc, R(0x50, 5, 5, U), 0x50, R(0xA0, 5, 5, U | N | V), 0x50},
    {"ADC carry out", Adc, R(0xFF, 5, 5, U), 0x01, R(0x00, 5, 5, U | Z | C), 0x01},
    {"ADC carry in", Adc, R(0x80, 5, 5, U | C), 0xFF, R(0x80, 5, 5, U | N | C), 0xFF},
    {"ADC negative overflow", Adc, R(0x80, 5, 5, U), 0x80, R(0x00, 5, 5, U | Z | V | C), 0x80},
    {"SBC overflow", Sbc, R(0x50, 5, 5, U | C), 0xB0, R(0xA0, 5, 5, U | N | V), 0xB0},
    {"SBC equal", Sbc, R(0x10, 5, 5, U | C), 0x10, R(0x00, 5, 5, U | Z | C), 0x10},
    {"SBC borrow in", Sbc, R(0x00, 5, 5, U), 0x00, R(0xFF, 5, 5, U | N), 0x00},
    {"CMP equal", Cmp, R(0x40, 5, 5, U), 0x40, R(0x40, 5, 5, U | Z | C), 0x40},
    {"CMP less", Cmp, R(0x40, 5, 5, U | C), 0x41, R(0x40, 5, 5, U | N), 0x41},
    {"CMP unsigned", Cmp, R(0x40, 5, 5, U), 0xC0, R(0x40, 5, 5, U | N), 0xC0},
    {"CMP greater", Cmp, R(0xC0, 5, 5, U), 0x40, R(0xC0, 5, 5, U | N | C), 0x40},
    {"CPX", {0xE0, 0xE4, 0xEC}, R(0, 0x40, 0, U), 0x30, R(0, 0x40, 0, U | C), 0x30},
    {"CPX less", {0xE0, 0xE4, 0xEC}, R(0, 0x00, 0, U | C), 0x01, R(0, 0x00, 0, U | N), 0x01},
    {"CPY", {0xC0, 0xC4, 0xCC}, R(0, 0, 0x40, U), 0x40, R(0, 0, 0x40, U | Z | C), 0x40},
    {"BIT", {0x24, 0x2C}, R(0x01, 5, 5, U), 0xC0, R(0x01, 5, 5, U | N | V | Z), 0xC0},
    {"BIT not zero", {0x24, 0x2C}, R(0xC1, 5, 5, U | N | Z), 0x41, R(0xC1, 5, 5, U | V), 0x41},
    {"ASL", Asl, R(0, 5, 5, U), 0x81, R(0, 5, 5, U | C), 0x02},
    {"ASL negative", Asl, R(0, 5, 5, U | C), 0x40, R(0, 5, 5, U | N), 0x80},
    {"LSR", Lsr, R(0, 5, 5, U | N), 0x01, R(0, 5, 5, U | Z | C), 0x00},
    {"ROL", Rol, R(0, 5, 5, U | C), 0x80, R(0, 5, 5, U | C), 0x01},
    {"ROL no carry", Rol, R(0, 5, 5, U), 0x40, R(0, 5, 5, U | N), 0x80},
    {"ROR", Ror, R(0, 5, 5, U | C), 0x01, R(0, 5, 5, U | N | C), 0x80},
    {"ROR zero", Ror, R(0, 5, 5, U), 0x01, R(0, 5, 5, U | Z | C), 0x00},
    {"INC wraps", Inc, R(0, 5, 5, U), 0xFF, R(0, 5, 5, U | Z), 0x00},
    {"INC negative", Inc, R(0, 5, 5, U), 0x7F, R(0, 5, 5, U | N), 0x80},
    {"DEC zero", Dec, R(0, 5, 5, U), 0x01, R(0, 5, 5, U | Z), 0x00},
    {"DEC wraps", Dec, R(0, 5, 5, U), 0x00, R(0, 5, 5, U | N), 0xFF},
    {"ASL A", {0x0A}, R(0x81, 0, 0, U), 0, R(0x02, 0, 0, U | C), 0},
    {"LSR A", {0x4A}, R(0x01, 0, 0, U), 0, R(0x00, 0, 0, U | Z | C), 0},
    {"ROL A", {0x2A}, R(0x80, 0, 0, U | C), 0, R(0x01, 0, 0, U | C), 0},
    {"ROR A", {0x6A}, R(0x01, 0, 0, U | C), 0, R(0x80, 0, 0, U | N | C), 0},
    {"INX", {0xE8}, R(0, 0xFF, 0, U), 0, R(0, 0x00, 0, U | Z), 0},
    {"DEX", {0xCA}, R(0, 0x00, 0, U), 0, R(0, 0xFF, 0, U | N), 0},
    {"INY", {0xC8}, R(0, 0, 0x7F, U), 0, R(0, 0, 0x80, U | N), 0},
    {"DEY", {0x88}, R(0, 0, 0x01, U), 0, R(0, 0, 0x00, U | Z), 0},
    {"CLC", {0x18}, R(0, 0, 0, U | C | N), 0, R(0, 0, 0, U | N), 0},
    {"SEC", {0x38}, R(0, 0, 0, U), 0, R(0, 0, 0, U | C), 0},
    {"CLI", {0x58}, R(0, 0, 0, U | I | C), 0, R(0, 0, 0, U | C), 0},
    {"SEI", {0x78}, R(0, 0, 0, U), 0, R(0, 0, 0, U | I), 0},
    {"CLD", {0xD8}, R(0, 0, 0, U | D), 0, R(0, 0, 0, U), 0},
    {"SED", {0xF8}, R(0, 0, 0, U), 0, R(0, 0, 0, U | D), 0},
    {"CLV", {0xB8}, R(0, 0, 0, U | V | Z), 0, R(0, 0, 0, U | Z), 0},
    {"NOP variants change nothing", Nop, R(0x12, 5, 5, U | N | C), 0x77, R(0x12, 5, 5, U | N | C), 0x77},
    // Undocumented, stable.
    {"SLO", {0x07, 0x17, 0x0F, 0x1F, 0x1B, 0x03, 0x13}, R(0x01, 5, 5, U), 0x81, R(0x03, 5, 5, U | C), 0x02},
    {"RLA",
     {0x27, 0x37, 0x2F, 0x3F, 0x3B, 0x23, 0x33},
     R(0xFF, 5, 5, U | C),
     0x80,
     R(0x01, 5, 5, U | C),
     0x01},
    {"SRE",
     {0x47, 0x57, 0x4F, 0x5F, 0x5B, 0x43, 0x53},
     R(0x81, 5, 5, U),
     0x03,
     R(0x80, 5, 5, U | N | C),
     0x01},
    {"RRA carry into add",
     {0x67, 0x77, 0x6F, 0x7F, 0x7B, 0x63, 0x73},
     R(0x10, 5, 5, U),
     0x03,
     R(0x12, 5, 5, U),
     0x01},
    {"RRA",
     {0x67, 0x77, 0x6F, 0x7F, 0x7B, 0x63, 0x73},
     R(0x10, 5, 5, U | C),
     0x02,
     R(0x91, 5, 5, U | N),
     0x81},
    {"SAX", {0x87, 0x97, 0x8F, 0x83}, R(0xF0, 0x3C, 5, U | Z), 0x00, R(0xF0, 0x3C, 5, U | Z), 0x30},
    {"LAX", {0xA7, 0xB7, 0xAF, 0xBF, 0xA3, 0xB3}, R(0, 5, 5, U), 0x80, R(0x80, 0x80, 5, U | N), 0x80},
    {"DCP",
     {0xC7, 0xD7, 0xCF, 0xDF, 0xDB, 0xC3, 0xD3},
     R(0x40, 5, 5, U),
     0x41,
     R(0x40, 5, 5, U | Z | C),
     0x40},
    {"DCP wraps", {0xC7, 0xD7, 0xCF, 0xDF, 0xDB, 0xC3, 0xD3}, R(0x40, 5, 5, U), 0x00, R(0x40, 5, 5, U), 0xFF},
    {"ISC",
     {0xE7, 0xF7, 0xEF, 0xFF, 0xFB, 0xE3, 0xF3},
     R(0x40, 5, 5, U | C),
     0x3F,
     R(0x00, 5, 5, U | Z | C),
     0x40},
    {"ANC", {0x0B, 0x2B}, R(0xFF, 0, 0, U), 0x80, R(0x80, 0, 0, U | N | C), 0x80},
    {"ANC clears C", {0x0B, 0x2B}, R(0xFF, 0, 0, U | C), 0x7F, R(0x7F, 0, 0, U), 0x7F},
    {"ALR", {0x4B}, R(0xFF, 0, 0, U), 0x03, R(0x01, 0, 0, U | C), 0x03},
    {"ARR C and N", {0x6B}, R(0xFF, 0, 0, U | C), 0xFF, R(0xFF, 0, 0, U | N | C), 0xFF},
    {"ARR V", {0x6B}, R(0xFF, 0, 0, U), 0x40, R(0x20, 0, 0, U | V), 0x40},
    {"ARR C", {0x6B}, R(0xFF, 0, 0, U), 0xC0, R(0x60, 0, 0, U | C), 0xC0},
    {"SBX", {0xCB}, R(0xF0, 0x3C, 0, U), 0x10, R(0xF0, 0x20, 0, U | C), 0x10},
    {"SBX borrow", {0xCB}, R(0xF0, 0x3C, 0, U | C), 0x31, R(0xF0, 0xFF, 0, U | N), 0x31},
    {"SBX ignores D", {0xCB}, R(0xFF, 0x19, 0, U | D), 0x0A, R(0xFF, 0x0F, 0, U | D | C), 0x0A},
    {"LAS", {0xBB}, R(0, 5, 5, U, 0xF3), 0x3F, R(0x33, 0x33, 5, U, 0x33), 0x3F},
    // Undocumented, unstable on the chip: the behaviour we chose.
    {"ANE", {0x8B}, R(0x00, 0xFF, 0, U), 0xFF, R(0xEE, 0xFF, 0, U | N), 0xFF},
    {"LXA", {0xAB}, R(0x00, 0x00, 0, U), 0x7F, R(0x6E, 0x6E, 0, U), 0x7F},
    {"SHA abs,Y", {0x9F}, R(0xFF, 0xFF, 5, U), 0x00, R(0xFF, 0xFF, 5, U), 0x13},
    {"SHA (zp),Y", {0x93}, R(0xFF, 0xF1, 5, U), 0x00, R(0xFF, 0xF1, 5, U), 0x11},
    {"SHX", {0x9E}, R(0, 0xFF, 5, U), 0x00, R(0, 0xFF, 5, U), 0x13},
    {"SHY", {0x9C}, R(0, 5, 0xFF, U), 0x00, R(0, 5, 0xFF, U), 0x13},
    {"TAS", {0x9B}, R(0xF7, 0x7F, 5, U), 0x00, R(0xF7, 0x7F, 5, U, 0x77), 0x13},
};

// All registers are compared in every row, not only those the operation is meant to change, so a
// stray write to X, Y or S fails as well.
TEST(OpcodeResults, EveryOpcodeGivesItsResultAndFlags) {
  for (const OpCase& c : OpCases) {
    for (uint8_t op : c.Opcodes) {
      // A new machine for each opcode keeps a value stored by one addressing mode from satisfying
      // the check of the next.
      OneStep run;
      // Results are checked without a page crossing; the timing test covers the crossing case.
      Prepare(run, op, c.In, c.Mem, false);
      run.Cpu.Step();
      const std::string where = std::string(c.Name) + " opcode " + Hex(op);
      EXPECT_EQ(run.Cpu.A, c.Out.A) << where;
      EXPECT_EQ(run.Cpu.X, c.Out.X) << where;
      EXPECT_EQ(run.Cpu.Y, c.Out.Y) << where;
      EXPECT_EQ(run.Cpu.S, c.Out.S) << where;
      EXPECT_EQ(run.Cpu.P, c.Out.P) << where;
      // Implied opcodes have no target, and without this test their rows would be compared with
      // whatever is at address 0.
      if (run.Target != 0) {
        EXPECT_EQ(run.Bus.Ram[run.Target], c.MemOut) << where;
      }
    }
  }
}

TEST(OpcodeResults, EveryOpcodeIsCovered) {
  // Each opcode that is neither JAM nor a flow instruction appears in the table above, so a
  // wrong entry in the CPU's switch cannot hide.
  std::vector<bool> seen(256, false);
  // Only the presence of an opcode in some row is recorded, not how many rows use it.
  for (const OpCase& c : OpCases)
    for (uint8_t op : c.Opcodes) seen[op] = true;
  for (int op = 0; op < 256; ++op) {
    const Mode mode = OpcodeModes[op];
    if (mode == Jam || mode == Flow || mode == Rel) continue;
    // PHP, PLP, PHA and PLA count as implied in the mode table, but their results depend on the
    // stack, which OpCase cannot describe.
    if (op == 0x08 || op == 0x28 || op == 0x48 || op == 0x68) continue;  // stack, below
    EXPECT_TRUE(seen[op]) << "opcode " << Hex(op) << " has no result case";
  }
}

// The exact sequence of bus accesses of the addressing modes, dummy cycles included.
struct TraceCase {
  const char* Name;
  std::vector<uint8_t> Program;  // at $0200
  uint8_t X, Y;
  // Compared with the complete log, so it also fixes the number of cycles and their order.
  std::vector<Access> Expected;
};

Access Rd(uint16_t address, uint8_t value) {
  return {false, address, value};
}
Access Wr(uint16_t address, uint8_t value) {
  return {true, address, value};
}

// For indexed modes the CPU adds the index to the low byte first and reads before the carry
// reaches the high byte. $12FF + 3 therefore reads $1202 and then $1302, and pointer $12F8 with
// Y=$10 reads $1208 and then $1308. The indirect JMP has no such correction: the byte after $12FF
// is taken from $1200.
TEST(BusAccesses, DummyCyclesHitTheRightAddresses) {
  const std::vector<TraceCase> cases = {
      {"implied reads the next byte", {0xE8, 0x77}, 0, 0, {Rd(0x200, 0xE8), Rd(0x201, 0x77)}},
      {"zp,X reads the unindexed address",
       {0xB5, 0x40},
       3,
       0,
       {Rd(0x200, 0xB5), Rd(0x201, 0x40), Rd(0x40, 0x11), Rd(0x43, 0x22)}},
      {"zp,X wraps in page zero",
       {0xB5, 0xFF},
       2,
       0,
       {Rd(0x200, 0xB5), Rd(0x201, 0xFF), Rd(0xFF, 0x00), Rd(0x01, 0x00)}},
      {"abs,X crossing reads the wrong page first",
       {0xBD, 0xFF, 0x12},
       3,
       0,
       {Rd(0x200, 0xBD), Rd(0x201, 0xFF), Rd(0x202, 0x12), Rd(0x1202, 0x00), Rd(0x1302, 0x00)}},
      {"STA abs,X always reads before writing",
       {0x9D, 0x40, 0x12},
       3,
       0,
       {Rd(0x200, 0x9D), Rd(0x201, 0x40), Rd(0x202, 0x12), Rd(0x1243, 0x00), Wr(0x1243, 0x99)}},
      {"INC abs writes the old value back first",
       {0xEE, 0x40, 0x12},
       0,
       0,
       {Rd(0x200, 0xEE), Rd(0x201, 0x40), Rd(0x202, 0x12), Rd(0x1240, 0x55), Wr(0x1240, 0x55),
        Wr(0x1240, 0x56)}},
      {"(zp,X) pointer wraps in page zero",
       {0xA1, 0xFE},
       1,
       0,
       {Rd(0x200, 0xA1), Rd(0x201, 0xFE), Rd(0xFE, 0x00), Rd(0xFF, 0x00), Rd(0x00, 0x00), Rd(0x0000, 0x00)}},
      {"(zp),Y crossing",
       {0xB1, 0x82},
       0,
       0x10,
       {Rd(0x200, 0xB1), Rd(0x201, 0x82), Rd(0x82, 0xF8), Rd(0x83, 0x12), Rd(0x1208, 0x00),
        Rd(0x1308, 0x00)}},
      {"PLA reads the stack before pulling",
       {0x68},
       0,
       0,
       {Rd(0x200, 0x68), Rd(0x201, 0x00), Rd(0x1FD, 0x00), Rd(0x1FE, 0x00)}},
      {"JMP (ind) takes the high byte from the same page",
       {0x6C, 0xFF, 0x12},
       0,
       0,
       {Rd(0x200, 0x6C), Rd(0x201, 0xFF), Rd(0x202, 0x12), Rd(0x12FF, 0x34), Rd(0x1200, 0x56)}},
  };
  for (const TraceCase& c : cases) {
    CpuTestBus bus;
    TestCpu cpu(bus);
    uint16_t address = 0x200;
    for (uint8_t byte : c.Program) bus.Ram[address++] = byte;
    // The seeds are shared by all the rows, and most differ from one another so that the logged
    // value also identifies the address. Any address not set here or by the program reads as 0,
    // which is what the remaining rows expect.
    bus.Ram[0x40] = 0x11;
    bus.Ram[0x43] = 0x22;
    bus.SetWord(0x82, 0x12F8);
    bus.Ram[0x1240] = 0x55;
    bus.Ram[0x12FF] = 0x34;
    bus.Ram[0x1200] = 0x56;
    // Seen on the bus only in the STA row, as the value written; the loads and PLA replace it.
    cpu.A = 0x99;
    cpu.X = c.X;
    cpu.Y = c.Y;
    cpu.S = 0xFD;
    cpu.PC = 0x200;
    cpu.Step();
    EXPECT_EQ(bus.Log, c.Expected) << c.Name;
  }
}

// ---- flow: branches, jumps, subroutines, stack ----

struct FlowFixture : ::testing::Test {
  // Declared before Cpu, which is constructed from it. GoogleTest builds a new fixture for each
  // test, so cycle totals start from zero there too.
  CpuTestBus Bus;
  TestCpu Cpu{Bus};
  void SetUp() override {
    // The first push therefore lands at $01FD. PC is left for each test to set.
    Cpu.S = 0xFD;
    Cpu.P = U;
  }
};

TEST_F(FlowFixture, BranchCyclesNotTakenTakenAndCrossing) {
  struct Case {
    uint16_t At;
    uint8_t Opcode, Offset, P;
    uint16_t Pc;
    unsigned Cycles;
  };
  // Offsets count from the address after the branch, and that is also the page the target is
  // compared with. From $02F0 the sum is $02F2 + $10 = $0302, a crossing; from $0200 with $FC it
  // is $0202 - 4 = $01FE, also a crossing; $FE gives $0202 - 2 = $0200, the branch itself.
  const Case cases[] = {
      {0x0200, 0xD0, 0x10, U | Z, 0x0202, 2},  // BNE not taken
      {0x0200, 0xD0, 0x10, U, 0x0212, 3},      // taken, same page
      {0x02F0, 0xD0, 0x10, U, 0x0302, 4},      // taken forward onto the next page
      {0x0200, 0xD0, 0xFC, U, 0x01FE, 4},      // taken backward onto the previous page
      {0x0200, 0xF0, 0xFE, U | Z, 0x0200, 3},  // BEQ to itself
      {0x0200, 0x10, 0x02, U, 0x0204, 3},      // BPL
      {0x0200, 0x30, 0x02, U | N, 0x0204, 3},  // BMI
      {0x0200, 0x30, 0x02, U, 0x0202, 2},     {0x0200, 0x50, 0x02, U, 0x0204, 3},  // BVC
      {0x0200, 0x70, 0x02, U | V, 0x0204, 3},                                      // BVS
      {0x0200, 0x90, 0x02, U, 0x0204, 3},                                          // BCC
      {0x0200, 0xB0, 0x02, U | C, 0x0204, 3},                                      // BCS
      {0x0200, 0xB0, 0x02, U, 0x0202, 2},
  };
  for (const Case& c : cases) {
    // The fixture's own machine is not used, because the expected cycles are totals for a single
    // instruction.
    CpuTestBus bus;
    TestCpu cpu(bus);
    bus.Load(c.At, {c.Opcode, c.Offset});
    cpu.P = c.P;
    cpu.PC = c.At;
    cpu.Step();
    EXPECT_EQ(cpu.PC, c.Pc) << Hex(c.Opcode) << " at " << c.At;
    EXPECT_EQ(cpu.Cycles, c.Cycles) << Hex(c.Opcode) << " at " << c.At;
  }
}

TEST_F(FlowFixture, JsrPushesItsLastByteAndRtsReturnsAfterIt) {
  Bus.Load(0x0200, {0x20, 0x00, 0x30});  // JSR $3000
  Bus.Load(0x3000, {0x60});              // RTS
  Cpu.PC = 0x0200;
  Cpu.Step();
  EXPECT_EQ(Cpu.PC, 0x3000);
  EXPECT_EQ(Cpu.Cycles, 6u);
  EXPECT_EQ(Cpu.S, 0xFB);
  // The return address pushed is $0202, the last byte of the JSR; RTS adds one to it to resume at
  // $0203.
  EXPECT_EQ(Bus.Ram[0x01FD], 0x02);
  EXPECT_EQ(Bus.Ram[0x01FC], 0x02);
  Cpu.Step();
  EXPECT_EQ(Cpu.PC, 0x0203);
  EXPECT_EQ(Cpu.Cycles, 12u);
  EXPECT_EQ(Cpu.S, 0xFD);
}

TEST_F(FlowFixture, JmpAbsoluteAndIndirect) {
  Bus.Load(0x0200, {0x4C, 0x00, 0x30});  // JMP $3000
  Bus.Load(0x3000, {0x6C, 0x00, 0x31});  // JMP ($3100)
  // The pointer sits at the start of a page, so the same-page rule for its high byte plays no
  // part; the access traces cover that.
  Bus.SetWord(0x3100, 0x4567);
  Cpu.PC = 0x0200;
  Cpu.Step();
  EXPECT_EQ(Cpu.PC, 0x3000);
  EXPECT_EQ(Cpu.Cycles, 3u);
  Cpu.Step();
  EXPECT_EQ(Cpu.PC, 0x4567);
  // A running total: 3 cycles for the absolute jump and 5 for the indirect one.
  EXPECT_EQ(Cpu.Cycles, 8u);
}

TEST_F(FlowFixture, BrkPushesPcPlusTwoWithBAndRtiReturns) {
  Bus.Load(0x0200, {0x00, 0xEA});
  Bus.SetWord(0xFFFE, 0x4000);
  Bus.Load(0x4000, {0x40});  // RTI
  Cpu.PC = 0x0200;
  Cpu.P = U | N | C;
  Cpu.Step();
  EXPECT_EQ(Cpu.PC, 0x4000);
  EXPECT_EQ(Cpu.Cycles, 7u);
  EXPECT_EQ(Cpu.P, U | N | C | I);
  // $0202 skips the byte after the BRK opcode. RTI uses the pulled address as it is, unlike RTS,
  // and so returns to $0202 exactly.
  EXPECT_EQ(Bus.Ram[0x01FD], 0x02);
  EXPECT_EQ(Bus.Ram[0x01FC], 0x02);
  EXPECT_EQ(Bus.Ram[0x01FB], U | B | N | C);
  Cpu.Step();
  EXPECT_EQ(Cpu.PC, 0x0202);
  EXPECT_EQ(Cpu.P, U | N | C);
  EXPECT_EQ(Cpu.S, 0xFD);
  EXPECT_EQ(Cpu.Cycles, 13u);
}

// Starting at S=$00, PHA writes $0100 and S wraps to $FF, then PHP writes $01FF. PLA pulls that
// byte back, and PLP wraps S from $FF to $00 to pull from $0100.
TEST_F(FlowFixture, PushesAndPullsWrapTheStackPointer) {
  Bus.Load(0x0200, {0x48, 0x08, 0x68, 0x28});  // PHA PHP PLA PLP
  Cpu.PC = 0x0200;
  Cpu.S = 0x00;
  Cpu.A = 0x7E;
  Cpu.P = U | V | C;
  Cpu.Step();
  EXPECT_EQ(Bus.Ram[0x0100], 0x7E);
  EXPECT_EQ(Cpu.S, 0xFF);
  EXPECT_EQ(Cpu.Cycles, 3u);
  Cpu.Step();
  EXPECT_EQ(Bus.Ram[0x01FF], U | B | V | C);
  EXPECT_EQ(Cpu.S, 0xFE);
  EXPECT_EQ(Cpu.Cycles, 6u);
  Cpu.Step();  // PLA takes the pushed P
  EXPECT_EQ(Cpu.A, U | B | V | C);
  EXPECT_EQ(Cpu.P, U | V | C);  // N clear: $71 is positive
  EXPECT_EQ(Cpu.Cycles, 10u);
  // PLA has already taken the byte that PHP pushed, so PLP pulls the one PHA left at $0100.
  // Replacing it with all ones shows which bits PLP lets through.
  Bus.Ram[0x0100] = 0xFF;
  Cpu.Step();  // PLP drops B, keeps U
  EXPECT_EQ(Cpu.P, 0xFF & ~B);
  EXPECT_EQ(Cpu.S, 0x00);
  EXPECT_EQ(Cpu.Cycles, 14u);
}

// Both interrupt vectors point to $0400 and both lines are given windows, so an interrupt taken
// while halted would show up as a changed PC and S.
TEST_F(FlowFixture, JamHaltsUntilReset) {
  Bus.Load(0x0200, {0x02});
  Bus.SetWord(0xFFFC, 0x0300);
  Bus.SetWord(0xFFFA, 0x0400);
  Bus.SetWord(0xFFFE, 0x0400);
  Bus.Irq = {0, UINT64_MAX};
  Bus.Nmi = {{5, UINT64_MAX}};
  Cpu.P = U;
  Cpu.PC = 0x0200;
  Cpu.Step();
  EXPECT_TRUE(Cpu.Jammed());
  EXPECT_EQ(Cpu.PC, 0x0200);
  for (int i = 0; i < 10; ++i) {
    const uint64_t before = Cpu.Cycles;
    Cpu.Step();
    EXPECT_EQ(Cpu.Cycles, before + 1);  // time goes on, nothing else does
  }
  EXPECT_EQ(Cpu.PC, 0x0200);
  EXPECT_EQ(Cpu.S, 0xFD);
  // The default window matches no cycle, so this releases IRQ. NMI stays configured, and PC must
  // still come from the reset vector.
  Bus.Irq = {};
  Cpu.Reset();
  EXPECT_FALSE(Cpu.Jammed());
  EXPECT_EQ(Cpu.PC, 0x0300);
}

TEST_F(FlowFixture, ResetTakesSevenCyclesAndTheVector) {
  Bus.SetWord(0xFFFC, 0xE000);
  // The 6502 resets through its interrupt sequence with the three pushes turned into reads, so S
  // drops by three without storing anything: $00 wraps to $FD. That is also why the log may hold
  // no writes.
  Cpu.S = 0x00;
  Cpu.P = U | D;
  Cpu.Reset();
  EXPECT_EQ(Cpu.PC, 0xE000);
  EXPECT_EQ(Cpu.S, 0xFD);
  EXPECT_EQ(Cpu.P, U | D | I);
  EXPECT_EQ(Cpu.Cycles, 7u);
  for (const Access& access : Bus.Log) EXPECT_FALSE(access.IsWrite);
}

}  // namespace
}  // namespace cputest
