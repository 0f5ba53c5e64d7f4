// IRQ, NMI and BRK: when they are taken (the sample before an instruction's last cycle and
// the known exceptions), what the sequence pushes, and how NMI wins over BRK and IRQ.
#include <gtest/gtest.h>

#include <optional>

#include "tests/cpu/CpuTestBus.h"

namespace cputest {
namespace {

constexpr uint16_t IrqHandler = 0x0400;
constexpr uint16_t NmiHandler = 0x0500;

struct Taken {
  uint16_t Vector;         // handler entered
  uint16_t ReturnAddress;  // pushed PC
  uint8_t PushedP;
  bool operator==(const Taken&) const = default;
};

// A fresh machine: NOPs from $0200 to $05FF, handlers at $0400 (IRQ/BRK) and $0500 (NMI).
struct Machine {
  CpuTestBus Bus;
  TestCpu Cpu{Bus};

  Machine() {
    for (int a = 0x0200; a < 0x0600; ++a) Bus.Ram[a] = 0xEA;  // NOPs everywhere
    Bus.SetWord(0xFFFE, IrqHandler);
    Bus.SetWord(0xFFFA, NmiHandler);
    Cpu.S = 0xFD;
    Cpu.P = U;
    Cpu.PC = 0x0200;
  }

  // Steps until a handler is entered; nothing when none is within `steps` steps.
  std::optional<Taken> FirstInterrupt(int steps = 20) {
    for (int i = 0; i < steps; ++i) {
      Cpu.Step();
      if (Cpu.PC == IrqHandler || Cpu.PC == NmiHandler) {
        const uint16_t pushed = static_cast<uint16_t>(Bus.Ram[0x100 | uint8_t(Cpu.S + 2)] |
                                                      Bus.Ram[0x100 | uint8_t(Cpu.S + 3)] << 8);
        return Taken{Cpu.PC, pushed, Bus.Ram[0x100 | uint8_t(Cpu.S + 1)]};
      }
    }
    return std::nullopt;
  }
  std::optional<uint16_t> IrqReturn(int steps = 20) {
    auto taken = FirstInterrupt(steps);
    if (!taken) return std::nullopt;
    return taken->ReturnAddress;
  }
};

TEST(Interrupts, IrqIsTakenAfterTheInstructionWhoseLastCycleSawIt) {
  // LDA $3000 (cycles 0-3), NOP (4-5), INC $40 (6-10), NOPs.
  struct Case {
    uint64_t From, Until;
    std::optional<uint16_t> Return;
  };
  const Case cases[] = {
      {0, UINT64_MAX, 0x0203},  {3, UINT64_MAX, 0x0203}, {4, UINT64_MAX, 0x0204},
      {5, UINT64_MAX, 0x0204},  {6, UINT64_MAX, 0x0206}, {10, UINT64_MAX, 0x0206},
      {11, UINT64_MAX, 0x0207}, {4, 5, std::nullopt},  // gone again before the NOP's last cycle: missed
      {2, 4, 0x0203},  // seen before LDA's last cycle: taken even though gone since
  };
  for (const Case& c : cases) {
    Machine m;
    m.Bus.Load(0x0200, {0xAD, 0x00, 0x30, 0xEA, 0xE6, 0x40});
    m.Bus.Irq = {c.From, c.Until};
    EXPECT_EQ(m.IrqReturn(6), c.Return) << "IRQ from cycle " << c.From << " to " << c.Until;
  }
}

TEST(Interrupts, IrqSequencePushesPcAndPWithoutBAndSetsI) {
  Machine m;
  m.Bus.Irq = {0, UINT64_MAX};
  m.Cpu.P = U | N | C;
  m.Cpu.Step();  // NOP
  const uint64_t before = m.Cpu.Cycles;
  m.Cpu.Step();
  EXPECT_EQ(m.Cpu.Cycles - before, 7u);
  EXPECT_EQ(m.Cpu.PC, IrqHandler);
  EXPECT_EQ(m.Cpu.P, U | N | C | I);
  EXPECT_EQ(m.Cpu.S, 0xFA);
  EXPECT_EQ(m.Bus.Ram[0x01FD], 0x02);
  EXPECT_EQ(m.Bus.Ram[0x01FC], 0x01);
  EXPECT_EQ(m.Bus.Ram[0x01FB], U | N | C);
  // I now masks the line that is still asserted.
  for (int i = 0; i < 5; ++i) m.Cpu.Step();
  EXPECT_EQ(m.Cpu.PC, IrqHandler + 5);
}

TEST(Interrupts, IrqIsMaskedByI) {
  Machine m;
  m.Cpu.P = U | I;
  m.Bus.Irq = {0, UINT64_MAX};
  EXPECT_EQ(m.FirstInterrupt(), std::nullopt);
}

TEST(Interrupts, CliLetsOneMoreInstructionRunFirst) {
  Machine m;
  m.Bus.Load(0x0200, {0x58});  // CLI, NOP, ...
  m.Cpu.P = U | I;
  m.Bus.Irq = {0, UINT64_MAX};
  EXPECT_EQ(m.IrqReturn(), 0x0202);
}

TEST(Interrupts, PlpClearingILetsOneMoreInstructionRunFirst) {
  Machine m;
  m.Bus.Load(0x0200, {0x28});  // PLP, NOP, ...
  m.Bus.Ram[0x01FE] = U;
  m.Cpu.P = U | I;
  m.Bus.Irq = {0, UINT64_MAX};
  EXPECT_EQ(m.IrqReturn(), 0x0202);
}

TEST(Interrupts, SeiStillTakesAnIrqSeenBeforeItsLastCycle) {
  Machine m;
  m.Bus.Load(0x0200, {0x78});  // SEI
  m.Bus.Irq = {1, UINT64_MAX};
  const auto taken = m.FirstInterrupt();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->ReturnAddress, 0x0201);
  EXPECT_EQ(taken->PushedP, U | I);
}

TEST(Interrupts, RtiRestoringIClearTakesThePendingIrqAtOnce) {
  Machine m;
  m.Bus.Load(0x0200, {0x40});  // RTI to $0300 with P = U
  m.Bus.Ram[0x01FE] = U;
  m.Bus.Ram[0x01FF] = 0x00;
  m.Bus.Ram[0x0100] = 0x03;
  m.Cpu.P = U | I;
  m.Bus.Irq = {0, UINT64_MAX};
  EXPECT_EQ(m.IrqReturn(), 0x0300);
}

TEST(Interrupts, TakenBranchOnItsPageDoesNotSampleInItsLastCycle) {
  struct Case {
    uint16_t At;
    uint8_t Offset;
    uint64_t From;
    uint16_t Return;
  };
  const Case cases[] = {
      {0x0200, 0x00, 1, 0x0202},  // seen before the offset fetch: taken after the branch
      {0x0200, 0x00, 2, 0x0203},  // arrives in the last cycle: one more instruction first
      {0x02FD, 0x01, 3, 0x0300},  // page crossed: the last cycle samples as usual
      {0x02FD, 0x01, 4, 0x0301},
  };
  for (const Case& c : cases) {
    Machine m;
    m.Bus.Load(c.At, {0xD0, c.Offset});  // BNE, taken (Z clear)
    m.Cpu.PC = c.At;
    m.Bus.Irq = {c.From, UINT64_MAX};
    EXPECT_EQ(m.IrqReturn(), c.Return) << "branch at " << c.At << " IRQ from " << c.From;
  }
}

TEST(Interrupts, NmiDuringTakenBranchWaitsOneInstructionToo) {
  Machine m;
  m.Bus.Load(0x0200, {0xD0, 0x00});
  m.Bus.Nmi = {{2, UINT64_MAX}};
  EXPECT_EQ(m.FirstInterrupt(), (Taken{NmiHandler, 0x0203, U}));
}

TEST(Interrupts, NmiIsTakenOncePerEdgeEvenWithIOrHeld) {
  Machine m;
  m.Cpu.P = U | I;
  m.Bus.Nmi = {{1, 40}, {60, UINT64_MAX}};
  EXPECT_EQ(m.FirstInterrupt(), (Taken{NmiHandler, 0x0201, U | I}));
  const uint64_t firstAt = m.Cpu.Cycles;
  // Held: no second NMI; released and asserted again: one more.
  const auto second = m.FirstInterrupt(40);
  ASSERT_TRUE(second);
  EXPECT_GE(m.Cpu.Cycles, 60u);
  EXPECT_GT(m.Cpu.Cycles, firstAt);
  EXPECT_EQ(m.FirstInterrupt(40), std::nullopt);
}

TEST(Interrupts, ShortNmiPulseIsLatched) {
  Machine m;
  m.Bus.Nmi = {{4, 5}};  // one cycle, during the third NOP's first cycle
  EXPECT_EQ(m.FirstInterrupt(), (Taken{NmiHandler, 0x0203, U}));
}

TEST(Interrupts, NmiDuringBrkTakesItsVectorAndKeepsB) {
  Machine m;
  m.Bus.Load(0x0200, {0x00});
  m.Bus.Nmi = {{3, UINT64_MAX}};  // while BRK pushes
  EXPECT_EQ(m.FirstInterrupt(1), (Taken{NmiHandler, 0x0202, U | B}));
  // The edge was used up by the BRK.
  EXPECT_EQ(m.FirstInterrupt(10), std::nullopt);
}

TEST(Interrupts, NmiDuringIrqSequenceTakesItsVector) {
  Machine m;
  m.Bus.Irq = {0, UINT64_MAX};
  m.Bus.Nmi = {{4, UINT64_MAX}};  // the IRQ sequence runs cycles 2-8
  EXPECT_EQ(m.FirstInterrupt(), (Taken{NmiHandler, 0x0201, U}));
}

TEST(Interrupts, NmiAfterTheVectorFetchWaitsForTheHandlersFirstInstruction) {
  Machine m;
  m.Bus.Load(0x0200, {0x00});
  m.Bus.Nmi = {{6, UINT64_MAX}};  // BRK's last cycle
  m.Cpu.Step();
  EXPECT_EQ(m.Cpu.PC, IrqHandler);
  m.Cpu.Step();
  EXPECT_EQ(m.Cpu.PC, IrqHandler + 1);
  m.Cpu.Step();
  EXPECT_EQ(m.Cpu.PC, NmiHandler);
}

}  // namespace
}  // namespace cputest
