// The emulator program's sound: when it plays, and that it drains the chip frame by frame.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>

#include "emulator/c64emu/Prefs.h"
#include "emulator/c64emu/SidAudio.h"
#include "emulator/chips/C64Board.h"

namespace {

using c64emu::SidAudio;

struct ChoiceCase {
  const char* SidType;
  bool StartedByShow;
  std::optional<emulator::SidModel> Model;
  const char* Notice;
};

class SidChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SidChoiceTest, PlaysOnlyForAChipKindAndNotInTheShow) {
  c64emu::Prefs prefs;
  prefs.SIDType = GetParam().SidType;
  std::ostringstream notice;
  EXPECT_EQ(c64emu::ChosenSidModel(prefs, GetParam().StartedByShow, notice), GetParam().Model);
  EXPECT_NE(notice.str().find(GetParam().Notice), std::string::npos) << notice.str();
}

using emulator::SidModel;
INSTANTIATE_TEST_SUITE_P(
    Settings, SidChoiceTest,
    testing::Values(ChoiceCase{"NONE", false, std::nullopt, ""},
                    ChoiceCase{"6581", false, SidModel::Mos6581, ""},
                    ChoiceCase{"8580", false, SidModel::Mos8580, ""},
                    ChoiceCase{"6581", true, std::nullopt, ""}, ChoiceCase{"8580", true, std::nullopt, ""},
                    ChoiceCase{"SID", false, std::nullopt, "SIDType SID is not 6581, 8580 or NONE"}));

TEST(SidAudioTest, NoneStaysSilentAndWarpMutes) {
  auto board = std::make_unique<emulator::C64Board>();
  c64emu::Prefs prefs;
  std::ostringstream notice;
  SidAudio sound;
  EXPECT_FALSE(sound.Start(*board, prefs, false, notice));
  EXPECT_FALSE(sound.Playing());
  EXPECT_EQ(board->Sid.OutputRate(), 0);

  prefs.SIDType = "8580";
  prefs.LimitSpeed = false;
  EXPECT_FALSE(sound.Start(*board, prefs, true, notice));  // started by the show
  EXPECT_EQ(board->Sid.OutputRate(), 0);
  EXPECT_TRUE(sound.IsMuted());  // not limited to real time
  ASSERT_TRUE(
      sound.Start(*board, SidModel::Mos8580, platform::OpenSilentAudioOutput(SidAudio::SampleRate, 1)));
  EXPECT_EQ(board->Sid.Model(), SidModel::Mos8580);
  EXPECT_EQ(board->Sid.OutputRate(), SidAudio::SampleRate);
}

// Frame after frame the chip's samples leave its ring (played or, muted, dropped), so it never
// fills up, never more than the latency bound waits for the device, and the stop turns the
// chip's sound off again.
TEST(SidAudioTest, DrainsTheChipEveryFrame) {
  for (bool muted : {false, true}) {
    auto board = std::make_unique<emulator::C64Board>();
    SidAudio sound;
    ASSERT_TRUE(sound.Start(*board, emulator::SidModel::Mos6581,
                            platform::OpenSilentAudioOutput(SidAudio::SampleRate, 1)));
    sound.SetMuted(muted);
    const auto start = std::chrono::steady_clock::now();
    uint64_t produced = 0;
    for (int frame = 0; frame < 50; ++frame) {
      board->Cycle += 312 * 63;
      board->Sid.CatchUp(board->Cycle);
      EXPECT_GT(board->Sid.SamplesReady(), frame == 0 ? 800u : 900u);  // the first: less the filter delay
      produced += board->Sid.SamplesReady();
      sound.AfterFrame();
      EXPECT_EQ(board->Sid.SamplesReady(), 0u);
    }
    // Fifty frames at once are far ahead of the device (which plays in real time): what it could
    // not have played by now, less the latency bound, is dropped.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(sound.Underruns(), 0u);
    if (!muted) {
      const double kept = double(produced - sound.DroppedSamples());
      EXPECT_LE(kept, SidAudio::MaxQueued + SidAudio::SlotSamples + seconds * SidAudio::SampleRate);
      EXPECT_GT(sound.DroppedSamples(), 0u);
    }
    sound.Stop();
    EXPECT_EQ(board->Sid.OutputRate(), 0);
  }
}

}  // namespace
