// The module's data model: streams, sample storage and guard frames, patterns, macros, Clear.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/player/TestModuleSupport.h"

// Capacity moves in steps of 65536 and stays above the size, so a size of exactly 65536 already
// takes the second step, 131072. A size of 0 still allocates one step.
TEST(ModuleStream, GrowsInWholeSteps) {
  struct Case {
    int32_t Size, Capacity;
  };
  for (const Case c : {Case{0, 65536}, Case{1, 65536}, Case{65535, 65536}, Case{65536, 131072}}) {
    TVexoXMStream stream;
    stream.SetSize(c.Size);
    EXPECT_EQ(stream.Capacity, c.Capacity) << c.Size;
    EXPECT_NE(stream.Data, nullptr);
  }
}

// Seeking past the end enlarges the stream instead of stopping there: after 3 written bytes,
// Seek(10) makes the size 10 and bytes 3 to 9 read as zero.
TEST(ModuleStream, SeekBeyondSizeGrowsWithZeros) {
  TVexoXMStream stream;
  const uint8_t bytes[3] = {7, 8, 9};
  EXPECT_EQ(stream.Write(bytes, 3), 3);
  EXPECT_EQ(stream.Seek(10), 10);
  EXPECT_EQ(stream.GetSize(), 10);
  uint8_t out[10];
  // Asks for 20 bytes although out holds 10: the count must be cut to the stream's size, or the
  // read would overrun the array.
  EXPECT_EQ(stream.ReadAt(0, out, 20), 10);
  EXPECT_EQ(out[2], 9);
  for (int i = 3; i < 10; ++i) EXPECT_EQ(out[i], 0) << i;
  // A negative target is clamped to 0. After Clear there is no storage, so Read has to report 0
  // bytes.
  EXPECT_EQ(stream.Seek(-5), 0);
  EXPECT_EQ(stream.Clear(), 0);
  EXPECT_EQ(stream.Data, nullptr);
  EXPECT_EQ(stream.Read(out, 1), 0);
}

// The second write starts at offset 2, so 5 and 6 replace 3 and 4 while 7 and 8 extend the stream
// to 6 bytes.
TEST(ModuleStream, WriteOverwritesThenGrows) {
  TVexoXMStream stream;
  const uint8_t first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
  stream.Write(first, 4);
  stream.Seek(2);
  stream.Write(second, 4);
  EXPECT_EQ(stream.GetSize(), 6);
  EXPECT_EQ(stream.GetPosition(), 6);
  const uint8_t expected[6] = {1, 2, 5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(stream.Data, expected, 6), 0);
}

// Data points behind the leading guard values, which makes negative indices valid: 8 + 10 + 8
// values at indices -8 to 17.
TEST(Sample, SetLengthKeepsEightGuardValuesEachSide) {
  TVexoXMSample sample;
  sample.SetLength(10);
  ASSERT_NE(sample.Data, nullptr);
  for (int i = -8; i < 18; ++i) EXPECT_EQ(sample.Data[i], 0) << i;  // 26 values, all readable
  sample.SetLength(0);
  EXPECT_EQ(sample.Data, nullptr);
}

// The four frames before the start repeat the first frame. After the end, a forward loop that
// starts later than frame 0 is continued: frames 1, 2, 1, 2 give 512, 768, 512, 768. The other
// cases repeat the last frame, 768.
TEST(Sample, GuardFrames) {
  struct Case {
    const char* Name;
    bool Loop, PingPong;
    int32_t LoopStart, LoopLength;
    std::vector<int32_t> After;  // frames 3..6
  };
  const Case cases[] = {
      {"no loop", false, false, 0, 0, {768, 768, 768, 768}},
      {"forward loop from 1", true, false, 1, 2, {512, 768, 512, 768}},
      {"forward loop from 0 keeps the end", true, false, 0, 3, {768, 768, 768, 768}},
      {"ping-pong keeps the end", true, true, 1, 2, {768, 768, 768, 768}},
  };
  for (const Case& c : cases) {
    TVexoXMSample sample;
    // SetLength sizes the storage in values while Length counts frames; the two numbers agree only
    // for mono.
    sample.SetLength(3);
    sample.Length = 3;
    sample.Data[0] = 256, sample.Data[1] = 512, sample.Data[2] = 768;
    sample.Loop = c.Loop, sample.PingPong = c.PingPong, sample.LoopStart = c.LoopStart,
    sample.LoopLength = c.LoopLength;
    sample.UpdateGuardFrames();
    for (int i = -4; i < 0; ++i) EXPECT_EQ(sample.Data[i], 256) << c.Name;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(sample.Data[3 + i], c.After[static_cast<size_t>(i)]) << c.Name << " frame " << 3 + i;
  }
}

// Stereo values are interleaved, so four guard frames fill all eight guard values on a side.
// Data[-8] is a left value and Data[-1] a right one; Data[4] to Data[11] repeat the last frame, 2
// and -2.
TEST(Sample, StereoGuardFramesPerChannel) {
  TVexoXMSample sample;
  sample.Channels = 2;
  sample.Length = 2;
  sample.SetLength(4);
  const int32_t values[4] = {1, -1, 2, -2};
  std::memcpy(sample.Data, values, sizeof values);
  sample.UpdateGuardFrames();
  EXPECT_EQ(sample.Data[-8], 1);
  EXPECT_EQ(sample.Data[-1], -1);
  EXPECT_EQ(sample.Data[4], 2);
  EXPECT_EQ(sample.Data[11], -2);
}

// Storage has one row more than asked for, so row 64 is a real, empty row. Beyond it, reads give
// an empty note and writes are dropped without growing Notes.
TEST(Pattern, SpareRowAndBoundsCheck) {
  TVexoXMPattern pattern;
  pattern.SetSize(64, 4);
  EXPECT_EQ(pattern.Notes.size(), 65u * 4u);
  EXPECT_EQ(pattern.GetNote(64, 3), TVexoXMPatternNote{});
  EXPECT_EQ(pattern.GetNote(65, 0), TVexoXMPatternNote{});
  pattern.SetNote(70, 0, TVexoXMPatternNote{1, 2, 3, 4, 5});  // ignored
  EXPECT_EQ(pattern.Notes.size(), 65u * 4u);
}

TEST(Pattern, ResizeKeepsCellsAtTheirRowAndChannel) {
  TVexoXMPattern pattern;
  pattern.SetSize(4, 2);
  // Each note number encodes its row, so a cell that lands in another row after the channel count
  // changes is noticed.
  for (int row = 0; row < 4; ++row)
    for (int channel = 0; channel < 2; ++channel)
      pattern.SetNote(row, channel, {row + 1, channel + 1, 0, 0, 0});
  pattern.SetSize(4, 3);
  for (int row = 0; row < 4; ++row) {
    for (int channel = 0; channel < 2; ++channel) EXPECT_EQ(pattern.GetNote(row, channel).Note, row + 1);
    EXPECT_EQ(pattern.GetNote(row, 2), TVexoXMPatternNote{});
  }
  // Clear drops the cells but leaves Rows at 4, so Rows alone does not tell whether there are
  // cells.
  pattern.Clear();
  EXPECT_TRUE(pattern.Notes.empty());
  EXPECT_EQ(pattern.Rows, 4);
}

TEST(Module, SetMacroCutsAtThirtyTwoCharacters) {
  StandaloneModule module;
  char slot[33];
  // A marker just behind the 32 characters of the slot, to show a write that goes too far.
  slot[32] = '#';
  module->SetMacro(slot, std::string(40, 'A'));
  // A macro of full length fills the slot without a terminating zero, so code that reads it must
  // stop at 32 characters. Shorter macros are terminated, as slot[2] shows below.
  EXPECT_EQ(std::string(slot, 33), std::string(32, 'A') + "#");
  module->SetMacro(slot, "F0");
  EXPECT_EQ(slot[1], '0');
  EXPECT_EQ(slot[2], 0);
}

TEST(Module, ClearRestoresDefaults) {
  StandaloneModule module;
  module->GlobalVolume = 10;
  module->InitialSpeed = 3;
  module->LinearFrequencies = 0;
  module->MasterVolume = 200;
  module->ChannelCount = 7;
  module->Clear();
  EXPECT_EQ(module->InitialSpeed, 6);
  EXPECT_EQ(module->InitialTempo, 125);
  EXPECT_EQ(module->LinearFrequencies, 1);
  EXPECT_EQ(module->GlobalVolume, 64);
  EXPECT_EQ(module->MasterVolume, 200);  // survives
  EXPECT_EQ(module->ChannelCount, 7);    // survives
  EXPECT_EQ(module->Playable, 0);
  // The last two digits are the macro's index times 8 in hexadecimal: 15 * 8 = 120 is 78, and
  // macro 1 ends in 08. Macro 16 is empty.
  EXPECT_EQ(std::string(module->MidiConfig.FixedMacros[15], 8), "F0F00178");
  EXPECT_EQ(std::string(module->MidiConfig.FixedMacros[1]), "F0F00108");
  EXPECT_EQ(module->MidiConfig.FixedMacros[16][0], 0);
  EXPECT_EQ(std::string(module->MidiConfig.ParameterMacros[0]), "F0F000z");
  EXPECT_EQ(std::string(module->MidiConfig.GlobalMacros[3]), "9c n v");
  EXPECT_EQ(module->MidiConfigEmbedded, 0);
}

TEST(Channel, ResetKeepsVolumePeriodAndMemories) {
  StandaloneModule module;
  TVexoXMChannel& channel = module.Channel(3);
  channel.Volume = 40, channel.Period = 1000, channel.VolumeSlideSpeed = 5, channel.RampRemaining = 9;
  // Only the vibrato gets a waveform that keeps its position; the tremolo waveform is left alone,
  // so its position must return to 0.
  channel.VibratoWaveform = 4, channel.VibratoPosition = 17, channel.TremoloPosition = 9;
  channel.FilterCutoff = 5, channel.Surround = 1, channel.LastMixLeft = 3, channel.DefaultPanning = 7;
  channel.Reset();
  EXPECT_EQ(channel.Volume, 40);
  EXPECT_EQ(channel.Period, 1000);
  EXPECT_EQ(channel.VolumeSlideSpeed, 5);
  EXPECT_EQ(channel.RampRemaining, 9);
  EXPECT_EQ(channel.VibratoPosition, 17);  // waveform 4..7 keeps its position
  EXPECT_EQ(channel.TremoloPosition, 0);
  EXPECT_EQ(channel.FilterCutoff, 127);
  EXPECT_EQ(channel.Surround, 0);
  EXPECT_EQ(channel.LastMixLeft, 0);
  // Panning is reloaded from the channel's DefaultPanning, not from a fixed centre.
  EXPECT_EQ(channel.Panning, 7);
  EXPECT_EQ(channel.FadeoutVolume, 65536);
  EXPECT_EQ(channel.VolumeEnvelope.KeyOn, 1);
}
