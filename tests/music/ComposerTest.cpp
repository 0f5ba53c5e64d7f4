// The composer: what score constructs become as XM cells, score errors with their lines, and
// the written file as our own player reads it.
#include <gtest/gtest.h>

#include <string>

#include "player/VexoXM.h"
#include "tools/xmcompose/Arranger.h"
#include "tools/xmcompose/ScoreParser.h"

namespace {

using xmcompose::Cell;

// Put in front of the orders by Compose. Instruments are numbered from 1 in this order, which is
// where the 3 for arp or 8 for crash in the expected cells comes from. The tune fills the 64 rows
// of an order: a bar of 4 + 4 + 8, a rest of 16 and a note of 32.
const char* const Instruments = R"(
instrument lead  wave=pulse25 env=0:64,10:40 sustain=1 fadeout=300
instrument echo  wave=pulse25
instrument arp   wave=pulse50
instrument bass  wave=bass
instrument pad   wave=pad
instrument kick  wave=kick
instrument hat   wave=hat
instrument crash wave=crash
chords amf = Am F
chords c7 = C7
bassline roots = R.O-5-------3-7r
drums beat
  kick x...X...9.......
  hat  ..x...x...x...x.
melody tune
  A4/4 C5^ E5/8~ | -/16 | C5/32!
)";

// Check Ok before calling At: it indexes without bounds checks, and a failed song may have no
// patterns.
struct Song {
  xmcompose::XMSong Xm;
  std::string Error;
  bool Ok = false;
  const Cell& At(int32_t order, int32_t row, int32_t channel) const {
    // An order is looked up through the order list, as several orders can share a pattern; the
    // cells lie row by row.
    return Xm.Patterns[Xm.Orders[order]].Cells[static_cast<size_t>(row) * xmcompose::ChannelCount + channel];
  }
};

// The && stops at the first stage that fails, so Error holds that stage's message.
Song Compose(const std::string& orders) {
  Song song;
  xmcompose::Score score;
  song.Ok = xmcompose::ParseScore(std::string(Instruments) + orders, score, song.Error) &&
            xmcompose::Arrange(score, song.Xm, song.Error);
  return song;
}

// The XM volume column stores "set volume" 0 to 64 as 0x10 to 0x50, so 40 becomes 0x38.
constexpr uint8_t Vol(int v) {
  return static_cast<uint8_t>(0x10 + v);
}

TEST(ComposerTest, NoteNames) {
  // MIDI numbers, 12 * (octave + 1) + semitone: F#3 is 48 + 6 = 54. A result of -1 means the name
  // is refused, as for a missing octave.
  const std::pair<const char*, int32_t> cases[] = {{"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb5", 82},
                                                   {"C0", 12}, {"H4", -1}, {"C", -1},   {"C9", -1}};
  for (const auto& [text, midi] : cases) EXPECT_EQ(xmcompose::ParseNoteName(text), midi) << text;
}

TEST(ComposerTest, ConstructsBecomeCells) {
  // Order 1 keeps only the lead, to show what happens to voices that lose their part.
  Song s = Compose(
      "order 0: lead=tune@40 echo=@20 arp=amf:8@30 bass=amf:roots@50 pad=c7@25 drums=beat@32 crash\n"
      "order 1: lead=tune+12\n");
  ASSERT_TRUE(s.Ok) << s.Error;
  struct Case {
    const char* What;
    int Order, Row, Channel;
    Cell Expected;
  };
  // A cell is note, instrument, volume, effect and parameter. XM notes are MIDI numbers minus 11,
  // so A4 (69) is 58, and 97 is key off. Two chords share 64 rows, so F starts at row 32.
  // Parameter 0x37 adds 3 and 7 semitones for a minor chord, 0x47 adds 4 and 7 for a major one.
  // The bass line repeats every 16 rows: row 46 is its step 14, the seventh.
  const Case cases[] = {
      {"melody note (A4 = XM 58)", 0, 0, xmcompose::LeadChannel, {58, 1, Vol(40), 0, 0}},
      {"glide onto C5", 0, 4, xmcompose::LeadChannel, {61, 1, Vol(40), 0x3, 0x40}},
      {"glide keeps going", 0, 5, xmcompose::LeadChannel, {0, 0, 0, 0x3, 0}},
      {"vibrato on a held note", 0, 12, xmcompose::LeadChannel, {0, 0, 0, 0x4, 0x53}},
      {"rest releases", 0, 16, xmcompose::LeadChannel, {97, 0, 0, 0, 0}},
      {"accent is louder", 0, 32, xmcompose::LeadChannel, {61, 1, Vol(48), 0, 0}},
      {"echo three rows later", 0, 3, xmcompose::EchoChannel, {58, 1, Vol(20), 0, 0}},
      {"arpeggio of A minor (A3)", 0, 0, xmcompose::ArpChannel, {46, 3, Vol(30), 0x0, 0x37}},
      {"arpeggio retriggers", 0, 8, xmcompose::ArpChannel, {46, 3, Vol(30), 0x0, 0x37}},
      {"arpeggio of F major", 0, 33, xmcompose::ArpChannel, {0, 0, 0, 0x0, 0x47}},
      {"bass root A1", 0, 0, xmcompose::BassChannel, {22, 4, Vol(50), 0, 0}},
      {"bass stop", 0, 1, xmcompose::BassChannel, {97, 0, 0, 0, 0}},
      {"bass octave", 0, 2, xmcompose::BassChannel, {34, 4, Vol(50), 0, 0}},
      {"bass fifth", 0, 4, xmcompose::BassChannel, {29, 4, Vol(50), 0, 0}},
      {"bass third", 0, 12, xmcompose::BassChannel, {25, 4, Vol(50), 0, 0}},
      {"bass seventh of F (a flat seventh)", 0, 46, xmcompose::BassChannel, {40, 4, Vol(50), 0, 0}},
      {"soft bass root", 0, 15, xmcompose::BassChannel, {22, 4, Vol(30), 0, 0}},
      {"pad: the seventh Bb3 lowest", 0, 0, xmcompose::PadChannel0, {47, 5, Vol(25), 0, 0}},
      {"pad: the root C4", 0, 0, xmcompose::PadChannel1, {49, 5, Vol(25), 0, 0}},
      {"pad: the third E4 on top", 0, 0, xmcompose::PadChannel2, {53, 5, Vol(25), 0, 0}},
      {"kick", 0, 0, xmcompose::KickChannel, {49, 6, Vol(24), 0, 0}},
      {"kick accent", 0, 4, xmcompose::KickChannel, {49, 6, Vol(32), 0, 0}},
      {"kick digit level", 0, 8, xmcompose::KickChannel, {49, 6, Vol(31), 0, 0}},
      {"hat", 0, 2, xmcompose::HatChannel, {49, 7, Vol(24), 0, 0}},
      {"crash", 0, 0, xmcompose::CrashChannel, {49, 8, Vol(52), 0, 0}},
      {"transposed melody", 1, 0, xmcompose::LeadChannel, {70, 1, Vol(48), 0, 0}},
      {"no echo where the next order has none", 1, 3, xmcompose::EchoChannel, {0, 0, 0, 0, 0}},
      {"a voice without a part is released", 1, 0, xmcompose::BassChannel, {97, 0, 0, 0, 0}},
  };
  // EXPECT rather than ASSERT, so one run lists each wrong cell by name.
  for (const Case& c : cases) EXPECT_EQ(s.At(c.Order, c.Row, c.Channel), c.Expected) << c.What;
}

TEST(ComposerTest, PadVoicesAreSortedAndHeldTonesRingOn) {
  Song s = Compose("order 0-2: pad=amf\n");
  ASSERT_TRUE(s.Ok) << s.Error;
  // A minor voiced in F#3..F4: A3 C4 E4; F major: A3 C4 F4, so only the top voice moves.
  EXPECT_EQ(s.At(0, 0, xmcompose::PadChannel0).Note, 46);
  EXPECT_EQ(s.At(0, 0, xmcompose::PadChannel1).Note, 49);
  EXPECT_EQ(s.At(0, 0, xmcompose::PadChannel2).Note, 53);
  // Note 0 starts nothing new, so the A3 from row 0 sounds on into the F chord.
  EXPECT_EQ(s.At(0, 32, xmcompose::PadChannel0).Note, 0);
  // E4 to F4 is one semitone, 53 to 54.
  EXPECT_EQ(s.At(0, 32, xmcompose::PadChannel2).Note, 54);
  EXPECT_EQ(s.At(1, 0, xmcompose::PadChannel2).Note, 53) << "back to A minor";
  EXPECT_EQ(s.At(1, 0, xmcompose::PadChannel0).Note, 0) << "A3 still rings";
  // Order 0 has to start all three voices, while order 1 begins with A3 already sounding, so equal
  // score text still gives different cells. Order 2 begins in the same state as order 1.
  EXPECT_NE(s.Xm.Orders[0], s.Xm.Orders[1]);
  EXPECT_EQ(s.Xm.Orders[1], s.Xm.Orders[2]) << "identical orders share one pattern";
}

// These texts are parsed without the shared instruments, so their line numbers count from the text
// itself.
TEST(ComposerTest, ErrorsNameTheirLine) {
  struct Case {
    const char* Score;
    const char* Error;
  };
  // The line named depends on the error: a bar of the wrong length reports its own line, a melody
  // of the wrong total length the line of its heading, and an unknown name the order that uses it.
  const Case cases[] = {
      {"speed 6\nfrobnicate\n", "line 2: unknown keyword 'frobnicate'"},
      {"chords x = Am Hm\n", "line 1: unknown chord 'Hm'"},
      {"chords x = Am F C\n", "line 1: a progression has 1, 2, 4 or 8 chords"},
      {"\nmelody m\n  C4/16 | C4/8 |\n", "line 3: bar of 8 rows, not 16"},
      {"melody m\n  C4/16\n", "line 1: melody 'm' lasts 16 rows, not 64"},
      {"bassline b = R..\n", "line 1: a bass line has 16 steps"},
      {"drums d\n  kick x...\n", "line 2: a drum line is INSTRUMENT and 16 steps"},
      {"instrument a wave=organ\n", "line 1: unknown wave 'organ'"},
      {"instrument a wave=saw env=0:64,0:10\n", "line 1: envelope ticks must rise"},
      {"order 1: pad=x\n", "line 1: orders must follow on from 0"},
      {"\n\norder 0: pad=nowhere\n", "line 3: unknown chords 'nowhere'"},
      {"order 0: lead=C4\n", "line 1: unknown melody 'C4'"},
      {"order 0: pad=x@99\n", "line 1: volume after '@' must be 0 to 64"},
      {"  C4\n", "line 1: indented line belongs to no drums or melody block"},
  };
  for (const Case& c : cases) {
    xmcompose::Score score;
    xmcompose::XMSong song;
    std::string error;
    // Parsing and arranging are chained because either may be the stage that finds the mistake.
    const bool ok = xmcompose::ParseScore(c.Score, score, error) && xmcompose::Arrange(score, song, error);
    EXPECT_FALSE(ok) << c.Score;
    EXPECT_EQ(error, c.Error) << c.Score;
  }
}

// A round trip through bytes: the header values, instrument slots and sample settings must survive
// both the writer and the player's loader.
TEST(ComposerTest, WrittenFileLoadsInOurPlayer) {
  Song s = Compose("speed 5\ntempo 140\nrestart 1\norder 0-2: lead=tune drums=beat pad=amf\n");
  ASSERT_TRUE(s.Ok) << s.Error;
  const std::vector<uint8_t> bytes = xmcompose::WriteXM(s.Xm);
  TVexoXMModule module(nullptr);
  ASSERT_TRUE(module.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(module.ChannelCount, xmcompose::ChannelCount);
  EXPECT_EQ(module.InitialSpeed, 5);
  EXPECT_EQ(module.InitialTempo, 140);
  EXPECT_EQ(module.SongLength, 3);
  EXPECT_EQ(module.RestartPosition, 1);
  // Slots count from 1, so eight instruments leave slot 9 empty. This must hold before slot 1 is
  // dereferenced.
  ASSERT_TRUE(module.Instruments[8] && !module.Instruments[9]);
  const TVexoXMInstrument& lead = *module.Instruments[1];
  EXPECT_EQ(lead.Name, "lead");
  // One point for each pair in env=0:64,10:40.
  EXPECT_EQ(lead.VolumeEnvelope.NumPoints, 2);
  EXPECT_EQ(lead.Fadeout, 300);
  ASSERT_TRUE(lead.Samples[0]);
  EXPECT_TRUE(lead.Samples[0]->Loop);
  // At the 8363 Hz of C-4 a 256-frame cycle sounds at about 32.7 Hz; 36 semitones are three
  // octaves, and eight times that is about 261 Hz.
  EXPECT_EQ(lead.Samples[0]->RelativeNote, 36);  // a 256-frame cycle sounds middle C at C-4
}

}  // namespace
