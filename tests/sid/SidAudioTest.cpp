// The emulator program's sound: when it plays, and that it drains the chip frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "emulator/C64Board.h"
#include "emulator/c64emu/Prefs.h"
#include "emulator/c64emu/SidAudio.h"

namespace {

using c64emu::SidAudio;

struct StartCase {
  const char* SidType;
  bool StartedByShow;
  bool Plays;
  const char* Notice;
};

class SidAudioStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(SidAudioStartTest, PlaysOnlyForAChipKindAndNotInTheShow) {
  auto board = std::make_unique<emulator::C64Board>();
  c64emu::Prefs prefs;
  prefs.SIDType = GetParam().SidType;
  std::ostringstream notice;
  SidAudio sound;
  // Without an audio device the silent one stands in, so "plays" does not depend on the machine.
  EXPECT_EQ(sound.Start(*board, prefs, GetParam().StartedByShow, notice), GetParam().Plays);
  EXPECT_EQ(sound.Playing(), GetParam().Plays);
  EXPECT_EQ(board->Sid.OutputRate() != 0, GetParam().Plays);
  EXPECT_NE(notice.str().find(GetParam().Notice), std::string::npos) << notice.str();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SidAudioStartTest,
    testing::Values(StartCase{"NONE", false, false, ""}, StartCase{"6581", false, true, ""},
                    StartCase{"8580", false, true, ""}, StartCase{"6581", true, false, ""},
                    StartCase{"8580", true, false, ""},
                    StartCase{"SID", false, false, "SIDType SID is not 6581, 8580 or NONE"}));

TEST(SidAudioTest, ChoosesTheChipAndWarpMutes) {
  auto board = std::make_unique<emulator::C64Board>();
  c64emu::Prefs prefs;
  prefs.SIDType = "8580";
  prefs.LimitSpeed = false;
  std::ostringstream notice;
  SidAudio sound;
  sound.Start(*board, prefs, false, notice);
  EXPECT_EQ(board->Sid.Model(), emulator::SidModel::Mos8580);
  EXPECT_TRUE(sound.IsMuted());
}

// Frame after frame the chip's samples leave its ring (played or, muted, dropped), so it never
// fills up and the stop turns the chip's sound off again.
TEST(SidAudioTest, DrainsTheChipEveryFrame) {
  for (bool muted : {false, true}) {
    auto board = std::make_unique<emulator::C64Board>();
    SidAudio sound;
    ASSERT_TRUE(sound.Start(*board, emulator::SidModel::Mos6581,
                            platform::OpenSilentAudioOutput(SidAudio::SampleRate, 1)));
    sound.SetMuted(muted);
    for (int frame = 0; frame < 50; ++frame) {
      board->Cycle += 312 * 63;
      board->Sid.CatchUp(board->Cycle);
      EXPECT_GT(board->Sid.SamplesReady(), frame == 0 ? 800u : 900u);  // the first: less the filter delay
      sound.AfterFrame();
      EXPECT_EQ(board->Sid.SamplesReady(), 0u);
    }
    sound.Stop();
    EXPECT_EQ(board->Sid.OutputRate(), 0);
  }
}

}  // namespace
