// BASIC on the stub KERNAL: what is typed, what is printed.
#include <gtest/gtest.h>

#include "StubMachine.h"

namespace basic::test {
namespace {

TEST(StubBasic, ColdStartPrintsBytesFreeAndReady) {
  StubMachine m;
  std::string out = m.Run("");
  EXPECT_NE(out.find(" 38911 BASIC BYTES FREE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("READY.\n"), std::string::npos) << out;
}

TEST(StubBasic, Transcript) {
  StubMachine m;
  std::string out = m.Run("PRINT 1\nPRINT \"HELLO\"\n10 PRINT 2\nLIST\nRUN\n");
  EXPECT_TRUE(m.Finished()) << out;
  std::cout << out << "\n";
}

}  // namespace
}  // namespace basic::test
namespace basic::test {
TEST(StubBasic, Debug) {
  StubMachine m;
  std::string out = m.Run("PRINT 1\n", 100);
  printf("%s\nbuf: ", out.c_str());
  for (int i = 0; i < 16; ++i) printf("%02X ", m.Board->Memory.Ram[0x200 + i]);
  printf("\n");
  printf("PC=%04X A=%02X X=%02X Y=%02X S=%02X\n", m.Board->Cpu.PC, m.Board->Cpu.A, m.Board->Cpu.X, m.Board->Cpu.Y, m.Board->Cpu.S);
  for (int i = 0; i < 32; ++i) printf("%02X ", m.Board->Memory.Ram[0xC000 + i]);
  printf("\nzp: ");
  for (int i = 0; i < 0x40; ++i) printf("%02X ", m.Board->Memory.Ram[i]);
  printf("\n");
}
}
