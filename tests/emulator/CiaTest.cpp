// CIA 6526 on its own, cycle by cycle: a register access in a cycle comes before that cycle's
// clock, as on the board (Access() makes the access, then clocks once).
#include <gtest/gtest.h>

#include <vector>

#include "emulator/chips/Cia6526.h"

namespace emulator {
namespace {

// Drives a single CIA through its registers and checks timers, interrupts, serial output and time
// of day against exact cycle counts. Every WriteCycle and ReadCycle uses up one cycle, while
// Write, Read and Peek on the chip itself use none, so adding or removing a helper call shifts all
// later expectations. Peek looks at a register without the side effects of Read, which clears the
// interrupt flags and latches the time of day. Each test starts with a new chip, and the
// time-of-day tests move the clock by pulses, not by cycles.
class CiaTest : public ::testing::Test {
 protected:
  void Clock(int n) {
    for (int i = 0; i < n; ++i) Cia.Clock();
  }
  void WriteCycle(uint8_t reg, uint8_t value) {
    Cia.Write(reg, value);
    Cia.Clock();
  }
  uint8_t ReadCycle(uint8_t reg) {
    uint8_t v = Cia.Read(reg);
    Cia.Clock();
    return v;
  }
  // Timer A's low byte read in each of the next n cycles.
  std::vector<int> ReadTimerA(int n) {
    std::vector<int> values;
    for (int i = 0; i < n; ++i) values.push_back(ReadCycle(Cia6526::TaLo));
    return values;
  }
  // Takes two cycles. The low byte goes first because the high byte's write is what loads a
  // stopped timer. A running timer gets a new latch this way and takes it over at its next reload.
  void SetTimerA(uint16_t latch) {
    WriteCycle(Cia6526::TaLo, static_cast<uint8_t>(latch));
    WriteCycle(Cia6526::TaHi, static_cast<uint8_t>(latch >> 8));  // a stopped timer loads
  }
  // The order matters: writing the hours halts the clock and writing the tenths starts it again.
  // While bit 7 of CRB is set, the same writes go to the alarm.
  void SetTod(const uint8_t (&hmst)[4])  // hours, minutes, seconds, tenths
  {
    Cia.Write(Cia6526::TodHours, hmst[0]);
    Cia.Write(Cia6526::TodMinutes, hmst[1]);
    Cia.Write(Cia6526::TodSeconds, hmst[2]);
    Cia.Write(Cia6526::TodTenths, hmst[3]);
  }
  void TodPulses(int n) {
    for (int i = 0; i < n; ++i) Cia.TodPulse();
  }
  Cia6526 Cia;
};

TEST_F(CiaTest, CountingStartsTwoCyclesAfterTheStartWrite) {
  SetTimerA(10);
  Clock(1);
  EXPECT_EQ(Cia.TimerA(), 10) << "writing the high byte of a stopped timer loads it";
  WriteCycle(Cia6526::Cra, 0x01);
  EXPECT_EQ(ReadTimerA(4), (std::vector<int>{10, 10, 9, 8}));
  // The stop write itself uses the cycle in which the counter shows 7, so the next read gives 6.
  // One more count still comes through, to 5, before the timer stands.
  WriteCycle(Cia6526::Cra, 0x00);
  EXPECT_EQ(ReadTimerA(3), (std::vector<int>{6, 5, 5})) << "and stops two cycles after the stop";
}

TEST_F(CiaTest, ForceLoadTakesACycleAndDropsTheNextCount) {
  SetTimerA(0x40);
  WriteCycle(Cia6526::Cra, 0x01);
  Clock(10);
  // The counter showed $40 twice and then fell by one a cycle, so it is at $37 in the cycle of
  // this write and at $36 in the next, before the load takes effect.
  WriteCycle(Cia6526::Cra, 0x11);  // force load while running
  EXPECT_EQ(ReadTimerA(4), (std::vector<int>{0x36, 0x40, 0x40, 0x3F}));
}

TEST_F(CiaTest, ContinuousReloadsEveryLatchPlusOneCyclesWithoutShowingZero) {
  SetTimerA(3);
  WriteCycle(Cia6526::Cra, 0x11);
  Clock(2);
  // Where 0 would show, the reloaded latch shows instead and stays for two cycles, so latch 3
  // gives the four-cycle pattern 3, 3, 2, 1.
  EXPECT_EQ(ReadTimerA(8), (std::vector<int>{3, 2, 1, 3, 3, 2, 1, 3}));
  SetTimerA(0);
  // The timer is still running, so the new latch waits for the old count to run out. Eight cycles
  // are enough for that.
  Clock(8);
  std::vector<int> flags;
  // Each read clears the flag, so finding it set in four reads running takes an underflow in every
  // cycle.
  for (int i = 0; i < 4; ++i) flags.push_back(ReadCycle(Cia6526::Icr));
  EXPECT_EQ(flags, (std::vector<int>{1, 1, 1, 1})) << "latch 0 underflows every cycle";
}

TEST_F(CiaTest, OneShotStopsAtItsUnderflowWithTheLatchReloaded) {
  SetTimerA(3);
  WriteCycle(Cia6526::Cra, 0x09);  // start, one-shot
  EXPECT_EQ(ReadTimerA(6), (std::vector<int>{3, 3, 2, 1, 3, 3}));
  EXPECT_EQ(Cia.Peek(Cia6526::Cra) & 0x01, 0) << "the start bit clears itself";
  EXPECT_EQ(Cia.Peek(Cia6526::Icr), 0x01);
  Clock(20);
  // Clears the first underflow's flag, so that a flag seen after the next 20 cycles could come
  // only from a second one.
  Cia.Read(Cia6526::Icr);
  Clock(20);
  EXPECT_EQ(Cia.Peek(Cia6526::Icr), 0) << "no second underflow";
}

// Interrupts, for each model: the cycle the flag shows, the cycle the output rises.
struct InterruptCase {
  CiaModel Model;
  // Cycles count from 1, the first after the start write. With latch 3 the counter shows 3, 3, 2,
  // 1 in cycles 1 to 4 and the reloaded 3 in cycle 5, and the flag shows in cycle 6.
  int FlagCycle, LineCycle;
};
class CiaInterruptTest : public CiaTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(CiaInterruptTest, FlagThenLine) {
  const InterruptCase c = GetParam();
  Cia.SetModel(c.Model);
  SetTimerA(3);
  WriteCycle(Cia6526::Icr, 0x81);
  WriteCycle(Cia6526::Cra, 0x09);  // counts 3, 3, 2, 1, then underflows as it reloads
  int flag = -1, line = -1;
  for (int cycle = 1; cycle <= 8; ++cycle) {
    // Peek is needed here: a Read would clear the flag and so hold back the line being timed.
    if (flag < 0 && (Cia.Peek(Cia6526::Icr) & 0x01)) flag = cycle;
    if (line < 0 && Cia.Irq()) {
      line = cycle;
      EXPECT_EQ(Cia.Peek(Cia6526::Icr), 0x81) << "bit 7 rises with the line";
    }
    Clock(1);
  }
  EXPECT_EQ(flag, c.FlagCycle);
  EXPECT_EQ(line, c.LineCycle);
}

TEST_P(CiaInterruptTest, ReadingTheFlagBeforeTheLineRisesKeepsItDown) {
  const InterruptCase c = GetParam();
  Cia.SetModel(c.Model);
  SetTimerA(3);
  WriteCycle(Cia6526::Icr, 0x81);
  WriteCycle(Cia6526::Cra, 0x09);
  // Stops at the start of the cycle in which the flag first shows. On the 6526 the line is due one
  // cycle later, while on the 8521 it is already up, hence the two expected values.
  Clock(c.FlagCycle - 1);
  const uint8_t icr = ReadCycle(Cia6526::Icr);
  // Gives a line that was merely delayed time to rise, so the checks below tell a cancelled
  // interrupt from a late one.
  Clock(3);
  if (c.Model == CiaModel::Mos6526) {
    EXPECT_EQ(icr, 0x01) << "the flag without bit 7";
    EXPECT_FALSE(Cia.Irq()) << "the read took back the rising line";
  } else {
    EXPECT_EQ(icr, 0x81);
    EXPECT_FALSE(Cia.Irq()) << "the read released the line";
  }
  EXPECT_EQ(Cia.Peek(Cia6526::Icr), 0x00);
}

TEST_P(CiaInterruptTest, EnablingASetFlagRaisesTheLineAsTheFlagWould) {
  const InterruptCase c = GetParam();
  Cia.SetModel(c.Model);
  SetTimerA(0);
  WriteCycle(Cia6526::Cra, 0x09);
  Clock(5);
  ASSERT_EQ(Cia.Peek(Cia6526::Icr), 0x01) << "flag set, masked";
  EXPECT_FALSE(Cia.Irq());
  WriteCycle(Cia6526::Icr, 0x81);
  EXPECT_EQ(Cia.Irq(), c.Model == CiaModel::Mos8521) << "the 6526 waits a cycle";
  Clock(1);
  EXPECT_TRUE(Cia.Irq());
  Cia.Read(Cia6526::Icr);
  EXPECT_FALSE(Cia.Irq());
  WriteCycle(Cia6526::Icr, 0x01);  // bit 7 clear: clear mask bits
  // Starts the one-shot again with a forced load, so the timer underflows once more, now with its
  // mask bit clear.
  WriteCycle(Cia6526::Cra, 0x19);
  Clock(5);
  EXPECT_FALSE(Cia.Irq());
}

INSTANTIATE_TEST_SUITE_P(Models, CiaInterruptTest,
                         ::testing::Values(InterruptCase{CiaModel::Mos6526, 6, 7},
                                           InterruptCase{CiaModel::Mos8521, 6, 6}));

TEST_F(CiaTest, TimerBCountsTimerAUnderflows) {
  SetTimerA(2);  // underflows every 3 cycles
  Cia.Write(Cia6526::TbLo, 3);
  WriteCycle(Cia6526::Icr, 0x82);
  // Both modes must give the same count, since nothing pulls CNT low here.
  for (uint8_t mode : {0x41, 0x61}) {  // A's underflows; A's underflows while CNT is high (pulled up)
    // Timer B is stopped at this point, so writing its high byte loads it with the latch of 3 for
    // each mode.
    WriteCycle(Cia6526::TbHi, 0);
    Cia.Write(Cia6526::Crb, mode);
    WriteCycle(Cia6526::Cra, 0x11);
    int underflowsOfA = 0, cycles = 0;
    // B's flag is looked at with Peek and A's is then counted and cleared with Read. A's fourth
    // underflow still gets counted because B's flag shows later than the A flag that caused it.
    // The limit of 100 cycles ends the loop if B never underflows.
    while (!(Cia.Peek(Cia6526::Icr) & 0x02) && cycles < 100) {
      if (Cia.Read(Cia6526::Icr) & 0x01) ++underflowsOfA;
      Clock(1);
      ++cycles;
    }
    EXPECT_EQ(underflowsOfA, 4) << "B went 3, 2, 1, 0 and underflowed at A's fourth: mode " << int(mode);
    EXPECT_EQ(Cia.TimerB(), 3) << "and reloaded";
    WriteCycle(Cia6526::Cra, 0x00);
    WriteCycle(Cia6526::Crb, 0x00);
    // Lets the counts already under way finish, so that the read below clears the last flags
    // before the next mode starts.
    Clock(3);
    Cia.Read(Cia6526::Icr);
  }
}

TEST_F(CiaTest, TimerOutputsOnPortBPulseOrToggleWhateverTheDirection) {
  Cia.Write(Cia6526::Ddrb, 0x00);  // PB6 and PB7 are inputs, yet the timers drive them
  SetTimerA(2);
  WriteCycle(Cia6526::Cra, 0x07);  // start, PB6 on, toggle
  EXPECT_EQ(Cia.OwnPortB() & 0x40, 0x40) << "the toggle starts high";
  std::vector<int> toggle;
  for (int i = 0; i < 8; ++i) {
    toggle.push_back(Cia.OwnPortB() >> 6 & 1);
    Clock(1);
  }
  // With latch 2 an underflow comes every 3 cycles, and each one flips the output, so a full wave
  // lasts 6 cycles.
  EXPECT_EQ(toggle, (std::vector<int>{1, 1, 1, 0, 0, 0, 1, 1}));

  Cia.Write(Cia6526::TbLo, 2);
  WriteCycle(Cia6526::TbHi, 0);
  WriteCycle(Cia6526::Crb, 0x03);  // start, PB7 on, pulse
  std::vector<int> pulse;
  for (int i = 0; i < 8; ++i) {
    pulse.push_back(Cia.OwnPortB() >> 7 & 1);
    Clock(1);
  }
  EXPECT_EQ(pulse, (std::vector<int>{0, 0, 0, 1, 0, 0, 1, 0})) << "high for one cycle per underflow";
}

TEST_F(CiaTest, ShiftRegisterSendsABitPerTwoUnderflowsThenInterrupts) {
  SetTimerA(1);  // underflows every 2 cycles
  WriteCycle(Cia6526::Cra, 0x51);  // serial out, start, force load
  WriteCycle(Cia6526::Sdr, 0xA5);
  std::vector<int> bits;
  bool lastCnt = Cia.CntLine();
  int cycles = 0;
  while (!(Cia.Peek(Cia6526::Icr) & 0x08) && cycles < 200) {
    Clock(1);
    ++cycles;
    // CNT is compared with its level one cycle earlier, so each bit is taken once, at the rising
    // edge. Starting from the line's idle level keeps a false edge out of the list.
    if (Cia.CntLine() && !lastCnt) bits.push_back(Cia.SpLine());
    lastCnt = Cia.CntLine();
  }
  EXPECT_EQ(bits, (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1})) << "MSB first, taken at CNT's rising edge";
  // Eight bits of two underflows each, 2 cycles apart, take 32 cycles. The bound of 40 leaves some
  // room for the start and the flag.
  EXPECT_LT(cycles, 2 * 18 + 4);
}

TEST_F(CiaTest, TodCountsTenthsFromFiftyHertz) {
  Cia.Write(Cia6526::Cra, 0x80);  // 50 Hz input
  SetTod({0x11, 0x59, 0x59, 0x08});
  TodPulses(5);
  EXPECT_EQ(Cia.Peek(Cia6526::TodTenths), 0x09);
  TodPulses(5);
  // $92 is BCD 12 with bit 7, the PM flag, set.
  EXPECT_EQ(Cia.Read(Cia6526::TodHours), 0x92) << "11:59:59.9 AM rolls to 12 PM";
  EXPECT_EQ(Cia.Read(Cia6526::TodMinutes), 0x00);
  EXPECT_EQ(Cia.Read(Cia6526::TodSeconds), 0x00);
  EXPECT_EQ(Cia.Read(Cia6526::TodTenths), 0x00);
}

TEST_F(CiaTest, TodWithSixtyHertzSettingDividesBySix) {
  SetTod({0x01, 0x00, 0x00, 0x00});
  TodPulses(5);
  EXPECT_EQ(Cia.Peek(Cia6526::TodTenths), 0);
  TodPulses(1);
  EXPECT_EQ(Cia.Peek(Cia6526::TodTenths), 1);
}

// Each row: the time set (hours, minutes, seconds, tenths), the time a tenth later.
struct TodStep {
  // Hours carry the PM flag in bit 7, and the digits are BCD except where a row sets them
  // otherwise on purpose.
  uint8_t Before[4], After[4];
};
class CiaTodStepTest : public CiaTest, public ::testing::WithParamInterface<TodStep> {};

TEST_P(CiaTodStepTest, DigitsCarryAtTheirLastValueAndCountOnPastIt) {
  const TodStep& s = GetParam();
  Cia.Write(Cia6526::Cra, 0x80);
  SetTod(s.Before);
  TodPulses(5);
  // A braced list is evaluated from left to right, so the hours are read first, which latches the
  // time, and the tenths last, which releases it.
  const uint8_t after[4] = {Cia.Read(Cia6526::TodHours), Cia.Read(Cia6526::TodMinutes),
                            Cia.Read(Cia6526::TodSeconds), Cia.Read(Cia6526::TodTenths)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], s.After[i]) << "part " << i;
}

// Each digit carries only from its own last value. Seconds $7A has a low digit of A, not 9, so a
// carry into it gives $7B and leaves the 7 alone. Tenths $F wraps to 0 within four bits without
// adding a second.
INSTANTIATE_TEST_SUITE_P(
    Times, CiaTodStepTest,
    ::testing::Values(TodStep{{0x01, 0x00, 0x00, 0x09}, {0x01, 0x00, 0x01, 0x00}},
                      TodStep{{0x01, 0x00, 0x59, 0x09}, {0x01, 0x01, 0x00, 0x00}},
                      TodStep{{0x09, 0x59, 0x59, 0x09}, {0x10, 0x00, 0x00, 0x00}},
                      TodStep{{0x91, 0x59, 0x59, 0x09}, {0x12, 0x00, 0x00, 0x00}},  // 11 PM to 12 AM
                      TodStep{{0x12, 0x59, 0x59, 0x09}, {0x81, 0x00, 0x00, 0x00}},  // written 12 is stored flipped
                      TodStep{{0x01, 0x00, 0x00, 0x0C}, {0x01, 0x00, 0x00, 0x0D}},  // not BCD: no carry
                      TodStep{{0x01, 0x00, 0x00, 0x0F}, {0x01, 0x00, 0x00, 0x00}},
                      TodStep{{0x01, 0x00, 0x7A, 0x09}, {0x01, 0x00, 0x7B, 0x00}}));

TEST_F(CiaTest, TodReadLatchesAndWriteHalts) {
  Cia.Write(Cia6526::Cra, 0x80);
  SetTod({0x01, 0x02, 0x03, 0x04});
  EXPECT_EQ(Cia.Read(Cia6526::TodHours), 0x01);
  // Fifty pulses at 5 a tenth make 10 tenths, moving the time from 3.4 to 4.4 seconds behind the
  // latched readout.
  TodPulses(50);  // a second passes while the readout is latched
  EXPECT_EQ(Cia.Read(Cia6526::TodSeconds), 0x03);
  EXPECT_EQ(Cia.Read(Cia6526::TodTenths), 0x04);
  EXPECT_EQ(Cia.Read(Cia6526::TodSeconds), 0x04) << "unlatched by reading tenths";

  Cia.Write(Cia6526::TodHours, 0x05);
  TodPulses(50);
  EXPECT_EQ(Cia.Peek(Cia6526::TodSeconds), 0x04) << "halted after writing hours";
  Cia.Write(Cia6526::TodTenths, 0x00);
  TodPulses(5);
  EXPECT_EQ(Cia.Peek(Cia6526::TodTenths), 0x01) << "running again after writing tenths";
}

TEST_F(CiaTest, AlarmRaisesItsInterrupt) {
  Cia.Write(Cia6526::Cra, 0x80);
  Cia.Write(Cia6526::Crb, 0x80);  // writes set the alarm
  SetTod({0x01, 0x00, 0x01, 0x00});
  Cia.Write(Cia6526::Crb, 0x00);
  SetTod({0x01, 0x00, 0x00, 0x05});
  Cia.Read(Cia6526::Icr);  // setting the alarm passed through a matching time
  WriteCycle(Cia6526::Icr, 0x84);
  // From 0.5 to the alarm at 1.0 seconds is 5 tenths of 5 pulses each, so 24 pulses stop one short
  // and the single pulse below reaches the alarm.
  TodPulses(5 * 5 - 1);
  Clock(2);
  EXPECT_FALSE(Cia.Irq());
  TodPulses(1);
  Clock(2);
  EXPECT_TRUE(Cia.Irq());
  EXPECT_EQ(Cia.Read(Cia6526::Icr), 0x84);
  EXPECT_EQ(Cia.Peek(Cia6526::TodSeconds), 0x01) << "the alarm write did not touch the time";
}

}  // namespace
}  // namespace emulator
