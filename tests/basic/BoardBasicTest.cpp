// BASIC with the project's KERNAL on the whole machine: what the user sees on screen.
#include <gtest/gtest.h>

#include "BoardMachine.h"
#include "emulator/drive/DiskFiles.h"
#include "tests/drive/DriveTestSupport.h"
#include "tests/support/BasicProgramFile.h"

#include <utility>
#include <vector>

namespace basic::test {
namespace {

TEST(BoardBasic, BootShowsBytesFreeAndReady) {
  BoardMachine m;
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("\n 38911 BASIC BYTES FREE\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nREADY.\n"), std::string::npos) << screen;
}

TEST(BoardBasic, ProgramTypedListedAndRun) {
  BoardMachine m;
  m.Type("\x93");  // clear the screen
  m.Enter("10 FOR I=1 TO 3");
  m.Enter("20 PRINT \"HI\";I");
  m.Enter("30 NEXT");
  m.Enter("LIST");
  m.Enter("RUN");
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("LIST\n10 FOR I=1 TO 3\n20 PRINT \"HI\";I\n30 NEXT\nREADY.\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("RUN\nHI 1\nHI 2\nHI 3\nREADY.\n"), std::string::npos) << screen;
}

// The cursor moved onto a listed line, the line typed over and RETURN: the new line
// replaces the old one, as the show's script relies on.
TEST(BoardBasic, EditingAListedLineReplacesIt) {
  BoardMachine m;
  m.Type("\x93");
  m.Enter("10 PRINT \"OLD\"");
  m.Enter("LIST");
  // up: READY., then the listed line; overtype the text
  m.Type("\x91\x91\x1d\x1d\x1d\x1d\x1d\x1d\x1d\x1d\x1d\x1dNEW\"\r");
  m.RunFrames(30);
  m.Type("\x93");
  m.Enter("LIST");
  m.Enter("RUN");
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("LIST\n10 PRINT \"NEW\"\nREADY.\nRUN\nNEW\nREADY."), std::string::npos) << screen;
}

TEST(BoardBasic, LoadFromAMissingDriveReportsIt) {
  BoardMachine m;
  m.Type("\x93");
  m.Enter("LOAD\"$\",8", 200);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("?DEVICE NOT PRESENT  ERROR\nREADY."), std::string::npos) << screen;
}

TEST(BoardBasic, SysRunsMachineCodeAndReturns) {
  BoardMachine m;
  m.Type("\x93");
  // LDA #42: STA 830: RTS at 828
  m.Enter("POKE 828,169:POKE 829,42:POKE 830,141:POKE 831,62:POKE 832,3:POKE 833,96");
  m.Enter("SYS 828:PRINT PEEK(830)");
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("\n 42\nREADY."), std::string::npos) << screen;
}

// A tokenized BASIC program for `address`: each line's number and bytes.
std::vector<uint8_t> Program(uint16_t address, const std::vector<std::pair<int, std::string>>& lines) {
  return testsupport::BasicProgramFile(address, lines);
}

// The show's script: the directory loaded and listed, the cursor moved onto a listed
// file, LOAD typed over its line (abbreviated), the program run.
TEST(BoardBasic, DirectoryListedAndAFileLoadedFromItsLine) {
  BoardMachine m;
  m.Drive = std::make_unique<kernaltest::FakeDrive>(8);
  m.Drive->Files["$"] = Program(
      0x0401,
      {{0, "\x12\"SHOW DISK       \" 01 2A"}, {3, "   \"INTRO\"            PRG"}, {660, "BLOCKS FREE."}});
  m.Drive->Files["INTRO"] = Program(0x0801, {{10, "\x99\"HELLO FROM INTRO\""}});
  m.Type("\x93");
  m.Enter("LOAD\"$\",8", 100);
  m.Enter("LIST", 60);
  std::string screen = m.Screen();
  ASSERT_NE(screen.find("\n3    \"INTRO\"            PRG\n660 BLOCKS FREE.\nREADY.\n"), std::string::npos)
      << screen;
  // up onto the INTRO line: READY. and BLOCKS FREE. are below it
  m.Type("\x91\x91\x91L\xCF");
  m.Type(std::string(15, '\x1d') + ",8,1\r");
  m.RunFrames(100);
  m.Enter("RUN", 60);
  screen = m.Screen();
  EXPECT_NE(screen.find("SEARCHING FOR INTRO"), std::string::npos) << screen;
  EXPECT_NE(screen.find("RUN\nHELLO FROM INTRO\nREADY.\n"), std::string::npos) << screen;
}

// In a program, LOAD brings in the next program and starts it, variables kept.
TEST(BoardBasic, LoadInAProgramChainsToTheLoadedOne) {
  BoardMachine m;
  m.Drive = std::make_unique<kernaltest::FakeDrive>(8);
  m.Drive->Files["NEXT"] = Program(0x0801, {{10, "\x99\"NEXT\";A"}});
  m.Type("\x93");
  m.Enter("10 A=7:LOAD\"NEXT\",8");
  m.Enter("RUN", 150);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("RUN\nNEXT 7\nREADY.\n"), std::string::npos) << screen;
}

// GET takes one key from the buffer without waiting; INPUT shows its prompt and reads the
// line the user types on the screen.
TEST(BoardBasic, GetAndInputFromTheKeyboard) {
  BoardMachine m;
  m.Type("\x93");
  m.Enter("10 GET K$:IF K$=\"\" THEN 10");
  m.Enter("20 PRINT ASC(K$):INPUT \"AGE\";A:PRINT A*2");
  m.Enter("RUN", 30);
  m.Type("X");
  m.Type("21\r");
  m.RunFrames(30);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("RUN\n 88\nAGE? 21\n 42\nREADY."), std::string::npos) << screen;
}

// A program saved to drive 8, forgotten with NEW, loaded back: the same bytes in memory and
// on the disk, VERIFY agrees, and the end pointer is where it was.
TEST(BoardBasic, SaveNewLoadRoundTripThroughDrive8) {
  emulator::test::TempFolder folder;
  BoardMachine m;
  m.AttachDrive(folder.Path + "/disk.d64");
  m.Type("\x93");
  m.Enter("10 FOR I=1 TO 3:PRINT I*I;:NEXT");
  m.Enter("20 REM \"SHOW\" 64");
  std::vector<uint8_t> program(&m.Ram(0x0801), &m.Ram(0x0801) + (m.Ram(0x2D) | m.Ram(0x2E) << 8) - 0x0801);
  m.Enter("SAVE\"ROUND TRIP\",8", 120);
  m.Enter("NEW");
  m.Enter("LOAD\"ROUND TRIP\",8", 120);
  m.Enter("VERIFY\"ROUND TRIP\",8", 120);
  m.Enter("RUN");
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("SAVING ROUND TRIP\nREADY."), std::string::npos) << screen;
  EXPECT_NE(screen.find("VERIFYING\nOK\nREADY.\nRUN\n 1  4  9\nREADY."), std::string::npos) << screen;
  EXPECT_EQ((m.Ram(0x2D) | m.Ram(0x2E) << 8), 0x0801 + program.size());
  EXPECT_TRUE(std::equal(program.begin(), program.end(), &m.Ram(0x0801)));

  emulator::D64Image image;
  std::string error;
  ASSERT_TRUE(emulator::ReadD64File(folder.Path + "/disk.d64", image, nullptr, &error)) << error;
  std::vector<uint8_t> file;
  ASSERT_EQ(emulator::LoadDiskFile(image, "ROUND TRIP", file), 0);
  std::vector<uint8_t> expected{0x01, 0x08};
  expected.insert(expected.end(), program.begin(), program.end());
  EXPECT_EQ(file, expected);

  // A changed program no longer verifies.
  m.Enter("20 REM");
  m.Enter("VERIFY\"ROUND TRIP\",8", 120);
  EXPECT_NE(m.Screen().find("?VERIFY  ERROR\nREADY."), std::string::npos) << m.Screen();
}

// Machine code loaded to its own address moves the end of BASIC there (as on any C64);
// after NEW a SAVE writes just the empty program again, one block.
TEST(BoardBasic, SaveAfterAnAbsoluteLoadAndNewWritesTheEmptyProgram) {
  emulator::test::TempFolder folder;
  BoardMachine m;
  std::vector<uint8_t> code{0x00, 0xC0};
  code.resize(2 + 3000, 0xEA);
  m.AttachDrive(folder.Path + "/disk.d64", {{"CODE", code}});
  m.Type("\x93");
  m.Enter("LOAD\"CODE\",8,1", 120);
  EXPECT_EQ((m.Ram(0x2D) | m.Ram(0x2E) << 8), 0xC000 + 3000);
  m.Enter("NEW");
  m.Enter("SAVE\"EMPTY\",8", 120);
  m.Enter("LOAD\"CODE\",8,1:NEW:SAVE\"EMPTY2\",8", 120);  // the rest of a LOAD line is not run
  m.Enter("NEW");
  m.Enter("SAVE\"EMPTY3\",8", 120);

  emulator::D64Image image;
  std::string error;
  ASSERT_TRUE(emulator::ReadD64File(folder.Path + "/disk.d64", image, nullptr, &error)) << error;
  std::vector<uint8_t> file;
  const std::vector<uint8_t> empty{0x01, 0x08, 0x00, 0x00};
  ASSERT_EQ(emulator::LoadDiskFile(image, "EMPTY", file), 0);
  EXPECT_EQ(file, empty);
  EXPECT_NE(emulator::LoadDiskFile(image, "EMPTY2", file), 0);
  ASSERT_EQ(emulator::LoadDiskFile(image, "EMPTY3", file), 0);
  EXPECT_EQ(file, empty);
}

// SAVE and LOAD typed on the bottom row: their messages scroll the screen, which must not
// disturb the range being saved or the address being loaded to.
TEST(BoardBasic, SaveAndLoadOnTheBottomRowKeepTheirRange) {
  emulator::test::TempFolder folder;
  BoardMachine m;
  m.AttachDrive(folder.Path + "/disk.d64");
  m.Enter("10 PRINT \"BOTTOM\"");
  m.Type(std::string(25, '\r'));
  m.Enter("SAVE\"LOW\",8", 120);
  m.Enter("NEW");
  m.Type(std::string(25, '\r'));
  m.Enter("LOAD\"LOW\",8", 120);
  m.Enter("RUN");
  EXPECT_NE(m.Screen().find("RUN\nBOTTOM\nREADY."), std::string::npos) << m.Screen();

  emulator::D64Image image;
  std::string error;
  ASSERT_TRUE(emulator::ReadD64File(folder.Path + "/disk.d64", image, nullptr, &error)) << error;
  std::vector<uint8_t> file;
  ASSERT_EQ(emulator::LoadDiskFile(image, "LOW", file), 0);
  EXPECT_EQ(file.size(), 2u + 17u);
}

// Sequential files on drive 8: OPEN, PRINT# and CMD write, INPUT# and GET# read, ST ends it;
// a command and its answer on channel 15.
TEST(BoardBasic, SequentialFileWrittenAndReadBack) {
  emulator::test::TempFolder folder;
  BoardMachine m;
  m.AttachDrive(folder.Path + "/disk.d64");
  m.Type("\x93");
  m.Enter("10 OPEN 2,8,2,\"DATA,S,W\":CMD 2:PRINT \"HELLO,\";42:PRINT#2,\"END\";:CLOSE 2");
  m.Enter("20 OPEN 3,8,3,\"DATA,S,R\":INPUT#3,A$,B:PRINT A$;B");
  m.Enter("30 GET#3,C$:IF ST=0 THEN PRINT C$;:GOTO 30");
  m.Enter("40 PRINT C$;ST:CLOSE 3");
  m.Enter("50 OPEN 15,8,15,\"S:DATA\":INPUT#15,E,E$,T,S:PRINT E;E$;T;S:CLOSE 15");
  m.Enter("RUN", 300);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("RUN\nHELLO 42\nEND 64\n 1 FILES SCRATCHED 1  0\nREADY."), std::string::npos)
      << screen;
}

}  // namespace
}  // namespace basic::test
