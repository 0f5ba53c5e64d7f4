// The 6522 as the data sheet describes it: timers counted in cycles from the write that
// starts them, the interrupt registers, the ports with latching and the control lines.
#include <gtest/gtest.h>

#include <vector>

#include "emulator/drive/hardware/Via6522.h"

namespace {

using emulator::Via6522;

// Pins pulled from outside: the bits of PullA/PullB read low.
struct Pins : emulator::ViaPortLines {
  uint8_t PullA = 0, PullB = 0;
  int Changes = 0;
  uint8_t PortA(uint8_t driven) override { return static_cast<uint8_t>(driven & ~PullA); }
  uint8_t PortB(uint8_t driven) override { return static_cast<uint8_t>(driven & ~PullB); }
  void OutputsChanged() override { ++Changes; }
};

// The cycles (counted from the write's own cycle as 0) in which the flag first reads set,
// over `cycles` cycles, clearing the flag whenever it was seen.
std::vector<int> FlagCycles(Via6522& via, uint8_t bit, int cycles) {
  std::vector<int> seen;
  via.Clock();  // the write's cycle
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    if (via.Peek(Via6522::Ifr) & bit) {
      seen.push_back(cycle);
      via.Write(Via6522::Ifr, bit);
    }
    via.Clock();
  }
  return seen;
}

struct TimerCase {
  const char* Name;
  uint8_t Acr;
  uint8_t StartRegister;  // T1CH or T2CH
  uint8_t Bit;
  uint16_t Value;
  std::vector<int> Expected;
};

TEST(Via, TimersFlagAtTheDataSheetsCycles) {
  const TimerCase cases[] = {
      // One-shot: N + 1.5 cycles after the write, read in the cycle N + 2.
      {"t1 one-shot", 0x00, Via6522::T1CH, Via6522::T1Irq, 10, {12}},
      {"t1 one-shot zero", 0x00, Via6522::T1CH, Via6522::T1Irq, 0, {2}},
      // Free-running: every N + 2 cycles.
      {"t1 free-running", 0x40, Via6522::T1CH, Via6522::T1Irq, 10, {12, 24, 36}},
      {"t1 free-running 1", 0x40, Via6522::T1CH, Via6522::T1Irq, 1, {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39}},
      // Timer 2 flags once and counts on through $FFFF without flagging again.
      {"t2 one-shot", 0x00, Via6522::T2CH, Via6522::T2Irq, 10, {12}},
  };
  for (const auto& c : cases) {
    Via6522 via;
    via.Write(Via6522::Acr, c.Acr);
    via.Write(c.StartRegister == Via6522::T1CH ? Via6522::T1CL : Via6522::T2CL, static_cast<uint8_t>(c.Value));
    via.Write(c.StartRegister, static_cast<uint8_t>(c.Value >> 8));
    EXPECT_EQ(FlagCycles(via, c.Bit, 40), c.Expected) << c.Name;
  }
}

TEST(Via, CounterShowsTheValueFromTheNextCycle) {
  Via6522 via;
  via.Write(Via6522::T1CL, 0x34);
  via.Write(Via6522::T1CH, 0x12);
  via.Clock();
  EXPECT_EQ(via.Timer1(), 0x1234);
  via.Clock();
  EXPECT_EQ(via.Timer1(), 0x1233);
  // Timer 2 after its one shot keeps counting down from $FFFF.
  via.Write(Via6522::T2CL, 1);
  via.Write(Via6522::T2CH, 0);
  for (int i = 0; i < 4; ++i) via.Clock();
  EXPECT_EQ(via.Timer2(), 0xFFFE);
}

TEST(Via, InterruptRegisters) {
  Via6522 via;
  via.Write(Via6522::T1CL, 2);
  via.Write(Via6522::T1CH, 0);
  for (int i = 0; i < 5; ++i) via.Clock();
  EXPECT_EQ(via.Peek(Via6522::Ifr), Via6522::T1Irq) << "a flag without enable gives no IRQ and no bit 7";
  EXPECT_FALSE(via.Irq());
  via.Write(Via6522::Ier, 0x80 | Via6522::T1Irq | Via6522::Ca1Irq);
  EXPECT_EQ(via.Read(Via6522::Ier), 0x80 | Via6522::T1Irq | Via6522::Ca1Irq);
  EXPECT_TRUE(via.Irq());
  EXPECT_EQ(via.Peek(Via6522::Ifr), 0x80 | Via6522::T1Irq);
  via.Write(Via6522::Ier, Via6522::Ca1Irq);  // bit 7 clear: clears the named enables
  EXPECT_EQ(via.Read(Via6522::Ier), 0x80 | Via6522::T1Irq);
  via.Read(Via6522::T1CL);  // reading the low counter takes the flag
  EXPECT_FALSE(via.Irq());
  EXPECT_EQ(via.Peek(Via6522::Ifr), 0);

  // Writing the high latch also takes timer 1's flag; writing IFR clears the bits written.
  via.Write(Via6522::T2CL, 0);
  via.Write(Via6522::T2CH, 0);
  for (int i = 0; i < 5; ++i) via.Clock();
  EXPECT_EQ(via.Peek(Via6522::Ifr) & Via6522::T2Irq, Via6522::T2Irq);
  via.Write(Via6522::Ifr, 0x7F);
  EXPECT_EQ(via.Peek(Via6522::Ifr), 0);
}

TEST(Via, Ca1EdgeSetsTheFlagAndLatchesPortA) {
  Pins pins;
  Via6522 via(&pins);
  via.Write(Via6522::Acr, 0x01);  // latch port A
  via.Write(Via6522::Pcr, 0x00);  // CA1 active on the falling edge
  pins.PullA = 0x0F;
  via.SetCa1(false);
  EXPECT_TRUE(via.Peek(Via6522::Ifr) & Via6522::Ca1Irq);
  pins.PullA = 0xF0;
  EXPECT_EQ(via.Read(Via6522::OraNoHandshake), 0xF0) << "the latched value, not the pins";
  EXPECT_TRUE(via.Peek(Via6522::Ifr) & Via6522::Ca1Irq) << "register 15 leaves the flag";
  EXPECT_EQ(via.Read(Via6522::Ora), 0xF0);
  EXPECT_FALSE(via.Peek(Via6522::Ifr) & Via6522::Ca1Irq) << "register 1 takes it";
  via.SetCa1(true);  // the rising edge is not the active one
  EXPECT_FALSE(via.Peek(Via6522::Ifr) & Via6522::Ca1Irq);
  via.Write(Via6522::Pcr, 0x01);
  via.SetCa1(false);
  via.SetCa1(true);
  EXPECT_TRUE(via.Peek(Via6522::Ifr) & Via6522::Ca1Irq);
}

TEST(Via, PortBReadsItsOutputsAndThePinsElsewhere) {
  Pins pins;
  Via6522 via(&pins);
  via.Write(Via6522::Ddrb, 0x0F);
  via.Write(Via6522::Orb, 0x05);
  pins.PullB = 0x21;  // pulled low from outside: bit 0 (an output) and bit 5 (an input)
  EXPECT_EQ(via.Read(Via6522::Orb), 0xD5);
  EXPECT_EQ(via.OutputB(), 0xF5);
  // Port A reads the pins even where it drives them.
  via.Write(Via6522::Ddra, 0xFF);
  via.Write(Via6522::Ora, 0xFF);
  pins.PullA = 0x80;
  EXPECT_EQ(via.Read(Via6522::Ora), 0x7F);
}

TEST(Via, ControlLineOutputs) {
  Pins pins;
  Via6522 via(&pins);
  via.Write(Via6522::Pcr, 0xCC);  // CA2 low, CB2 low
  EXPECT_FALSE(via.Ca2Out());
  EXPECT_FALSE(via.Cb2Out());
  via.Write(Via6522::Pcr, 0xEE);  // both high
  EXPECT_TRUE(via.Ca2Out());
  EXPECT_TRUE(via.Cb2Out());
  // Pulse mode: low for one cycle after a port A access.
  via.Write(Via6522::Pcr, 0x0A);
  via.Read(Via6522::Ora);
  EXPECT_FALSE(via.Ca2Out());
  via.Clock();
  EXPECT_TRUE(via.Ca2Out());
  // Handshake mode: low from the access until CA1's active edge.
  via.Write(Via6522::Pcr, 0x08);
  via.Write(Via6522::Ora, 0);
  via.Clock();
  EXPECT_FALSE(via.Ca2Out());
  via.SetCa1(false);
  EXPECT_TRUE(via.Ca2Out());
}

TEST(Via, Timer1DrivesPb7) {
  Via6522 via;
  via.Write(Via6522::Ddrb, 0xFF);
  via.Write(Via6522::Orb, 0xFF);
  via.Write(Via6522::Acr, 0xC0);  // free-running square wave on PB7
  via.Write(Via6522::T1CL, 3);
  via.Write(Via6522::T1CH, 0);
  std::vector<int> levels;
  for (int i = 0; i < 12; ++i) {
    levels.push_back(via.OutputB() >> 7);
    via.Clock();
  }
  EXPECT_EQ(levels, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}));
}

TEST(Via, ShiftRegisterOutUnderTheSystemClock) {
  Via6522 via;
  via.Write(Via6522::Acr, 0x18);  // shift out under phi2
  via.Write(Via6522::Sr, 0x81);
  std::vector<int> bits;
  int cycles = 0;
  while (!(via.Peek(Via6522::Ifr) & Via6522::SrIrq) && cycles < 40) {
    via.Clock();
    ++cycles;
    if (cycles % 2 == 0) bits.push_back(via.Cb2Out());
  }
  EXPECT_EQ(cycles, 16);
  EXPECT_EQ(bits, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(via.Peek(Via6522::Sr), 0x81) << "shifting out recirculates";
}

}  // namespace
