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

constexpr uint16_t Code = 0xC000, Result = 0xC100, Text = 0xC200;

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

}  // namespace
}  // namespace basic::test
