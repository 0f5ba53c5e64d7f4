/*
 * Generates a repeatable test song in memory and can hand it to the module writer as XM bytes. Six
 * synthesised instruments come first, then four patterns whose cells refer to them by position,
 * then the order list. The patterns share one random generator passed by reference, so an added or
 * removed draw changes all the cells after it. The noise samples use a generator of their own,
 * which keeps the notes independent of them.
 */
#include "player/testsong/DenseSong.h"

#include <cmath>
#include <numbers>

namespace densesong {

namespace {

// A fixed pseudo-random sequence, so that the song is the same on every build.
struct Lcg {
  uint32_t State = 12345;
  uint32_t Next() {
    State = State * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped; results
    // lie in 0 .. 2^24 - 1.
    return State >> 8;
  }
};

// Wraps one sample as an instrument whose keys all map to sample 0. The name is copied before the
// sample is moved away.
modwriter::Instrument Make(modwriter::Sample sample, int fadeout = 0) {
  modwriter::Instrument instrument;
  instrument.Name = sample.Name;
  instrument.Samples.push_back(std::move(sample));
  instrument.SampleMap.fill(0);
  instrument.Fadeout = fadeout;
  return instrument;
}

// The list order is a contract with MakePattern, which uses role + 1 as the instrument number: the
// bass must stay first and the pluck sixth.
std::vector<modwriter::Instrument> Instruments() {
  constexpr double pi = std::numbers::pi;
  Lcg random;
  std::vector<modwriter::Instrument> list;

  modwriter::Sample bass;  // 16-bit saw, forward loop over the whole sample
  bass.Name = "bass";
  bass.Sixteen = true;
  // The loop joins without a jump in phase because 512 values are exactly eight periods of 64,
  // running from -28800 to 27900.
  for (int i = 0; i < 512; ++i) bass.Values.push_back((i % 64) * 900 - 28800);
  bass.LoopType = 1;
  bass.LoopStart = 0;
  bass.LoopLength = 512;
  list.push_back(Make(bass, 400));

  modwriter::Sample lead;  // 8-bit square, ping-pong loop
  lead.Name = "lead";
  for (int i = 0; i < 400; ++i) lead.Values.push_back(i % 50 < 25 ? 90 : -90);
  lead.LoopType = 2;
  lead.LoopStart = 100;
  lead.LoopLength = 300;
  modwriter::Instrument leadInstrument = Make(lead, 800);
  leadInstrument.VolumeEnvelope.Enabled = true;
  leadInstrument.VolumeEnvelope.SustainOn = true;
  leadInstrument.VolumeEnvelope.Points = {{0, 64}, {8, 40}, {40, 30}, {80, 0}};
  // An index into Points, counted from 0: the envelope holds at tick 40 with value 30, and the
  // last point takes it to 0 after key off.
  leadInstrument.VolumeEnvelope.Sustain = 2;
  list.push_back(leadInstrument);

  modwriter::Sample pad;  // 16-bit stereo sine pair, forward loop starting inside the sample
  pad.Name = "pad";
  pad.Sixteen = true;
  pad.Stereo = true;
  // Values are interleaved left, right, while loop points count frames. The loop of 900 frames
  // holds 9 left periods of 100 and 12 right periods of 75, so both sides wrap in phase.
  for (int i = 0; i < 1200; ++i) {
    pad.Values.push_back(static_cast<int>(20000 * std::sin(2 * pi * i / 100.0)));
    pad.Values.push_back(static_cast<int>(20000 * std::sin(2 * pi * i / 75.0)));
  }
  pad.LoopType = 1;
  pad.LoopStart = 300;
  pad.LoopLength = 900;
  list.push_back(Make(pad, 200));

  modwriter::Sample drum;  // 8-bit decaying noise, one shot
  drum.Name = "drum";
  for (int i = 0; i < 3000; ++i) {
    const double decay = std::exp(-i / 700.0);
    // The remainder is made signed before 127 is subtracted; in unsigned arithmetic the negative
    // half would wrap to huge values.
    drum.Values.push_back(static_cast<int>((static_cast<int>(random.Next() % 255) - 127) * decay));
  }
  list.push_back(Make(drum));

  modwriter::Sample hat;  // short 16-bit noise, one shot
  hat.Name = "hat";
  hat.Sixteen = true;
  for (int i = 0; i < 600; ++i) hat.Values.push_back(static_cast<int>(random.Next() % 40000) - 20000);
  list.push_back(Make(hat));

  modwriter::Sample pluck;  // 16-bit decaying triangle with a short forward loop at its end
  pluck.Name = "pluck";
  pluck.Sixteen = true;
  for (int i = 0; i < 2000; ++i) {
    const int phase = i % 40;
    const int tri = phase < 20 ? phase * 1500 - 15000 : (40 - phase) * 1500 - 15000;
    pluck.Values.push_back(static_cast<int>(tri * std::exp(-i / 1500.0)));
  }
  pluck.LoopType = 1;
  // The loop is the last 40-value period, where the decay has brought the peak of 15000 down to
  // roughly a quarter.
  pluck.LoopStart = 1960;
  pluck.LoopLength = 40;
  list.push_back(Make(pluck, 300));
  return list;
}

modwriter::Pattern MakePattern(int index, int channels, Lcg& random) {
  static const int scale[] = {0, 2, 3, 5, 7, 8, 10};
  modwriter::Pattern pattern;
  pattern.Rows = 64;
  for (int row = 0; row < 64; ++row) {
    for (int c = 0; c < channels; ++c) {
      const int role = c % 6;
      // Gives a note on each row, each second or each third: channel 1 in pattern 1 gets 3, so
      // rows 0, 3, 6 and so on.
      const int every = 1 + (c + index) % 3;
      modwriter::Cell cell;
      if (row % every == 0) {
        const int octave = role == 0 ? 2 : role == 3 || role == 4 ? 4 : 3 + (c / 6) % 2;
        const int degree = static_cast<int>((random.Next() + static_cast<uint32_t>(row * 7 + index)) % 7);
        // Notes count from 1 because 0 means no note; octave 2 with degree 0 gives 25, and the
        // highest result is 1 + 48 + 10 = 59.
        cell.Note = 1 + octave * 12 + scale[degree];
        cell.Instrument = role + 1;
        // The volume column sets a volume with 0x10 .. 0x50, meaning 0 .. 64.
        if (random.Next() % 4 == 0) cell.Volume = 0x10 + static_cast<int>(random.Next() % 65);
        if (random.Next() % 16 == 0) cell.Note = 97;  // key off now and then
      }
      // Effects repeat every 4 channels and roles every 6, so 12 channels cover all the pairings
      // that occur. A key off counts as a note here.
      switch (c % 4) {
        case 0:
          if (cell.Note) {
            cell.Effect = 8;  // panning
            cell.Parameter = static_cast<int>(random.Next() % 256);
          }
          break;
        case 1:
          cell.Effect = 4;  // vibrato
          cell.Parameter = 0x46;
          break;
        case 2:
          if (!cell.Note) {
            cell.Effect = 10;  // volume slide down
            cell.Parameter = 0x02;
          }
          break;
        case 3:
          cell.Effect = 35;  // filter cutoff through the default parameter macro
          cell.Parameter = 0x20 + static_cast<int>(random.Next() % 0x50);
          break;
      }
      if (cell.Note || cell.Effect) pattern.Set(row, c, cell);
    }
  }
  return pattern;
}

}  // namespace

modwriter::Song Build(int channels, int orders) {
  modwriter::Song song;
  song.Name = "dense song";
  song.Channels = channels;
  song.Speed = 6;
  song.Tempo = 125;
  song.Instruments = Instruments();
  Lcg random;
  song.Patterns.clear();
  for (int p = 0; p < 4; ++p) song.Patterns.push_back(MakePattern(p, channels, random));
  song.Orders.clear();
  // The first four orders play patterns 0 .. 3, later ones cycle through 1 .. 3: eight orders give
  // 0, 1, 2, 3, 2, 3, 1, 2.
  for (int o = 0; o < orders; ++o) song.Orders.push_back(static_cast<uint8_t>(o < 4 ? o : 1 + o % 3));
  return song;
}

std::vector<uint8_t> BuildXMFile(int channels, int orders) {
  return modwriter::BuildXM(Build(channels, orders));
}

}  // namespace densesong
