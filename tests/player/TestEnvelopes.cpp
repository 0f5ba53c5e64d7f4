// Envelopes, fade-out, auto-vibrato and the per-tick voice update.
#include <gtest/gtest.h>

#include <vector>

#include "tests/player/TestModuleSupport.h"

namespace {

// Sustain and loop keep their defaults, so tests that need them set them afterwards. Handlers
// refer to the envelope by pointer, so the result must be stored somewhere that outlives the
// handler's use.
TVexoXMEnvelope MakeEnvelope(std::vector<TVexoXMEnvelopePoint> points) {
  TVexoXMEnvelope envelope;
  envelope.Enabled = 1;
  envelope.NumPoints = static_cast<int32_t>(points.size());
  for (size_t i = 0; i < points.size(); ++i) envelope.Points[i] = points[i];
  return envelope;
}

// Step gives the value at the current tick and then moves on, so the first entry belongs to the
// position set before the call.
std::vector<int32_t> Steps(TVexoXMEnvelopeHandler& handler, int count) {
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(handler.Step());
  return values;
}

// A channel of a standalone module playing one instrument, ready for UpdateVoice.
struct VoiceFixture {
  StandaloneModule Module;
  TVexoXMInstrument Instrument;
  TVexoXMSample Sample;
  // A reference into Module, which therefore has to be declared first: members are initialised in
  // the order of declaration.
  TVexoXMChannel& Channel = Module.Channel(0);

  // The channel points at this fixture's own Instrument and Sample, so a copied fixture would
  // still refer to the original's. Volume 64, centre panning and master volume 128 are the
  // baseline for the numbers expected below.
  VoiceFixture() {
    Channel.Instrument = &Instrument;
    Channel.Sample = &Sample;
    Channel.Active = 1;
    Channel.Volume = 64;
    Channel.Panning = 128;
    Channel.Period = 4608;
    Channel.FadeoutVolume = 65536;
    Module->MasterVolume = 128;
  }
};

}  // namespace

// The segment falls 6.4 per tick and the offset is truncated toward zero: at tick 1, 64 - 6 = 58;
// at tick 3, 64 - 19 = 45. Past the last point its value is held.
TEST(Envelope, LinearSegmentsThenTheLastPoint) {
  TVexoXMEnvelope envelope = MakeEnvelope({{0, 64}, {10, 0}});
  TVexoXMEnvelopeHandler handler;
  handler.Envelope = &envelope;
  handler.SetPosition(0);
  EXPECT_EQ(Steps(handler, 13), (std::vector<int32_t>{64, 58, 52, 45, 39, 32, 26, 20, 13, 7, 0, 0, 0}));
}

TEST(Envelope, SustainHoldsUntilKeyOff) {
  TVexoXMEnvelope envelope = MakeEnvelope({{0, 64}, {10, 0}});
  envelope.Sustain = 1;
  envelope.SustainPoint = 0;
  TVexoXMEnvelopeHandler handler;
  handler.Envelope = &envelope;
  handler.KeyOn = 1;
  handler.SetPosition(0);
  EXPECT_EQ(Steps(handler, 5), (std::vector<int32_t>{64, 64, 64, 64, 64}));
  handler.KeyOn = 0;
  // The tick stood still during the sustain, so the first step after key-off still gives 64 and
  // the fall starts from there.
  EXPECT_EQ(Steps(handler, 3), (std::vector<int32_t>{64, 58, 52}));
}

// The loop runs from tick 2 to tick 6. After 25 at tick 5 the next value is 10, that of the loop
// start, and the 30 of the end point is skipped, so one round lasts four ticks.
TEST(Envelope, LoopNeverOutputsTheLoopEnd) {
  TVexoXMEnvelope envelope = MakeEnvelope({{0, 0}, {2, 10}, {4, 20}, {6, 30}});
  envelope.Loop = 1;
  envelope.LoopStart = 1;
  envelope.LoopEnd = 3;
  TVexoXMEnvelopeHandler handler;
  handler.Envelope = &envelope;
  handler.SetPosition(0);
  EXPECT_EQ(Steps(handler, 10), (std::vector<int32_t>{0, 5, 10, 15, 20, 25, 10, 15, 20, 25}));
  handler.SetPosition(6);  // on the loop end point: the cursor goes to the loop start point
  EXPECT_EQ(handler.Point, 1);
  EXPECT_EQ(handler.Tick, 6);
}

// The cursor is the last point at or before the tick: tick 4 is still in segment 0, tick 5 is on
// point 1, and tick 100 stays on the last point.
TEST(Envelope, SetPositionFindsTheSegment) {
  TVexoXMEnvelope envelope = MakeEnvelope({{0, 0}, {5, 50}, {9, 10}});
  envelope.Enabled = 0;  // not looked at
  TVexoXMEnvelopeHandler handler;
  handler.Envelope = &envelope;
  for (auto [tick, point] : std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {5, 1}, {100, 2}}) {
    handler.SetPosition(tick);
    EXPECT_EQ(handler.Point, point) << tick;
  }
  EXPECT_EQ(handler.Step(), 0);  // disabled
}

// Without envelopes the neutral values are used: 64 is full volume and 32 is the centre, which
// leaves the channel's panning of 77 unchanged.
TEST(VoiceUpdate, NoEnvelopes) {
  VoiceFixture f;
  f.Channel.Panning = 77;
  f.Channel.UpdateVoice();
  EXPECT_EQ(f.Channel.VolumeEnvelopeValue, 64);
  EXPECT_EQ(f.Channel.PanningEnvelopeValue, 32);
  EXPECT_EQ(f.Channel.FinalPanning, 77);
}

// The sides are scaled differently: left is volume * (255 - panning) / 255, right is volume *
// panning / 256. With 2048 and panning 128 that gives 2048 * 127 / 255 = 1019 and 1024. Panning
// 256 makes the left side slightly negative, -8. Surround sets the right side to the negated left.
TEST(VoiceUpdate, FinalVolumeAndStereoSides) {
  struct Case {
    const char* Name;
    int32_t Master, Panning, PanningEnvelope;
    bool Surround;
    int32_t Final, Left, Right, FinalPanning;
  };
  const Case cases[] = {
      {"master 128", 128, 128, -1, false, 2048, 1019, 1024, 128},
      {"master 256", 256, 128, -1, false, 4096, 2039, 2048, 128},
      {"panning envelope 64", 128, 128, 64, false, 2048, -2048 / 255, 2048, 256},
      {"surround", 128, 0, -1, true, 2048, 2048, -2048, 0},
  };
  for (const Case& c : cases) {
    VoiceFixture f;
    f.Module->MasterVolume = c.Master;
    f.Channel.Panning = c.Panning;
    f.Channel.Surround = c.Surround;
    // A value of -1 in the table means no panning envelope; otherwise a single point gives a
    // constant value.
    if (c.PanningEnvelope >= 0) {
      f.Instrument.PanningEnvelope = MakeEnvelope({{0, c.PanningEnvelope}});
      f.Channel.PanningEnvelope.Envelope = &f.Instrument.PanningEnvelope;
    }
    f.Channel.UpdateVoice();
    EXPECT_EQ(f.Channel.FinalVolume, c.Final) << c.Name;
    EXPECT_EQ(f.Channel.VolumeLeft, c.Left) << c.Name;
    EXPECT_EQ(f.Channel.VolumeRight, c.Right) << c.Name;
    EXPECT_EQ(f.Channel.FinalPanning, c.FinalPanning) << c.Name;
    // Ramp volumes carry 12 fractional bits, hence the factor 4096.
    EXPECT_EQ(f.Channel.RampTargetLeft, c.Left * 4096) << c.Name;
  }
}

// A ramp lasts 128 frames, or the whole tick if that is shorter, so it ends before the next update
// sets a new target. From 1000 to 1019 the step is 77824 / 128 = 608, or 77824 / 100 = 778 in the
// short tick.
TEST(VoiceUpdate, RampLengthIsCappedByTheTick) {
  struct Case {
    int32_t SamplesPerTick, Remaining;
  };
  for (const Case c : {Case{841, 128}, Case{100, 100}}) {
    VoiceFixture f;
    f.Module->SamplesPerTick = c.SamplesPerTick;
    f.Channel.RampVolumeLeft = 1000 * 4096;
    f.Channel.UpdateVoice();
    EXPECT_EQ(f.Channel.RampRemaining, c.Remaining);
    EXPECT_EQ(f.Channel.RampStepLeft, (1019 * 4096 - 1000 * 4096) / c.Remaining);
  }
}

TEST(VoiceUpdate, FrequencyAndIncrement) {
  VoiceFixture f;
  f.Channel.UpdateVoice();
  EXPECT_EQ(f.Channel.Frequency, 8363);
  // The increment is a 32-bit fraction of a sample frame per output frame: 8363 * 2^32 / 44100,
  // rounded down.
  EXPECT_EQ(f.Channel.Increment, 814485521u);
  // A sample rate of 0 must give an increment of 0 rather than a division by zero.
  f.Module->SampleRate = 0;
  f.Channel.UpdateVoice();
  EXPECT_EQ(f.Channel.Increment, 0u);
}

// Values out of range are written back clamped, so the fields themselves change, including the
// module's GlobalVolume. A channel without an instrument is switched off.
TEST(VoiceUpdate, ClampsAndSilences) {
  VoiceFixture f;
  f.Channel.Volume = 90;
  f.Channel.Panning = -4;
  f.Channel.Period = 5;
  f.Module->GlobalVolume = 70;
  f.Channel.UpdateVoice();
  EXPECT_EQ(f.Channel.Volume, 64);
  EXPECT_EQ(f.Channel.Panning, 0);
  EXPECT_EQ(f.Channel.Period, 27);
  EXPECT_EQ(f.Module->GlobalVolume, 64);
  f.Channel.VolumeDelta = -64;  // a tremor's muted tick
  f.Channel.UpdateVoice();
  EXPECT_EQ(f.Channel.FinalVolume, 0);
  f.Channel.Instrument = nullptr;
  f.Channel.UpdateVoice();
  EXPECT_EQ(f.Channel.Active, 0);
}

// Each update after key-off takes twice Fadeout, here 256, so 65536 is used up after 256 updates;
// the 301 made here also show that it stops at 0. What counts is the envelope set in the channel's
// handler: without it nothing fades, although the instrument has one.
TEST(VoiceUpdate, FadeoutOnlyWithAVolumeEnvelope) {
  for (bool withEnvelope : {true, false}) {
    VoiceFixture f;
    f.Instrument.Fadeout = 128;
    f.Instrument.VolumeEnvelope = MakeEnvelope({{0, 64}});
    if (withEnvelope) f.Channel.VolumeEnvelope.Envelope = &f.Instrument.VolumeEnvelope;
    f.Channel.VolumeEnvelope.KeyOn = 0;
    f.Channel.UpdateVoice();
    EXPECT_EQ(f.Channel.FadeoutVolume, withEnvelope ? 65536 - 256 : 65536);
    for (int i = 0; i < 300; ++i) f.Channel.UpdateVoice();
    if (withEnvelope) {
      EXPECT_EQ(f.Channel.FadeoutVolume, 0);
      EXPECT_EQ(f.Channel.FinalVolume, 0);
      EXPECT_EQ(f.Channel.Active, 1);  // silent, still playing
    }
  }
}

// A cycle has 256 positions. Type 0 is a sine, with 64 * sin(45°) = 45 at position 32, and type 1
// a square. Types 2 and 3 are ramps in opposite directions that jump at slightly different places:
// type 2 between 127 and 128, type 3 between 128 and 129. Type 4 gives 0.
TEST(AutoVibrato, Waveforms) {
  struct Case {
    int32_t Type, Position, Value;
  };
  const Case cases[] = {
      {0, 64, 64},  {0, 192, -64}, {0, 32, 45},  {1, 0, 64},   {1, 128, -64}, {2, 0, 0},  {2, 127, -63},
      {2, 128, 64}, {3, 0, 0},     {3, 127, 63}, {3, 128, 64}, {3, 129, -63}, {4, 10, 0},
  };
  for (const Case& c : cases) {
    VoiceFixture f;
    f.Instrument.VibratoType = c.Type;
    f.Instrument.VibratoDepth = 64;
    f.Channel.AutoVibratoPosition = c.Position;
    f.Channel.PeriodDelta = 0;
    f.Channel.AutoVibratoStep();
    EXPECT_EQ(f.Channel.PeriodDelta, c.Value) << c.Type << " at " << c.Position;
  }
}

// The depth grows by a tenth per tick from 0 and is truncated: 64 * 3 / 10 = 19 on the fourth
// tick. It stays at 64 once the sweep is complete.
TEST(AutoVibrato, SweepReachesFullDepthOnTheEleventhTick) {
  VoiceFixture f;
  f.Instrument.VibratoType = 1;  // square: +64
  f.Instrument.VibratoDepth = 64;
  f.Instrument.VibratoSweep = 10;
  std::vector<int32_t> deltas;
  for (int tick = 0; tick < 12; ++tick) {
    // Cleared before each step so that the value collected is that of this tick alone.
    f.Channel.PeriodDelta = 0;
    f.Channel.AutoVibratoStep();
    deltas.push_back(f.Channel.PeriodDelta);
  }
  EXPECT_EQ(deltas, (std::vector<int32_t>{0, 6, 12, 19, 25, 32, 38, 44, 51, 57, 64, 64}));
  f.Channel.AutoVibratoSweep = 3;
  f.Channel.KeyOff = 1;
  f.Channel.AutoVibratoStep();
  EXPECT_EQ(f.Channel.AutoVibratoSweep, 3);  // stops growing after key-off
}

// The right side is preset to 77 and 5 to show that the update leaves it untouched. The left side
// gets the whole 2048. No sample is set: these volumes need only the instrument.
TEST(VoiceUpdate, MonoOutputUsesTheLeftSideOnly) {
  TVexoXM player(44100, 64, false);
  TVexoXMModule& module = *player.Module;
  module.SamplesPerTick = 882;
  TVexoXMInstrument instrument;
  TVexoXMChannel& channel = *module.Channels[0];
  channel.Instrument = &instrument;
  channel.Active = 1;
  channel.Volume = 64;
  channel.Panning = 0;  // panning does not matter with one output channel
  channel.Period = 4608;
  channel.VolumeRight = 77;
  channel.RampStepRight = 5;
  channel.UpdateVoice();
  EXPECT_EQ(channel.VolumeLeft, 2048);
  EXPECT_EQ(channel.RampTargetLeft, 2048 * 4096);
  // The tick of 882 frames is longer than the ramp, so the ramp from 0 takes its full 128 frames.
  EXPECT_EQ(channel.RampStepLeft, 2048 * 4096 / 128);
  EXPECT_EQ(channel.VolumeRight, 77);
  EXPECT_EQ(channel.RampStepRight, 5);
}
