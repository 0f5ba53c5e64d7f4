/*
 * Shows where the ROMs spend their time: it runs a BASIC program one CPU instruction at a time,
 * adds each instruction's cycles to the label that covers its address, and prints the 25
 * costliest. The tests supply programs and compare no counts, so the printed table is their
 * result.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <sstream>
#include "BoardMachine.h"
namespace basic::test {
// Each line in `prog` must end with a carriage return, because RUN is appended directly.
void Profile(const char* prog) {
  BoardMachine m;
  m.Type(std::string(prog) + "RUN\r");
  std::map<int, std::string> labels;
  for (const char* f : {"/basic.bin.lbl", "/kernal.bin.lbl"}) {
    std::ifstream in(std::string(BASIC_ROM_DIR) + f);
    std::string al, addr, name;
    while (in >> al >> addr >> name)
      if (name[1] != '@' && name.find("__") == std::string::npos) labels[std::stoi(addr, nullptr, 16)] = name;
  }
  std::map<std::string, long> hist;
  auto& cpu = m.Board->Cpu;
  while (m.Ram(0x3A) == 0xFF) cpu.Step();
  long total = 0;
  while (m.Ram(0x3A) != 0xFF) {
    uint64_t c0 = cpu.Cycles;
    int pc = cpu.PC;
    cpu.Step();
    // upper_bound finds the first label above the PC, so the one before it covers the instruction:
    // with labels at 0xA000 and 0xA010, 0xA00F counts for 0xA000.
    auto it = labels.upper_bound(pc);
    std::string n = pc < 0x100             ? "zp"
                    : pc < 0xA000          ? "ram"
                    : it == labels.begin() ? "?"
                                           : std::prev(it)->second;
    hist[n] += cpu.Cycles - c0;
    total += cpu.Cycles - c0;
  }
  std::vector<std::pair<long, std::string>> v;
  for (auto& [k, c] : hist) v.push_back({c, k});
  std::sort(v.rbegin(), v.rend());
  printf("total %ld\n", total);
  for (int i = 0; i < 25 && i < (int)v.size(); ++i)
    printf("%8ld %5.1f%% %s\n", v[i].first, 100.0 * v[i].first / total, v[i].second.c_str());
}
TEST(Scratch, ForStmt) {
  Profile("200 K=0\r300 K=K+1\r360 FOR L=1 TO 5\r380 NEXT L\r400 IF K<100 THEN 300\r");
}
TEST(Scratch, Fn) {
  Profile("10 DEF FN F(X)=X*2+1\r20 FOR K=1 TO 100:A=FN F(K):NEXT\r");
}
TEST(Scratch, Str) {
  Profile("10 A$=\"HELLO WORLD\"\r20 FOR K=1 TO 100:B$=LEFT$(A$,5)+RIGHT$(A$,5):NEXT\r");
}
TEST(Scratch, For) {
  Profile("200 FOR K=1 TO 1000\r300 NEXT K\r");
}
TEST(Scratch, Arith) {
  Profile("200 K=0\r300 K=K+1\r340 A=K/K*K+K-K\r400 IF K<100 THEN 300\r");
}
TEST(Scratch, Goto) {
  Profile("200 K=0\r300 K=K+1\r400 IF K<1000 THEN 300\r");
}
TEST(Scratch, Array) {
  Profile(
      "250 DIM M(5)\r200 K=0\r300 K=K+1\r360 FOR L=1 TO 5\r370 M(L)=A\r380 NEXT L\r400 IF K<100 THEN 300\r");
}
}  // namespace basic::test
