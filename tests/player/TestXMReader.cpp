// The XM reader: header, patterns, instruments, samples, chunks, and what it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/player/TestModuleSupport.h"

using namespace modwriter;

namespace {

// Loads XM files built in memory and compares the resulting module with what was written. Most
// tests fill a Song and pass it to LoadXM; those that need damaged or unusual bytes call BuildXM,
// patch the result and hand it to Load, or to LoadFromMemory where a refusal is expected. A song's
// first instrument is read back as Instruments[1], while patterns and channels keep their index
// from 0. Refused files are checked for the text of LoadError and for a module left cleared.
Song OneSampleSong(Sample sample) {
  Song song;
  Instrument instrument;
  instrument.Samples.push_back(std::move(sample));
  song.Instruments.push_back(instrument);
  return song;
}

// Fills just the first 32 bytes, or fewer for a shorter payload, and leaves the rest zero. A test
// can then tell the first macro, which starts with the fill character, from the later ones, which
// are empty.
std::vector<uint8_t> MidiPayload(size_t size, char fill) {
  std::vector<uint8_t> payload(size, 0);
  std::memset(payload.data(), fill, size < 32 ? size : 32);
  return payload;
}

}  // namespace

TEST(XMReader, Header) {
  Song song;
  // Blanks at both ends, the tab included, must be gone after loading.
  song.Name = "  my song\t";
  song.Channels = 6;
  song.Orders = {0, 0, 0};
  // 2 is the last index of the three orders, so it is kept as it stands.
  song.Restart = 2;
  song.Speed = 0;
  song.Tempo = 150;
  song.Linear = false;
  song.ExtendedFilterRange = true;
  StandaloneModule module;
  module.LoadXM(song);
  EXPECT_EQ(module->Name, "my song");
  EXPECT_EQ(module->SongLength, 3);
  EXPECT_EQ(module->RestartPosition, 2);
  EXPECT_EQ(module->ChannelCount, 6);
  EXPECT_EQ(module->InitialSpeed, 6);  // 0 becomes 6
  EXPECT_EQ(module->InitialTempo, 150);
  EXPECT_EQ(module->LinearFrequencies, 0);
  EXPECT_EQ(module->ExtendedFilterRange, 1);
  EXPECT_EQ(module->Playable, 1);
}

TEST(XMReader, Patterns) {
  Song song;
  song.Channels = 2;
  Pattern empty;  // 64 rows, no cells: the writer still packs one byte per cell
  Pattern cells;
  cells.Rows = 4;
  cells.Set(0, 0, {0x31, 5, 0, 0, 0}).Set(0, 1, {0, 0, 0, 0x0C, 0x20}).Set(1, 0, {1, 255, 0x40, 0, 0});
  Pattern unpacked;
  unpacked.Rows = 2;
  // XM also allows a cell as five plain bytes, told by a first byte with bit 7 clear; note 97
  // keeps that bit clear.
  unpacked.Unpacked = true;
  unpacked.Set(1, 1, {97, 3, 0x10, 15, 6});
  Pattern tooLong;
  tooLong.Rows = 300;
  // This note is there to be lost: cell (0, 0) must read back empty, which shows that the data was
  // passed over.
  tooLong.Set(0, 0, {12, 1, 0, 0, 0});
  Pattern after;
  after.Rows = 1;
  after.Set(0, 1, {50, 0, 0, 0, 0});
  song.Patterns = {empty, cells, unpacked, tooLong, after};
  StandaloneModule module;
  module.LoadXM(song);

  EXPECT_EQ(module->Patterns[0]->Rows, 64);
  EXPECT_EQ(module->Patterns[0]->GetNote(63, 1), TVexoXMPatternNote{});
  const TVexoXMPattern& p1 = *module->Patterns[1];
  EXPECT_EQ(p1.Rows, 4);
  EXPECT_EQ(p1.GetNote(0, 0), (TVexoXMPatternNote{0x31, 5, 0, 0, 0}));
  EXPECT_EQ(p1.GetNote(0, 1), (TVexoXMPatternNote{0, 0, 0, 0x0C, 0x20}));
  EXPECT_EQ(p1.GetNote(1, 0), (TVexoXMPatternNote{1, 0, 0x40, 0, 0}));  // instrument 255 is none
  EXPECT_EQ(module->Patterns[2]->GetNote(1, 1), (TVexoXMPatternNote{97, 3, 0x10, 15, 6}));
  // 300 rows: sized, data skipped, the next pattern read from the right place.
  EXPECT_EQ(module->Patterns[3]->Rows, 300);
  EXPECT_EQ(module->Patterns[3]->GetNote(0, 0), TVexoXMPatternNote{});
  EXPECT_EQ(module->Patterns[4]->GetNote(0, 1).Note, 50);
}

TEST(XMReader, EmptyPatternWithPackedSizeZero) {
  Song song;
  song.Patterns[0].Rows = 64;
  std::vector<uint8_t> bytes = BuildXM(song);
  // Replace the packed cells by a packed size of 0.
  const size_t header = 336;
  // The pattern header starts at 336, after 60 fixed bytes and a 276-byte header block. Within it
  // the row count is at offset 5 and the packed size at 7, and its 9 bytes end there.
  PutLittle(bytes, header + 7, 0, 2);
  // Cutting here matters: cells left in place would be taken for whatever follows the pattern.
  bytes.resize(header + 9);
  StandaloneModule module;
  module.Load(bytes);
  EXPECT_EQ(module->Patterns[0]->Rows, 64);
  EXPECT_EQ(module->Patterns[0]->GetNote(10, 3), TVexoXMPatternNote{});
}

TEST(XMReader, Version0102And0103Layouts) {
  // Both versions store the instrument headers ahead of the patterns and the sample data after
  // them; 0x0102 also keeps the row count in a single byte. A reader that takes the later order
  // would find neither the note nor the samples.
  for (uint16_t version : {0x0102, 0x0103}) {
    Song song;
    song.Version = version;
    song.Patterns[0].Rows = 8;
    song.Patterns[0].Set(7, 3, {60, 1, 0, 0, 0});
    song.Instruments.push_back(SimpleInstrument({1, 2, 3}));
    song.Instruments.push_back(SimpleInstrument({-4, 5}));
    StandaloneModule module;
    module.LoadXM(song);
    EXPECT_EQ(module->Patterns[0]->Rows, 8) << version;
    EXPECT_EQ(module->Patterns[0]->GetNote(7, 3).Note, 60) << version;
    // The second instrument is checked because its data is found only if the first one's three
    // bytes were consumed exactly.
    const TVexoXMSample& second = *module->Instruments[2]->Samples[0];
    ASSERT_EQ(second.Length, 2);
    // 8-bit values are held scaled by 256, so -4 becomes -1024.
    EXPECT_EQ(second.Data[0], -4 * 256);
    EXPECT_EQ(second.Data[1], 5 * 256);
  }
}

TEST(XMReader, SampleHeaderAndLoopRules) {
  struct Case {
    const char* Name;
    modwriter::Sample Input;
    int32_t Length, LoopStart, LoopLength;
    bool Loop, PingPong;
  };
  auto make = [](int frames, bool sixteen, bool stereo, int type, int loopStart, int loopLength) {
    Sample s;
    // Stereo needs two values per frame: 100 frames of 16-bit stereo take 100 * 2 * 2 = 400 bytes,
    // yet Length must come back as 100. Zeros will do, as this test looks at the header alone.
    s.Values.assign(static_cast<size_t>(frames * (stereo ? 2 : 1)), 0);
    s.Sixteen = sixteen, s.Stereo = stereo, s.LoopType = type, s.LoopStart = loopStart,
    s.LoopLength = loopLength;
    return s;
  };
  // A loop is cut to what follows its start, 120 - 100 = 20, and one without length is switched
  // off but keeps its start.
  const Case cases[] = {
      {"loop cut at the end", make(120, false, false, 1, 100, 50), 120, 100, 20, true, false},
      {"loop length 0", make(120, false, false, 1, 100, 0), 120, 100, 0, false, false},
      // Lengths compare unsigned: 120 - 130 wraps, harmless without a loop.
      {"loop start beyond", make(120, false, false, 1, 130, 5), 120, 130, -10, false, false},
      {"16-bit stereo 400 bytes", make(100, true, true, 2, 10, 20), 100, 10, 20, true, true},
      {"type 3 is ping-pong", make(50, false, false, 3, 0, 10), 50, 0, 10, true, true},
  };
  for (const Case& c : cases) {
    Sample sample = c.Input;
    // The negative finetune and relative note show that these bytes are read as signed.
    sample.Volume = 80, sample.Finetune = -3, sample.Panning = 40, sample.RelativeNote = -12,
    sample.Name = " s ";
    StandaloneModule module;
    module.LoadXM(OneSampleSong(sample));
    const TVexoXMSample& s = *module->Instruments[1]->Samples[0];
    EXPECT_EQ(s.Length, c.Length) << c.Name;
    EXPECT_EQ(s.LoopStart, c.LoopStart) << c.Name;
    EXPECT_EQ(s.LoopLength, c.LoopLength) << c.Name;
    EXPECT_EQ(s.Loop, c.Loop) << c.Name;
    EXPECT_EQ(s.PingPong, c.PingPong) << c.Name;
    EXPECT_EQ(s.Volume, 80) << c.Name;  // stored unchanged, even above 64
    EXPECT_EQ(s.Finetune, -3);
    EXPECT_EQ(s.Panning, 40);
    EXPECT_EQ(s.RelativeNote, -12);
    EXPECT_EQ(s.Name, "s");
    EXPECT_EQ(s.HasPanning, 1);
  }
}

TEST(XMReader, SampleDecoding) {
  struct Case {
    const char* Name;
    bool Sixteen, Stereo;
    uint8_t Reserved;
    std::vector<uint8_t> Bytes;
    std::vector<int32_t> Values;
    int32_t Length;
  };
  // The first 16 bytes are a table of signed steps, and each nibble after them, low one first,
  // picks the step to add. Nibbles 1, 2 and 15 pick 1, 2 and -1, so the running sum is 1, 3, 2, or
  // 256, 768, 512 once scaled.
  std::vector<uint8_t> adpcm = {0, 1, 2, 3, 4, 5, 6, 7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  adpcm.insert(adpcm.end(), {0x21, 0x0F});  // nibbles 1, 2, 15, 0
  // Samples are stored as differences that wrap at their own width: 1, 1, 254 sums to 1, 2, 256,
  // and the last becomes 0. Stereo data holds one whole channel after the other, each with its own
  // sum, and is interleaved when read: 1, 1 and 2, 2 give 1, 2 and 2, 4, stored as 1, 2, 2, 4
  // times 256.
  const Case cases[] = {
      {"8-bit mono delta", false, false, 0, {1, 1, 254}, {256, 512, 0}, 3},
      {"8-bit stereo halves", false, true, 0, {1, 1, 2, 2}, {256, 512, 512, 1024}, 2},
      {"16-bit mono delta", true, false, 0, {0x00, 0x01, 0xFF, 0xFF}, {256, 255}, 2},
      {"16-bit stereo quarters", true, true, 0, {1, 0, 2, 0, 3, 0, 4, 0}, {1, 3, 3, 7}, 2},
      {"16-bit of one byte decodes nothing", true, false, 0, {9}, {}, 0},
      {"adpcm of 3 values drops the last nibble", false, false, 0xAD, adpcm, {256, 768, 512}, 3},
  };
  for (const Case& c : cases) {
    Sample sample;
    sample.Sixteen = c.Sixteen, sample.Stereo = c.Stereo, sample.Reserved = c.Reserved,
    sample.RawBytes = c.Bytes;
    // Three values need two bytes of nibbles, so the data takes 16 + 2 = 18 bytes although the
    // header says 3.
    if (c.Reserved == 0xAD) sample.LengthOverride = 3;  // the header counts values, not bytes
    std::vector<uint8_t> bytes = BuildXM(OneSampleSong(sample));
    StandaloneModule module;
    module.Load(bytes);
    const TVexoXMSample& s = *module->Instruments[1]->Samples[0];
    EXPECT_EQ(s.Length, c.Length) << c.Name;
    // An empty Values list checks nothing here, so the one-byte case rests on Length being 0.
    for (size_t i = 0; i < c.Values.size(); ++i)
      EXPECT_EQ(s.Data[i], c.Values[i]) << c.Name << " value " << i;
  }
}

TEST(XMReader, InstrumentAndEnvelopes) {
  Song song;
  Instrument instrument = SimpleInstrument({1});
  instrument.Name = "lead";
  instrument.SampleMap[47] = 0;
  instrument.Fadeout = 1234;
  instrument.VibratoType = 2, instrument.VibratoSweep = 10, instrument.VibratoDepth = 8,
  instrument.VibratoRate = 4;
  // All three flags are set in the file, so the zeros expected below show that the reader itself
  // clears Sustain and Loop when their points make no sense.
  instrument.VolumeEnvelope = {{{0, 64}, {10, 32}, {300, 16}, {20, 0}}, 13, 3, 3, true, true, true};
  instrument.PanningEnvelope = {{{0, 32}, {5, 40}}, 0, 0, 1, true, false, true};
  song.Instruments.push_back(instrument);
  StandaloneModule module;
  module.LoadXM(song);
  const TVexoXMInstrument& i = *module->Instruments[1];
  EXPECT_EQ(i.Name, "lead");
  EXPECT_EQ(i.Fadeout, 1234);
  EXPECT_EQ(i.VibratoType, 2);
  EXPECT_EQ(i.VibratoSweep, 10);
  EXPECT_EQ(i.VibratoDepth, 8);
  EXPECT_EQ(i.VibratoRate, 4);
  const TVexoXMEnvelope& volume = i.VolumeEnvelope;
  EXPECT_EQ(volume.NumPoints, 4);
  // The last tick is stored as 20, which lies before 300. It is raised in steps of 256 until the
  // order is right: 276 is still too early, 532 is not.
  const int32_t ticks[4] = {0, 10, 300, 532};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(volume.Points[k].Tick, ticks[k]) << k;
  EXPECT_EQ(volume.Points[1].Value, 32);
  EXPECT_EQ(volume.Enabled, 1);
  EXPECT_EQ(volume.Sustain, 0);  // sustain point 13 is beyond the points
  EXPECT_EQ(volume.Loop, 0);     // loop start 3 = loop end 3
  // A loop from point 0 to point 1 spans something, so it stays on, unlike the volume envelope's.
  EXPECT_EQ(i.PanningEnvelope.Loop, 1);
  EXPECT_EQ(i.PanningEnvelope.Points[1].Value, 40);
}

TEST(XMReader, Chunks) {
  Song song;
  song.Channels = 3;
  // A lone carriage return is the line break inside the file; the module's comment gets the pair
  // \r\n.
  Chunk text{"text", {'a', 13, 'b'}};
  // 4896 is the size the reader accepts; one byte less is covered by
  // MidiChunkOfWrongSizeIsSkipped.
  Chunk midi{"MIDI", MidiPayload(4896, 'Q')};
  Chunk names{"PNAM", std::vector<uint8_t>(64, ' ')};
  // Pattern names take 32 bytes each, so offset 32 belongs to pattern 1. Its leading and trailing
  // spaces are trimmed.
  std::memcpy(names.Payload.data() + 32, " second", 7);
  Chunk channelNames{"CNAM", std::vector<uint8_t>(40, 0)};
  // Channel names take 20 bytes each, which puts this one on channel 1.
  std::memcpy(channelNames.Payload.data() + 20, "bass", 4);
  // Four little-endian 32-bit slots, one per channel, in a song of three channels: the fourth has
  // to be ignored.
  Chunk plugins{"CHFX", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}};
  Chunk fx{"FX07", {9, 8, 7}};
  Chunk eq{"EQFX", {1, 2}};
  Chunk stop{"FX7A", {5}};
  Chunk unseen{"MODU", {6}};
  // The order counts: FX7A ends the scan, so the chunk meant to stay unread must come after it and
  // all the others before.
  song.Chunks = {text, midi, names, channelNames, plugins, fx, eq, stop, unseen};
  StandaloneModule module;
  module.LoadXM(song);
  EXPECT_EQ(module->Comment, std::string("a\r\nb"));
  EXPECT_EQ(module->MidiConfigEmbedded, 1);
  EXPECT_EQ(module->MidiConfig.GlobalMacros[0][0], 'Q');
  // Zero here means the chunk replaced the built-in macro, which would otherwise start with 'F'.
  EXPECT_EQ(module->MidiConfig.ParameterMacros[0][0], 0);
  EXPECT_EQ(module->Patterns[1]->Name, "second");
  EXPECT_EQ(module->Channels[1]->Name, "bass");
  EXPECT_EQ(module->Channels[2]->PluginSlot, 3);
  EXPECT_EQ(module->Channels[3]->PluginSlot, 0);  // beyond ChannelCount
  ASSERT_EQ(module->FxData[7].GetSize(), 3);
  // The stream is left at its start, ready to be read.
  EXPECT_EQ(module->FxData[7].GetPosition(), 0);
  EXPECT_EQ(module->FxData[7].Data[2], 7);
  EXPECT_EQ(module->EqfxData.GetSize(), 2);
  EXPECT_EQ(module->ModuData.GetSize(), 0);  // after FX7A: the scan had ended
}

TEST(XMReader, MidiChunkOfWrongSizeIsSkipped) {
  Song song;
  // The MIDI payload is one byte short, and the unknown id that follows stops the scan before
  // EQFX.
  song.Chunks = {{"MIDI", MidiPayload(4895, 'Q')}, {"ABCD", {1}}, {"EQFX", {1}}};
  StandaloneModule module;
  module.LoadXM(song);
  EXPECT_EQ(module->MidiConfigEmbedded, 0);
  // The built-in macro is still in place, so nothing of the short payload was copied.
  EXPECT_EQ(std::string(module->MidiConfig.ParameterMacros[0]), "F0F000z");
  EXPECT_EQ(module->EqfxData.GetSize(), 0);  // "ABCD" ended the scan
}

TEST(XMReader, HugeChunkSizeEndsTheScan) {
  Song song;
  Chunk chunk{"EQFX", {1, 2, 3}};
  // A 32-bit sum would lead back to this same chunk and the scan would never finish. The payload
  // is also limited to the three bytes the file really holds.
  chunk.SizeOverride = 0xFFFFFFF8;  // start + 8 + size wraps to start in 32 bits
  song.Chunks = {chunk};
  StandaloneModule module;
  module.LoadXM(song);
  EXPECT_EQ(module->EqfxData.GetSize(), 3);
}

TEST(XMReader, Failures) {
  Song good;
  good.Instruments.push_back(SimpleInstrument({1, 2}));
  const std::vector<uint8_t> bytes = BuildXM(good);
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Reason;  // a part of LoadError's sentence
  };
  // A file cut after its header loads what is there (DamagedModules); one cut inside the
  // header is no module.
  std::vector<Case> cases = {
      {"shorter than the header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 335),
       "shorter than a module header (335 bytes)"},
  };
  for (const Case& c : cases) {
    StandaloneModule module;
    // Set beforehand so that the empty name below proves the failed load cleared the module.
    module->Name = "old";
    EXPECT_FALSE(module->LoadFromMemory(c.Bytes.data(), c.Bytes.size())) << c.Name;
    EXPECT_NE(module->LoadError().find(c.Reason), std::string::npos) << c.Name << ": " << module->LoadError();
    EXPECT_EQ(module->Playable, 0) << c.Name;
    EXPECT_EQ(module->Name, "") << c.Name;
    EXPECT_EQ(module->Instruments[1], nullptr) << c.Name;
  }
}

// Files beyond the model's limits are refused, leaving the module cleared.
TEST(XMReader, RefusesWhatTheModelCannotHold) {
  Song song;
  // One more than the 256 patterns a module can hold.
  song.Patterns.assign(257, Pattern{});
  std::vector<uint8_t> tooManyPatterns = BuildXM(song);

  Song samples;
  Instrument many;
  many.Samples.assign(257, Sample{});
  samples.Instruments.push_back(many);
  std::vector<uint8_t> tooManySamples = BuildXM(samples);

  Song points;
  Instrument instrument = SimpleInstrument({1});
  instrument.VolumeEnvelope.Points = {{0, 64}, {1, 0}};
  // The file declares 13 points though just two are given, so it is the declared count that must
  // be refused, before it is used to fill 12 places.
  instrument.VolumeEnvelope.CountOverride = 13;
  points.Instruments.push_back(instrument);
  std::vector<uint8_t> tooManyPoints = BuildXM(points);

  // The cases point at the byte vectors above to avoid copying them, so those must outlive this
  // table.
  const std::pair<const std::vector<uint8_t>*, const char*> cases[] = {
      {&tooManyPatterns, "257 patterns, more than 256"},
      {&tooManySamples, "instrument 1: it has 257 samples, more than 256"},
      {&tooManyPoints, "instrument 1: an envelope has 13 points, more than 12"},
  };
  for (const auto& [bytes, reason] : cases) {
    StandaloneModule module;
    EXPECT_FALSE(module->LoadFromMemory(bytes->data(), bytes->size()));
    EXPECT_NE(module->LoadError().find(reason), std::string::npos) << module->LoadError();
    EXPECT_EQ(module->Playable, 0);
    EXPECT_EQ(module->Instruments[1], nullptr);
  }
}

// A sample is no longer than the bytes the file holds; the loop is fitted to what remains.
TEST(XMReader, SampleCutAtTheEndOfTheBlock) {
  Sample sample;
  sample.RawBytes = {1, 1, 1, 1};
  // Four bytes are present, so Length becomes 4 whatever the header claims. The sums run 1, 2, 3,
  // 4, which makes the last value 4 * 256 = 1024, and the loop from 2 keeps 4 - 2 = 2 frames.
  sample.LengthOverride = 0x7FFFFFF0;
  sample.LoopType = 1;
  sample.LoopStartOverride = 2;
  sample.LoopLengthOverride = 0x10000;
  StandaloneModule module;
  module.LoadXM(OneSampleSong(sample));
  const TVexoXMSample& s = *module->Instruments[1]->Samples[0];
  EXPECT_EQ(s.Length, 4);
  EXPECT_EQ(s.Data[3], 1024);
  EXPECT_EQ(s.LoopStart, 2);
  EXPECT_EQ(s.LoopLength, 2);
  EXPECT_EQ(s.Loop, 1);
}

// Rows without data cost no memory: a pattern of 65535 empty rows reads as empty cells.
TEST(XMReader, LongEmptyPatternNeedsNoCells) {
  Song song;
  song.Channels = 32;
  std::vector<uint8_t> bytes = BuildXM(song);
  // With 32 channels these rows would need 65535 * 32 = 2097120 cells. Notes stays empty instead,
  // so GetNote has to answer for rows that have no storage behind them.
  PutLittle(bytes, 336 + 5, 65535, 2);  // rows
  PutLittle(bytes, 336 + 7, 0, 2);      // packed size
  bytes.resize(336 + 9);
  StandaloneModule module;
  module.Load(bytes);
  EXPECT_EQ(module->Patterns[0]->Rows, 65535);
  EXPECT_TRUE(module->Patterns[0]->Notes.empty());
  EXPECT_EQ(module->Patterns[0]->GetNote(65000, 31), TVexoXMPatternNote{});
}

TEST(XMReader, NonXMGoesToTheModReader) {
  // 400 bytes are enough for an XM header, so this is turned down for its content and not for its
  // length.
  std::vector<uint8_t> bytes(400, 0);
  StandaloneModule module;
  EXPECT_FALSE(module->LoadFromMemory(bytes.data(), bytes.size()));  // not a MOD either
  EXPECT_NE(module->LoadError().find("neither XM nor a MOD"), std::string::npos) << module->LoadError();
  Song song;
  song.Channels = 256;  // an XM with more than 255 channels is handed on too
  std::vector<uint8_t> xm = BuildXM(song);
  // The same module is used again on purpose: each load must replace the error text of the one
  // before.
  EXPECT_FALSE(module->LoadFromMemory(xm.data(), xm.size()));
  EXPECT_EQ(module->LoadError(), "the XM header counts 256 channels, more than 255");
  module.LoadXM(Song{});
  EXPECT_EQ(module->LoadError(), "") << "cleared by the successful load";
}

TEST(XMReader, ResourceThatDoesNotExistLeavesTheModuleAlone) {
  StandaloneModule module;
  module.LoadXM(Song{});
  // Changed after loading, so the name would be lost if the failed call cleared or reloaded the
  // module. LoadFromMemory does clear on failure; a resource that is not found must be noticed
  // before anything is touched.
  module->Name = "kept";
  EXPECT_FALSE(module->LoadFromResource("no such resource"));
  EXPECT_EQ(module->LoadError(), "the program holds no resource named \"no such resource\"");
  EXPECT_EQ(module->Name, "kept");
  EXPECT_EQ(module->Playable, 1);
}
