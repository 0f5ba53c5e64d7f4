// The ROM entry points that machine code calls at their documented addresses, each called by
// a small routine at $C000 with the documented inputs, its result printed or stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "BoardMachine.h"
#include "emulator/chips/Keyboard.h"

namespace basic::test {
namespace {

constexpr uint16_t Code = 0xC000, Result = 0xC100, Text = 0xC200, Trampoline = 0xC300;

// 6502 helpers: enough to write the callers below.
constexpr int Sei = 0x78, Cli = 0x58;
struct Asm {
  std::vector<uint8_t> Bytes;
  Asm& Op(std::initializer_list<int> bytes) {
    for (int b : bytes) Bytes.push_back(static_cast<uint8_t>(b));
    return *this;
  }
  Asm& Abs(int opcode, int address) { return Op({opcode, address & 0xFF, address >> 8}); }
  Asm& Jsr(int address) { return Abs(0x20, address); }
  Asm& Jmp(int address) { return Abs(0x4C, address); }
  Asm& LdaImm(int v) { return Op({0xA9, v}); }
  Asm& LdxImm(int v) { return Op({0xA2, v}); }
  Asm& LdyImm(int v) { return Op({0xA0, v}); }
  Asm& LdaZp(int z) { return Op({0xA5, z}); }
  Asm& Sta(int a) { return Abs(0x8D, a); }
  Asm& Stx(int a) { return Abs(0x8E, a); }
  Asm& Sty(int a) { return Abs(0x8C, a); }
  Asm& StaZp(int z) { return Op({0x85, z}); }
  Asm& Rts() { return Op({0x60}); }
  // The number after the SYS address's comma into FAC.
  Asm& Argument() { return Jsr(0xAEFD).Jsr(0xAD8A); }
  // A (low) / Y (high) = `a`.
  Asm& PointAY(int a) { return LdaImm(a & 0xFF).LdyImm(a >> 8); }
  // FAC stored as five bytes at `a` ($BBD4).
  Asm& StoreFac(int a) { return LdxImm(a & 0xFF).LdyImm(a >> 8).Jsr(0xBBD4); }
  // FAC's mantissa ($62-$65) stored at `a`..`a`+3.
  Asm& StoreMantissa(int a) {
    for (int i = 0; i < 4; ++i) LdaZp(0x62 + i).Sta(a + i);
    return *this;
  }
  // The processor status (after PHP) stored at `a`.
  Asm& StoreFlags(int a) { return Op({0x08, 0x68}).Sta(a); }
  // FAC printed: float to text ($BDDD), then the text printed ($AB1E).
  Asm& PrintFac() { return Jsr(0xBDDD).Jsr(0xAB1E); }
};

struct EntryCase {
  const char* Name;
  std::vector<const char*> Setup;                                 // typed first
  Asm Routine;                                                    // at $C000
  const char* Line;                                               // typed last
  const char* Expected;                                           // on the screen after it
  std::vector<std::pair<uint16_t, uint8_t>> Memory = {};          // bytes expected afterwards
  const char* Absent = nullptr;                                   // not on the screen afterwards
  std::vector<std::tuple<uint16_t, uint8_t, uint8_t>> Bits = {};  // address, mask, expected bits
};

// 1.5 stored as a packed number, FAC = 10, then the operation at `address`: with the
// number at A/Y for the memory forms, or loaded into ARG ($BA8C) first for the ARG forms.
EntryCase FacOperation(const char* name, int address, const char* expected, bool fromArg = false) {
  Asm code = Asm().Argument().StoreFac(Result);
  if (fromArg) code.PointAY(Result).Jsr(0xBA8C);
  code.LdyImm(10).Jsr(0xB3A2).PointAY(Result).Jsr(address).PrintFac().Rts();
  return {name, {}, code, "SYS 49152,1.5", expected};
}

std::vector<EntryCase> Cases() {
  return {
      {"AB47PrintsACharacter", {}, Asm().LdaImm(0x57).Jsr(0xAB47).Rts(), "SYS 49152", "SYS 49152\nW\nREADY."},
      {"B7EBReadsAnAddressAndAByte",
       {"DIM A(3):A(2)=77"},
       // the byte's expression indexes an array, which must not disturb the address
       Asm()
           .Jsr(0xAEFD)
           .Jsr(0xB7EB)
           .Stx(Result)
           .LdaZp(0x14)
           .Sta(Result + 1)
           .LdaZp(0x15)
           .Sta(Result + 2)
           .Rts(),
       "SYS 49152,49400+2,A(2)",
       "\nREADY.",
       {{Result, 77}, {Result + 1, 0xFA}, {Result + 2, 0xC0}}},
      {"B7EBRefusesAByteOver255",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xB7EB).Rts(),
       "SYS 49152,1,256",
       "?ILLEGAL QUANTITY"},
      {"BC9BMakesA32BitInteger",
       {},
       Asm().Argument().Jsr(0xBC9B).StoreMantissa(Result).Rts(),
       "SYS 49152,123456.7",
       "\nREADY.",
       {{Result, 0x00}, {Result + 1, 0x01}, {Result + 2, 0xE2}, {Result + 3, 0x40}}},
      {"BC9BMakesANegative32BitInteger",
       {},
       Asm().Argument().Jsr(0xBC9B).StoreMantissa(Result).Rts(),
       "SYS 49152,-70000",
       "\nREADY.",
       {{Result, 0xFF}, {Result + 1, 0xFE}, {Result + 2, 0xEE}, {Result + 3, 0x90}}},
      {"BC0CCopiesFacToArgAndBBFCBack",
       {},
       Asm().Argument().Jsr(0xBC0C).LdyImm(0).Jsr(0xB3A2).Jsr(0xBBFC).PrintFac().Rts(),
       "SYS 49152,2.5",
       "\n 2.5\nREADY."},
      {"BA8CLoadsArg",
       {},
       Asm()
           .Argument()
           .StoreFac(Result)
           .LdyImm(0)
           .Jsr(0xB3A2)
           .PointAY(Result)
           .Jsr(0xBA8C)
           .Jsr(0xBBFC)
           .PrintFac()
           .Rts(),
       "SYS 49152,-0.25",
       "\n-.25\nREADY."},
      FacOperation("B867AddsMemoryToFac", 0xB867, "\n 11.5\nREADY."),
      FacOperation("B850SubtractsFacFromMemory", 0xB850, "\n-8.5\nREADY."),
      FacOperation("BA28MultipliesMemoryByFac", 0xBA28, "\n 15\nREADY."),
      FacOperation("BB0FDividesMemoryByFac", 0xBB0F, "\n .15\nREADY."),
      FacOperation("B86AAddsArgToFac", 0xB86A, "\n 11.5\nREADY.", true),
      FacOperation("B853SubtractsFacFromArg", 0xB853, "\n-8.5\nREADY.", true),
      FacOperation("BA2BMultipliesArgByFac", 0xBA2B, "\n 15\nREADY.", true),
      FacOperation("BB12DividesArgByFac", 0xBB12, "\n .15\nREADY.", true),
      {"B849AddsAHalf", {}, Asm().Argument().Jsr(0xB849).PrintFac().Rts(), "SYS 49152,2", "\n 2.5\nREADY."},
      {"BAE2MultipliesByTen",
       {},
       Asm().Argument().Jsr(0xBAE2).PrintFac().Rts(),
       "SYS 49152,1.5",
       "\n 15\nREADY."},
      {"BAFEDividesByTen",
       {},
       Asm().Argument().Jsr(0xBAFE).PrintFac().Rts(),
       "SYS 49152,15",
       "\n 1.5\nREADY."},
      {"BC1BRoundsByTheRoundingByte",
       {},
       Asm().LdyImm(1).Jsr(0xB3A2).LdaImm(0xFF).StaZp(0x70).Jsr(0xBC1B).LdaZp(0x65).Sta(Result).Rts(),
       "SYS 49152",
       "\nREADY.",
       {{Result, 1}}},
      {"BC2BGivesTheSign",
       {},
       Asm().Argument().Jsr(0xBC2B).Sta(Result).Rts(),
       "SYS 49152,-3",
       "\nREADY.",
       {{Result, 0xFF}}},
      {"BC39IsSgn", {}, Asm().Argument().Jsr(0xBC39).PrintFac().Rts(), "SYS 49152,-3", "\n-1\nREADY."},
      {"BC58IsAbs", {}, Asm().Argument().Jsr(0xBC58).PrintFac().Rts(), "SYS 49152,-3", "\n 3\nREADY."},
      {"BC5BComparesFacWithMemory",
       {},
       // 2 stored, FAC = 3: FAC is greater (1) and stays 3
       Asm()
           .Argument()
           .StoreFac(Result)
           .LdyImm(3)
           .Jsr(0xB3A2)
           .PointAY(Result)
           .Jsr(0xBC5B)
           .Sta(Result + 8)
           .PrintFac()
           .Rts(),
       "SYS 49152,2",
       "\n 3\nREADY.",
       {{Result + 8, 1}}},
      {"BCCCIsInt", {}, Asm().Argument().Jsr(0xBCCC).PrintFac().Rts(), "SYS 49152,-2.5", "\n-3\nREADY."},
      {"BCF3ReadsTheNumberAtTxtptr",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xBCF3).PrintFac().Rts(),
       "SYS 49152,12.5",
       "\n 12.5\nREADY."},
      {"BFB4Negates", {}, Asm().Argument().Jsr(0xBFB4).PrintFac().Rts(), "SYS 49152,4", "\n-4\nREADY."},
      {"E5B4TakesAKeyFromTheBuffer",
       {},
       // called with interrupts off, as by a program that reads keys itself
       Asm()
           .Op({Sei})
           .Jsr(0xE5B4)
           .Sta(Result)
           .StoreFlags(Result + 1)
           .LdaZp(0xC6)
           .Sta(Result + 2)
           .Op({0xAD, 0x77, 0x02})  // LDA $0277: the buffer moved up
           .Sta(Result + 3)
           .LdaImm(0)
           .StaZp(0xC6)
           .Rts(),
       "POKE 631,72:POKE 632,73:POKE 198,2:SYS 49152",  // then interrupts enabled, carry clear
       "\nREADY.",
       {{Result, 72}, {Result + 2, 1}, {Result + 3, 73}},
       nullptr,
       {{Result + 1, 0x05, 0x00}}},
      {"E716PrintsACharacter", {}, Asm().LdaImm(0x51).Jsr(0xE716).Rts(), "SYS 49152", "SYS 49152\nQ\nREADY."},
      {"AB1EPrintsText",
       {},
       Asm().LdaImm(Text & 0xFF).LdyImm(Text >> 8).Jsr(0xAB1E).Rts(),
       "SYS 49152",
       "SYS 49152\nHI THERE\nREADY."},
      {"BDCDPrintsA16BitNumber",
       {},
       Asm().LdaImm(0x30).LdxImm(0x39).Jsr(0xBDCD).Rts(),
       "SYS 49152",
       "SYS 49152\n12345\nREADY."},
      {"AD8AEvaluatesANumberAfterAEFDComma",
       {},
       Asm().Argument().PrintFac().Rts(),
       "SYS 49152,2+3*4",
       "\n 14\nREADY."},
      {"AEFAAndAEF7CheckParentheses",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xAEFA).Jsr(0xAD8A).Jsr(0xAEF7).PrintFac().Rts(),
       "SYS 49152,(7)",
       "\n 7\nREADY."},
      {"AEF7RefusesAMissingParenthesis",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xAEFA).Jsr(0xAD8A).Jsr(0xAEF7).Rts(),
       "SYS 49152,(7",
       "?SYNTAX  ERROR"},
      {"AD9EEvaluatesAString",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xAD9E).LdaZp(0x0D).Sta(Result).Rts(),
       "SYS 49152,\"A\"+\"B\":PRINT PEEK(49408)",
       "\n 255\nREADY."},
      {"AD8DAcceptsANumber",
       {},
       Asm().Argument().Jsr(0xAD8D).PrintFac().Rts(),
       "SYS 49152,6",
       "\n 6\nREADY."},
      {"AD8DRefusesAString",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xAD9E).Jsr(0xAD8D).Rts(),
       "SYS 49152,\"A\"",
       "?TYPE MISMATCH"},
      {"AD8FAcceptsAString",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xAD9E).Jsr(0xAD8F).LdaZp(0x0D).Sta(Result).Rts(),
       "SYS 49152,\"A\"",
       "\nREADY.",
       {{Result, 0xFF}}},
      {"AD8FRefusesANumber", {}, Asm().Argument().Jsr(0xAD8F).Rts(), "SYS 49152,6", "?TYPE MISMATCH"},
      {"B08BFindsAVariable",
       {},
       // the address it returns in A/Y (and $47/$48) loaded as a number
       Asm().Jsr(0xAEFD).Jsr(0xB08B).Jsr(0xBBA2).PrintFac().LdaZp(0x47).Sta(Result).Rts(),
       "AB=7.5:SYS 49152,AB",
       "\n 7.5\nREADY."},
      {"B79EEvaluatesAByteIntoX",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xB79E).Stx(Result).Rts(),
       "SYS 49152,60+5:PRINT PEEK(49408)",
       "\n 65\nREADY."},
      {"B79ERefusesMoreThanAByte",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xB79E).Rts(),
       "SYS 49152,256",
       "?ILLEGAL QUANTITY  ERROR"},
      {"B7F7ConvertsAnAddress",
       {},
       Asm()
           .Argument()
           .Jsr(0xB7F7)
           .Sty(Result)
           .Sta(Result + 1)
           .LdaZp(0x14)
           .Sta(Result + 2)
           .LdaZp(0x15)
           .Sta(Result + 3)
           .Rts(),
       "SYS 49152,40000",
       "\nREADY.",
       {{Result, 0x40}, {Result + 1, 0x9C}, {Result + 2, 0x40}, {Result + 3, 0x9C}}},
      {"B1AAConvertsToASignedInteger",
       {},
       Asm().Argument().Jsr(0xB1AA).Sta(Result).Sty(Result + 1).Rts(),
       "SYS 49152,-2",
       "\nREADY.",
       {{Result, 0xFF}, {Result + 1, 0xFE}}},
      {"B391TakesASignedInteger",
       {},
       Asm().LdaImm(0xFF).LdyImm(0x9C).Jsr(0xB391).PrintFac().Rts(),
       "SYS 49152",
       "SYS 49152\n-100\nREADY."},
      {"B3A2TakesAByteInY",
       {},
       Asm().LdyImm(200).Jsr(0xB3A2).PrintFac().Rts(),
       "SYS 49152",
       "SYS 49152\n 200\nREADY."},
      {"BBD4StoresAndBBA2LoadsTheFac",
       {},
       Asm().Argument().StoreFac(Result).LdyImm(0).Jsr(0xB3A2).PointAY(Result).Jsr(0xBBA2).PrintFac().Rts(),
       "SYS 49152,-1.5",
       "\n-1.5\nREADY.",
       {{Result, 0x81}, {Result + 1, 0xC0}, {Result + 2, 0}, {Result + 3, 0}, {Result + 4, 0}}},
      {"A96BReadsALineNumber",
       {},
       Asm().Jsr(0xAEFD).Jsr(0xA96B).LdaZp(0x14).Sta(Result).LdaZp(0x15).Sta(Result + 1).Rts(),
       "SYS 49152,1234",
       "\nREADY.",
       {{Result, 0xD2}, {Result + 1, 0x04}}},
      {"A659ClearsAndA7AERunsTheProgram",
       {"10 PRINT \"RAN\";A"},
       Asm().Jsr(0xA659).Jmp(0xA7AE),
       "A=5:SYS 49152",
       "SYS 49152\nRAN 0\nREADY."},
      {"A474ReturnsToReady",
       {},
       Asm().Jmp(0xA474),
       "SYS 49152:PRINT \"N\"\"O\"",
       "SYS 49152:PRINT \"N\"\"O\"\nREADY."},
      {"E386ReturnsToReady",
       {},
       Asm().Jmp(0xE386),
       "SYS 49152:PRINT \"N\"\"O\"",
       "SYS 49152:PRINT \"N\"\"O\"\nREADY."},
      {"E510PlacesTheCursorFromD6AndD3",
       {},
       Asm().Rts(),
       "POKE 211,5:POKE 214,10:SYS 58640:PRINT \"X\"",
       "\n\n\n\n\n\n\n\n     X\nREADY."},
      {"E500GivesTheIoBase",
       {},
       Asm().Jsr(0xE500).Stx(Result).Sty(Result + 1).Rts(),
       "SYS 49152",
       "\nREADY.",
       {{Result, 0x00}, {Result + 1, 0xDC}}},
      {"E505GivesTheScreenSize",
       {},
       Asm().Jsr(0xE505).Stx(Result).Sty(Result + 1).Rts(),
       "SYS 49152",
       "\nREADY.",
       {{Result, 40}, {Result + 1, 25}}},
      {"E50AReadsTheCursorWithCarrySet",
       {},
       Asm().Op({0x38}).Jsr(0xE50A).Stx(Result).Sty(Result + 1).Rts(),
       "POKE 211,7:POKE 214,12:SYS 49152",
       "\nREADY.",
       {{Result, 12}, {Result + 1, 7}}},
      {"E50APlacesTheCursorWithCarryClear",
       {},
       Asm().Op({0x18}).LdxImm(9).LdyImm(4).Jsr(0xE50A).Rts(),
       "SYS 49152:PRINT \"X\"",
       "SYS 49152:PRINT \"X\"\n\n\n\n\n\n\n\n\n    X\nREADY."},
      {"EA87ReturnsToBasic", {}, Asm().Rts(), "SYS 60039:PRINT \"OK\"", "\nOK\nREADY."},
      // a function called through its address in the table at $A052 (SGN first)
      {"A052HoldsTheFunctionAddresses",
       {},
       Asm().Argument().Jsr(Trampoline).PrintFac().Rts(),
       "SYS 49152,-7",
       "\n-1\nREADY."},
      // a statement run through its address minus one at $A00C (PRINT, token $99), as
      // BASIC runs it: pushed, then CHRGOT's return lands in it
      {"A00CHoldsTheStatementAddresses",
       {},
       Asm()
           .Jsr(0xAEFD)
           .Abs(0xAD, 0xA00C + 2 * 0x19 + 1)
           .Op({0x48})
           .Abs(0xAD, 0xA00C + 2 * 0x19)
           .Op({0x48})
           .Jmp(0x0079),
       "SYS 49152,\"VIA\";\"TABLE\"",
       "\nVIATABLE\nREADY."},
      {"E56CSetsTheLinePointers",
       {},
       Asm().Rts(),
       "POKE 211,3:POKE 214,12:SYS 58732:PRINT \"Y\"",
       "\n   Y\nREADY."},
      {"E566HomesTheCursor", {"PRINT"}, Asm().Rts(), "SYS 58726:PRINT \"HO\"\"ME\"", "HOME"},
      {"E544ClearsTheScreen",
       {"PRINT \"GONE\""},
       Asm().Rts(),
       "SYS 58692:PRINT \"NEW\"",
       "NEW\nREADY.",
       {},
       "GONE"},
      {"E518SetsUpTheEditor", {"PRINT \"GONE\""}, Asm().Rts(), "SYS 58648", "READY.", {}, "GONE"},
      {"E9FFBlanksARow",
       {"PRINT \"GONE\""},
       Asm().LdxImm(2).Jsr(0xE9FF).Jsr(0xE56C).Rts(),
       "SYS 49152",
       "GONE\n\nSYS 49152\nREADY."},
      {"E9F0PointsAtARow",
       {},
       Asm().LdxImm(3).Jsr(0xE9F0).LdaZp(0xD1).Sta(Result).LdaZp(0xD2).Sta(Result + 1).Jsr(0xE56C).Rts(),
       "SYS 49152",
       "\nREADY.",
       {{Result, 0x78}, {Result + 1, 0x04}}},
      {"E8EAScrollsUp",
       {"PRINT \"UP\""},
       Asm().Jsr(0xE8EA).Jsr(0xE56C).Rts(),
       "SYS 49152",
       "UP\nREADY.\nSYS 49152\n\nREADY."},
      {"FD15RestoresTheVectors",
       {},
       Asm().Rts(),
       "A=PEEK(816):POKE 816,A+1 AND 255:SYS 64789:PRINT PEEK(816)=A",
       "\n-1\nREADY."},
      // the warm start that RUN/STOP + RESTORE makes, also BRK's ($0316) default
      {"FE66RestartsBasicWarm",
       {"PRINT \"GONE\"", "POKE 792,0:POKE 790,0"},
       Asm().Rts(),
       "SYS 65126",
       "READY.",
       {{0x0316, 0x66}, {0x0317, 0xFE}, {0x0318, 0x47}, {0x0319, 0xFE}},
       "GONE"},
      {"FDA3SetsUpTheIoChips", {}, Asm().Rts(), "POKE 56322,0:SYS 64931:PRINT PEEK(56322)", "\n 255\nREADY."},
  };
}

class EntryPoint : public ::testing::TestWithParam<EntryCase> {};

void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.Name;
}

TEST_P(EntryPoint, KeepsItsContract) {
  const EntryCase& c = GetParam();
  BoardMachine m;
  m.Type("\x93");
  const std::string hi = "HI THERE";
  for (size_t i = 0; i <= hi.size(); ++i) m.Ram(static_cast<uint16_t>(Text + i)) = i < hi.size() ? hi[i] : 0;
  for (size_t i = 0; i < c.Routine.Bytes.size(); ++i)
    m.Ram(static_cast<uint16_t>(Code + i)) = c.Routine.Bytes[i];
  const Asm viaFunctionTable = Asm().Op({0x6C, 0x52, 0xA0});  // JMP ($A052)
  for (size_t i = 0; i < viaFunctionTable.Bytes.size(); ++i)
    m.Ram(static_cast<uint16_t>(Trampoline + i)) = viaFunctionTable.Bytes[i];
  for (const char* line : c.Setup) m.Enter(line);
  m.Enter(c.Line, 120);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find(c.Expected), std::string::npos) << screen;
  for (auto [address, value] : c.Memory) EXPECT_EQ(m.Ram(address), value) << std::hex << address;
  for (auto [address, mask, bits] : c.Bits) EXPECT_EQ(m.Ram(address) & mask, bits) << std::hex << address;
  if (c.Absent) {
    EXPECT_EQ(screen.find(c.Absent), std::string::npos) << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Board, EntryPoint, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// $A533 relinks the program after its links were broken.
TEST(BoardEntry, A533RelinksTheProgram) {
  BoardMachine m;
  m.Type("\x93");
  m.Enter("10 PRINT \"ONE\"");
  m.Enter("20 PRINT \"TWO\"");
  uint8_t low = m.Ram(0x0801), high = m.Ram(0x0802);
  m.Ram(0x0801) = 0x55;
  m.Ram(0x0802) = 0x55;
  Asm code = Asm().Jsr(0xA533).Rts();
  for (size_t i = 0; i < code.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Code + i)) = code.Bytes[i];
  m.Enter("SYS 49152");
  EXPECT_EQ(m.Ram(0x0801), low);
  EXPECT_EQ(m.Ram(0x0802), high);
  m.Enter("RUN");
  EXPECT_NE(m.Screen().find("RUN\nONE\nTWO\nREADY."), std::string::npos) << m.Screen();
}

// $EA87 scans the keyboard once: with interrupts off (so only this call scans), a key held
// down comes into the buffer.
TEST(BoardEntry, EA87ScansTheKeyboard) {
  constexpr uint16_t Go = 0xC0F0;
  BoardMachine m;
  m.Type("\x93");
  Asm code = Asm().Op({Sei}).LdaImm(0).StaZp(0xC6);
  code.Op({0xAD, Go & 0xFF, Go >> 8, 0xF0, 0xFB});  // wait until the test holds the key down
  code.Jsr(0xEA87).LdaZp(0xC6).Sta(Result).Op({0xAD, 0x77, 0x02}).Sta(Result + 1);
  code.LdaImm(0).StaZp(0xC6).Sta(Go).Op({Cli}).Rts();
  for (size_t i = 0; i < code.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Code + i)) = code.Bytes[i];
  m.Ram(Go) = 0;
  m.Type("SYS 49152\r");
  m.RunFrames(2);
  auto key = emulator::KeyForCharacter('K');
  ASSERT_TRUE(key);
  m.Board->Keyboard.Press(key->Key);
  m.Ram(Go) = 1;
  for (int f = 0; f < 50 && m.Ram(Go) != 0; ++f) m.RunFrame();
  m.Board->Keyboard.ReleaseAll();
  EXPECT_EQ(m.Ram(Go), 0) << "the routine never ran on";
  EXPECT_EQ(m.Ram(Result), 1);
  EXPECT_EQ(m.Ram(Result + 1), 'K');
}

// $E50C places the cursor at row X, column Y (PLOT's body after its carry test), as
// BASIC's SYS loads X and Y from 781 and 782.
TEST(BoardEntry, E50CPlacesTheCursorFromXAndY) {
  BoardMachine m;
  m.Type("\x93");
  m.Enter("POKE 781,10:POKE 782,5:SYS 58636:PRINT \"X\"");
  EXPECT_EQ(m.Row(10), "     X") << m.Screen();
  EXPECT_EQ(m.Row(11), "READY.") << m.Screen();
}

// A timer interrupt handler of a program's own that ends with JMP $EA7E: CIA 1's interrupt
// is acknowledged there and the registers restored, so the handler runs on every tick
// (the border flickers) and BASIC goes on.
TEST(BoardEntry, EA7EEndsAnInterruptHandler) {
  BoardMachine m;
  m.Type("\x93");
  m.Enter("10 FOR I=0 TO 18:READ A:POKE 49152+I,A:NEXT");
  m.Enter("20 SYS 49152:FOR I=1 TO 300:NEXT:PRINT \"OK\"");
  m.Enter("30 DATA 120,169,13,141,20,3,169,192,141,21,3,88,96,238,32,208,76,126,234");
  m.Enter("RUN", 200);
  EXPECT_NE(m.Screen().find("RUN\nOK\nREADY."), std::string::npos) << m.Screen();
  uint8_t border = m.Board->Vic.Peek(0x20);
  m.RunFrames(3);
  EXPECT_NE(m.Board->Vic.Peek(0x20), border) << "the handler no longer runs";
}

// Extensions (DOS wedges, editor helpers) hook CHRGET at $0073 and act only when it was
// called from the main loop ($A48C on the stack) or for a statement's start ($A7E6). This
// hook counts both and then does CHRGET's work itself.
TEST(BoardEntry, ChrgetIsCalledFromTheOriginalPlaces) {
  constexpr uint16_t Hook = Code + 0x20, Direct = Result, Statement = Result + 1;
  BoardMachine m;
  m.Type("\x93");
  Asm install = Asm().LdaImm(0x4C).StaZp(0x73).LdaImm(Hook & 0xFF).StaZp(0x74).LdaImm(Hook >> 8).StaZp(0x75).Rts();
  Asm hook = Asm()
                 .Stx(Result + 2)                  // CHRGET keeps X
                 .Op({0xBA})                       // TSX
                 .Abs(0xBD, 0x0101)                // LDA $0101,X: the caller's return address
                 .Op({0xC9, 0x8C, 0xD0, 0x0A})     // CMP #$8C: BNE +10
                 .Abs(0xBD, 0x0102)                // LDA $0102,X
                 .Op({0xC9, 0xA4, 0xD0, 0x03})     // CMP #$A4: BNE +3
                 .Abs(0xEE, Direct)                // INC Direct
                 .Abs(0xBD, 0x0101)                //
                 .Op({0xC9, 0xE6, 0xD0, 0x0A})     // CMP #$E6: BNE +10
                 .Abs(0xBD, 0x0102)                //
                 .Op({0xC9, 0xA7, 0xD0, 0x03})     // CMP #$A7: BNE +3
                 .Abs(0xEE, Statement)             // INC Statement
                 .Abs(0xAE, Result + 2)            // LDX: X as it came
                 .Op({0xE6, 0x7A, 0xD0, 0x02})     // CHRGET's own work: INC $7A: BNE +2
                 .Op({0xE6, 0x7B})                 // INC $7B
                 .Jmp(0x0079);                     // CHRGOT
  for (size_t i = 0; i < install.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Code + i)) = install.Bytes[i];
  for (size_t i = 0; i < hook.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Hook + i)) = hook.Bytes[i];
  m.Enter("10 A=1:B=2");
  m.Enter("20 C=3");
  m.Enter("SYS 49152");
  m.Ram(Direct) = m.Ram(Statement) = 0;
  m.Enter("PRINT \"DIRECT\":X=1");  // one line typed, two statements
  EXPECT_EQ(m.Ram(Direct), 1);
  EXPECT_EQ(m.Ram(Statement), 2);
  m.Ram(Direct) = m.Ram(Statement) = 0;
  m.Enter("RUN");  // one line typed, one statement in it, three in the program
  EXPECT_EQ(m.Ram(Direct), 1);
  EXPECT_EQ(m.Ram(Statement), 4);
  EXPECT_NE(m.Screen().find("RUN\nREADY."), std::string::npos) << m.Screen();
}

// The tables and messages sit where the memory maps put them.
TEST(BoardRomLayout, TablesAndMessagesAtTheirDocumentedPlaces) {
  BoardMachine m;
  auto rom = [&](uint16_t address) { return m.Board->Memory.ReadPage(address)[address & 0xFF]; };
  auto text = [&](uint16_t address, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(rom(static_cast<uint16_t>(address + i)) & 0x7F);
    return s;
  };
  EXPECT_EQ(text(0xA004, 8), "CBMBASIC");
  EXPECT_EQ(text(0xA09E, 8), "ENDFORNE");  // the keywords, END first
  EXPECT_EQ(rom(0xA0A0), 'D' | 0x80);
  EXPECT_EQ(rom(0xA19D), 0);               // the keyword list's end
  EXPECT_EQ(text(0xA19E, 14), "TOO MANY FILES");
  EXPECT_EQ(rom(0xA328) | rom(0xA329) << 8, 0xA19E);  // error 1's text
  uint16_t syntax = static_cast<uint16_t>(rom(0xA328 + 20) | rom(0xA329 + 20) << 8);
  EXPECT_EQ(text(syntax, 6), "SYNTAX");
  EXPECT_EQ(text(0xA378, 6), "READY.");
}

// A program that copies BASIC into the RAM below it and runs it from there sees its
// changes to the messages where the memory maps put them.
TEST(BoardRomLayout, CopiedBasicPrintsItsPatchedMessages) {
  BoardMachine m;
  m.Type("\x93");
  // copy $A000-$BFFF into the RAM under it: LDY #0; STY $FB; LDA #$A0; STA $FC;
  // loop: LDA ($FB),Y; STA ($FB),Y; INY; BNE loop; INC $FC; LDA $FC; CMP #$C0; BNE loop; RTS
  Asm copy = Asm()
                 .Op({0xA0, 0x00, 0x84, 0xFB, 0xA9, 0xA0, 0x85, 0xFC})
                 .Op({0xB1, 0xFB, 0x91, 0xFB, 0xC8, 0xD0, 0xF9})
                 .Op({0xE6, 0xFC, 0xA5, 0xFC, 0xC9, 0xC0, 0xD0, 0xF1})
                 .Rts();
  for (size_t i = 0; i < copy.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Code + i)) = copy.Bytes[i];
  m.Enter("SYS 49152:POKE 1,54");
  // READY. becomes CHEERS, SYNTAX becomes SYNTAC
  m.Enter("FOR I=0 TO 5:POKE 41848+I,ASC(MID$(\"CHEERS\",I+1)):NEXT:POKE 41530,67+128", 120);
  m.Enter("PRINT \"SAME\"");
  m.Enter("FOO");
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("\nSAME\nCHEERS\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("?SYNTAC  ERROR\nCHEERS"), std::string::npos) << screen;
}

// $028F points at $EB48, the standard key handler; a handler of a program's own goes on
// there, and the key still arrives.
TEST(BoardEntry, EB48IsTheStandardKeyHandler) {
  constexpr uint16_t Handler = Code + 0x10;
  BoardMachine m;
  m.Type("\x93");
  EXPECT_EQ(m.Ram(0x028F) | m.Ram(0x0290) << 8, 0xEB48);
  Asm install = Asm().Op({Sei}).LdaImm(Handler & 0xFF).Sta(0x028F).LdaImm(Handler >> 8).Sta(0x0290).Op({Cli}).Rts();
  Asm handler = Asm().Abs(0xEE, Result).Jmp(0xEB48);
  for (size_t i = 0; i < install.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Code + i)) = install.Bytes[i];
  for (size_t i = 0; i < handler.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Handler + i)) = handler.Bytes[i];
  m.Enter("SYS 49152");
  m.Ram(Result) = 0;
  auto key = emulator::KeyForCharacter('K');
  ASSERT_TRUE(key);
  m.Board->Keyboard.Press(key->Key);
  m.RunFrames(3);
  m.Board->Keyboard.ReleaseAll();
  m.RunFrames(10);
  EXPECT_GT(m.Ram(Result), 0);
  EXPECT_NE(m.Screen().find("SYS 49152\nREADY.\nK"), std::string::npos) << m.Screen();
}

// $0318 points at $FE47, the standard NMI handler; a handler of a program's own goes on
// there (RESTORE alone: back to the program).
TEST(BoardEntry, FE47IsTheStandardNmiHandler) {
  constexpr uint16_t Handler = Code + 0x10;
  BoardMachine m;
  m.Type("\x93");
  EXPECT_EQ(m.Ram(0x0318) | m.Ram(0x0319) << 8, 0xFE47);
  Asm install = Asm().Op({Sei}).LdaImm(Handler & 0xFF).Sta(0x0318).LdaImm(Handler >> 8).Sta(0x0319).Op({Cli}).Rts();
  Asm handler = Asm().Abs(0xEE, Result).Jmp(0xFE47);
  for (size_t i = 0; i < install.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Code + i)) = install.Bytes[i];
  for (size_t i = 0; i < handler.Bytes.size(); ++i) m.Ram(static_cast<uint16_t>(Handler + i)) = handler.Bytes[i];
  m.Enter("SYS 49152");
  m.Ram(Result) = 0;
  m.Board->PressRestore();
  m.RunFrames(2);
  EXPECT_EQ(m.Ram(Result), 1);
  m.Enter("PRINT \"ALIVE\"");
  EXPECT_NE(m.Screen().find("SYS 49152\nREADY.\nPRINT \"ALIVE\"\nALIVE\nREADY."), std::string::npos) << m.Screen();
}

}  // namespace
}  // namespace basic::test
