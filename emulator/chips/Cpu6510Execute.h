/*
 * Runs one instruction to its last bus cycle, given an opcode that Step() has already read. Most
 * cases are put together by macros from an addressing helper that spends the address cycles, a bus
 * access, and an operation that changes registers and flags. Timing comes only from the Read and
 * Write calls made on the way, and each call also samples the interrupt lines, so adding, dropping
 * or moving one shifts both the cycle count and the moment an interrupt is seen. The macros are
 * undefined at the end so that they do not reach whoever includes the CPU.
 */
#pragma once
// The opcode switch of Cpu6510: one case per opcode, each making exactly the bus accesses of
// the chip in their order. Included at the end of Cpu6510.h.
#include "emulator/chips/Cpu6510.h"

namespace emulator {

// Read instructions in their addressing modes (indexed reads pay a cycle only on a page cross).
#define CPU_READ_IMM(op, OP) \
  case op:                   \
    OP(Fetch());             \
    break;
// Fetch() returns a single byte, so the address stays within $0000-$00FF.
#define CPU_READ_ZP(op, OP) \
  case op:                  \
    OP(Read(Fetch()));      \
    break;
// The sum of base and index is cut to eight bits and wraps inside page zero: operand $F0 with X =
// $20 reads $0010, not $0110.
#define CPU_READ_ZPX(op, OP)    \
  case op:                      \
    OP(Read(AddrZpIndexed(X))); \
    break;
// Serves LDX and LAX, which load X and so index with Y instead.
#define CPU_READ_ZPY(op, OP)    \
  case op:                      \
    OP(Read(AddrZpIndexed(Y))); \
    break;
#define CPU_READ_ABS(op, OP) \
  case op:                   \
    OP(Read(FetchWord()));   \
    break;
// Passing false leaves out the fix-up cycle unless the page changes. With base $12F0 and X = $20,
// $1210 is read first and then $1310, five cycles in all; with X = $05 only $12F5 is read, in
// four.
#define CPU_READ_ABX(op, OP)            \
  case op:                              \
    OP(Read(AddrAbsIndexed(X, false))); \
    break;
#define CPU_READ_ABY(op, OP)            \
  case op:                              \
    OP(Read(AddrAbsIndexed(Y, false))); \
    break;
// X is added to the pointer before it is followed, and the pointer's second byte also wraps:
// operand $FE with X = 1 takes the low byte from $FF and the high byte from $00.
#define CPU_READ_IZX(op, OP)   \
  case op:                     \
    OP(Read(AddrIndirectX())); \
    break;
// Here the pointer is followed first and Y is added to the address it holds, so a page cross costs
// a cycle, as in the absolute indexed modes.
#define CPU_READ_IZY(op, OP)        \
  case op:                          \
    OP(Read(AddrIndirectY(false))); \
    break;
// The order of the opcode arguments alone ties each one to its mode. Two swapped values still
// compile and silently decode to each other's mode; only a repeated value is caught, as a
// duplicate case.
#define CPU_READ_GROUP(imm, zp, zpx, abs, abx, aby, izx, izy, OP) \
  CPU_READ_IMM(imm, OP)                                           \
  CPU_READ_ZP(zp, OP)                                             \
  CPU_READ_ZPX(zpx, OP)                                           \
  CPU_READ_ABS(abs, OP)                                           \
  CPU_READ_ABX(abx, OP)                                           \
  CPU_READ_ABY(aby, OP)                                           \
  CPU_READ_IZX(izx, OP)                                           \
  CPU_READ_IZY(izy, OP)

// Stores.
#define CPU_STORE(op, ADDRESS, VALUE) \
  case op:                            \
    Write(ADDRESS, VALUE);            \
    break;

// Read-modify-write in memory.
#define CPU_MODIFY(op, ADDRESS, OP)                       \
  case op:                                                \
    Modify(ADDRESS, [this](uint8_t v) { return OP(v); }); \
    break;
// The abs,X form passes true, so it takes seven cycles whether or not a page is crossed: three
// fetches, the fix-up read, the data read and two writes.
#define CPU_MODIFY_GROUP(zp, zpx, abs, abx, OP) \
  CPU_MODIFY(zp, Fetch(), OP)                   \
  CPU_MODIFY(zpx, AddrZpIndexed(X), OP)         \
  CPU_MODIFY(abs, FetchWord(), OP)              \
  CPU_MODIFY(abx, AddrAbsIndexed(X, true), OP)
// The undocumented combined ones add three more modes, all with fixed timing.
#define CPU_MODIFY_GROUP7(zp, zpx, abs, abx, aby, izx, izy, OP) \
  CPU_MODIFY_GROUP(zp, zpx, abs, abx, OP)                       \
  CPU_MODIFY(aby, AddrAbsIndexed(Y, true), OP)                  \
  CPU_MODIFY(izx, AddrIndirectX(), OP)                          \
  CPU_MODIFY(izy, AddrIndirectY(true), OP)

// One-byte instructions: the chip reads the next byte and throws it away.
#define CPU_IMPLIED(op, BODY) \
  case op:                    \
    IdleRead();               \
    BODY;                     \
    break;

// Expects PC to point just past the opcode, so the first Fetch() in a case yields the operand. An
// instruction must leave PC at the next one to run, having fetched its operand bytes even if it
// ignores them.
template <class Bus>
void Cpu6510<Bus>::Execute(uint8_t opcode) {
  // The cases cover all 256 opcode values, so there is no default. In the one-byte cases the idle
  // read comes before the body, so the sample for that cycle still sees the old flags; this is
  // what delays the effect of CLI and SEI by one instruction.
  switch (opcode) {
    // ---- loads, stores, transfers ----
    CPU_READ_IMM(0xA9, Lda)
    CPU_READ_ZP(0xA5, Lda)
    CPU_READ_ZPX(0xB5, Lda)
    CPU_READ_ABS(0xAD, Lda)
    CPU_READ_ABX(0xBD, Lda)
    CPU_READ_ABY(0xB9, Lda)
    CPU_READ_IZX(0xA1, Lda)
    CPU_READ_IZY(0xB1, Lda)
    CPU_READ_IMM(0xA2, Ldx)
    CPU_READ_ZP(0xA6, Ldx)
    CPU_READ_ZPY(0xB6, Ldx)
    CPU_READ_ABS(0xAE, Ldx)
    CPU_READ_ABY(0xBE, Ldx)
    CPU_READ_IMM(0xA0, Ldy)
    CPU_READ_ZP(0xA4, Ldy)
    CPU_READ_ZPX(0xB4, Ldy)
    CPU_READ_ABS(0xAC, Ldy)
    CPU_READ_ABX(0xBC, Ldy)

    CPU_STORE(0x85, Fetch(), A)
    CPU_STORE(0x95, AddrZpIndexed(X), A)
    CPU_STORE(0x8D, FetchWord(), A)
    CPU_STORE(0x9D, AddrAbsIndexed(X, true), A)
    CPU_STORE(0x99, AddrAbsIndexed(Y, true), A)
    CPU_STORE(0x81, AddrIndirectX(), A)
    CPU_STORE(0x91, AddrIndirectY(true), A)
    CPU_STORE(0x86, Fetch(), X)
    CPU_STORE(0x96, AddrZpIndexed(Y), X)
    CPU_STORE(0x8E, FetchWord(), X)
    CPU_STORE(0x84, Fetch(), Y)
    CPU_STORE(0x94, AddrZpIndexed(X), Y)
    CPU_STORE(0x8C, FetchWord(), Y)

    CPU_IMPLIED(0xAA, Ldx(A))  // TAX
    CPU_IMPLIED(0xA8, Ldy(A))  // TAY
    CPU_IMPLIED(0x8A, Lda(X))  // TXA
    CPU_IMPLIED(0x98, Lda(Y))  // TYA
    CPU_IMPLIED(0xBA, Ldx(S))  // TSX
    CPU_IMPLIED(0x9A, S = X)   // TXS

    // ---- arithmetic and logic ----
    CPU_READ_GROUP(0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x01, 0x11, Ora)
    CPU_READ_GROUP(0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x21, 0x31, And)
    CPU_READ_GROUP(0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x41, 0x51, Eor)
    CPU_READ_GROUP(0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x61, 0x71, Adc)
    CPU_READ_GROUP(0xE9, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xE1, 0xF1, Sbc)
    CPU_READ_GROUP(0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xC1, 0xD1, Cmp)
    CPU_READ_IMM(0xE0, Cpx)
    CPU_READ_ZP(0xE4, Cpx)
    CPU_READ_ABS(0xEC, Cpx)
    CPU_READ_IMM(0xC0, Cpy)
    CPU_READ_ZP(0xC4, Cpy)
    CPU_READ_ABS(0xCC, Cpy)
    CPU_READ_ZP(0x24, Bit)
    CPU_READ_ABS(0x2C, Bit)

    CPU_MODIFY_GROUP(0x06, 0x16, 0x0E, 0x1E, Asl)
    CPU_MODIFY_GROUP(0x46, 0x56, 0x4E, 0x5E, Lsr)
    CPU_MODIFY_GROUP(0x26, 0x36, 0x2E, 0x3E, Rol)
    CPU_MODIFY_GROUP(0x66, 0x76, 0x6E, 0x7E, Ror)
    CPU_MODIFY_GROUP(0xE6, 0xF6, 0xEE, 0xFE, Inc)
    CPU_MODIFY_GROUP(0xC6, 0xD6, 0xCE, 0xDE, Dec)
    CPU_IMPLIED(0x0A, A = Asl(A))
    CPU_IMPLIED(0x4A, A = Lsr(A))
    CPU_IMPLIED(0x2A, A = Rol(A))
    CPU_IMPLIED(0x6A, A = Ror(A))
    CPU_IMPLIED(0xE8, Ldx(static_cast<uint8_t>(X + 1)))  // INX
    CPU_IMPLIED(0xCA, Ldx(static_cast<uint8_t>(X - 1)))  // DEX
    CPU_IMPLIED(0xC8, Ldy(static_cast<uint8_t>(Y + 1)))  // INY
    CPU_IMPLIED(0x88, Ldy(static_cast<uint8_t>(Y - 1)))  // DEY

    // ---- flags ----
    CPU_IMPLIED(0x18, P &= static_cast<uint8_t>(~FlagC))  // CLC
    CPU_IMPLIED(0x38, P |= FlagC)                         // SEC
    CPU_IMPLIED(0x58, P &= static_cast<uint8_t>(~FlagI))  // CLI
    CPU_IMPLIED(0x78, P |= FlagI)                         // SEI
    CPU_IMPLIED(0xD8, P &= static_cast<uint8_t>(~FlagD))  // CLD
    CPU_IMPLIED(0xF8, P |= FlagD)                         // SED
    CPU_IMPLIED(0xB8, P &= static_cast<uint8_t>(~FlagV))  // CLV

    // ---- stack ----
    case 0x48:  // PHA
      IdleRead();
      Push(A);
      break;
    case 0x08:  // PHP
      IdleRead();
      // B is set only in the pushed copy, while P itself stays as it was: P = $24 goes to the
      // stack as $34.
      Push(P | FlagB | FlagU);
      break;
    case 0x68:  // PLA
      IdleRead();
      // The value is dropped, but the read makes up the third of the four cycles. It must come
      // before Pull(), which moves S.
      Read(0x0100 | S);
      Lda(Pull());
      break;
    case 0x28:  // PLP
      IdleRead();
      Read(0x0100 | S);
      P = static_cast<uint8_t>((Pull() | FlagU) & ~FlagB);
      break;

    // ---- jumps ----
    case 0x4C:  // JMP abs
      PC = FetchWord();
      break;
    case 0x6C: {  // JMP (ind): the pointer's high byte comes from the same page
      const uint16_t pointer = FetchWord();
      const uint8_t lo = Read(pointer);
      // Only the low byte of the pointer is incremented: JMP ($10FF) takes the low byte from $10FF
      // and the high byte from $1000, not $1100.
      const uint8_t hi = Read((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
      PC = static_cast<uint16_t>(lo | hi << 8);
      break;
    }
    case 0x20: {  // JSR: pushes the address of its own last byte
      // After this fetch PC points at the operand's high byte, and that address is what gets
      // pushed. For a JSR at $C000 it is $C002, from which RTS goes on to $C003.
      const uint8_t lo = Fetch();
      Read(0x0100 | S);
      Push(static_cast<uint8_t>(PC >> 8));
      Push(static_cast<uint8_t>(PC));
      // The high byte is read only after both pushes. If the instruction lies in the stack page
      // and a push overwrites this byte, the new value is used.
      const uint8_t hi = Read(PC);
      PC = static_cast<uint16_t>(lo | hi << 8);
      break;
    }
    case 0x60: {  // RTS
      IdleRead();
      Read(0x0100 | S);
      const uint8_t lo = Pull();
      const uint8_t hi = Pull();
      PC = static_cast<uint16_t>(lo | hi << 8);
      // The pulled address is that of the JSR's last byte. It is read once as the sixth cycle and
      // then stepped over.
      Read(PC);
      ++PC;
      break;
    }
    case 0x40: {  // RTI: P comes back before PC, so its I counts for this instruction's end
      IdleRead();
      Read(0x0100 | S);
      // The two pulls that follow sample the lines with the restored I, so an IRQ it unmasks can
      // be taken right after RTI. Unlike RTS, the pulled PC is used without adding one.
      P = static_cast<uint8_t>((Pull() | FlagU) & ~FlagB);
      const uint8_t lo = Pull();
      const uint8_t hi = Pull();
      PC = static_cast<uint16_t>(lo | hi << 8);
      break;
    }
    case 0x00:  // BRK
      // The sequence fetches the padding byte itself, so the pushed return address is that of the
      // BRK plus two.
      InterruptSequence(true);
      break;

    // ---- branches ----
    case 0x10:
      // Branch() is called even when the condition fails, since it must fetch the offset to move
      // PC past it. That costs two cycles, a taken branch three, and one that leaves the page
      // four: from $10F0 with offset $20 it reads $1010 before going on at $1110.
      Branch(!(P & FlagN));
      break;  // BPL
    case 0x30:
      // The masked flag converts to bool, so any non-zero value, here $80, means taken.
      Branch(P & FlagN);
      break;  // BMI
    case 0x50:
      Branch(!(P & FlagV));
      break;  // BVC
    case 0x70:
      Branch(P & FlagV);
      break;  // BVS
    case 0x90:
      Branch(!(P & FlagC));
      break;  // BCC
    case 0xB0:
      Branch(P & FlagC);
      break;  // BCS
    case 0xD0:
      Branch(!(P & FlagZ));
      break;  // BNE
    case 0xF0:
      Branch(P & FlagZ);
      break;  // BEQ

      // ---- no operation: official and the undocumented variants (they still read) ----
      CPU_IMPLIED(0xEA, (void)0)
      CPU_IMPLIED(0x1A, (void)0)
      CPU_IMPLIED(0x3A, (void)0)
      CPU_IMPLIED(0x5A, (void)0)
      CPU_IMPLIED(0x7A, (void)0)
      CPU_IMPLIED(0xDA, (void)0)
      CPU_IMPLIED(0xFA, (void)0)
    case 0x80:
    case 0x82:
    case 0x89:
    case 0xC2:
    case 0xE2:
      // The operand has to be fetched although nothing uses it, or it would run as the next
      // opcode.
      Fetch();
      break;
    case 0x04:
    case 0x44:
    case 0x64:
      Read(Fetch());
      break;
    case 0x14:
    case 0x34:
    case 0x54:
    case 0x74:
    case 0xD4:
    case 0xF4:
      Read(AddrZpIndexed(X));
      break;
    case 0x0C:
      // The result is dropped, but the access itself can matter, because a chip register may react
      // to being read, as the hours of the CIA clock do.
      Read(FetchWord());
      break;
    case 0x1C:
    case 0x3C:
    case 0x5C:
    case 0x7C:
    case 0xDC:
    case 0xFC:
      // Pays the extra cycle on a page cross just like a load in this mode.
      Read(AddrAbsIndexed(X, false));
      break;

      // ---- undocumented, stable ----
      CPU_MODIFY_GROUP7(0x07, 0x17, 0x0F, 0x1F, 0x1B, 0x03, 0x13, Slo)
      CPU_MODIFY_GROUP7(0x27, 0x37, 0x2F, 0x3F, 0x3B, 0x23, 0x33, Rla)
      CPU_MODIFY_GROUP7(0x47, 0x57, 0x4F, 0x5F, 0x5B, 0x43, 0x53, Sre)
      CPU_MODIFY_GROUP7(0x67, 0x77, 0x6F, 0x7F, 0x7B, 0x63, 0x73, Rra)
      CPU_MODIFY_GROUP7(0xC7, 0xD7, 0xCF, 0xDF, 0xDB, 0xC3, 0xD3, Dcp)
      CPU_MODIFY_GROUP7(0xE7, 0xF7, 0xEF, 0xFF, 0xFB, 0xE3, 0xF3, Isc)
      CPU_STORE(0x87, Fetch(), A & X)  // SAX
      CPU_STORE(0x97, AddrZpIndexed(Y), A & X)
      CPU_STORE(0x8F, FetchWord(), A & X)
      CPU_STORE(0x83, AddrIndirectX(), A & X)
      CPU_READ_ZP(0xA7, Lax)
      CPU_READ_ZPY(0xB7, Lax)
      CPU_READ_ABS(0xAF, Lax)
      CPU_READ_ABY(0xBF, Lax)
      CPU_READ_IZX(0xA3, Lax)
      CPU_READ_IZY(0xB3, Lax)
      CPU_READ_IMM(0x0B, Anc)
      CPU_READ_IMM(0x2B, Anc)
      CPU_READ_IMM(0x4B, Alr)
      CPU_READ_IMM(0x6B, Arr)
      CPU_READ_IMM(0xCB, Sbx)
      CPU_READ_IMM(0xEB, Sbc)
      CPU_READ_ABY(0xBB, Las)

      // ---- undocumented, unstable on the chip: the common behaviour ----
      CPU_READ_IMM(0x8B, Ane)
      CPU_READ_IMM(0xAB, Lxa)
    case 0x93:  // SHA (ind),Y
      // Takes the base before Y is added, because the stored value depends on the base's high
      // byte. With base $12F0, Y = $20 and A & X = $01, the value is $01 & $13 = $01, and since
      // the page is crossed it goes to $0110 instead of $1310.
      StoreHighAnd(IndirectYBase(), Y, A & X);
      break;
    case 0x9F:  // SHA abs,Y
      // Without a page cross only the value is affected: base $4000, Y = 5 and A & X = $C3 store
      // $C3 & $41 = $41 at $4005.
      StoreHighAnd(FetchWord(), Y, A & X);
      break;
    case 0x9E:  // SHX abs,Y
      StoreHighAnd(FetchWord(), Y, X);
      break;
    case 0x9C:  // SHY abs,X
      StoreHighAnd(FetchWord(), X, Y);
      break;
    case 0x9B:  // TAS abs,Y
      // S receives the whole of A & X; the AND with the high byte plus one applies only to what is
      // written to memory.
      S = A & X;
      StoreHighAnd(FetchWord(), Y, S);
      break;

    // ---- JAM ----
    case 0x02:
    case 0x12:
    case 0x22:
    case 0x32:
    case 0x42:
    case 0x52:
    case 0x62:
    case 0x72:
    case 0x92:
    case 0xB2:
    case 0xD2:
    case 0xF2:
      // Takes back the step past the opcode: for a JAM at $C000, $C001 is read and PC returns to
      // $C000. From then on Step() no longer gets as far as this switch.
      Jam();
      break;
  }
}

#undef CPU_READ_IMM
#undef CPU_READ_ZP
#undef CPU_READ_ZPX
#undef CPU_READ_ZPY
#undef CPU_READ_ABS
#undef CPU_READ_ABX
#undef CPU_READ_ABY
#undef CPU_READ_IZX
#undef CPU_READ_IZY
#undef CPU_READ_GROUP
#undef CPU_STORE
#undef CPU_MODIFY
#undef CPU_MODIFY_GROUP
#undef CPU_MODIFY_GROUP7
#undef CPU_IMPLIED

}  // namespace emulator
