// BASIC on the stub KERNAL: what is typed, what is printed.
#include <gtest/gtest.h>

#include "StubMachine.h"

namespace basic::test {
namespace {

// Feeds typed text to BASIC on a stub machine and checks the text that comes back. The two tables
// go through Direct(), one line on one new machine, and their output must match exactly. The other
// tests pass whole sessions to Run(), with program lines, commands and answers to INPUT in the
// order they are typed, and search the output for the parts that matter. Since the typed lines
// show up in that output too, an expected text often starts with the command that caused it, which
// ties the result to the right command.
TEST(StubBasic, ColdStartPrintsBytesFreeAndReady) {
  StubMachine m;
  std::string out = m.Run("");
  EXPECT_NE(out.find(" 38911 BASIC BYTES FREE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("READY.\n"), std::string::npos) << out;
}

// One line typed in direct mode and the whole of what it prints.
struct Case {
  const char* Line;
  // Compared in full, so blanks count: a number has a space or minus sign in front and a space
  // behind, as in " 1 \n". The text ends with a newline even after a closing semicolon, and READY.
  // is not part of it. A line that prints nothing has "".
  const char* Output;
};

// Direct-mode lines and exactly what they print, as a C64 prints it.
const Case PrintCases[] = {
    {"PRINT 1", " 1 \n"},
    {"PRINT -1", "-1 \n"},
    {"PRINT 0", " 0 \n"},
    {"PRINT 1+2*3", " 7 \n"},
    {"PRINT (1+2)*3", " 9 \n"},
    {"PRINT 10/4", " 2.5 \n"},
    {"PRINT 1/3", " .333333333 \n"},
    {"PRINT 2/3", " .666666667 \n"},
    {"PRINT 100000*10000", " 1E+09 \n"},
    {"PRINT 123456789", " 123456789 \n"},
    {"PRINT 1234567890", " 1.23456789E+09 \n"},
    {"PRINT .01", " .01 \n"},
    {"PRINT .001", " 1E-03 \n"},
    {"PRINT .5", " .5 \n"},
    {"PRINT -.25", "-.25 \n"},
    {"PRINT 1E10", " 1E+10 \n"},
    {"PRINT 1.5E-5", " 1.5E-05 \n"},
    {"PRINT 3-5", "-2 \n"},
    {"PRINT 7-7", " 0 \n"},
    {"PRINT 65535", " 65535 \n"},
    {"PRINT 24;249;250;255;256;2490;0", " 24  249  250  255  256  2490  0 \n"},
    {"PRINT 419430399;4294967295", " 419430399  4.2949673E+09 \n"},
    {"PRINT 429496729.5;0001;12.5E2;007.25", " 429496730  1  1250  7.25 \n"},
    {"PRINT 99999999999;1000000000000", " 1E+11  1E+12 \n"},
    // NEXT adds STEP 1 in place on values from 1 up: across bytes, fractions, 2^32, below 1
    {"FOR I=1 TO 300:S=S+I:NEXT:PRINT S;I", " 45150  301 \n"},
    // NEXT with a one-letter name takes the innermost loop without a search when it matches
    {"FOR I=1 TO 2:FOR J=1 TO 3:PRINT I*10+J;:NEXT J,I", " 11  12  13  21  22  23 \n"},
    {"FOR I=1 TO 2:FOR J=1 TO 2:PRINT J;:NEXT I", " 1  1 \n"},
    {"FOR I=1 TO 3:PRINT I;:NEXT I ", " 1  2  3 \n"},
    {"FOR AB=1 TO 2:PRINT AB;:NEXT A", " 1 \n?NEXT WITHOUT FOR  ERROR\n"},
    {"FOR A=1 TO 2:PRINT A;:NEXT AB", " 1 \n?NEXT WITHOUT FOR  ERROR\n"},
    {"FOR I=254 TO 257:PRINT I;:NEXT", " 254  255  256  257 \n"},
    {"FOR I=1.5 TO 5 STEP 1:PRINT I;:NEXT", " 1.5  2.5  3.5  4.5 \n"},
    {"FOR I=-2 TO 2:PRINT I;:NEXT", "-2 -1  0  1  2 \n"},
    {"FOR I=.25 TO 3:PRINT I;:NEXT", " .25  1.25  2.25 \n"},
    {"FOR I=16777215.5 TO 16777218:N=N+1:NEXT:PRINT N;I-16777215", " 3  3.5 \n"},
    // (past 2^32 a step of 1 rounds to 2: 4294967297 is 4294967298)
    {"FOR I=4294967294 TO 4294967297:N=N+1:NEXT:PRINT N;I-4294967294", " 4  6 \n"},
    {"PRINT 2*-3", "-6 \n"},
    {"PRINT -2*3+1", "-5 \n"},
    {"PRINT 1E38*10", "?OVERFLOW  ERROR\n"},
    {"PRINT 1/0", "?DIVISION BY ZERO  ERROR\n"},
    {"PRINT 3=3", "-1 \n"},
    {"PRINT 3<2", " 0 \n"},
    {"PRINT 2<=2;3<>3;4>=5", "-1  0  0 \n"},
    {"PRINT 5 AND 3;5 OR 3;NOT 0", " 1  7 -1 \n"},
    {"PRINT 1<2 AND 2<3", "-1 \n"},
    {"PRINT \"A\";\"B\"", "AB\n"},
    {"PRINT \"A\"+\"BC\"", "ABC\n"},
    {"PRINT \"A\"<\"B\";\"AB\"=\"AB\";\"B\">\"BA\"", "-1 -1  0 \n"},
    {"PRINT \"X\";", "X\n"},
    {"PRINT 1,2", " 1         2 \n"},
    {"PRINT INT(3.7);INT(-3.2);INT(5)", " 3 -4  5 \n"},
    {"PRINT ABS(-4);SGN(-4);SGN(0);SGN(9)", " 4 -1  0  1 \n"},
    {"PRINT LEN(\"HELLO\");ASC(\"A\")", " 5  65 \n"},
    {"PRINT LEN(\"HELLO\")", " 5 \n"},
    {"PRINT ASC(\"A\")", " 65 \n"},
    {"PRINT CHR$(65);STR$(12);VAL(\"3.5\")", "A 12 3.5 \n"},
    {"PRINT LEFT$(\"HELLO\",2);RIGHT$(\"HELLO\",3);MID$(\"HELLO\",2,3);MID$(\"HELLO\",4)", "HELLOELLLO\n"},
    {"PRINT PEEK(43);PEEK(44)", " 1  8 \n"},
    {"A=5:B=A*2:PRINT A;B", " 5  10 \n"},
    {"A$=\"HI\":PRINT A$+A$", "HIHI\n"},
    {"A%=-7.5:PRINT A%", "-7 \n"},
    {"PRINT FRE(0)", "-26627 \n"},
    {"PRINT X", " 0 \n"},
    {"FOO", "?SYNTAX  ERROR\n"},
    {"PRINT \"A\"+1", "?TYPE MISMATCH  ERROR\n"},
    {"GOTO 100", "?UNDEF'D STATEMENT  ERROR\n"},
    {"POKE 1024,300", "?ILLEGAL QUANTITY  ERROR\n"},
    {"NEXT", "?NEXT WITHOUT FOR  ERROR\n"},
    {"RETURN", "?RETURN WITHOUT GOSUB  ERROR\n"},
    {"FOR I=1 TO 3:PRINT I;:NEXT", " 1  2  3 \n"},
    {"FOR I=3 TO 1 STEP -1:PRINT I;:NEXT I", " 3  2  1 \n"},
    {"FOR I=1 TO 2:FOR J=1 TO 2:PRINT I*10+J;:NEXT J,I", " 11  12  21  22 \n"},
    {"IF 1 THEN PRINT \"Y\"", "Y\n"},
    {"IF 0 THEN PRINT \"Y\"", ""},
    {"POKE 828,42:PRINT PEEK(828)", " 42 \n"},
};

// A new machine for each line matters: the sum in S relies on S starting at 0 (300*301/2 = 45150),
// and variables left by an earlier case would lower FRE(0). Its -26627 stands for 38909 bytes,
// less 65536. EXPECT_EQ lets the loop go on after a mismatch, and the line is added to name the
// case.
TEST(StubBasic, PrintTable) {
  for (const Case& c : PrintCases) {
    StubMachine m;
    EXPECT_EQ(m.Direct(c.Line), c.Output) << c.Line;
  }
}

// The functions and operators a C64 user reaches for in their first programs: powers,
// roots, trigonometry, logarithms, random numbers, the clock string, and their errors.
const Case MathCases[] = {
    {"PRINT 1.234;123.456E-2;1E-39;.000000000123456789", " 1.234  1.23456  0  1.23456789E-10 \n"},
    {"PRINT SQR(2);SQR(16);SQR(0);ATN(.5)", " 1.41421356  4  0  .463647609 \n"},
    {"PRINT SQR(.5);SQR(1E-7);SQR(123456789)", " .707106781  3.16227766E-04  11111.1111 \n"},
    {"FOR I=1 TO 12:S=S+ABS(SQR(I*I)-I):NEXT:PRINT S", " 0 \n"},
    {"PRINT 2^10;2^.5;(-2)^3;2^-1;0^0", " 1024  1.41421356 -8  .5  1 \n"},
    {"PRINT 3*2^2+1;-2^2", " 13 -4 \n"},
    {"PRINT SIN(1);COS(0);COS(1)", " .841470985  1  .540302306 \n"},
    {"PRINT SIN(-1);SIN(0)", "-.841470985  0 \n"},
    {"PRINT TAN(1);ATN(1);ATN(-3)", " 1.55740772  .785398163 -1.24904577 \n"},
    {"PRINT LOG(10);EXP(1);EXP(0);LOG(1)", " 2.30258509  2.71828183  1  0 \n"},
    {"PRINT INT(EXP(LOG(1000))+.5)", " 1000 \n"},
    {"PRINT RND(1)>=0 AND RND(1)<1", "-1 \n"},
    {"A=RND(-7):B=RND(1):C=RND(-7):PRINT B=RND(1);B=A", "-1  0 \n"},
    {"TI$=\"011005\":PRINT TI$;TI", "011005 252300 \n"},
    {"POKE 828,6:WAIT 828,4:WAIT 828,1,1:PRINT \"W\"", "W\n"},
    {"PRINT SQR(-1)", "?ILLEGAL QUANTITY  ERROR\n"},
    {"PRINT LOG(0)", "?ILLEGAL QUANTITY  ERROR\n"},
    {"PRINT 0^-1", "?DIVISION BY ZERO  ERROR\n"},
    {"PRINT EXP(100)", "?OVERFLOW  ERROR\n"},
    {"TI$=\"1234\"", "?ILLEGAL QUANTITY  ERROR\n"},
    {"DEF FNA(X)=X", "?ILLEGAL DIRECT  ERROR\n"},
    {"INPUT A", "?ILLEGAL DIRECT  ERROR\n"},
    {"PRINT FNQ(1)", "?UNDEF'D FUNCTION  ERROR\n"},
    {"OPEN 1,8", "?DEVICE NOT PRESENT  ERROR\n"},
    {"PRINT#2,\"X\"", "?DEVICE NOT PRESENT  ERROR\n"},
};

// Some cases need a trace. TI$="011005" is 1 h 10 min 5 s, or 4205 seconds, and at 60 ticks a
// second TI is 252300. RND(-7) sets the seed, so the RND(1) after it gives the same number both
// times. With 6 in 828, WAIT 828,4 ends because 6 AND 4 is not zero, and WAIT 828,1,1 because the
// flipped low bit is 1.
TEST(StubBasic, MathTable) {
  for (const Case& c : MathCases) {
    StubMachine m;
    EXPECT_EQ(m.Direct(c.Line), c.Output) << c.Line;
  }
}

// DEF FN with its parameter kept, INPUT with a prompt, several values, a retry after
// bad input and more values asked for with ??; GET without a key pressed.
TEST(StubBasic, DefFnInputAndGet) {
  StubMachine m;
  // FNS(3) is 3*3+1 = 10 and FNT(2) is (2*2+1)*2 = 10, while X still prints 5 although FNS uses it
  // as its parameter. The lines after RUN answer the INPUTs in order: THERE is no number for D, so
  // the whole INPUT is asked again, and in X,7,8 the 8 is left over. GET finds no key and gives an
  // empty string and 0.
  std::string out = m.Run(
      "10 X=5:DEF FNS(X)=X*X+1:DEF FNT(Y)=FNS(Y)*2\n20 PRINT FNS(3);FNT(2);X\n"
      "30 INPUT \"NAME\";N$:INPUT A,B:PRINT N$;A+B\n40 INPUT C$,D:PRINT C$;D\n"
      "50 GET K$,K:PRINT LEN(K$);K\nRUN\nBOB\n1\n2\nHI, THERE\nX,7,8\n");
  EXPECT_NE(out.find("RUN\n 10  10  5 \nNAME? BOB\n? 1\n?? 2\nBOB 3 \n? HI, THERE\n?REDO FROM START\n"
                     "? X,7,8\n?EXTRA IGNORED\nX 7 \n 0  0 \nREADY."),
            std::string::npos)
      << out;
}

TEST(StubBasic, ProgramEntryListAndRun) {
  StubMachine m;
  std::string out = m.Run(
      "20 PRINT \"B\"\n10 PRINT \"A\";\n30 GOSUB 100:PRINT \"D\":END\n100 PRINT \"C\":RETURN\n"
      "LIST\nRUN\n20\nLIST -20\nLIST 30-\n");
  EXPECT_TRUE(m.Finished()) << out;
  EXPECT_NE(out.find("LIST\n10 PRINT \"A\";\n20 PRINT \"B\"\n30 GOSUB 100:PRINT \"D\":END\n100 PRINT "
                     "\"C\":RETURN\nREADY."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("RUN\nAB\nC\nD\nREADY."), std::string::npos) << out;
  // The range includes 20, but that line is gone by now, so 10 is all that is listed.
  EXPECT_NE(out.find("LIST -20\n10 PRINT \"A\";\nREADY."), std::string::npos) << out;
  EXPECT_NE(out.find("LIST 30-\n30 GOSUB 100:PRINT \"D\":END\n100 PRINT \"C\":RETURN\nREADY."),
            std::string::npos)
      << out;
}

TEST(StubBasic, ErrorInProgramNamesTheLine) {
  StubMachine m;
  std::string out = m.Run("10 PRINT 1\n20 X=1/0\nRUN\n");
  EXPECT_NE(out.find(" 1 \n?DIVISION BY ZERO  ERROR IN 20\nREADY."), std::string::npos) << out;
}

TEST(StubBasic, GosubOnGotoAndNestedLoops) {
  StubMachine m;
  // For I=3 the subroutine jumps from 300 to 400 before it returns. RETURN goes by the stacked
  // GOSUB and not by the line it stands in, so it still resumes at NEXT.
  std::string out = m.Run(
      "10 FOR I=1 TO 3:ON I GOSUB 100,200,300:NEXT:END\n100 PRINT \"A\";:RETURN\n"
      "200 PRINT \"B\";:RETURN\n300 PRINT \"C\":GOTO 400\n400 RETURN\nRUN\n");
  EXPECT_NE(out.find("RUN\nABC\nREADY."), std::string::npos) << out;
}

TEST(StubBasic, ArraysAndData) {
  StubMachine m;
  // The items cover a blank before 1.5, a comma inside quotes and a second DATA statement on the
  // same line. A(2,3) is 2*10+3 = 23, and B(10) works without DIM because an undeclared array
  // reaches up to index 10.
  std::string out = m.Run(
      "10 DIM A(3,4),N$(2)\n20 FOR I=0 TO 3:FOR J=0 TO 4:A(I,J)=I*10+J:NEXT J,I\n"
      "30 FOR I=0 TO 2:READ N$(I),X:PRINT N$(I);X;:NEXT:PRINT A(2,3);A(3,4);B(10)\n"
      "40 DATA ONE, 1.5,\"T,W\",-2:DATA THREE,3E2\n50 RESTORE:READ Q$:PRINT Q$:DIM A(1)\nRUN\n"
      "PRINT A(4,0)\nX%(2)=5:PRINT X%(2)+X%(1)\nREAD Z$:PRINT Z$\n");
  EXPECT_NE(out.find("RUN\nONE 1.5 T,W-2 THREE 300  23  34  0 \nONE\n?REDIM'D ARRAY  ERROR IN 50\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("PRINT A(4,0)\n?BAD SUBSCRIPT  ERROR\n"), std::string::npos) << out;
  EXPECT_NE(out.find("PRINT X%(2)+X%(1)\n 5 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("READ Z$:PRINT Z$\n1.5\n"), std::string::npos) << out;
}

TEST(StubBasic, OutOfData) {
  StubMachine m;
  std::string out = m.Run("10 READ A,B\n20 DATA 1\nRUN\n");
  EXPECT_NE(out.find("?OUT OF DATA  ERROR IN 10\n"), std::string::npos) << out;
}

TEST(StubBasic, LineReplacementAndDeletion) {
  StubMachine m;
  // Typing 20 again replaces the line, a bare 30 deletes it, and 5 goes in front although it is
  // typed last.
  std::string out = m.Run("10 PRINT 1\n20 PRINT 2\n30 PRINT 3\n20 PRINT 22\n30\n5 REM X\nLIST\n");
  EXPECT_NE(out.find("LIST\n5 REM X\n10 PRINT 1\n20 PRINT 22\nREADY."), std::string::npos) << out;
}

TEST(StubBasic, KeywordAbbreviationsAndQuestionMark) {
  StubMachine m;
  // P followed by 0xCF, a shifted O, is the short form of POKE. LIST spells out both keywords from
  // their tokens and adds no blank, so PRINT stands right against the quote while POKE keeps the
  // space that was typed.
  std::string out = m.Run("10 ?\"A\":P\xCF 828,1\nLIST\n");
  EXPECT_NE(out.find("10 PRINT\"A\":POKE 828,1\n"), std::string::npos) << out;
}

TEST(StubBasic, EndStopAndCont) {
  StubMachine m;
  // The first CONT goes on behind STOP and prints 2. The program has then run to its end, so the
  // second CONT has nothing to resume.
  std::string out = m.Run("10 PRINT 1:STOP:PRINT 2\nRUN\nCONT\nCONT\n");
  EXPECT_NE(out.find("RUN\n 1 \nBREAK IN 10\nREADY.\nCONT\n 2 \nREADY.\nCONT\n?CAN'T CONTINUE  ERROR\n"),
            std::string::npos)
      << out;
}

TEST(StubBasic, StringsSurviveGarbageCollection) {
  StubMachine m;
  std::string out =
      m.Run("10 B$=\"KEEP\":FOR I=1 TO 9000:A$=\"X\"+STR$(I):NEXT\n20 PRINT B$;A$;FRE(0)+65536>38000\nRUN\n",
            30000);
  EXPECT_NE(out.find("RUN\nKEEPX 9000-1 \nREADY."), std::string::npos) << out;
}

// Bad input: a line longer than the input buffer, recursion until the stack is full,
// a string that grows too long: each ends in its error (or is cut) and READY.
TEST(StubBasic, BadInputEndsInErrorsNotHangs) {
  StubMachine m;
  // 7 characters, 120 X's and the closing quote make 128.
  std::string longLine = "PRINT \"" + std::string(120, 'X') + "\"";
  std::string out =
      m.Run(longLine + "\n10 GOSUB 10\nRUN\n20 A$=\"X\"\n30 A$=A$+A$:GOTO 30\nRUN 20\nPRINT 7\n");
  EXPECT_TRUE(m.Finished()) << out;
  EXPECT_NE(out.find("?OUT OF MEMORY  ERROR IN 10\n"), std::string::npos) << out;
  EXPECT_NE(out.find("?STRING TOO LONG  ERROR IN 30\n"), std::string::npos) << out;
  // A correct answer to a plain PRINT shows that the interpreter still works after all three
  // errors.
  EXPECT_NE(out.find("PRINT 7\n 7 \nREADY."), std::string::npos) << out;
}

// A program that overwrites BASIC's own pointers may crash the emulated machine, but
// the emulator keeps running frames.
TEST(StubBasic, ClobberedPointersDoNotStopTheEmulator) {
  StubMachine m;
  // Locations 45 and 46 point to the start of the variables, 55 and 56 to the top of BASIC memory.
  // The pokes set them to 0 and to 8*256 = 2048, and the assignments, LIST and PRINT then work
  // with those values.
  m.Run("10 POKE 45,0:POKE 46,0:POKE 55,0:POKE 56,8:A=1:B$=\"X\"+\"Y\"\nRUN\nLIST\nPRINT 1\n", 200);
  // The output is not compared, as it depends on what got overwritten. Reaching this line matters
  // most: Run() has come back.
  EXPECT_GE(m.Frames, 1);
}

}  // namespace
}  // namespace basic::test
