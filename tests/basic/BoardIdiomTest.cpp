// The idioms of classic BASIC programs from books and magazines, typed on the real ROMs and
// RUN: string arrays, loops left by RETURN or GOTO, ON ... GOTO/GOSUB, READ/DATA/RESTORE,
// INPUT and GET from the keyboard, PRINT's zones, TAB and SPC. Each shows what a C64 shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardMachine.h"

namespace basic::test {
namespace {

// Boots a machine for each entry of a table, types the entry's BASIC program and RUN, and searches
// the screen text for the expected rows. The test body follows the program through RAM location
// 0x3A, the high byte of the current line number, which holds 0xFF in direct mode. Keys meant for
// the program are held back until it has had time to start, so that INPUT or GET receives them and
// not the editor. The table drives a parameterized suite, so each entry is reported as a test
// under its own name.
struct IdiomCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores, as GoogleTest demands.
  const char* Name;
  std::vector<const char*> Program;  // typed after a clear screen, then RUN
  // Searched for as a substring. Row() strips the blanks at the end of a row, so the space printed
  // after a number must be left out there: PRINT 42 is " 42", not " 42 ". The newline in front
  // pins the text to the start of a row, and a leading "RUN\n" also shows that nothing was printed
  // before it.
  const char* Expected;              // on the screen afterwards (rows joined by newlines)
  // A carriage return here is the RETURN key that ends an INPUT; GET takes single keys and needs
  // none.
  const char* Typed = "";            // keys typed while the program runs
};

const IdiomCase IdiomCases[] = {
    {"StringArrayFilledAndReadBackwards",
     {"10 DIM N$(3):FOR I=0 TO 3:N$(I)=CHR$(65+I)+STR$(I):NEXT",
      "20 FOR I=3 TO 0 STEP -1:PRINT N$(I);:NEXT:PRINT"},
     "\nD 3C 2B 1A 0\nREADY."},
    {"BubbleSortOfAStringArray",
     {"10 DATA PEAR,APPLE,FIG", "20 DIM W$(2):FOR I=0 TO 2:READ W$(I):NEXT",
      "30 FOR I=0 TO 1:FOR J=0 TO 1-I:IF W$(J)<=W$(J+1) THEN 40", "35 T$=W$(J):W$(J)=W$(J+1):W$(J+1)=T$",
      "40 NEXT J,I:FOR I=0 TO 2:PRINT W$(I);\" \";:NEXT:PRINT"},
     "\nAPPLE FIG PEAR\nREADY."},
    {"ReturnFromInsideALoop",
     {"10 FOR I=1 TO 3:GOSUB 100:NEXT:PRINT \"DONE\";I:END", "100 FOR J=1 TO 5:IF J=2 THEN RETURN",
      "110 NEXT J:PRINT \"NO\":RETURN"},
     "\nDONE 4\nREADY."},
    {"GotoOutOfAnInnerLoopThenNextOuter",
     {"10 FOR I=1 TO 100:FOR J=1 TO 10:IF J=3 THEN 30", "20 NEXT J", "30 NEXT I:PRINT I;J"},
     "\n 101  3\nREADY."},
    {"LoopsLeftOpenInASubroutineDoNotFillTheStack",
     {"10 FOR K=1 TO 200:GOSUB 50:NEXT:PRINT \"OK\";K:END", "50 FOR L=1 TO 9:IF L<5 THEN NEXT", "60 RETURN"},
     "\nOK 201\nREADY."},
    {"NestedGosubs",
     {"10 GOSUB 100:PRINT \"C\":END", "100 GOSUB 200:PRINT \"B\":RETURN", "200 PRINT \"A\":RETURN"},
     "\nA\nB\nC\nREADY."},
    {"OnGotoOutOfRangeRunsOn",
     {"10 FOR I=0 TO 4:ON I GOTO 100,200,300", "20 PRINT \"F\";I;:NEXT:PRINT:END", "100 PRINT \"A\";:GOTO 20",
      "200 PRINT \"B\";:GOTO 20", "300 PRINT \"C\";:GOTO 20"},
     "\nF 0 AF 1 BF 2 CF 3 F 4\nREADY."},
    {"OnGosubTakesTheIntegerPart",
     {"10 ON 2.7 GOSUB 100,200:PRINT \"BACK\":END", "100 PRINT \"ONE\":RETURN", "200 PRINT \"TWO\":RETURN"},
     "\nTWO\nBACK\nREADY."},
    {"OnWithANegativeIndexIsAnError", {"10 ON -1 GOTO 10"}, "\n?ILLEGAL QUANTITY  ERROR IN 10\nREADY."},
    {"ReadRestoreAndReadAgain",
     {"10 READ A,B$,C:PRINT A;B$;C", "20 RESTORE:READ X:PRINT X", "30 DATA 1,\"HI\",3", "40 DATA 4"},
     "\n 1 HI 3\n 1\nREADY."},
    {"EmptyDataItemsReadAsZeroOrEmpty",
     {"10 READ A,B,C,D$,E$:PRINT A;B;C;\"(\";D$;\")\";E$", "20 DATA 1,,3,,\"Z\""},
     "\n 1  0  3 ()Z\nREADY."},
    {"ReadingTextIntoANumberNamesTheDataLine", {"10 READ A", "20 DATA X"}, "\n?SYNTAX  ERROR IN 20\nREADY."},
    {"PrintZonesTabAndSpc",
     {"10 PRINT \"A\",\"B\"", "20 PRINT TAB(5);\"X\";SPC(3);\"Y\"", "30 PRINT \"ABCDEF\";TAB(2);\"Z\"",
      "40 PRINT 1,2", "50 PRINT -1;-2;\"E\""},
     // a number prints with a space before it: " 2" starts in column 10
     "\nA         B\n     X   Y\nABCDEFZ\n 1         2\n-1 -2 E\nREADY."},
    {"PrintCommaPastTheLastZoneGoesToTheNextRow",
     {"10 PRINT \"123456789012345678901234567890123\",\"X\""},
     "\n123456789012345678901234567890123\nX\nREADY."},
    {"StringFunctionsInAFormattingIdiom",
     {"10 A$=\"HELLO\":FOR I=1 TO LEN(A$):PRINT MID$(A$,I,1);\" \";:NEXT:PRINT",
      "20 PRINT RIGHT$(\"000\"+MID$(STR$(7),2),3);LEFT$(A$,0);\"/\"",
      "25 PRINT ASC(\"A\");CHR$(66);VAL(\"12AB\")", "30 PRINT \"A\"<\"B\";\"AB\">\"A\";\"\"<\"A\""},
     "\nH E L L O\n007/\n 65 B 12\n-1 -1 -1\nREADY."},
    {"InputWithAPrompt", {"10 INPUT \"AGE\";A:PRINT A*2"}, "\nAGE? 21\n 42\nREADY.", "21\r"},
    {"InputOfAQuotedStringKeepsItsComma",
     {"10 INPUT A$:PRINT \"(\";A$;\")\""},
     "\n? \"HI, THERE\"\n(HI, THERE)\nREADY.",
     "\"HI, THERE\"\r"},
    {"ForBodyRunsAtLeastOnce", {"10 FOR I=5 TO 1:PRINT \"IN\";:NEXT:PRINT I"}, "\nIN 6\nREADY."},
    {"ForWithAFractionalStep", {"10 FOR I=1 TO 2 STEP .5:PRINT I;:NEXT:PRINT"}, "\n 1  1.5  2\nREADY."},
    {"IfFalseSkipsTheWholeLine",
     {"10 IF 0 THEN PRINT \"NO\":PRINT \"ALSO NO\"", "20 IF 1 GOTO 40", "30 PRINT \"SKIPPED\"",
      "40 A$=\"N\":IF A$=\"Y\" OR A$=\"N\" THEN PRINT \"YN\""},
     "RUN\nYN\nREADY."},
    {"AVariableNameHoldingAKeywordIsASyntaxError", {"10 SCORE=5"}, "\n?SYNTAX  ERROR IN 10\nREADY."},
    {"ReturnWithoutGosub", {"10 RETURN"}, "\n?RETURN WITHOUT GOSUB  ERROR IN 10\nREADY."},
    {"GotoAMissingLine", {"10 GOTO 99"}, "\n?UNDEF'D STATEMENT  ERROR IN 10\nREADY."},
    {"EndlessRecursionRunsOutOfMemory", {"10 GOSUB 10"}, "\n?OUT OF MEMORY  ERROR IN 10\nREADY."},
    {"NewInAProgramEndsIt", {"10 NEW", "20 PRINT \"STILL\""}, "RUN\nREADY."},
    {"ClrForgetsOpenLoops", {"10 FOR I=1 TO 2:CLR:NEXT"}, "\n?NEXT WITHOUT FOR  ERROR IN 10\nREADY."},
    {"DimAfterAnArrayWasUsed", {"10 A(5)=1:DIM A(10)"}, "\n?REDIM'D ARRAY  ERROR IN 10\nREADY."},
    {"SubscriptPastTheImplicitTen",
     {"10 A(10)=1:A$(10)=\"X\":PRINT A(10);A$(10):A(11)=1"},
     "\n 1 X\n?BAD SUBSCRIPT  ERROR IN 10\nREADY."},
    {"IntegerVariableOutOfRange",
     {"10 A%=32767:PRINT A%:A%=32768"},
     "\n 32767\n?ILLEGAL QUANTITY  ERROR IN 10\nREADY."},
    {"ClrForgetsTheVariables", {"10 A=5:CLR:PRINT A"}, "\n 0\nREADY."},
    {"NumberAndStringFunctions",
     {"10 PRINT INT(-3.5);ABS(-3);SGN(-2);SGN(0);STR$(-5);LEN(STR$(5))",
      "20 PRINT MID$(\"HELLO\",2);\"/\";MID$(\"HELLO\",6);\"/\";LEFT$(\"HI\",5)"},
     "\n-4  3 -1  0 -5 2\nELLO//HI\nREADY."},
    {"StringUpTo255Characters",
     {"10 FOR I=1 TO 255:A$=A$+\"X\":NEXT:PRINT LEN(A$)", "20 A$=A$+\"X\""},
     "\n 255\n?STRING TOO LONG  ERROR IN 20\nREADY."},
    {"PrintWithoutSeparators", {"10 A=1:B=2:PRINT \"A\"1\"B\";A B"}, "\nA 1 B 0\nREADY."},
    {"AddingANumberToAStringIsATypeMismatch", {"10 PRINT \"A\"+1"}, "\n?TYPE MISMATCH  ERROR IN 10\nREADY."},
    {"TabPastTheRowGoesOnInTheNextRow", {"10 PRINT TAB(45);\"X\""}, "RUN\n\n     X\nREADY."},
    {"InputAsksForMoreWithTwoQuestionMarks", {"10 INPUT A,B:PRINT A+B"}, "\n? 1\n?? 2\n 3\nREADY.", "1\r2\r"},
    {"InputRedoesANumberTypedAsText",
     {"10 INPUT A:PRINT A"},
     "\n? X\n?REDO FROM START\n? 5\n 5\nREADY.",
     "X\r5\r"},
    {"GetIntoANumber", {"10 GET A:IF A=0 THEN 10", "20 PRINT A*2"}, "\n 14\nREADY.", "7"},
    // a fresh C64 prints -26627 for PRINT FRE(0); this line takes 11 bytes of it (its space kept)
    {"FreeMemoryAsAC64CountsIt", {"10 PRINT FRE(0)"}, "\n-26638\nREADY."},
    {"GetWaitsInALoopForAKey",
     {"10 GET K$:IF K$=\"\" THEN 10", "20 PRINT \"GOT \";K$"},
     "\nGOT Q\nREADY.",
     "Q"},
};

// Keeps no machine of its own: the test body builds a new one for each case, so no variables,
// program lines or screen rows carry over.
class Idiom : public ::testing::TestWithParam<IdiomCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IdiomCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const IdiomCase& c, std::ostream* os) {
  *os << c.Name;
}

TEST_P(Idiom, RunsAsOnAC64) {
  const IdiomCase& c = GetParam();
  BoardMachine m;
  // 0x93 is the PETSCII code that clears the screen.
  m.Type("\x93");
  for (const char* line : c.Program) m.Enter(line, 5);
  // Clearing again removes the typed listing, so Expected can't match the program's own text. The
  // hex escape ends before the R, which is no hex digit.
  m.Type("\x93RUN\r");
  // A short program can start and end while Type() is still running its last frames. It is then
  // never seen running: this loop uses up its 100 frames and the next wait ends at once.
  for (int f = 0; f < 100 && m.Ram(0x3A) == 0xFF; ++f) m.RunFrame();  // the program starts
  if (*c.Typed) m.Type(c.Typed);
  // The limit, about a minute of machine time at 50 frames a second, turns a program that hangs
  // into a failed comparison instead of a test that doesn't return.
  for (int f = 0; f < 3000 && m.Ram(0x3A) != 0xFF; ++f) m.RunFrame();  // back in direct mode
  // Leaves time for READY. to reach the screen, since every Expected ends with it.
  m.RunFrames(5);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find(c.Expected), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(Board, Idiom, ::testing::ValuesIn(IdiomCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace basic::test
