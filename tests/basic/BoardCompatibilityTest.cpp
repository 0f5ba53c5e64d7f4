// Behaviour that programs written for the C64 rely on, typed on the real ROMs as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardMachine.h"
#include "tests/drive/DriveTestSupport.h"

namespace basic::test {
namespace {

struct ScreenCase {
  const char* Name;
  std::vector<const char*> Lines;  // typed after a clear screen, the last one given time to run
  const char* Expected;            // appears on the screen
  const char* Absent;              // never appears (or null)
  bool Drive = false;              // drive 8 attached
};

const ScreenCase ScreenCases[] = {
    {"ListInAProgramEndsIt",
     {"10 LIST 10", "20 PRINT \"STILL\"", "RUN"},
     "RUN\n10 LIST 10\nREADY.",
     "\nSTILL"},
    {"ListRangeInAProgramEndsIt",
     {"10 PRINT 1", "20 LIST -10", "30 PRINT \"STILL\"", "RUN"},
     "RUN\n 1\n10 PRINT 1\nREADY.",
     "\nSTILL"},
    // a zero from any operation is a plain zero: no sign, whatever it is used for
    {"ZeroMinusZeroIsAPlainZero", {"Z=0:PRINT Z-Z;INT(Z-Z);STR$(Z-Z)"}, "\n 0  0  0\nREADY.", "?"},
    {"ZeroMinusZeroIndexesAString", {"Z=0:PRINT MID$(\"AB\",INT(Z-Z)+1,1)"}, "\nA\nREADY.", "?"},
    {"ZeroMinusZeroStoredIsPlain", {"Z=0:Y=Z-Z:PRINT Y;INT(Y);SGN(Y);Y=0;STR$(Y)"}, "\n 0  0  0 -1  0\nREADY.", "?"},
    {"EveryOperationGivesAPlainZero",
     {"A=5:B=-2:PRINT A-A;B-B;-(A-A);0*B;B*0;0/B;B+2;INT(A-A);ABS(B-B);-0"},
     "\n 0  0  0  0  0  0  0  0  0  0\nREADY.",
     "?"},
    // NEXT ends a loop when the variable compared with the limit has the step's sign
    {"ForWithStepZeroAtTheLimitEnds", {"FOR J=4 TO 4 STEP 0:PRINT J;:NEXT:PRINT \"DONE\""}, "\n 4 DONE\nREADY.", "?"},
    {"ForLoopsEndByTheStepsSign",
     {"10 FOR J=1 TO 2:PRINT J;:NEXT:FOR J=3 TO 1 STEP -1:PRINT J;:NEXT",
      "20 FOR J=5 TO 4:PRINT J;:NEXT:FOR J=2 TO 2 STEP -1:PRINT J;:NEXT", "30 FOR J=1 TO 1.5 STEP .5:PRINT J;:NEXT",
      "RUN"},
     "RUN\n 1  2  3  2  1  5  2  1  1.5\nREADY.",
     "?"},
    {"ValOfTheEmptyStringIsZero", {"PRINT VAL(\"\");VAL(\"\")+1;VAL(\"12\")"}, "\n 0  1  12\nREADY.", "?"},
    {"ValOfTheEmptyStringInAVariable", {"A=VAL(\"\")+3:PRINT A"}, "\n 3\nREADY.", "?"},
    // SEI, LDA #'A', JSR CHROUT, PHP, PLA, STA $C030, CLI, RTS
    {"ScreenOutputReturnsWithInterruptsEnabled",
     {"10 DATA 120,169,65,32,210,255,8,104,141,48,192,88,96", "20 FOR I=0 TO 12:READ B:POKE 49152+I,B:NEXT",
      "30 SYS 49152:PRINT PEEK(49200) AND 4", "RUN"},
     "RUN\nA 0\nREADY.",
     nullptr},
    // a key put into the buffer; SEI, JSR GETIN, STA $C031, PHP, PLA, STA $C030, CLI, RTS
    {"KeyboardGetinReturnsWithInterruptsEnabled",
     {"10 DATA 169,65,141,119,2,169,1,133,198,120,32,228", "15 DATA 255,141,49,192,8,104,141,48,192,88,96",
      "20 FOR I=0 TO 22:READ B:POKE 49152+I,B:NEXT", "30 SYS 49152:PRINT PEEK(49200) AND 4;PEEK(49201)",
      "RUN"},
     "RUN\n 0  65\nREADY.",
     nullptr},
    {"InputFromTheCommandChannelIgnoresExtraFieldsQuietly",
     {"OPEN 15,8,15,\"I\":INPUT#15,A,B$:CLOSE 15:PRINT A;B$"},
     "\n 0 OK\nREADY.",
     "?",
     true},
    // after power-on the drive reports 73 first, then 00, each line's other fields ignored
    {"InputFromAFileInAProgram",
     {"10 OPEN 15,8,15:INPUT#15,A:INPUT#15,B$:CLOSE 15:PRINT A;B$", "RUN"},
     "RUN\n 73 00\nREADY.",
     "?",
     true},
    {"GetFromTheCommandChannel",
     {"10 OPEN 15,8,15:GET#15,A$,B$,C$:CLOSE 15:PRINT A$;B$;C$", "RUN"},
     "RUN\n73,\nREADY.",
     "?",
     true},
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.Name;
}

class ScreenBehaviour : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenBehaviour, AsOnTheRealMachine) {
  const ScreenCase& c = GetParam();
  emulator::test::TempFolder folder;
  BoardMachine m;
  if (c.Drive) m.AttachDrive(folder.Path + "/disk.d64");
  m.Type("\x93");
  for (const char* line : c.Lines) m.Enter(line, 200);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find(c.Expected), std::string::npos) << screen;
  if (c.Absent) {
    EXPECT_EQ(screen.find(c.Absent), std::string::npos) << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Board, ScreenBehaviour, ::testing::ValuesIn(ScreenCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The editor takes the cursor row from 214 at the next line end.
TEST(BoardEditor, RowPokedInto214IsUsedAtTheNextReturn) {
  for (int row : {0, 10, 20}) {
    BoardMachine m;
    m.Type("\x93");
    m.Enter("POKE 214," + std::to_string(row) + ":PRINT:PRINT \"HELLO\"");
    EXPECT_EQ(m.Row(row + 1), "HELLO") << row << "\n" << m.Screen();
  }
}

}  // namespace
}  // namespace basic::test
