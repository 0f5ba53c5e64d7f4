/*
 * Turns the bytes at an address into one line of 6510 assembler text. The opcode byte indexes a
 * table of 256 entries that gives the mnemonic and the addressing mode, and the mode alone then
 * decides the operand's format and the instruction's length. No state is kept between calls, so a
 * caller lists a program by adding the returned length to the address and calling again.
 */
#include "emulator/c64emu/Disassembler.h"

#include <cstdio>

namespace c64emu {
namespace {

// How the operand is written and, through the switch in Disassemble, how many bytes the
// instruction takes: Imp and Acc one, Abs, Abx, Aby and Ind three, the others two. Izx is the form
// ($nn,X), Izy the form ($nn),Y. A mode added here needs a case there that sets both length and
// text.
enum Mode : uint8_t { Imp, Acc, Imm, Zp, Zpx, Zpy, Abs, Abx, Aby, Ind, Izx, Izy, Rel };

// One entry of the matrix, whose position is its opcode: $AD is the fourteenth entry of the row
// for $A0-$AF, LDA with Abs. An entry left out or put in twice would shift the meaning of those
// after it.
struct Opcode {
  const char* Name;
  Mode How;
};

// The whole opcode matrix, row by row ($00-$0F, $10-$1F, ...).
constexpr Opcode Opcodes[256] = {
    {"BRK", Imp}, {"ORA", Izx}, {"JAM", Imp}, {"SLO", Izx}, {"NOP", Zp},  {"ORA", Zp},  {"ASL", Zp},  {"SLO", Zp},
    {"PHP", Imp}, {"ORA", Imm}, {"ASL", Acc}, {"ANC", Imm}, {"NOP", Abs}, {"ORA", Abs}, {"ASL", Abs}, {"SLO", Abs},
    {"BPL", Rel}, {"ORA", Izy}, {"JAM", Imp}, {"SLO", Izy}, {"NOP", Zpx}, {"ORA", Zpx}, {"ASL", Zpx}, {"SLO", Zpx},
    {"CLC", Imp}, {"ORA", Aby}, {"NOP", Imp}, {"SLO", Aby}, {"NOP", Abx}, {"ORA", Abx}, {"ASL", Abx}, {"SLO", Abx},
    {"JSR", Abs}, {"AND", Izx}, {"JAM", Imp}, {"RLA", Izx}, {"BIT", Zp},  {"AND", Zp},  {"ROL", Zp},  {"RLA", Zp},
    {"PLP", Imp}, {"AND", Imm}, {"ROL", Acc}, {"ANC", Imm}, {"BIT", Abs}, {"AND", Abs}, {"ROL", Abs}, {"RLA", Abs},
    {"BMI", Rel}, {"AND", Izy}, {"JAM", Imp}, {"RLA", Izy}, {"NOP", Zpx}, {"AND", Zpx}, {"ROL", Zpx}, {"RLA", Zpx},
    {"SEC", Imp}, {"AND", Aby}, {"NOP", Imp}, {"RLA", Aby}, {"NOP", Abx}, {"AND", Abx}, {"ROL", Abx}, {"RLA", Abx},
    {"RTI", Imp}, {"EOR", Izx}, {"JAM", Imp}, {"SRE", Izx}, {"NOP", Zp},  {"EOR", Zp},  {"LSR", Zp},  {"SRE", Zp},
    {"PHA", Imp}, {"EOR", Imm}, {"LSR", Acc}, {"ALR", Imm}, {"JMP", Abs}, {"EOR", Abs}, {"LSR", Abs}, {"SRE", Abs},
    {"BVC", Rel}, {"EOR", Izy}, {"JAM", Imp}, {"SRE", Izy}, {"NOP", Zpx}, {"EOR", Zpx}, {"LSR", Zpx}, {"SRE", Zpx},
    {"CLI", Imp}, {"EOR", Aby}, {"NOP", Imp}, {"SRE", Aby}, {"NOP", Abx}, {"EOR", Abx}, {"LSR", Abx}, {"SRE", Abx},
    {"RTS", Imp}, {"ADC", Izx}, {"JAM", Imp}, {"RRA", Izx}, {"NOP", Zp},  {"ADC", Zp},  {"ROR", Zp},  {"RRA", Zp},
    {"PLA", Imp}, {"ADC", Imm}, {"ROR", Acc}, {"ARR", Imm}, {"JMP", Ind}, {"ADC", Abs}, {"ROR", Abs}, {"RRA", Abs},
    {"BVS", Rel}, {"ADC", Izy}, {"JAM", Imp}, {"RRA", Izy}, {"NOP", Zpx}, {"ADC", Zpx}, {"ROR", Zpx}, {"RRA", Zpx},
    {"SEI", Imp}, {"ADC", Aby}, {"NOP", Imp}, {"RRA", Aby}, {"NOP", Abx}, {"ADC", Abx}, {"ROR", Abx}, {"RRA", Abx},
    {"NOP", Imm}, {"STA", Izx}, {"NOP", Imm}, {"SAX", Izx}, {"STY", Zp},  {"STA", Zp},  {"STX", Zp},  {"SAX", Zp},
    {"DEY", Imp}, {"NOP", Imm}, {"TXA", Imp}, {"ANE", Imm}, {"STY", Abs}, {"STA", Abs}, {"STX", Abs}, {"SAX", Abs},
    {"BCC", Rel}, {"STA", Izy}, {"JAM", Imp}, {"SHA", Izy}, {"STY", Zpx}, {"STA", Zpx}, {"STX", Zpy}, {"SAX", Zpy},
    {"TYA", Imp}, {"STA", Aby}, {"TXS", Imp}, {"TAS", Aby}, {"SHY", Abx}, {"STA", Abx}, {"SHX", Aby}, {"SHA", Aby},
    {"LDY", Imm}, {"LDA", Izx}, {"LDX", Imm}, {"LAX", Izx}, {"LDY", Zp},  {"LDA", Zp},  {"LDX", Zp},  {"LAX", Zp},
    {"TAY", Imp}, {"LDA", Imm}, {"TAX", Imp}, {"LXA", Imm}, {"LDY", Abs}, {"LDA", Abs}, {"LDX", Abs}, {"LAX", Abs},
    {"BCS", Rel}, {"LDA", Izy}, {"JAM", Imp}, {"LAX", Izy}, {"LDY", Zpx}, {"LDA", Zpx}, {"LDX", Zpy}, {"LAX", Zpy},
    {"CLV", Imp}, {"LDA", Aby}, {"TSX", Imp}, {"LAS", Aby}, {"LDY", Abx}, {"LDA", Abx}, {"LDX", Aby}, {"LAX", Aby},
    {"CPY", Imm}, {"CMP", Izx}, {"NOP", Imm}, {"DCP", Izx}, {"CPY", Zp},  {"CMP", Zp},  {"DEC", Zp},  {"DCP", Zp},
    {"INY", Imp}, {"CMP", Imm}, {"DEX", Imp}, {"SBX", Imm}, {"CPY", Abs}, {"CMP", Abs}, {"DEC", Abs}, {"DCP", Abs},
    {"BNE", Rel}, {"CMP", Izy}, {"JAM", Imp}, {"DCP", Izy}, {"NOP", Zpx}, {"CMP", Zpx}, {"DEC", Zpx}, {"DCP", Zpx},
    {"CLD", Imp}, {"CMP", Aby}, {"NOP", Imp}, {"DCP", Aby}, {"NOP", Abx}, {"CMP", Abx}, {"DEC", Abx}, {"DCP", Abx},
    {"CPX", Imm}, {"SBC", Izx}, {"NOP", Imm}, {"ISC", Izx}, {"CPX", Zp},  {"SBC", Zp},  {"INC", Zp},  {"ISC", Zp},
    {"INX", Imp}, {"SBC", Imm}, {"NOP", Imp}, {"SBC", Imm}, {"CPX", Abs}, {"SBC", Abs}, {"INC", Abs}, {"ISC", Abs},
    {"BEQ", Rel}, {"SBC", Izy}, {"JAM", Imp}, {"ISC", Izy}, {"NOP", Zpx}, {"SBC", Zpx}, {"INC", Zpx}, {"ISC", Zpx},
    {"SED", Imp}, {"SBC", Aby}, {"NOP", Imp}, {"ISC", Aby}, {"NOP", Abx}, {"SBC", Abx}, {"INC", Abx}, {"ISC", Abx},
};

}  // namespace

std::string Disassemble(uint16_t address, const std::function<uint8_t(uint16_t)>& peek, int& length) {
  // The opcode is a byte, so it cannot index outside the 256 entries.
  const Opcode& op = Opcodes[peek(address)];
  // Both following bytes are read whatever the mode, so peek is also called for bytes that belong
  // to the next instruction. The casts wrap the address: at $FFFF the operand comes from $0000 and
  // $0001.
  const uint8_t lo = peek(uint16_t(address + 1)), hi = peek(uint16_t(address + 2));
  // Low byte first, as the 6510 stores addresses: $20 then $D0 gives $D020.
  const unsigned word = unsigned(lo | hi << 8);
  // The longest forms, such as JMP ($FFFF), have 11 characters, so 32 leaves room.
  char text[32];
  switch (op.How) {
    case Imp: length = 1; std::snprintf(text, sizeof text, "%s", op.Name); break;
    case Acc: length = 1; std::snprintf(text, sizeof text, "%s A", op.Name); break;
    case Imm: length = 2; std::snprintf(text, sizeof text, "%s #$%02X", op.Name, lo); break;
    case Zp: length = 2; std::snprintf(text, sizeof text, "%s $%02X", op.Name, lo); break;
    case Zpx: length = 2; std::snprintf(text, sizeof text, "%s $%02X,X", op.Name, lo); break;
    case Zpy: length = 2; std::snprintf(text, sizeof text, "%s $%02X,Y", op.Name, lo); break;
    case Izx: length = 2; std::snprintf(text, sizeof text, "%s ($%02X,X)", op.Name, lo); break;
    case Izy: length = 2; std::snprintf(text, sizeof text, "%s ($%02X),Y", op.Name, lo); break;
    case Rel:
      length = 2;
      // The offset is signed and counts from the next instruction: at $C000 an offset byte of $FE
      // is -2 and gives $C000, the branch itself. The cast to uint16_t keeps a target past $FFFF
      // or below $0000 within four digits.
      std::snprintf(text, sizeof text, "%s $%04X", op.Name, unsigned(uint16_t(address + 2 + int8_t(lo))));
      break;
    case Abs: length = 3; std::snprintf(text, sizeof text, "%s $%04X", op.Name, word); break;
    case Abx: length = 3; std::snprintf(text, sizeof text, "%s $%04X,X", op.Name, word); break;
    case Aby: length = 3; std::snprintf(text, sizeof text, "%s $%04X,Y", op.Name, word); break;
    case Ind: length = 3; std::snprintf(text, sizeof text, "%s ($%04X)", op.Name, word); break;
  }
  return text;
}

}  // namespace c64emu
