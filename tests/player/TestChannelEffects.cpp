// The pitch model and the channel effects.
#include <gtest/gtest.h>

#include <vector>

#include "tests/player/TestModuleSupport.h"

using namespace modwriter;

TEST(PitchModel, LinearAndAmigaFigures) {
  StandaloneModule module;
  struct Case {
    bool Linear;
    int32_t Note, Finetune, Period, Frequency;
  };
  // The linear periods match 7680 - 64 * note - finetune / 2: note 48 gives 4608, and finetune 127
  // takes off another 63. Twelve notes are 768 period units and double the frequency. The Amiga
  // frequencies match 15173456 / period, as in 15173456 / 1712 = 8863.
  const Case cases[] = {
      {true, 48, 0, 4608, 8363},  {true, 60, 0, 3840, 16726}, {true, 48, 127, 4545, 8852},
      {false, 48, 0, 1813, 8369}, {false, 49, 0, 1712, 8863},
  };
  for (const Case& c : cases) {
    module->LinearFrequencies = c.Linear;
    EXPECT_EQ(module->NoteToPeriod(c.Note, c.Finetune), c.Period) << c.Note << " linear " << c.Linear;
    EXPECT_EQ(module->PeriodToFrequency(c.Period, 0), c.Frequency) << c.Note << " linear " << c.Linear;
  }
  module->LinearFrequencies = 1;
  // Notes are limited to 1 to 132 before the period is computed, so 0 and -5 act as 1 and 200 acts
  // as 132.
  EXPECT_EQ(module->NoteToPeriod(0, 0), module->NoteToPeriod(1, 0));
  EXPECT_EQ(module->NoteToPeriod(-5, 0), module->NoteToPeriod(1, 0));
  EXPECT_EQ(module->NoteToPeriod(200, 0), module->NoteToPeriod(132, 0));
  EXPECT_EQ(module->NoteToPeriod(132, 0), 1);  // 7680 - 8448 would be negative
  EXPECT_EQ(module->PeriodToNote(4608, 0), 48);
  // 4600 lies between note 48 at 4608 and note 49 at 4544, and the higher note is taken.
  EXPECT_EQ(module->PeriodToNote(4600, 0), 49);
  // The delta is subtracted from a linear period: 4608 - 768 = 3840, one octave up.
  EXPECT_EQ(module->PeriodToFrequency(4608, 768), 16726);  // a positive delta raises the pitch
  module->LinearFrequencies = 0;
  // A period of 0 yields 1 and must not reach the division.
  EXPECT_EQ(module->PeriodToFrequency(0, 0), 1);
  EXPECT_EQ(module->PeriodToFrequency(1712, 100), 15173456 / 1812);  // ... and lowers it here
}

namespace {

// One channel, one instrument with a long silent-free sample, speed 6: runs the given cells
// on consecutive rows and records a channel value after every tick.
struct EffectRun {
  StandaloneModule Module;

  EffectRun(std::vector<Cell> rows, bool linear = true, int speed = 6,
            Instrument instrument = SimpleInstrument(std::vector<int>(64, 10))) {
    Song song;
    song.Channels = 1;
    song.Speed = speed;
    song.Linear = linear;
    song.Instruments.push_back(instrument);
    // One row more than there are cells, so the pattern ends with an empty row in which the state
    // left by the last cell can be observed.
    song.Patterns[0].Rows = static_cast<int>(rows.size()) + 1;
    for (size_t i = 0; i < rows.size(); ++i) song.Patterns[0].Set(static_cast<int>(i), 0, rows[i]);
    Module.LoadXM(song);
  }
  TVexoXMChannel& Channel() { return Module.Channel(0); }
  template <typename Read>
  std::vector<int32_t> Record(int ticks, Read read) {
    std::vector<int32_t> values;
    for (int i = 0; i < ticks; ++i) {
      // The value is read after the tick, so element n belongs to tick n since the start. At speed
      // 6, element 6 is the first tick of the second row.
      Module->ProcessTick();
      values.push_back(read(Channel()));
    }
    return values;
  }
};

auto VolumeOf = [](TVexoXMChannel& c) { return c.Volume; };
auto PeriodDeltaOf = [](TVexoXMChannel& c) { return c.PeriodDelta; };

}  // namespace

TEST(ChannelEffects, ArpeggioCyclesBaseXAndY) {
  // 0x47 adds 4 and 7 semitones of 64 units: 256 and 448. The pattern of three repeats within the
  // row.
  EffectRun run({{49, 1, 0, 0, 0x47}});
  EXPECT_EQ(run.Record(6, PeriodDeltaOf), (std::vector<int32_t>{0, 256, 448, 0, 256, 448}));
  EffectRun amiga({{49, 1, 0, 0, 0x47}}, false);
  amiga.Module->ProcessTick();
  const TVexoXMModule& m = *amiga.Module;
  // Amiga periods are not evenly spaced, so the delta is the difference between two notes'
  // periods. Cell note 49 is note 48 here, counted from 0, and 4 semitones up is 52.
  EXPECT_EQ(amiga.Channel().ArpeggioDelta[1], m.NoteToPeriod(52, 0) - m.NoteToPeriod(48, 0));
}

TEST(ChannelEffects, VolumeSlides) {
  struct Case {
    const char* Name;
    std::vector<Cell> Rows;
    std::vector<int32_t> Volumes;
  };
  // Volume column 0x30 sets 0x30 - 0x10 = 32. Ordinary slides skip the first tick of a row, which
  // is why A41 starts at 32 and why 47 appears twice where A00 begins a new row. Fine slides act
  // on that first tick and not again: 32 + 2 = 34, then 34 - 3 = 31.
  const Case cases[] = {
      {"A41 up by 3", {{49, 1, 0x30, 10, 0x41}}, {32, 35, 38, 41, 44, 47}},
      {"A14 down by 3", {{49, 1, 0x30, 10, 0x14}}, {32, 29, 26, 23, 20, 17}},
      {"A00 keeps the slide",
       {{49, 1, 0x30, 10, 0x41}, {0, 0, 0, 10, 0}},
       {32, 35, 38, 41, 44, 47, 47, 50, 53, 56, 59, 62}},
      {"slides stop at 64", {{49, 1, 0, 10, 0xF0}}, {64, 64, 64, 64, 64, 64}},
      {"volume column 0x55 does nothing", {{49, 1, 0x55, 0, 0}}, {64, 64, 64, 64, 64, 64}},
      {"volume column slide 0x63", {{49, 1, 0x63, 0, 0}}, {64, 61, 58, 55, 52, 49}},
      {"fine slide EA2 and EB3",
       {{49, 1, 0x30, 14, 0xA2}, {0, 0, 0, 14, 0xB3}},
       {34, 34, 34, 34, 34, 34, 31, 31, 31, 31, 31, 31}},
      {"set volume C20", {{49, 1, 0, 12, 0x20}}, {32, 32, 32, 32, 32, 32}},
      {"note cut EC2", {{49, 1, 0, 14, 0xC2}}, {64, 64, 0, 0, 0, 0}},
      {"EC0 never cuts", {{49, 1, 0, 14, 0xC0}}, {64, 64, 64, 64, 64, 64}},
  };
  for (const Case& c : cases) {
    EffectRun run(c.Rows);
    EXPECT_EQ(run.Record(static_cast<int>(c.Rows.size()) * 6, VolumeOf), c.Volumes) << c.Name;
  }
}

TEST(ChannelEffects, PanningFromColumnAndEffect) {
  struct Case {
    const char* Name;
    Cell Row;
    std::vector<int32_t> Panning;
  };
  // 0xC8 gives 8 * 16 = 128. The two column slides are paired with effect 8 and 0x80, so they
  // start from a known 128 and move by 3 on later ticks. For the P slide, 0 - 2 moves by -2 a
  // tick.
  const Case cases[] = {
      {"0xC8 sets 128", {49, 1, 0xC8, 0, 0}, {128, 128, 128}},
      {"0xE3 moves right", {49, 1, 0xE3, 8, 0x80}, {128, 131, 134}},
      {"0xD3 moves left", {49, 1, 0xD3, 8, 0x80}, {128, 125, 122}},
      {"P slide x - y", {49, 1, 0, 25, 0x02}, {128, 126, 124}},
      {"8FF sets 255", {49, 1, 0, 8, 0xFF}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    EffectRun run({c.Row});
    EXPECT_EQ(run.Record(3, [](TVexoXMChannel& ch) { return ch.Panning; }), c.Panning) << c.Name;
  }
}

TEST(ChannelEffects, RetriggersAndDelays) {
  struct Case {
    const char* Name;
    Cell Row;
    std::vector<int32_t> Triggered;  // ticks on which the voice restarted from position 0
  };
  // A speed of 6 has ticks 0 to 5. E93 therefore has no second multiple of 3 to fire on, and a
  // delay of 6 never comes due.
  const Case cases[] = {
      {"E93 at speed 6: tick 3 only", {49, 1, 0, 14, 0x93}, {0, 3}},
      {"E90 does nothing", {49, 1, 0, 14, 0x90}, {0}},
      {"ED0 triggers at once", {49, 1, 0, 14, 0xD0}, {0}},
      {"ED2 delays to tick 2", {49, 1, 0, 14, 0xD2}, {2}},
      {"ED6 at speed 6 never triggers", {49, 1, 0, 14, 0xD6}, {}},
      {"R02 every other tick", {49, 1, 0, 27, 0x02}, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    EffectRun run({c.Row});
    std::vector<int32_t> triggered;
    for (int tick = 0; tick < 6; ++tick) {
      // No mixing happens here, so the position moves only if the tick changes it. Planting frame
      // 7 before each tick makes a position of 0 afterwards proof of a restart.
      run.Channel().Position = int64_t{7} << 32;
      run.Module->ProcessTick();
      if (run.Channel().Active && run.Channel().Position == 0) triggered.push_back(tick);
    }
    EXPECT_EQ(triggered, c.Triggered) << c.Name;
  }
}

TEST(ChannelEffects, MultiRetrigVolumeChanges) {
  // Mode 6 without an instrument number: 64 -> 42 -> 28.
  EffectRun run({{49, 1, 0, 0, 0}, {49, 0, 0, 27, 0x63}});
  // Mode 6 takes two thirds, truncated: 64 * 2 / 3 = 42 and 42 * 2 / 3 = 28. Parameter 0x63 acts
  // three ticks into the second row, at element 9; with 0x62 below, the changes fall on elements 8
  // and 10.
  EXPECT_EQ(run.Record(12, VolumeOf), (std::vector<int32_t>{64, 64, 64, 64, 64, 64, 64, 64, 64, 42, 42, 42}));
  EXPECT_EQ(run.Record(6, VolumeOf)[0], 42);  // row 2 is empty
  EffectRun again({{49, 1, 0, 0, 0}, {49, 0, 0, 27, 0x62}});
  std::vector<int32_t> volumes = again.Record(12, VolumeOf);
  EXPECT_EQ(volumes[8], 42);
  EXPECT_EQ(volumes[10], 28);
  // With an instrument number every retrigger restores the sample's volume first.
  EffectRun restored({{49, 1, 0, 27, 0x62}});
  // The retrigger on tick 4 starts from 64 again and gives 42; without the restored volume it
  // would be 28.
  EXPECT_EQ(restored.Record(6, VolumeOf), (std::vector<int32_t>{64, 64, 42, 42, 42, 42}));
}

TEST(ChannelEffects, TremorCountsAcrossRows) {
  // 0x21 means two sounding ticks and one silent tick, and the zero parameter in the second row
  // keeps that setting. The channel's Volume is not what shows this, so the final volume is
  // recorded.
  EffectRun run({{49, 1, 0, 29, 0x21}, {0, 0, 0, 29, 0}});
  std::vector<int32_t> final = run.Record(12, [](TVexoXMChannel& c) { return c.FinalVolume; });
  const std::vector<bool> sounding = {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0};
  for (size_t i = 0; i < final.size(); ++i) EXPECT_EQ(final[i] > 0, sounding[i]) << "tick " << i;
}

TEST(ChannelEffects, TremoloLowersBelowTheBaseVolume) {
  EffectRun run({{49, 1, 0x30, 7, 0x48}, {0, 0, 0, 7, 0}});
  bool below = false;
  for (int tick = 0; tick < 12; ++tick) {
    run.Module->ProcessTick();
    TVexoXMChannel& c = run.Channel();
    // Ticks on which the tremolo raises the volume or leaves it alone are skipped; the flag makes
    // sure that at least one lowered tick was checked.
    if (c.VolumeDelta < 0) {
      below = true;
      // The factors are applied from left to right with truncation at each division. For a delta
      // of -8 this is 4096 * 24 / 64 = 1536, then 1536 * 128 / 256 = 768.
      EXPECT_EQ(c.FinalVolume,
                65536 * 4096 / 65536 * 64 / 64 * 64 / 64 * (32 + c.VolumeDelta) / 64 * 128 / 256);
    }
  }
  EXPECT_TRUE(below);
}

TEST(ChannelEffects, VibratoAndPortamentos) {
  // 4xy: sine, speed 8, depth 15: ((s * 15) div 128) * 4 with s = 0, 181, 256.
  EffectRun vibrato({{49, 1, 0, 4, 0x8F}});
  // Tick 1 gives 181 * 15 / 128 = 21 and tick 2 gives 256 * 15 / 128 = 30, each times 4.
  // Truncating before the multiplication matters: 84, not 85.
  EXPECT_EQ(vibrato.Record(3, PeriodDeltaOf), (std::vector<int32_t>{0, 21 * 4, 30 * 4}));
  // 1xx and 2xx move the period by 4 per unit on later ticks only.
  EffectRun up({{49, 1, 0, 1, 0x02}});
  EXPECT_EQ(up.Record(3, [](TVexoXMChannel& c) { return c.Period; }),
            (std::vector<int32_t>{4608, 4600, 4592}));
  // E23 lowers the pitch, so the period grows by 3 * 4 = 12, at once on the first tick.
  EffectRun fine({{49, 1, 0, 14, 0x23}, {0, 0, 0, 33, 0x12}});
  std::vector<int32_t> periods = fine.Record(12, [](TVexoXMChannel& c) { return c.Period; });
  EXPECT_EQ(periods[0], 4608 + 12);
  EXPECT_EQ(periods[6], 4608 + 12 - 2);  // X12: extra fine, no factor 4
}

TEST(ChannelEffects, TonePortamento) {
  // A note with effect 3 while nothing has played yet starts at once.
  EffectRun first({{49, 1, 0, 3, 0x10}});
  first.Module->ProcessTick();
  EXPECT_EQ(first.Channel().Period, 4608);
  // From C-4 towards E-4 (period 4352): 4 x 0x20 per later tick, ending exactly on target.
  EffectRun slide({{49, 1, 0, 0, 0}, {53, 0, 0, 3, 0x20}});
  std::vector<int32_t> periods = slide.Record(12, [](TVexoXMChannel& c) { return c.Period; });
  EXPECT_EQ(std::vector<int32_t>(periods.begin() + 6, periods.end()),
            (std::vector<int32_t>{4608, 4480, 4352, 4352, 4352, 4352}));
  EXPECT_EQ(slide.Channel().CurrentNote, 53);  // the cell's own note under portamento
  // With glissando each tick stops at the next semitone: 64 periods at most.
  EffectRun glissando({{49, 1, 0, 14, 0x31}, {53, 0, 0, 3, 0xFF}});
  periods = glissando.Record(12, [](TVexoXMChannel& c) { return c.Period; });
  EXPECT_EQ(std::vector<int32_t>(periods.begin() + 6, periods.end()),
            (std::vector<int32_t>{4608, 4544, 4480, 4416, 4352, 4352}));
}

TEST(ChannelEffects, SampleOffsetSurroundAndBackwards) {
  EffectRun offset({{49, 1, 0, 9, 0x10}});
  offset.Module->ProcessTick();
  // The parameter counts blocks of 256 frames: 0x10 * 256 = 4096, held in the upper 32 bits of the
  // position.
  EXPECT_EQ(offset.Channel().Position, int64_t{4096} << 32);
  EffectRun surround({{49, 1, 0, 33, 0x90}, {0, 0, 0, 33, 0x91}});
  std::vector<int32_t> on = surround.Record(12, [](TVexoXMChannel& c) { return c.Surround; });
  EXPECT_EQ(on[0], 1);
  EXPECT_EQ(on[6], 0);
  // After X91 the right volume is again the plain positive product of final panning and final
  // volume.
  EXPECT_EQ(surround.Channel().VolumeRight,
            surround.Channel().FinalPanning * surround.Channel().FinalVolume / 256);
  EffectRun backward({{49, 1, 0, 0, 0}, {0, 0, 0, 33, 0x9F}});
  backward.Module->ProcessTick();
  backward.Channel().Position = int64_t{20} << 32;
  // The first tick has already run, so these six are the remaining five of the first row and the
  // first of the second, where X9F takes effect.
  backward.Record(6, VolumeOf);
  EXPECT_EQ(backward.Channel().Backward, 1);
  EXPECT_EQ(backward.Channel().Position, int64_t{20} << 32);  // plays backwards from where it is
}

TEST(ChannelEffects, NoteStartsAndInstrumentNumbers) {
  EffectRun run({{49, 1, 0x20, 0, 0}, {0, 1, 0, 0, 0}, {97, 0, 0, 0, 0}});
  run.Module->ProcessTick();
  TVexoXMChannel& c = run.Channel();
  EXPECT_EQ(c.Active, 1);
  EXPECT_EQ(c.Volume, 16);
  // Cell notes count from 1 and CurrentNote from 0. Under tone portamento the cell's number is
  // kept unchanged, as checked above.
  EXPECT_EQ(c.CurrentNote, 48);
  for (int i = 0; i < 5; ++i) run.Module->ProcessTick();
  c.Position = int64_t{9} << 32;
  // Both the position and the volume are given values the row did not set, so the next tick shows
  // which of them an instrument number touches.
  c.Volume = 3;
  run.Module->ProcessTick();  // an instrument number alone: volume back, sample not restarted
  EXPECT_EQ(c.Volume, 64);
  EXPECT_EQ(c.Position, int64_t{9} << 32);
  // Five ticks finish the second row, and the sixth is the first of the third, where the key off
  // is read.
  for (int i = 0; i < 6; ++i) run.Module->ProcessTick();
  EXPECT_EQ(c.KeyOff, 1);  // note 97
  EXPECT_EQ(c.VolumeEnvelope.KeyOn, 0);
}

TEST(ChannelEffects, NoteStartHandsTheOldVoiceToClickRemoval) {
  EffectRun run({{49, 1, 0, 0, 0}, {49, 0, 0, 0, 0}});
  run.Record(6, VolumeOf);
  // Nothing has been mixed, so the last output of the old voice is planted by hand. Starting the
  // new note must move it to the module's click removal and clear it, or it would be handed over
  // twice.
  run.Channel().LastMixLeft = 100;
  run.Channel().LastMixRight = -50;
  run.Module->ProcessTick();
  EXPECT_EQ(run.Module->ClickRemovalLeft, 100);
  EXPECT_EQ(run.Module->ClickRemovalRight, -50);
  EXPECT_EQ(run.Channel().LastMixLeft, 0);
  // The ramp volume starts from 0, so the new note fades in while the old value decays.
  EXPECT_EQ(run.Channel().RampVolumeLeft, 0);
}

TEST(ChannelEffects, GlobalVolumeAndKeyOff) {
  EffectRun run({{49, 1, 0, 16, 0x20}, {0, 0, 0, 17, 0x10}, {0, 0, 0, 20, 0}});
  std::vector<int32_t> global = run.Record(12, [](TVexoXMChannel& c) { return c.Module->GlobalVolume; });
  EXPECT_EQ(global[0], 32);
  // Effect 17 with 0x10 adds 1 on each of the five later ticks of its row: 32 + 5 = 37.
  EXPECT_EQ(global[11], 37);
  // This is the first tick of the third row, where effect 20 with parameter 0 releases the key at
  // once.
  run.Module->ProcessTick();
  EXPECT_EQ(run.Channel().KeyOff, 1);
}
