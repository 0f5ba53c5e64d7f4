#include "tests/kernal/KernalFixture.h"

namespace kernaltest {
namespace {

TEST_F(KernalTest, RomSizesAreExact) {
  EXPECT_EQ(Kernal.size(), 8192u);
  EXPECT_EQ(Character.size(), 4096u);
}

TEST_F(KernalTest, BootSetsUpScreenColoursMemoryAndStartsBasic) {
  EXPECT_EQ(Row(0), "STUB BASIC");
  EXPECT_EQ(Row(1), "38911 BYTES FREE");
  EXPECT_EQ(Row(3), "READY.");
  // Colour registers and colour RAM are four bits wide, so the upper half of the byte read is
  // masked off.
  EXPECT_EQ(Board->Vic.Peek(0x20) & 15, 14);  // border light blue
  EXPECT_EQ(Board->Vic.Peek(0x21) & 15, 6);   // background blue
  EXPECT_EQ(Board->Memory.ColourRam[0] & 15, 14);
  EXPECT_EQ(Ram(0x0288), 0x04);
  // Start and end of BASIC memory, low byte first: $A000 - $0800 is 38912, one more than the
  // banner reports.
  EXPECT_EQ(Ram(0x0281) | Ram(0x0282) << 8, 0x0800);
  EXPECT_EQ(Ram(0x0283) | Ram(0x0284) << 8, 0xA000);
  // the standard RAM vectors
  EXPECT_EQ(Ram(0x0314) | Ram(0x0315) << 8, 0xEA31);
}

TEST_F(KernalTest, TypedLineReachesChrin) {
  Type("HELLO \"WORLD\" 123\n");
  RunFrames(5);
  EXPECT_EQ(LastLine(), "HELLO \"WORLD\" 123");
  EXPECT_EQ(Row(4), "HELLO \"WORLD\" 123");
}

// Screen editor: the line handed to CHRIN is the logical line under the cursor.
TEST_F(KernalTest, ReturnOnAListedLineEntersThatLine) {
  Type("FIRST LINE\nSECOND\n");
  int first = FindRow("FIRST LINE");
  ASSERT_GE(first, 0);
  // The cursor waits on row 6, under the two lines. Down makes it 7 and three ups bring it to 4,
  // the row of FIRST LINE.
  PressNamed("CRSRDOWN");  // nothing below yet: the cursor stays on the screen
  Press({emulator::LeftShiftKey, *emulator::KeyByName("CRSRDOWN")});  // up
  Press({emulator::LeftShiftKey, *emulator::KeyByName("CRSRDOWN")});
  Press({emulator::LeftShiftKey, *emulator::KeyByName("CRSRDOWN")});
  Type("W");  // overtypes the F
  PressNamed("CRSRRIGHT");
  PressNamed("CRSRRIGHT");
  // Return in column 3 still enters the whole line, not just the part before the cursor.
  Type("\n");
  EXPECT_EQ(LastLine(), "WIRST LINE");
  EXPECT_EQ(Row(first), "WIRST LINE");
}

TEST_F(KernalTest, InputAfterAPromptStartsAfterThePrompt) {
  Type("P\nBOB\n");
  EXPECT_EQ(Row(5), "? BOB");
  EXPECT_EQ(LastLine(), "BOB");
  // an answer entered on another line is taken whole, from its first column
  Type("P\n");
  // The prompt leaves the cursor in column 2 and moving down keeps that column, so the line read
  // from column 0 has two blanks before ANN.
  PressNamed("CRSRDOWN");
  Type("ANN\n");
  EXPECT_EQ(LastLine(), "  ANN");
}

TEST_F(KernalTest, LogicalLinesSpanTwoRowsAndEndAfterEighty) {
  std::string fifty(50, 'A');
  // Changing letters show up a character lost or doubled at the wrap, which fifty equal ones would
  // hide on screen.
  for (int i = 0; i < 50; ++i) fifty[i] = static_cast<char>('A' + i % 26);
  Type(fifty + "\n");
  EXPECT_EQ(LastLine(), fifty);
  EXPECT_EQ(Row(4), fifty.substr(0, 40));
  EXPECT_EQ(Row(5), fifty.substr(40));
  // 85 characters: the first 80 fill a logical line, the last 5 start a new one
  std::string longLine(85, 'X');
  longLine.replace(80, 5, "12345");
  Type(longLine + "\n");
  // Return enters only the logical line under the cursor; the 80 X on rows 6 and 7 stay on the
  // screen and are not handed over.
  EXPECT_EQ(LastLine(), "12345");
  EXPECT_EQ(Row(6), std::string(40, 'X'));
  EXPECT_EQ(Row(8), "12345");
}

TEST_F(KernalTest, TypingPastTheRightEdgePushesTheRowsBelowDown) {
  Type("ONE\nTWO\n");
  int one = FindRow("ONE");
  PressNamed("HOME");
  for (int i = 0; i < one; ++i) PressNamed("CRSRDOWN");
  for (int i = 0; i < 3; ++i) PressNamed("CRSRRIGHT");
  // ONE leaves 37 free columns, so 37 dots fill the row and 3 spill over. The line grows to a
  // second row and TWO moves from one + 1 to one + 2.
  Type(std::string(40, '.'));
  EXPECT_EQ(Row(one + 1), "...");
  EXPECT_EQ(Row(one + 2), "TWO");
  Type("\n");
  EXPECT_EQ(LastLine(), "ONE" + std::string(40, '.'));
}

TEST_F(KernalTest, ScreenScrollsUpAtTheBottom) {
  // The 26 lines start on row 4 and leave the cursor on what would be row 30. Six scrolls bring
  // that to row 24, ZZ from 29 to 23 and CC from 6 to 0.
  for (int i = 0; i < 26; ++i) Type(std::string(2, static_cast<char>('A' + i)) + "\n");
  EXPECT_EQ(Ram(LineCount), 26);
  EXPECT_EQ(Row(23), "ZZ");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(0), "CC");  // banner, free memory, blank, READY., AA and BB scrolled away
}

TEST_F(KernalTest, InsertAndDeleteEditTheLine) {
  Type("ABCD");
  PressNamed("CRSRRIGHT");  // past the end, then back
  Press({emulator::LeftShiftKey, *emulator::KeyByName("CRSRRIGHT")});
  Press({emulator::LeftShiftKey, *emulator::KeyByName("CRSRRIGHT")});
  Press({emulator::LeftShiftKey, *emulator::KeyByName("CRSRRIGHT")});
  // The cursor goes from column 4 to 5 and back to 2. DEL removes the character to its left,
  // giving ACD with the cursor in column 1, where INST then makes room for the Z.
  PressNamed("DEL");                                             // B goes
  Press({emulator::LeftShiftKey, *emulator::KeyByName("DEL")});  // INST opens a gap
  Type("Z\n");
  EXPECT_EQ(LastLine(), "AZCD");
}

TEST_F(KernalTest, QuoteModeTypesControlCodesAsReversedCharacters) {
  Type("\"");
  PressNamed("CRSRDOWN");
  Press({emulator::LeftShiftKey, *emulator::KeyByName("CLRHOME")});
  Type("\"\n");
  // Control codes appear as reversed screen codes: $11 becomes $11 | $80 = $91, and $93 becomes
  // $13 | $40 | $80 = $D3. Reading the line back must undo this.
  EXPECT_EQ(Ram(0x0400 + 4 * 40 + 1), 0x91);  // reversed Q for CRSR down
  EXPECT_EQ(Ram(0x0400 + 4 * 40 + 2), 0xD3);  // reversed heart for CLR
  EXPECT_EQ(LastLine(), std::string("\"\x11\x93\""));
}

TEST_F(KernalTest, ColourAndReverseControls) {
  // CTRL with a digit picks the colour one below it, 3 giving 2; the Commodore key adds 7, so 8
  // gives 15.
  Press({*emulator::KeyByName("CTRL"), *emulator::KeyByName("3")});  // red
  Press({*emulator::KeyByName("CTRL"), *emulator::KeyByName("9")});  // RVS on
  Type("A");
  Press({*emulator::KeyByName("CTRL"), *emulator::KeyByName("0")});       // RVS off
  Press({*emulator::KeyByName("COMMODORE"), *emulator::KeyByName("8")});  // light grey
  Type("B");
  EXPECT_EQ(Ram(0x0400 + 4 * 40), 0x81);
  EXPECT_EQ(Board->Memory.ColourRam[4 * 40], 2);
  EXPECT_EQ(Ram(0x0400 + 4 * 40 + 1), 0x02);
  EXPECT_EQ(Board->Memory.ColourRam[4 * 40 + 1], 15);
}

TEST_F(KernalTest, ShiftCommodoreSwitchesTheCharacterSet) {
  uint8_t before = Board->Vic.Peek(0x18);
  Press({emulator::LeftShiftKey, *emulator::KeyByName("COMMODORE")});
  // Bit 1 of $D018 moves the character base by 2K, from one half of the 4K character ROM to the
  // other.
  EXPECT_EQ(Board->Vic.Peek(0x18), before ^ 2);
  Press({emulator::LeftShiftKey, *emulator::KeyByName("COMMODORE")});
  EXPECT_EQ(Board->Vic.Peek(0x18), before);
}

// Keyboard buffer and repeat.
TEST_F(KernalTest, KeysTypedWhileBusyWaitInTheBufferUpToTen) {
  // a routine that waits 100 jiffies without reading keys
  const uint8_t busy[] = {0xA5, 0xA2, 0x18, 0x69, 100, 0xC5, 0xA2, 0xD0, 0xFC, 0x60};
  // LDA $A2 : CLC : ADC #100, then CMP $A2 : BNE back to the compare until the clock's low byte
  // matches, then RTS. It ends only if the timer interrupt keeps running.
  for (size_t i = 0; i < sizeof busy; ++i) Ram(static_cast<uint16_t>(0xC000 + i)) = busy[i];
  Ram(GoVector) = 0x00;
  Ram(GoVector + 1) = 0xC0;
  Type("G\n");
  // Twelve keys take 60 frames, while 100 jiffies last about 83, so the routine is still busy when
  // the count is read. K and L find the buffer full and are lost.
  Type("ABCDEFGHIJKL");
  EXPECT_EQ(Ram(0xC6), 10);
  RunFrames(120);
  Type("\n");
  EXPECT_EQ(LastLine(), "ABCDEFGHIJ");
}

TEST_F(KernalTest, CursorKeysRepeatWhenHeldLettersDoNot) {
  PressNamed("CRSRRIGHT", 60);
  // Without repeat the column would be 1. The range leaves room for the exact delay and rate.
  uint8_t column = Ram(0xD3);
  EXPECT_GE(column, 8);
  EXPECT_LE(column, 14);
  Type("\n");
  PressNamed("A", 60);
  Type("\n");
  EXPECT_EQ(LastLine(), "A");
}

TEST_F(KernalTest, ShiftRunStopTypesLoadAndRun) {
  Press({emulator::LeftShiftKey, *emulator::KeyByName("RUNSTOP")});
  RunFrames(5);
  // One key press enters two lines, and RUN is the second.
  EXPECT_EQ(Ram(LineCount), 2);
  EXPECT_EQ(LastLine(), "RUN");
}

// Interrupts and entry points.
TEST_F(KernalTest, RunStopRestoreWarmStartsAndKeepsMemory) {
  Ram(0x0900) = 0x5A;
  Board->Keyboard.Press(*emulator::KeyByName("RUNSTOP"));
  // RUN/STOP must be down before RESTORE raises the NMI and stay down while it is handled; RESTORE
  // alone just returns.
  RunFrames(2);
  Board->PressRestore();
  RunFrames(3);
  Board->Keyboard.Release(*emulator::KeyByName("RUNSTOP"));
  RunFrames(5);
  EXPECT_EQ(Ram(WarmCount), 1);
  EXPECT_EQ(Ram(0x0900), 0x5A);
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Row(1), "READY.");
  Type("AFTER\n");
  EXPECT_EQ(LastLine(), "AFTER");
}

TEST_F(KernalTest, RestoreAloneOnlyReturns) {
  Board->PressRestore();
  RunFrames(5);
  EXPECT_EQ(Ram(WarmCount), 0);
  Type("STILL\n");
  EXPECT_EQ(LastLine(), "STILL");
}

class EntryPointTest : public KernalTest {
 protected:
  void Poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Ram(address++) = b;
  }
  void Sys(uint16_t address) {
    Ram(GoVector) = static_cast<uint8_t>(address);
    Ram(GoVector + 1) = static_cast<uint8_t>(address >> 8);
    Type("G\n");
    RunFrames(3);
  }
};

TEST_F(EntryPointTest, SysRoutineRunsAndReturns) {
  Poke(0xC000, {0xA9, 0x2A, 0x8D, 0x00, 0xC1, 0x60});  // LDA #$2A : STA $C100 : RTS
  Sys(0xC000);
  EXPECT_EQ(Ram(0xC100), 0x2A);
  Type("NEXT\n");
  EXPECT_EQ(LastLine(), "NEXT");
}

TEST_F(EntryPointTest, IrqHandlerChainedToEa31KeepsTheMachineGoing) {
  // SEI : set $0314 to $C010 : CLI : RTS ; $C010: INC $C100 : JMP $EA31
  Poke(0xC000, {0x78, 0xA9, 0x10, 0x8D, 0x14, 0x03, 0xA9, 0xC0, 0x8D, 0x15, 0x03, 0x58, 0x60});
  Poke(0xC010, {0xEE, 0x00, 0xC1, 0x4C, 0x31, 0xEA});
  Sys(0xC000);
  RunFrames(50);
  EXPECT_GE(Ram(0xC100), 55);  // 60 interrupts a second
  uint32_t before = Ram(0xA2);
  RunFrames(50);
  // About 60 ticks cannot carry the byte through all 256 values back to where it was, so a plain
  // inequality is enough.
  EXPECT_NE(Ram(0xA2), before);  // the clock runs
  Type("CHAINED\n");
  EXPECT_EQ(LastLine(), "CHAINED");
}

TEST_F(EntryPointTest, IrqHandlerLeavingThroughEa81SkipsTheKernalWork) {
  // $C010: INC $C100 : LDA $DC0D : JMP $EA81
  Poke(0xC000, {0x78, 0xA9, 0x10, 0x8D, 0x14, 0x03, 0xA9, 0xC0, 0x8D, 0x15, 0x03, 0x58, 0x60});
  // Reading $DC0D acknowledges the CIA's timer interrupt, which $EA31 would otherwise do; without
  // it the IRQ would fire again right after the return. Nothing is typed afterwards, as the
  // keyboard scan is skipped along with the clock.
  Poke(0xC010, {0xEE, 0x00, 0xC1, 0xAD, 0x0D, 0xDC, 0x4C, 0x81, 0xEA});
  Sys(0xC000);
  uint8_t clock = Ram(0xA2);
  RunFrames(20);
  EXPECT_GE(Ram(0xC100), 20);
  EXPECT_EQ(Ram(0xA2), clock);
}

TEST_F(EntryPointTest, NmiHandlerLeavingThroughFebc) {
  // $0318 -> $C020: PHA TXA PHA TYA PHA : INC $C101 : JMP $FEBC
  Poke(0xC000, {0x78, 0xA9, 0x20, 0x8D, 0x18, 0x03, 0xA9, 0xC0, 0x8D, 0x19, 0x03, 0x58, 0x60});
  // The ROM's NMI entry saves no registers before jumping through $0318, unlike its IRQ entry. The
  // handler pushes A, X and Y itself, in the order that $FEBC pulls back.
  Poke(0xC020, {0x48, 0x8A, 0x48, 0x98, 0x48, 0xEE, 0x01, 0xC1, 0x4C, 0xBC, 0xFE});
  Sys(0xC000);
  Board->PressRestore();
  RunFrames(3);
  EXPECT_EQ(Ram(0xC101), 1);
  Type("ON\n");
  EXPECT_EQ(LastLine(), "ON");
}

TEST_F(EntryPointTest, E544ClearsTheScreen) {
  Poke(0xC000, {0x20, 0x44, 0xE5, 0x60});
  Sys(0xC000);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(Row(row), "") << row;
}

TEST_F(EntryPointTest, Sys64738RestartsTheMachine) {
  Type("SOMETHING\n");
  // 64738 is $FCE2, the reset routine. It never returns to the caller, and 30 frames give it time
  // to boot again.
  Ram(GoVector) = 0xE2;
  Ram(GoVector + 1) = 0xFC;
  Type("G\n");
  RunFrames(30);
  EXPECT_EQ(Row(0), "STUB BASIC");
  EXPECT_EQ(FindRow("SOMETHING"), -1);
}

TEST_F(EntryPointTest, JiffyClockCountsSixtyASecond) {
  // The clock keeps its high byte first, unlike the vectors. Two bytes are needed because the low
  // one can wrap within the second: 250 + 60 leaves 54.
  uint32_t before = Ram(0xA1) << 8 | Ram(0xA2);
  RunFrames(50);  // one PAL second
  uint32_t after = Ram(0xA1) << 8 | Ram(0xA2);
  EXPECT_NEAR(static_cast<int>(after - before), 60, 1);
}

// Devices.
TEST_F(KernalTest, LoadFromAnAbsentDeviceSaysDeviceNotPresent) {
  // With no FakeDrive attached the ROM's own serial code runs and must notice by itself that
  // nobody answers.
  SetFile(9, 0, "X");
  Type("L\n");
  RunFrames(10);
  EXPECT_TRUE(ResultCarry());
  EXPECT_EQ(ResultA(), 5);
  EXPECT_GE(FindRow("SEARCHING FOR X"), 0);
  EXPECT_EQ(ResultStatus() & 0x80, 0x80);
  Type("\nAFTER\n");
  EXPECT_EQ(LastLine(), "AFTER");
}

}  // namespace
}  // namespace kernaltest
