// The MOD reader: signatures, layouts, the size check, cells, samples and loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/player/TestModuleSupport.h"

using namespace modwriter;

namespace {

// Checks how MOD bytes become a module: the channel count from signature and file size, then
// orders, patterns, cells and samples, and which files are refused. Apart from the direct period
// and finetune checks, the tests describe a song with ModSong, turn it into bytes with BuildMOD,
// in places patch those bytes, and load them. ModSong supplies one instrument with one sample
// whose values are all 1, so tests can adjust Instruments[0].Samples[0] and predict the data. The
// pattern count passed in must fit the orders, because the reader derives its own count from them.
Song ModSong(int channels, std::vector<uint8_t> orders, int patterns, int sampleBytes) {
  Song song;
  song.Channels = channels;
  song.Orders = std::move(orders);
  song.Patterns.assign(static_cast<size_t>(patterns), Pattern{});
  Instrument instrument;
  Sample sample;
  sample.Values.assign(static_cast<size_t>(sampleBytes), 1);
  instrument.Samples.push_back(sample);
  song.Instruments.push_back(instrument);
  return song;
}

}  // namespace

TEST(MODReader, SizeCheckAndChannelCount) {
  std::vector<uint8_t> exact = BuildMOD(ModSong(4, {0, 1}, 2, 10000));
  // The header takes 1084 bytes and a 4-channel pattern 64 * 4 * 4 = 1024, so 1084 + 2 * 1024 +
  // 10000 = 13132.
  EXPECT_EQ(exact.size(), 13132u);
  StandaloneModule module;
  module.Load(exact);
  EXPECT_EQ(module->ChannelCount, 4);
  EXPECT_EQ(module->LinearFrequencies, 0);
  EXPECT_EQ(module->Playable, 1);

  EXPECT_TRUE(module->LoadWarnings().empty());

  // A byte more is ignored, and said so.
  std::vector<uint8_t> longer = exact;
  longer.push_back(0);
  module.Load(longer);
  EXPECT_EQ(module->ChannelCount, 4);
  ASSERT_EQ(module->LoadWarnings().size(), 1u);
  EXPECT_EQ(module->LoadWarnings()[0], "the last byte is no part of the module and is ignored");

  // The same signature can stand for 8 channels: read as 4, this file would have 2048 bytes left
  // over, and only the 8-channel layout matches its size exactly.
  std::vector<uint8_t> eight = BuildMOD(ModSong(8, {0, 1}, 2, 10000), "M.K.");
  EXPECT_EQ(eight.size(), 1084u + 2 * 2048 + 10000);
  module.Load(eight);
  EXPECT_EQ(module->ChannelCount, 8);
}

TEST(MODReader, Signatures) {
  struct Case {
    std::string Signature;
    int Channels;  // written and expected
    bool Loads;
  };
  // The channel number may be the first digit, the last digit or two digits at either end, and
  // some signatures imply it. Each file is written with the channel count its signature should
  // give, so the sizes agree.
  const Case cases[] = {
      {"M!K!", 4, true},  {"N.T.", 4, true},  {"OCTA", 8, true}, {"CD81", 8, true},  {"TDZ3", 3, true},
      {"FLT8", 8, true},  {"EXO5", 5, true},  {"6CHN", 6, true}, {"12CH", 12, true}, {"16CN", 16, true},
      {"EX10", 10, true}, {"FLT9", 9, false},  // no signature: the 15-sample layout, and the sizes disagree
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = BuildMOD(ModSong(c.Channels, {0}, 1, 100), c.Signature);
    StandaloneModule module;
    EXPECT_EQ(module->LoadFromMemory(bytes.data(), bytes.size()), c.Loads) << c.Signature;
    if (c.Loads) {
      EXPECT_EQ(module->ChannelCount, c.Channels) << c.Signature;
    }
  }
}

TEST(MODReader, PanningByGroupsOfFour) {
  std::vector<uint8_t> bytes = BuildMOD(ModSong(6, {0}, 1, 100), "6CHN");
  StandaloneModule module;
  module.Load(bytes);
  // A full group of four is panned 0, 255, 255, 0. Channels 4 and 5 don't fill a second group and
  // stay in the middle at 128.
  const int32_t expected[6] = {0, 255, 255, 0, 128, 128};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(module->Channels[static_cast<size_t>(i)]->DefaultPanning, expected[i]) << i;
    EXPECT_EQ(module->Channels[static_cast<size_t>(i)]->Panning, expected[i]) << i;  // after Restart
  }
}

TEST(MODReader, CellDecoding) {
  std::vector<uint8_t> bytes = BuildMOD(ModSong(4, {0}, 1, 100));
  // The period is the low nibble of byte 0 followed by byte 1: 0x1AC = 428, which is note 49. The
  // instrument joins the high nibbles of bytes 0 and 2: 0x12 = 18. The low nibble of byte 2 is the
  // effect, 0x0C, and byte 3 its parameter.
  const uint8_t cell[4] = {0x11, 0xAC, 0x2C, 0x40};
  for (int i = 0; i < 4; ++i) bytes[1084 + 4 + static_cast<size_t>(i)] = cell[i];  // row 0, channel 1
  StandaloneModule module;
  module.Load(bytes);
  EXPECT_EQ(module->Patterns[0]->GetNote(0, 1), (TVexoXMPatternNote{49, 18, 0, 0x0C, 0x40}));
  EXPECT_EQ(module->Patterns[0]->Rows, 64);
}

TEST(MODReader, PeriodToNoteAndFinetune) {
  struct PeriodCase {
    int32_t Period, Note;
  };
  // A period between two notes goes to the higher note: 1700 is just short of 1712 (note 25) and
  // gives 26. Periods above 1712 stay at note 25, and those too short for note 84 give 0, no note.
  for (const PeriodCase c :
       {PeriodCase{1712, 25}, {2000, 25}, {1700, 26}, {428, 49}, {57, 84}, {56, 84}, {50, 0}, {0, 0}})
    EXPECT_EQ(TVexoXMModule::ModPeriodToNote(c.Period), c.Note) << c.Period;
  struct FinetuneCase {
    int32_t Byte, Finetune;
  };
  // Only the low nibble counts, as a signed value times 16: 7 gives 112, 8 means -8 and gives
  // -128, and 0x1F gives the same -16 as 0x0F.
  for (const FinetuneCase c : {FinetuneCase{0x00, 0}, {0x07, 112}, {0x08, -128}, {0x0F, -16}, {0x1F, -16}})
    EXPECT_EQ(TVexoXMModule::ModFinetune(c.Byte), c.Finetune) << c.Byte;
}

TEST(MODReader, SampleRecordsAndLoops) {
  struct Case {
    const char* Name;
    int LoopStart, LoopLength;  // bytes (the writer stores words)
    int32_t ExpectedStart, ExpectedLength;
    bool Loop;
  };
  // The sample has 2000 bytes, so a loop from 1800 can keep only 200 of its 400. A one-word loop
  // keeps its numbers but has Loop off, while a start past the end zeroes both.
  const Case cases[] = {
      {"loop cut at the end", 1800, 400, 1800, 200, true},
      {"one-word loop is none", 100, 2, 100, 2, false},
      {"loop start beyond the end", 2400, 100, 0, 0, false},
  };
  for (const Case& c : cases) {
    Song song = ModSong(4, {0}, 1, 2000);
    Sample& sample = song.Instruments[0].Samples[0];
    sample.LoopStart = c.LoopStart, sample.LoopLength = c.LoopLength, sample.Finetune = 0x0F,
    sample.Volume = 40;
    StandaloneModule module;
    module.Load(BuildMOD(song));
    // Module instruments count from 1, so the writer's Instruments[0] arrives at index 1.
    const TVexoXMInstrument& instrument = *module->Instruments[1];
    const TVexoXMSample& s = *instrument.Samples[0];
    EXPECT_EQ(s.Length, 2000) << c.Name;
    EXPECT_EQ(s.LoopStart, c.ExpectedStart) << c.Name;
    EXPECT_EQ(s.LoopLength, c.ExpectedLength) << c.Name;
    EXPECT_EQ(s.Loop, c.Loop) << c.Name;
    EXPECT_EQ(s.Finetune, -16);
    EXPECT_EQ(s.Volume, 40);
    EXPECT_EQ(s.HasPanning, 0);
    // 8-bit values are scaled by 256, so the written 1 reads as 256.
    EXPECT_EQ(s.Data[0], 256);
    EXPECT_EQ(instrument.Fadeout, 65536);
    EXPECT_EQ(instrument.VolumeEnvelope.Enabled, 0);
  }
}

TEST(MODReader, SongLengthRestartAndPatternCount) {
  Song song = ModSong(4, {0, 2, 0x80, 0xFF}, 3, 10);
  song.Restart = 10;
  StandaloneModule module;
  module.Load(BuildMOD(song));  // patterns 0..2: entries of 0x80 and above do not count
  EXPECT_EQ(module->SongLength, 4);
  EXPECT_EQ(module->RestartPosition, 0);  // 10 is beyond the song
  EXPECT_EQ(module->Orders[3], 0xFF);
  // A new load starts from empty patterns: the earlier song's pattern 1 is gone.
  Song zeros = ModSong(4, {0, 0, 0}, 1, 10);
  module.Load(BuildMOD(zeros));
  EXPECT_EQ(module->Patterns[0]->Rows, 64);
  // The Pattern object is still there; 0 rows is what marks it as empty.
  EXPECT_EQ(module->Patterns[1]->Rows, 0);
}

TEST(MODReader, FifteenSampleLayout) {
  Song song = ModSong(4, {0}, 1, 50);
  song.Name = "old song";
  std::vector<uint8_t> bytes = BuildMOD(song, "");
  // Dropping 16 sample records of 30 bytes and the 4-byte signature shrinks the header from 1084
  // to 600 bytes.
  EXPECT_EQ(bytes.size(), 600u + 1024 + 50);
  StandaloneModule module;
  module.Load(bytes);
  EXPECT_EQ(module->ChannelCount, 4);
  EXPECT_EQ(module->Name, std::string("old song") + std::string(12, '\0'));  // 20 bytes as they stand
  EXPECT_EQ(module->Instruments[1]->Samples[0]->Length, 50);
  EXPECT_EQ(module->Instruments[16], nullptr);
}

TEST(MODReader, AdpcmSample) {
  Song song = ModSong(4, {0}, 1, 0);
  Sample& sample = song.Instruments[0].Samples[0];
  // "ADPCM", a table whose entry for nibble 0 is 1, and 4 bytes of nibbles 0 for the 8 values
  // the record counts: each value adds 1. The data is read by its own size, not the record's.
  sample.RawBytes = {'A', 'D', 'P', 'C', 'M', 1};
  sample.RawBytes.resize(5 + 16 + 4, 0);
  std::vector<uint8_t> bytes = BuildMOD(song);
  // Skips the 20-byte song name and the 22-byte sample name to reach the record's length field,
  // which is big-endian and counts words. It must hold the decoded size, not the 25 bytes stored.
  PutBig(bytes, 20 + 22, 4, 2);  // 4 words: 8 values
  StandaloneModule module;
  module.Load(bytes);
  EXPECT_TRUE(module->LoadWarnings().empty());
  const TVexoXMSample& s = *module->Instruments[1]->Samples[0];
  ASSERT_EQ(s.Length, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.Data[i], (i + 1) * 256) << i;
}

TEST(MODReader, Refusals) {
  std::vector<uint8_t> pp = BuildMOD(ModSong(4, {0}, 1, 10), "PP20");
  struct Case {
    const char* Signature;
    int Channels;
    const char* Reason;  // a part of LoadError's sentence
  };
  StandaloneModule module;
  EXPECT_FALSE(module->LoadFromMemory(pp.data(), pp.size()));
  EXPECT_NE(module->LoadError().find("packed module"), std::string::npos) << module->LoadError();
  // Unchecked digits can announce no channels or more than the model's 256: no module.
  for (const Case c :
       {Case{"0CHN", 4, "\"0CHN\" announces 0 channels"}, Case{"~~CN", 4, "\"~~CN\" announces 858 channels"},
        Case{"TDZ0", 4, "\"TDZ0\" announces 0 channels"}, Case{"EX//", 4, "announces -11 channels"}}) {
    std::vector<uint8_t> bytes = BuildMOD(ModSong(c.Channels, {0}, 1, 10), c.Signature);
    EXPECT_FALSE(module->LoadFromMemory(bytes.data(), bytes.size())) << c.Signature;
    EXPECT_NE(module->LoadError().find(c.Reason), std::string::npos) << module->LoadError();
    EXPECT_EQ(module->Playable, 0);
  }
}
