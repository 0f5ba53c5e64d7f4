// Decimal mode of ADC and SBC over every operand pair and carry, against a digit-by-digit
// model of what the NMOS 6502 does, including its flags for invalid BCD.
#include <gtest/gtest.h>

#include "tests/cpu/CpuTestBus.h"

namespace cputest {
namespace {

struct Result {
  uint8_t A;
  uint8_t P;  // N, V, Z, C only
};

// NMOS decimal addition, digit by digit. A low digit above 9 is corrected by 6 and carries;
// N and V are taken from the sum before the high digit is corrected; Z comes from the plain
// binary sum; C from the corrected high digit.
Result DecimalAdd(uint8_t a, uint8_t b, bool carry) {
  int low = (a & 0x0F) + (b & 0x0F) + (carry ? 1 : 0);
  if (low > 9) low += 6;
  const int lowCarry = low > 0x0F ? 1 : 0;
  int high = (a >> 4) + (b >> 4) + lowCarry;
  const uint8_t intermediate = static_cast<uint8_t>((high << 4) | (low & 0x0F));
  uint8_t p = 0;
  if (intermediate & 0x80) p |= N;
  // Overflow: both operands of one sign, the intermediate sum of the other.
  if (((a ^ b) & 0x80) == 0 && ((a ^ intermediate) & 0x80) != 0) p |= V;
  if (((a + b + (carry ? 1 : 0)) & 0xFF) == 0) p |= Z;
  if (high > 9) high += 6;
  if (high > 0x0F) p |= C;
  return {static_cast<uint8_t>(((high & 0x0F) << 4) | (low & 0x0F)), p};
}

// NMOS decimal subtraction: every flag is the binary one; each digit that borrows is
// corrected by 6.
Result DecimalSubtract(uint8_t a, uint8_t b, bool carry) {
  const int binary = a - b - (carry ? 0 : 1);
  uint8_t p = 0;
  if (binary & 0x80) p |= N;
  if (((a ^ b) & 0x80) != 0 && ((a ^ binary) & 0x80) != 0) p |= V;
  if ((binary & 0xFF) == 0) p |= Z;
  if (binary >= 0) p |= C;
  int low = (a & 0x0F) - (b & 0x0F) - (carry ? 0 : 1);
  const int lowBorrow = low < 0 ? 1 : 0;
  if (lowBorrow) low -= 6;
  int high = (a >> 4) - (b >> 4) - lowBorrow;
  if (high < 0) high -= 6;
  return {static_cast<uint8_t>(((high & 0x0F) << 4) | (low & 0x0F)), p};
}

TEST(DecimalModel, KnownValues) {
  // Anchors from the documented examples, so that the model itself is pinned down.
  EXPECT_EQ(DecimalAdd(0x09, 0x01, false).A, 0x10);
  EXPECT_EQ(DecimalAdd(0x99, 0x01, false).A, 0x00);
  EXPECT_EQ(DecimalAdd(0x99, 0x01, false).P, C | N);  // Z from the binary $9A, N from $A0
  EXPECT_EQ(DecimalAdd(0x58, 0x46, true).A, 0x05);
  EXPECT_EQ(DecimalAdd(0x58, 0x46, true).P & C, C);
  EXPECT_EQ(DecimalAdd(0x0F, 0x0F, false).A, 0x14);  // invalid BCD
  EXPECT_EQ(DecimalSubtract(0x00, 0x01, true).A, 0x99);
  EXPECT_EQ(DecimalSubtract(0x00, 0x01, true).P & C, 0);
  EXPECT_EQ(DecimalSubtract(0x46, 0x12, true).A, 0x34);
  EXPECT_EQ(DecimalSubtract(0x40, 0x13, true).A, 0x27);
  EXPECT_EQ(DecimalSubtract(0x32, 0x02, false).A, 0x29);
}

void RunAll(uint8_t opcode, Result (*model)(uint8_t, uint8_t, bool)) {
  CpuTestBus bus;
  bus.Logging = false;
  TestCpu cpu(bus);
  int failures = 0;
  for (int a = 0; a < 256 && failures < 10; ++a) {
    for (int b = 0; b < 256; ++b) {
      bus.Load(0x0200, {opcode, static_cast<uint8_t>(b)});
      for (bool carry : {false, true}) {
        cpu.A = static_cast<uint8_t>(a);
        cpu.P = static_cast<uint8_t>(U | D | (carry ? C : 0));
        cpu.PC = 0x0200;
        const uint64_t before = cpu.Cycles;
        cpu.Step();
        const Result expected = model(static_cast<uint8_t>(a), static_cast<uint8_t>(b), carry);
        const uint8_t flags = cpu.P & (N | V | Z | C);
        if (cpu.A != expected.A || flags != expected.P || cpu.Cycles - before != 2 ||
            (cpu.P & ~(N | V | Z | C)) != (U | D)) {
          ADD_FAILURE() << "opcode " << int(opcode) << " A=" << a << " M=" << b << " C=" << carry
                        << ": got A=" << int(cpu.A) << " P=" << int(cpu.P) << ", want A=" << int(expected.A)
                        << " flags=" << int(expected.P);
          ++failures;
        }
      }
    }
  }
}

TEST(DecimalMode, AdcEveryOperand) {
  RunAll(0x69, DecimalAdd);
}
TEST(DecimalMode, SbcEveryOperand) {
  RunAll(0xE9, DecimalSubtract);
}
TEST(DecimalMode, UndocumentedSbcImmediateToo) {
  RunAll(0xEB, DecimalSubtract);
}

TEST(DecimalMode, CombinedOpcodesUseTheDecimalAdder) {
  struct Case {
    uint8_t Opcode, A, Mem, P, ExpectA, ExpectP, ExpectMem;
  };
  const Case cases[] = {
      // RRA: $12 rotates to $09 with C=0, then $19 + $09 = $28 in decimal.
      {0x67, 0x19, 0x12, U | D, 0x28, U | D, 0x09},
      // ISC: $09 steps to $0A (the step is binary), then $25 - $0A in decimal gives $15.
      {0xE7, 0x25, 0x09, U | D | C, 0x15, U | D | C, 0x0A},
      // ARR in decimal: $FF AND $FF, rotated with C=1 to $FF; both digits fixed up.
      {0x6B, 0xFF, 0xFF, U | D | C, 0x55, U | D | N | C, 0xFF},
      // ARR in decimal without fix-ups: $22 AND $FF rotated to $11.
      {0x6B, 0x22, 0xFF, U | D, 0x11, U | D, 0xFF},
  };
  for (const Case& c : cases) {
    CpuTestBus bus;
    TestCpu cpu(bus);
    bus.Load(0x0200, {c.Opcode, 0x40});
    bus.Ram[0x40] = c.Mem;
    if (c.Opcode == 0x6B) bus.Ram[0x0201] = c.Mem;
    cpu.A = c.A;
    cpu.P = c.P;
    cpu.PC = 0x0200;
    cpu.Step();
    EXPECT_EQ(cpu.A, c.ExpectA) << int(c.Opcode);
    EXPECT_EQ(cpu.P, c.ExpectP) << int(c.Opcode);
    if (c.Opcode != 0x6B) {
      EXPECT_EQ(bus.Ram[0x40], c.ExpectMem) << int(c.Opcode);
    }
  }
}

}  // namespace
}  // namespace cputest
