#pragma once
// The 6510 of the C64: an NMOS 6502 core, cycle by cycle on a bus of the caller's choosing.
//
// Bus contract. `Cpu6510<Bus>` is a template so that every bus call inlines. Bus provides:
//   uint8_t Read(uint16_t address)
//   void Write(uint16_t address, uint8_t value)
//       Each call is exactly one clock cycle. The CPU makes every access the chip makes, the
//       dummy ones included: the extra read when an indexed address crosses a page (always for
//       stores and read-modify-write), the write-back of the unmodified value in
//       read-modify-write instructions, the reads of the next byte in one-byte instructions,
//       the stack reads of pulls, the reads of taken branches. An instruction's timing is
//       therefore the number of bus calls it makes; the board advances its chips by one cycle
//       per call and may hold a read as long as RDY is low (the CPU cannot tell).
//   bool IrqLine()   level, true while any source asserts IRQ
//   bool NmiLine()   level, true while NMI is asserted; the CPU detects the asserting edge
//       The CPU samples both lines just before every bus call, i.e. it sees the state at the
//       end of the previous cycle. At the end of an instruction it acts on the sample taken
//       before the instruction's last cycle, as the chip does. From this follow the known
//       delays: after CLI and PLP an interrupt waits for one more instruction (I is still set
//       at the sample), after SEI one still comes (I was still clear), RTI's restored I counts
//       at once, and a taken branch that stays on its page does not sample in its last cycle.
//       An NMI edge seen by the sample before BRK's or an IRQ's push of P turns the sequence
//       into an NMI (BRK keeps its B flag on the stack); a later edge waits. The first
//       instruction of a handler always runs. While the board holds a read (RDY), the CPU
//       does not sample: the sample before that call already counted.
// The I/O port at $00/$01 belongs to the board: the CPU sees it as ordinary memory accesses.
//
// Step() runs one instruction or one interrupt sequence. A JAM opcode halts the CPU: PC stays
// on the JAM instruction, Jammed() turns true, interrupts are ignored, and every further Step()
// spends one idle cycle (a read of $FFFF) so that a caller's clock loop still advances. Only
// Reset() ends it.
#include <cstdint>

namespace emulator {

template <class Bus>
class Cpu6510 {
 public:
  static constexpr uint8_t FlagC = 0x01;
  static constexpr uint8_t FlagZ = 0x02;
  static constexpr uint8_t FlagI = 0x04;
  static constexpr uint8_t FlagD = 0x08;
  static constexpr uint8_t FlagB = 0x10;  // exists only on the stack copy of P
  static constexpr uint8_t FlagU = 0x20;  // reads as 1
  static constexpr uint8_t FlagV = 0x40;
  static constexpr uint8_t FlagN = 0x80;

  explicit Cpu6510(Bus& bus) : TheBus(bus) {}

  // Registers. P always has U set and B clear; Step() keeps it so.
  uint8_t A = 0;
  uint8_t X = 0;
  uint8_t Y = 0;
  uint8_t S = 0;
  uint8_t P = FlagU | FlagI;
  uint16_t PC = 0;
  uint64_t Cycles = 0;  // bus calls made so far

  bool Jammed() const { return IsJammed; }

  // The SO pin's falling edge sets V (the 1541 wires its byte-ready signal there).
  void SetOverflow() { P |= FlagV; }

  // The 7-cycle reset sequence: two reads at PC, three stack reads (S drops by 3, no writes),
  // I set, then the vector at $FFFC/$FFFD. Clears a JAM and any latched NMI edge.
  void Reset() {
    IsJammed = false;
    Read(PC);
    Read(PC);
    for (int i = 0; i < 3; ++i) {
      Read(0x0100 | S);
      --S;
    }
    P = static_cast<uint8_t>((P | FlagI | FlagU) & ~FlagB);
    const uint8_t lo = Read(0xFFFC);
    const uint8_t hi = Read(0xFFFD);
    PC = static_cast<uint16_t>(lo | hi << 8);
    NmiEdge = false;
    IrqSample = false;
    HoldOff = true;
  }

  void Step() {
    if (IsJammed) {
      Read(0xFFFF);
      return;
    }
    if (HoldOff) {
      HoldOff = false;
    } else if (NmiEdge || IrqSample) {
      InterruptSequence(false);
      return;
    }
    Execute(Read(PC++));
  }

  // One cycle of waiting at PC in place of an instruction, for a routine whose work the board
  // does itself (the drive's bus routines): a due interrupt is taken as it would be before an
  // instruction, else the CPU idles one cycle reading PC and stays there.
  void Wait() {
    if (IsJammed) {
      Read(0xFFFF);
      return;
    }
    if (HoldOff) {
      HoldOff = false;
    } else if (NmiEdge || IrqSample) {
      InterruptSequence(false);
      return;
    }
    Read(PC);
  }

  // Runs whole instructions until at least `cycle` cycles have passed.
  void RunUntil(uint64_t cycle) {
    while (Cycles < cycle) Step();
  }

 private:
  Bus& TheBus;
  bool IsJammed = false;
  bool IrqSample = false;  // IRQ asserted and not masked at the last sample
  bool NmiLevel = false;   // NMI level at the last sample
  bool NmiEdge = false;    // an asserting NMI edge not yet served
  bool HoldOff = false;    // run one instruction before looking at interrupts

  // ---- bus cycles ---------------------------------------------------------------------------

  void Sample() {
    IrqSample = TheBus.IrqLine() && !(P & FlagI);
    const bool nmi = TheBus.NmiLine();
    NmiEdge = NmiEdge || (nmi && !NmiLevel);
    NmiLevel = nmi;
  }
  uint8_t Read(uint16_t address) {
    Sample();
    ++Cycles;
    return TheBus.Read(address);
  }
  void Write(uint16_t address, uint8_t value) {
    Sample();
    ++Cycles;
    TheBus.Write(address, value);
  }
  uint8_t Fetch() { return Read(PC++); }
  uint16_t FetchWord() {
    const uint8_t lo = Fetch();
    const uint8_t hi = Fetch();
    return static_cast<uint16_t>(lo | hi << 8);
  }
  void Push(uint8_t value) {
    Write(0x0100 | S, value);
    --S;
  }
  // The stack read a pull makes before S moves, then the pull itself.
  uint8_t Pull() {
    ++S;
    return Read(0x0100 | S);
  }
  void IdleRead() { Read(PC); }

  // ---- addressing -------------------------------------------------------------------------

  uint16_t AddrZpIndexed(uint8_t index) {
    const uint8_t base = Fetch();
    Read(base);  // reads the unindexed address while adding
    return static_cast<uint8_t>(base + index);
  }
  // Indexed absolute: the low byte is added first, so the chip reads from the wrong page before
  // fixing the high byte. Reads skip that cycle when no page is crossed; stores and
  // read-modify-write instructions always make it.
  uint16_t AddrIndexed(uint16_t base, uint8_t index, bool alwaysFix) {
    const uint16_t address = static_cast<uint16_t>(base + index);
    if (alwaysFix || ((base ^ address) & 0xFF00)) Read((base & 0xFF00) | (address & 0x00FF));
    return address;
  }
  uint16_t AddrAbsIndexed(uint8_t index, bool alwaysFix) {
    return AddrIndexed(FetchWord(), index, alwaysFix);
  }
  uint16_t AddrIndirectX() {
    uint8_t pointer = Fetch();
    Read(pointer);
    pointer = static_cast<uint8_t>(pointer + X);
    const uint8_t lo = Read(pointer);
    const uint8_t hi = Read(static_cast<uint8_t>(pointer + 1));
    return static_cast<uint16_t>(lo | hi << 8);
  }
  uint16_t IndirectYBase() {
    const uint8_t pointer = Fetch();
    const uint8_t lo = Read(pointer);
    const uint8_t hi = Read(static_cast<uint8_t>(pointer + 1));
    return static_cast<uint16_t>(lo | hi << 8);
  }
  uint16_t AddrIndirectY(bool alwaysFix) { return AddrIndexed(IndirectYBase(), Y, alwaysFix); }

  // ---- operations -------------------------------------------------------------------------

  void SetNZ(uint8_t value) {
    P = static_cast<uint8_t>((P & ~(FlagN | FlagZ)) | (value & FlagN) | (value ? 0 : FlagZ));
  }
  void SetFlag(uint8_t flag, bool on) { P = static_cast<uint8_t>(on ? (P | flag) : (P & ~flag)); }

  void Lda(uint8_t v) { SetNZ(A = v); }
  void Ldx(uint8_t v) { SetNZ(X = v); }
  void Ldy(uint8_t v) { SetNZ(Y = v); }
  void Lax(uint8_t v) { SetNZ(A = X = v); }
  void Ora(uint8_t v) { SetNZ(A |= v); }
  void And(uint8_t v) { SetNZ(A &= v); }
  void Eor(uint8_t v) { SetNZ(A ^= v); }
  void Compare(uint8_t reg, uint8_t v) {
    SetFlag(FlagC, reg >= v);
    SetNZ(static_cast<uint8_t>(reg - v));
  }
  void Cmp(uint8_t v) { Compare(A, v); }
  void Cpx(uint8_t v) { Compare(X, v); }
  void Cpy(uint8_t v) { Compare(Y, v); }
  void Bit(uint8_t v) {
    P = static_cast<uint8_t>((P & ~(FlagN | FlagV | FlagZ)) | (v & (FlagN | FlagV)) | ((A & v) ? 0 : FlagZ));
  }
  void Las(uint8_t v) { SetNZ(A = X = S = static_cast<uint8_t>(v & S)); }

  void Adc(uint8_t v) {
    const unsigned carry = P & FlagC;
    const unsigned binary = A + v + carry;
    if (!(P & FlagD)) {
      SetFlag(FlagC, binary > 0xFF);
      SetFlag(FlagV, (~(A ^ v) & (A ^ binary) & 0x80) != 0);
      SetNZ(A = static_cast<uint8_t>(binary));
      return;
    }
    // NMOS decimal mode: Z comes from the binary sum, N and V from the sum after the low
    // digit's adjustment, C from the adjusted high digit.
    unsigned lo = (A & 0x0F) + (v & 0x0F) + carry;
    unsigned hi = (A & 0xF0) + (v & 0xF0);
    if (lo > 0x09) lo += 0x06;
    if (lo > 0x0F) hi += 0x10;
    SetFlag(FlagZ, (binary & 0xFF) == 0);
    SetFlag(FlagN, (hi & 0x80) != 0);
    SetFlag(FlagV, (~(A ^ v) & (A ^ hi) & 0x80) != 0);
    if (hi > 0x90) hi += 0x60;
    SetFlag(FlagC, hi > 0xFF);
    A = static_cast<uint8_t>((hi & 0xF0) | (lo & 0x0F));
  }

  void Sbc(uint8_t v) {
    const unsigned borrow = (P & FlagC) ? 0 : 1;
    const unsigned binary = A - v - borrow;
    const uint8_t before = A;
    // Flags are the binary ones in either mode.
    SetFlag(FlagC, binary < 0x100);
    SetFlag(FlagV, ((A ^ v) & (A ^ binary) & 0x80) != 0);
    SetNZ(static_cast<uint8_t>(binary));
    if (!(P & FlagD)) {
      A = static_cast<uint8_t>(binary);
      return;
    }
    int lo = (before & 0x0F) - (v & 0x0F) - static_cast<int>(borrow);
    int hi = (before & 0xF0) - (v & 0xF0);
    if (lo < 0) lo = ((lo - 0x06) & 0x0F) - 0x10;
    hi += lo;
    if (hi < 0) hi -= 0x60;
    A = static_cast<uint8_t>(hi);
  }

  uint8_t Asl(uint8_t v) {
    SetFlag(FlagC, (v & 0x80) != 0);
    v = static_cast<uint8_t>(v << 1);
    SetNZ(v);
    return v;
  }
  uint8_t Lsr(uint8_t v) {
    SetFlag(FlagC, (v & 0x01) != 0);
    v = static_cast<uint8_t>(v >> 1);
    SetNZ(v);
    return v;
  }
  uint8_t Rol(uint8_t v) {
    const uint8_t carry = P & FlagC;
    SetFlag(FlagC, (v & 0x80) != 0);
    v = static_cast<uint8_t>(v << 1 | carry);
    SetNZ(v);
    return v;
  }
  uint8_t Ror(uint8_t v) {
    const uint8_t carry = P & FlagC;
    SetFlag(FlagC, (v & 0x01) != 0);
    v = static_cast<uint8_t>(v >> 1 | carry << 7);
    SetNZ(v);
    return v;
  }
  uint8_t Inc(uint8_t v) {
    SetNZ(++v);
    return v;
  }
  uint8_t Dec(uint8_t v) {
    SetNZ(--v);
    return v;
  }
  // The combined read-modify-write opcodes: the shift or step, then the accumulator operation
  // on the value written.
  uint8_t Slo(uint8_t v) {
    v = Asl(v);
    Ora(v);
    return v;
  }
  uint8_t Rla(uint8_t v) {
    v = Rol(v);
    And(v);
    return v;
  }
  uint8_t Sre(uint8_t v) {
    v = Lsr(v);
    Eor(v);
    return v;
  }
  uint8_t Rra(uint8_t v) {
    v = Ror(v);
    Adc(v);
    return v;
  }
  uint8_t Dcp(uint8_t v) {
    v = static_cast<uint8_t>(v - 1);
    Cmp(v);
    return v;
  }
  uint8_t Isc(uint8_t v) {
    v = static_cast<uint8_t>(v + 1);
    Sbc(v);
    return v;
  }

  void Anc(uint8_t v) {
    And(v);
    SetFlag(FlagC, (A & 0x80) != 0);
  }
  void Alr(uint8_t v) { A = Lsr(static_cast<uint8_t>(A & v)); }
  void Arr(uint8_t v) {
    const uint8_t t = static_cast<uint8_t>(A & v);
    const uint8_t carry = P & FlagC;
    uint8_t result = static_cast<uint8_t>(t >> 1 | carry << 7);
    if (!(P & FlagD)) {
      SetNZ(result);
      SetFlag(FlagC, (result & 0x40) != 0);
      SetFlag(FlagV, ((result >> 6 ^ result >> 5) & 1) != 0);
      A = result;
      return;
    }
    // Decimal mode: N, Z, V from the rotated value, then each digit of the AND result is
    // fixed up, the high digit's fix-up giving C.
    SetNZ(result);
    SetFlag(FlagV, ((t ^ result) & 0x40) != 0);
    if ((t & 0x0F) + (t & 0x01) > 0x05)
      result = static_cast<uint8_t>((result & 0xF0) | ((result + 0x06) & 0x0F));
    const bool highFix = (t & 0xF0) + (t & 0x10) > 0x50;
    if (highFix) result = static_cast<uint8_t>(result + 0x60);
    SetFlag(FlagC, highFix);
    A = result;
  }
  void Sbx(uint8_t v) {
    const uint8_t ax = A & X;
    SetFlag(FlagC, ax >= v);
    SetNZ(X = static_cast<uint8_t>(ax - v));
  }
  // The two unstable immediate ones, with the usual magic constant.
  void Ane(uint8_t v) { SetNZ(A = static_cast<uint8_t>((A | 0xEE) & X & v)); }
  void Lxa(uint8_t v) { SetNZ(A = X = static_cast<uint8_t>((A | 0xEE) & v)); }

  // SHA/SHX/SHY/TAS store a register ANDed with the base high byte plus one; when the index
  // crosses a page that value also replaces the high byte of the address.
  void StoreHighAnd(uint16_t base, uint8_t index, uint8_t value) {
    const uint16_t address = AddrIndexed(base, index, true);
    const uint8_t stored = static_cast<uint8_t>(value & ((base >> 8) + 1));
    const uint16_t target =
        ((base ^ address) & 0xFF00) ? static_cast<uint16_t>(stored << 8 | (address & 0xFF)) : address;
    Write(target, stored);
  }

  template <class Op>
  void Modify(uint16_t address, Op op) {
    uint8_t v = Read(address);
    Write(address, v);  // the chip writes the old value back while it modifies
    Write(address, op(v));
  }

  void Branch(bool taken) {
    const int8_t offset = static_cast<int8_t>(Fetch());
    if (!taken) return;
    const bool irqBefore = IrqSample;
    const bool nmiBefore = NmiEdge;
    Read(PC);
    const uint16_t target = static_cast<uint16_t>(PC + offset);
    if ((target ^ PC) & 0xFF00) {
      Read((PC & 0xFF00) | (target & 0x00FF));
      PC = target;
      return;
    }
    PC = target;
    // No sample in this last cycle: what arrived during it waits for the next instruction.
    IrqSample = irqBefore;
    if (NmiEdge && !nmiBefore && !irqBefore) HoldOff = true;
  }

  // IRQ and NMI (brk false: the opcode fetch is repeated, nothing is skipped, B clear on the
  // stack) and BRK (its padding byte skipped, B set).
  void InterruptSequence(bool brk) {
    if (brk) {
      Fetch();
    } else {
      Read(PC);
      Read(PC);
    }
    Push(static_cast<uint8_t>(PC >> 8));
    Push(static_cast<uint8_t>(PC));
    Push(static_cast<uint8_t>((P | FlagU | (brk ? FlagB : 0))));
    P |= FlagI;
    uint16_t vector = 0xFFFE;
    if (NmiEdge) {
      NmiEdge = false;
      vector = 0xFFFA;
    }
    const uint8_t lo = Read(vector);
    const uint8_t hi = Read(static_cast<uint16_t>(vector + 1));
    PC = static_cast<uint16_t>(lo | hi << 8);
    HoldOff = true;
  }

  void Jam() {
    Read(PC);
    --PC;
    IsJammed = true;
  }

  void Execute(uint8_t opcode);
};

}  // namespace emulator

#include "emulator/chips/Cpu6510Execute.h"
