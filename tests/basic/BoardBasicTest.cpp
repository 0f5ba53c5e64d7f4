// BASIC with the project's KERNAL on the whole machine: what the user sees on screen.
#include <gtest/gtest.h>

#include "BoardMachine.h"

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

}  // namespace
}  // namespace basic::test
