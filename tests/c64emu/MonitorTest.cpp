// The machine-code monitor's commands on a C64 board: memory changed and shown, disassembly with
// the undocumented opcodes named, registers, single steps, breakpoints and bad input.
#include <gtest/gtest.h>

#include <memory>

#include "emulator/c64emu/Monitor.h"

namespace {

TEST(Monitor, ChangesAndShowsMemoryDisassemblesStepsAndGoesOn) {
  auto board = std::make_unique<emulator::C64Board>();
  c64emu::Monitor monitor;
  bool go = false;
  auto command = [&](const char* line) { return monitor.Command(line, *board, go); };
  // LAX $10, SBC #$01 (the undocumented $EB), JAM, JMP $C000.
  EXPECT_EQ(command("> c000 a7 10 eb 01 02 4c 00 c0"), "");
  board->Memory.Ram[0x10] = 0x42;
  EXPECT_EQ(command("m $c000 c007"), ">C000 A7 10 EB 01 02 4C 00 C0  .....L..\n");
  EXPECT_EQ(command("d c000 c005"),
            ".C000  A7 10     LAX $10\n"
            ".C002  EB 01     SBC #$01\n"
            ".C004  02        JAM\n"
            ".C005  4C 00 C0  JMP $C000\n");
  EXPECT_NE(command("r pc c000").find(".;C000 "), std::string::npos);
  EXPECT_NE(command("s").find(".;C002 42 42 00"), std::string::npos) << "LAX loads A and X";
  EXPECT_EQ(command("b c005"), "break at $C005\n");
  EXPECT_TRUE(monitor.IsBreakpoint(0xC005));
  EXPECT_EQ(command("bd c005"), "");
  EXPECT_FALSE(monitor.HasBreakpoints());
  EXPECT_FALSE(go);
  EXPECT_EQ(command("g c005"), "");
  EXPECT_TRUE(go);
  EXPECT_EQ(board->Cpu.PC, 0xC005);
  for (const char* bad : {"m zz", "> c000 100", "r q 1", "r a 100", "frobnicate", "b 12345"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(command(bad).substr(0, 1), "?");
    EXPECT_FALSE(go);
  }
  EXPECT_EQ(board->Memory.Ram[0xC000], 0xA7) << "a refused change leaves memory alone";
}

}  // namespace
