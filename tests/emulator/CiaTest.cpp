// CIA 6526 on its own: timers in every mode, interrupt control, TOD clock and alarm.
#include <gtest/gtest.h>

#include "emulator/chips/Cia6526.h"

namespace emulator {
namespace {

class CiaTest : public ::testing::Test {
 protected:
  void Clock(int n) {
    for (int i = 0; i < n; ++i) Cia.Clock();
  }
  void SetTimerA(uint16_t latch) {
    Cia.Write(Cia6526::TaLo, static_cast<uint8_t>(latch));
    Cia.Write(Cia6526::TaHi, static_cast<uint8_t>(latch >> 8));
  }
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

TEST_F(CiaTest, OneShotCountsDownOnceAndStops) {
  SetTimerA(10);
  Cia.Write(Cia6526::Icr, 0x81);
  Cia.Write(Cia6526::Cra, 0x19);  // start, one-shot, force load
  Clock(10);
  EXPECT_EQ(Cia.TimerA(), 0);
  EXPECT_FALSE(Cia.Irq());
  Clock(1);
  EXPECT_TRUE(Cia.Irq());
  EXPECT_EQ(Cia.TimerA(), 10) << "reloaded from the latch";
  EXPECT_EQ(Cia.Peek(Cia6526::Cra) & 0x01, 0) << "stopped";
  EXPECT_EQ(Cia.Read(Cia6526::Icr), 0x81);
  EXPECT_FALSE(Cia.Irq()) << "reading the ICR clears it";
  Clock(30);
  EXPECT_EQ(Cia.Peek(Cia6526::Icr), 0) << "no second underflow";
}

TEST_F(CiaTest, ContinuousReloadsEveryLatchPlusOneCycles) {
  SetTimerA(4);
  Cia.Write(Cia6526::Cra, 0x11);
  int underflows = 0;
  for (int i = 0; i < 50; ++i) {
    Cia.Clock();
    if (Cia.Read(Cia6526::Icr) & 0x01) ++underflows;
  }
  EXPECT_EQ(underflows, 10);
}

TEST_F(CiaTest, TimerBCountsTimerAUnderflows) {
  SetTimerA(2);  // underflows every 3 cycles
  Cia.Write(Cia6526::TbLo, 3);
  Cia.Write(Cia6526::TbHi, 0);
  Cia.Write(Cia6526::Icr, 0x82);
  for (uint8_t mode : {0x51, 0x71}) {  // A underflows; A underflows while CNT is high (pulled up)
    Cia.Write(Cia6526::Crb, mode);
    Cia.Write(Cia6526::Cra, 0x11);
    Clock(4 * 3 - 1);
    EXPECT_FALSE(Cia.Irq()) << int(mode);
    Clock(1);
    EXPECT_TRUE(Cia.Irq()) << "four A underflows take B from 3 through 0";
    Cia.Read(Cia6526::Icr);
    Cia.Write(Cia6526::Cra, 0x00);
  }
}

TEST_F(CiaTest, InterruptMaskDecidesTheLine) {
  SetTimerA(0);
  Cia.Write(Cia6526::Cra, 0x19);
  Clock(1);
  EXPECT_FALSE(Cia.Irq()) << "flag set but masked";
  EXPECT_EQ(Cia.Peek(Cia6526::Icr), 0x01);
  Cia.Write(Cia6526::Icr, 0x81);
  EXPECT_TRUE(Cia.Irq()) << "enabling a pending source asserts at once";
  Cia.Read(Cia6526::Icr);
  Cia.Write(Cia6526::Icr, 0x01);  // bit 7 clear: clear mask bits
  Cia.Write(Cia6526::Cra, 0x19);
  Clock(1);
  EXPECT_FALSE(Cia.Irq());
}

TEST_F(CiaTest, TimerOutputTogglesOnPortB) {
  SetTimerA(1);
  Cia.Write(Cia6526::Cra, 0x17);  // start, PB6 on, toggle, force load
  EXPECT_EQ(Cia.OwnPortB() & 0x40, 0x40) << "toggle output starts high";
  Clock(2);
  EXPECT_EQ(Cia.OwnPortB() & 0x40, 0x00);
  Clock(2);
  EXPECT_EQ(Cia.OwnPortB() & 0x40, 0x40);
}

TEST_F(CiaTest, TodCountsTenthsFromFiftyHertz) {
  Cia.Write(Cia6526::Cra, 0x80);  // 50 Hz input
  SetTod({0x11, 0x59, 0x59, 0x08});
  TodPulses(5);
  EXPECT_EQ(Cia.Peek(Cia6526::TodTenths), 0x09);
  TodPulses(5);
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

TEST_F(CiaTest, TodReadLatchesAndWriteHalts) {
  Cia.Write(Cia6526::Cra, 0x80);
  SetTod({0x01, 0x02, 0x03, 0x04});
  EXPECT_EQ(Cia.Read(Cia6526::TodHours), 0x01);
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
  Cia.Write(Cia6526::Icr, 0x84);
  TodPulses(5 * 5 - 1);
  EXPECT_FALSE(Cia.Irq());
  TodPulses(1);
  EXPECT_TRUE(Cia.Irq());
  EXPECT_EQ(Cia.Read(Cia6526::Icr), 0x84);
  EXPECT_EQ(Cia.Peek(Cia6526::TodSeconds), 0x01) << "the alarm write did not touch the time";
}

}  // namespace
}  // namespace emulator
