// The raw 6502 mode: loading, the three ways a run ends, bad input, and our long
// self-checking program.
#include "emulator/host/RawRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using emulator::RawOutcome;
using emulator::RawRunOptions;
using emulator::RunRaw;
using emulator::RunRawFile;

RawRunOptions At(uint16_t load, uint16_t start, uint64_t limit = 1'000'000) {
  RawRunOptions options;
  options.LoadAddress = load;
  options.StartAddress = start;
  options.CycleLimit = limit;
  return options;
}

TEST(RawRunner, StopsOnAnInstructionThatJumpsToItself) {
  // LDX #10; loop: DEX; BNE loop; JMP *
  const std::vector<uint8_t> program = {0xA2, 0x0A, 0xCA, 0xD0, 0xFD, 0x4C, 0x05, 0x10};
  const auto result = RunRaw(program, At(0x1000, 0x1000));
  EXPECT_EQ(result.Outcome, RawOutcome::Trapped);
  EXPECT_EQ(result.Pc, 0x1005);
  // 2 + 10 * DEX (2) + 9 taken BNE (3) + the last BNE (2) + one JMP (3).
  EXPECT_EQ(result.Cycles, 54u);
}

TEST(RawRunner, BranchToItselfIsATrapToo) {
  const std::vector<uint8_t> program = {0xA9, 0x00, 0xF0, 0xFE};  // LDA #0; BEQ *
  const auto result = RunRaw(program, At(0x0800, 0x0800));
  EXPECT_EQ(result.Outcome, RawOutcome::Trapped);
  EXPECT_EQ(result.Pc, 0x0802);
}

TEST(RawRunner, StartAddressNeedNotBeTheLoadAddress) {
  const std::vector<uint8_t> program = {0x02, 0x4C, 0x01, 0x20};  // JAM; JMP *
  EXPECT_EQ(RunRaw(program, At(0x2000, 0x2001)).Pc, 0x2001);
}

TEST(RawRunner, JamEndsTheRun) {
  const std::vector<uint8_t> program = {0xEA, 0xEA, 0x12};
  const auto result = RunRaw(program, At(0xC000, 0xC000));
  EXPECT_EQ(result.Outcome, RawOutcome::Jammed);
  EXPECT_EQ(result.Pc, 0xC002);
}

TEST(RawRunner, CycleLimitEndsARunawayProgram) {
  // loop: INX; JMP loop never stays on one instruction.
  const std::vector<uint8_t> program = {0xE8, 0x4C, 0x00, 0x30};
  const auto result = RunRaw(program, At(0x3000, 0x3000, 10'000));
  EXPECT_EQ(result.Outcome, RawOutcome::CycleLimit);
  EXPECT_GE(result.Cycles, 10'000u);
  EXPECT_LT(result.Cycles, 10'010u);
}

TEST(RawRunner, ExecutesWhateverEmptyRamHolds) {
  // Zeroed RAM is BRK; the vector at $FFFE is $0000, so BRKs pile up and run off into
  // the stack: the cycle limit still ends it.
  const auto result = RunRaw({}, At(0x0000, 0x0000, 5'000));
  EXPECT_NE(result.Outcome, RawOutcome::BadInput);
}

TEST(RawRunner, ImageMustFitBelowTheTopOfMemory) {
  const std::vector<uint8_t> two(2, 0xEA);
  EXPECT_EQ(RunRaw(two, At(0xFFFF, 0xFFFF)).Outcome, RawOutcome::BadInput);
  EXPECT_FALSE(RunRaw(two, At(0xFFFF, 0xFFFF)).Error.empty());
  const std::vector<uint8_t> one = {0x02};
  EXPECT_EQ(RunRaw(one, At(0xFFFF, 0xFFFF)).Outcome, RawOutcome::Jammed);
  const std::vector<uint8_t> full(0x10000, 0xEA);
  EXPECT_NE(RunRaw(full, At(0x0000, 0x0000, 1000)).Outcome, RawOutcome::BadInput);
  const std::vector<uint8_t> tooLarge(0x10001, 0xEA);
  EXPECT_EQ(RunRaw(tooLarge, At(0x0000, 0x0000)).Outcome, RawOutcome::BadInput);
}

TEST(RawRunner, FileThatCannotBeReadIsBadInput) {
  EXPECT_EQ(RunRawFile("/nonexistent/program.bin", At(0, 0)).Outcome, RawOutcome::BadInput);
  EXPECT_EQ(RunRawFile("/", At(0, 0)).Outcome, RawOutcome::BadInput);
}

// Our self-checking program tests every instruction in every addressing mode, decimal mode and
// the undocumented opcodes; it ends in `JMP *` at $0403 when all checks pass and traps
// anywhere else on the first failure (the listing selfcheck.lst names the check).
TEST(RawRunner, SelfCheckingProgramReachesItsSuccessTrap) {
  const auto result = RunRawFile(CPU_PROGRAM_DIR "/selfcheck.bin", At(0x0400, 0x0400, 50'000'000));
  ASSERT_EQ(result.Outcome, RawOutcome::Trapped) << result.Error;
  char pc[8];
  std::snprintf(pc, sizeof pc, "$%04X", result.Pc);
  EXPECT_EQ(result.Pc, 0x0403) << "failure trap at " << pc << ", see selfcheck.lst";
}

}  // namespace
