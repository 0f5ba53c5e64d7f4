// The arrangement rules: how chords become pad voicings, arpeggios and bass notes, how melodies
// become notes with slides, vibrato and an echo, and how drum grids become hits.
#include "tools/xmcompose/Arranger.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "platform/TextLines.h"
#include "tools/xmcompose/Synth.h"

namespace xmcompose {
namespace {

// Every order is arranged into one pattern of this many rows, which drum grids see as four
// quarters of 16 steps.
constexpr int32_t Rows = 64;
constexpr uint8_t ArpeggioEffect = 0x0, TonePortamentoEffect = 0x3, VibratoEffect = 0x4,
                  GlobalVolumeEffect = 0x10;
// The vibrato parameter holds the speed in its high digit (5) and the depth in its low digit (3).
constexpr uint8_t SlideSpeed = 0x40, VibratoParameter = 0x53;
constexpr int32_t DrumNote = 49;  // C-4: the drums play at their own rate

// A pitch moved by octaves into [low, low + 11].
int32_t IntoRange(int32_t pitch, int32_t low) {
  while (pitch < low) pitch += 12;
  while (pitch >= low + 12) pitch -= 12;
  // Only whole octaves are added or taken away, so the note name stays: with low 57, 72 becomes 60
  // and 50 becomes 62.
  return pitch;
}

// In the XM volume column 0x10 to 0x50 set volume 0 to 64. The clamp matters because higher bytes
// mean other commands; an accented 48 + 8 gives 0x48.
uint8_t VolumeByte(int32_t volume) {
  return static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
}

// Fills one pattern per order from the score's roles, then stores it or reuses an equal one.
// Sounding notes, pad pitches and late echoes outlive the pattern, so orders must be arranged in
// playing order. Methods that can fail put the message in Error and return false, null, -1 or an
// empty optional, and Run stops at the first failure.
class Arranger {
 public:
  Arranger(const Score& score, XMSong& song, std::string& error) : In(score), Out(song), Error(error) {}

  // Starts from an empty song, so nothing already in it survives; after a failure it holds the
  // instruments and the orders finished so far.
  bool Run() {
    Out = XMSong{};
    Out.Name = In.SongName;
    Out.Channels = ChannelCount;
    Out.Speed = In.Speed;
    Out.Tempo = In.Tempo;
    Out.Restart = In.Restart;
    for (const InstrumentDef& def : In.Instruments) Out.Instruments.push_back(MakeInstrument(def));
    for (size_t n = 0; n < In.Orders.size(); ++n) {
      Current = Pattern{};
      Current.Cells.assign(static_cast<size_t>(Rows) * ChannelCount, Cell{});
      if (!ArrangeOrder(In.Orders[n], n == 0)) return false;
      AddPattern();
    }
    return true;
  }

 private:
  const Score& In;
  XMSong& Out;
  std::string& Error;
  Pattern Current;
  // True while the last note written on a channel has had no key-off. It carries over from order
  // to order, which lets notes ring across pattern boundaries.
  std::array<bool, ChannelCount> Sounding{};
  // MIDI pitch per pad channel, indexed by channel number and only meaningful while that channel
  // is sounding.
  std::array<int32_t, ChannelCount> PadPitch{};
  std::vector<std::pair<int32_t, Cell>> EchoCarry;  // rows of the next order
  // Score line of the order being arranged, which Fail puts into its message.
  int32_t Line = 0;

  bool Fail(const std::string& message) {
    Error = platform::LineError(Line, message);
    return false;
  }

  // Cells are stored row by row. The row is not checked here, so callers must keep it within 0 to
  // 63.
  Cell& At(int32_t row, int32_t channel) {
    return Current.Cells[static_cast<size_t>(row) * ChannelCount + channel];
  }

  static XMInstrument MakeInstrument(const InstrumentDef& def) {
    XMInstrument inst;
    inst.Name = def.Name;
    inst.Sample = SynthesizeWave(def.Wave);
    // Volume and pan have to follow the synthesis, because that assignment replaces the whole
    // sample.
    inst.Sample.Volume = def.Volume;
    inst.Sample.Pan = def.Pan;
    inst.VolumeEnvelope = def.VolumeEnvelope;
    inst.PanEnvelope = def.PanEnvelope;
    inst.Fadeout = def.Fadeout;
    inst.VibratoType = def.VibratoType, inst.VibratoSweep = def.VibratoSweep;
    inst.VibratoDepth = def.VibratoDepth, inst.VibratoRate = def.VibratoRate;
    return inst;
  }

  // The result counts from 1, as cells do, where 0 means no instrument. If two instruments share a
  // name, the first wins.
  std::optional<uint8_t> InstrumentIndex(const std::string& name) {
    for (size_t i = 0; i < In.Instruments.size(); ++i)
      if (In.Instruments[i].Name == name) return static_cast<uint8_t>(i + 1);
    Fail("unknown instrument '" + name + "'");
    return std::nullopt;
  }

  // Takes a MIDI pitch from 12 to 107, which becomes XM note 1 to 96. The cell's effect is left
  // alone, so callers can set it separately.
  bool Note(int32_t row, int32_t channel, int32_t pitch, uint8_t instrument, int32_t volume) {
    const int32_t note = pitch - 11;  // MIDI 60 (middle C) is C-4, XM note 49
    if (note < 1 || note > 96) return Fail("note out of the XM range (C-0 to B-7)");
    Cell& cell = At(row, channel);
    cell.Note = static_cast<uint8_t>(note);
    cell.Instrument = instrument;
    cell.Volume = VolumeByte(volume);
    Sounding[channel] = true;
    return true;
  }

  // Writes nothing on a silent channel, and never replaces a note already in the cell with a
  // key-off.
  void Release(int32_t row, int32_t channel) {
    if (!Sounding[channel]) return;
    Cell& cell = At(row, channel);
    if (cell.Note == 0) cell.Note = KeyOff;
    Sounding[channel] = false;
    // Forgets the pitch, so that Pad strikes the tone again instead of treating it as held.
    if (channel >= PadChannel0 && channel <= PadChannel2) PadPitch[channel] = -1;
  }

  const Progression* FindProgression(const std::string& name) {
    auto found = In.Progressions.find(name);
    if (found == In.Progressions.end()) {
      Fail("unknown chords '" + name + "'");
      return nullptr;
    }
    return &found->second;
  }

  // "NAME:ARG" split.
  static std::pair<std::string, std::string> NameArgument(const std::string& value) {
    // Splits at the first colon: "am:8" gives "am" and "8", and a value without a colon gets an
    // empty argument.
    auto colon = value.find(':');
    if (colon == std::string::npos) return {value, ""};
    return {value.substr(0, colon), value.substr(colon + 1)};
  }

  bool Melody(const RoleAssignment& role, int32_t channel, const std::string& defaultInstrument,
              int32_t defaultVolume) {
    std::string name = role.Value;
    int32_t transpose = 0;
    // The first plus or minus starts the transposition in semitones, so melody names cannot
    // contain either: "theme-12" plays "theme" an octave lower.
    if (auto sign = name.find_first_of("+-"); sign != std::string::npos) {
      try {
        transpose = std::stoi(name.substr(sign));
      } catch (...) {
        return Fail("bad transposition in '" + name + "'");
      }
      name.erase(sign);
    }
    auto found = In.Melodies.find(name);
    if (found == In.Melodies.end()) return Fail("unknown melody '" + name + "'");
    auto instrument = InstrumentIndex(role.Instrument.empty() ? defaultInstrument : role.Instrument);
    if (!instrument) return false;
    // A negative role volume means that none was given.
    const int32_t volume = role.Volume >= 0 ? role.Volume : defaultVolume;
    int32_t row = 0;
    // A note still ringing from the previous order counts, so the first note here can slide from
    // it.
    bool havePrevious = Sounding[channel];
    for (const MelodyNote& note : found->second.Notes) {
      // A negative pitch is a rest: it releases the channel, and the next note has nothing to
      // slide from.
      if (note.Pitch < 0) {
        Release(row, channel);
        havePrevious = false;
      } else {
        if (!Note(row, channel, note.Pitch + transpose, *instrument, volume + (note.Accent ? 8 : 0)))
          return false;
        int32_t effectRow = row;
        if (note.Slide && havePrevious) {
          // With this effect the new note does not strike again; the sounding one glides to its
          // pitch. The slide covers at most three rows and never passes the note's end: a two-row
          // note at row 8 slides on rows 8 and 9.
          At(row, channel).Effect = TonePortamentoEffect;
          At(row, channel).Parameter = SlideSpeed;
          for (int32_t r = row + 1; r < std::min(row + 3, row + note.Rows); ++r)
            At(r, channel).Effect = TonePortamentoEffect;  // 300: keep sliding
          effectRow = row + 3;
        }
        if (note.Vibrato)
          for (int32_t r = std::max(effectRow, row + 4); r < row + note.Rows; ++r) {
            At(r, channel).Effect = VibratoEffect;
            At(r, channel).Parameter = VibratoParameter;
          }
        havePrevious = true;
      }
      row += note.Rows;
    }
    return true;
  }

  // Copies the lead column EchoDelayRows later, slides and vibrato included, so the lead must
  // already be written. Without an instrument of its own the echo keeps the lead's.
  void Echo(const RoleAssignment& role, std::optional<uint8_t> instrument) {
    const int32_t volume = role.Volume >= 0 ? role.Volume : 20;
    for (int32_t row = 0; row < Rows; ++row) {
      Cell cell = At(row, LeadChannel);
      if (cell.Note == 0 && cell.Effect == 0) continue;
      // Key-offs are copied as they are; only real notes take the echo's volume and instrument.
      if (cell.Note && cell.Note != KeyOff) {
        cell.Volume = VolumeByte(volume);
        if (instrument) cell.Instrument = *instrument;
      }
      // Rows past the end are kept for the next order, counted from its start. They land before
      // the first row this loop can write there, so the two never collide.
      const int32_t target = row + EchoDelayRows;
      if (target < Rows) {
        At(target, EchoChannel) = cell;
        if (cell.Note) Sounding[EchoChannel] = cell.Note != KeyOff;
      } else
        EchoCarry.emplace_back(target - Rows, cell);
    }
  }

  bool Arpeggio(const RoleAssignment& role) {
    auto [name, argument] = NameArgument(role.Value);
    const Progression* progression = FindProgression(name);
    if (!progression) return false;
    int32_t period = Rows;
    // Text that is not a number becomes 0 here and is refused like any other period out of range.
    if (!argument.empty() && !(period = std::atoi(argument.c_str()), period >= 1 && period <= Rows))
      return Fail("arpeggio retrigger period must be 1 to 64 rows");
    auto instrument = InstrumentIndex(role.Instrument.empty() ? "arp" : role.Instrument);
    if (!instrument) return false;
    const int32_t volume = role.Volume >= 0 ? role.Volume : 32;
    // Chords share the pattern evenly: four chords get 16 rows each. The count must divide 64, or
    // row / span would run past the last chord.
    const int32_t span = Rows / static_cast<int32_t>(progression->Chords.size());
    for (int32_t row = 0; row < Rows; ++row) {
      const Chord& chord = progression->Chords[row / span];
      const int32_t x = std::min(chord.Intervals[1], 15), y = std::min(chord.Intervals[2], 15);
      // Strikes at each chord change and every `period` rows; without a period only the chord
      // changes strike.
      if (row % span == 0 || row % period == 0)
        if (!Note(row, ArpChannel, IntoRange(chord.Root + 60, 57), *instrument, volume)) return false;
      At(row, ArpChannel).Effect = ArpeggioEffect;
      // The two digits are semitones above the root, each at most 15: a minor triad 0, 3, 7 gives
      // 0x37. The effect lasts for its own row only, so every row carries it.
      At(row, ArpChannel).Parameter = static_cast<uint8_t>(x << 4 | y);
    }
    return true;
  }

  bool Bass(const RoleAssignment& role) {
    auto [name, lineName] = NameArgument(role.Value);
    const Progression* progression = FindProgression(name);
    if (!progression) return false;
    auto grid = In.BassLines.find(lineName);
    if (grid == In.BassLines.end()) return Fail("unknown bassline '" + lineName + "'");
    auto instrument = InstrumentIndex(role.Instrument.empty() ? "bass" : role.Instrument);
    if (!instrument) return false;
    const int32_t volume = role.Volume >= 0 ? role.Volume : 44;
    const int32_t span = Rows / static_cast<int32_t>(progression->Chords.size());
    for (int32_t row = 0; row < Rows; ++row) {
      const Chord& chord = progression->Chords[row / span];
      // The 16-step line restarts with each chord: a 32-row chord plays it twice, an 8-row chord
      // only its first half.
      const char step = grid->second.first[(row % span) % 16];
      // Keeps the root within MIDI 33 to 44, so the bass stays low whatever the chord.
      const int32_t root = IntoRange(chord.Root + 36, 33);
      const auto& iv = chord.Intervals;
      int32_t pitch = -1, stepVolume = volume;
      switch (step) {
        case 'R':
          pitch = root;
          break;
        case 'r':
          // A softer root at six tenths of the volume: 44 becomes 26.
          pitch = root, stepVolume = volume * 6 / 10;
          break;
        case '3':
          pitch = root + iv[1];
          break;
        case '5':
          pitch = root + iv[2];
          break;
        case '7':
          // A chord without a fourth note gets a minor seventh, 10 semitones above the root.
          pitch = root + (iv.size() > 3 ? iv[3] : 10);
          break;
        case 'O':
          pitch = root + 12;
          break;
        case '.':
          Release(row, BassChannel);
          break;
        default:
          break;  // '-' holds
      }
      // The pitch is still -1 after a hold or a release, so no note is written.
      if (pitch >= 0 && !Note(row, BassChannel, pitch, *instrument, stepVolume)) return false;
    }
    return true;
  }

  bool Pad(const RoleAssignment& role) {
    const Progression* progression = FindProgression(role.Value);
    if (!progression) return false;
    auto instrument = InstrumentIndex(role.Instrument.empty() ? "pad" : role.Instrument);
    if (!instrument) return false;
    const int32_t volume = role.Volume >= 0 ? role.Volume : 30;
    const int32_t span = Rows / static_cast<int32_t>(progression->Chords.size());
    for (int32_t row = 0; row < Rows; row += span) {
      const Chord& chord = progression->Chords[row / span];
      const auto& iv = chord.Intervals;
      // Triads as they are; a four-note chord keeps root, third and its top note.
      std::array<int32_t, 3> tones = {chord.Root, chord.Root + iv[1], chord.Root + iv[iv.size() > 3 ? 3 : 2]};
      // Folding every tone into MIDI 54 to 65 and sorting keeps the voices close together. A minor
      // becomes 57, 60, 64 and F major 57, 60, 65, so between them only the top voice strikes
      // again.
      for (int32_t& tone : tones) tone = IntoRange(tone + 60, 54);
      std::sort(tones.begin(), tones.end());
      for (int32_t v = 0; v < 3; ++v) {
        const int32_t channel = PadChannel0 + v;
        if (Sounding[channel] && PadPitch[channel] == tones[v]) continue;  // a held tone rings on
        if (!Note(row, channel, tones[v], *instrument, volume)) return false;
        PadPitch[channel] = tones[v];
      }
    }
    return true;
  }

  // The wave decides the channel, not the instrument's name. Hat and openhat share one, so an open
  // hat cuts a closed one, and the later voice wins on a shared step.
  int32_t DrumChannel(const std::string& instrumentName) {
    for (const InstrumentDef& def : In.Instruments) {
      if (def.Name != instrumentName) continue;
      if (def.Wave == "kick") return KickChannel;
      if (def.Wave == "snare") return SnareChannel;
      if (def.Wave == "hat" || def.Wave == "openhat") return HatChannel;
      if (def.Wave == "crash") return CrashChannel;
      Fail("instrument '" + instrumentName + "' is not a drum");
      return -1;
    }
    Fail("unknown instrument '" + instrumentName + "'");
    return -1;
  }

  bool Drums(const RoleAssignment& role) {
    std::vector<std::string> names;
    for (size_t start = 0;;) {
      size_t comma = role.Value.find(',', start);
      names.push_back(role.Value.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // One name fills all four quarters of the pattern; four names give one to each.
    if (names.size() != 1 && names.size() != 4) return Fail("drums take one pattern or four");
    const int32_t volume = role.Volume >= 0 ? role.Volume : 64;
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      const std::string& name = names[names.size() == 1 ? 0 : quarter];
      auto found = In.Drums.find(name);
      if (found == In.Drums.end()) return Fail("unknown drums '" + name + "'");
      for (const auto& [instrumentName, grid] : found->second.Voices) {
        const int32_t channel = DrumChannel(instrumentName);
        if (channel < 0) return false;
        // DrumChannel has already found this name, so the index is there to dereference below.
        auto instrument = InstrumentIndex(instrumentName);
        for (int32_t step = 0; step < 16; ++step) {
          const char c = grid[step];
          if (c == '.') continue;
          // Digits are levels in steps of 7, up to 63 for '9'. The role's volume then scales them:
          // 'x' at volume 32 gives 48 * 32 / 64 = 24.
          const int32_t level = c == 'x' ? 48 : c == 'X' ? 64 : (c - '0') * 7;
          // Adding 11 cancels the 11 that Note subtracts, so the cell gets XM note 49.
          if (!Note(quarter * 16 + step, channel, DrumNote + 11, *instrument, level * volume / 64))
            return false;
        }
      }
    }
    return true;
  }

  // The order of steps matters: carried echoes come first, the lead before the echo that copies
  // it, and the crash after the drums, whose hit on row 0 it may replace.
  bool ArrangeOrder(const OrderDef& order, bool first) {
    Line = order.Line;
    auto role = [&](const char* name) -> const RoleAssignment* {
      auto found = order.Roles.find(name);
      return found == order.Roles.end() ? nullptr : &found->second;
    };
    // Late echoes are dropped when this order has no echo role; the channel is then released at
    // row 0 below.
    for (auto& [row, cell] : EchoCarry)
      if (role("echo")) {
        At(row, EchoChannel) = cell;
        if (cell.Note) Sounding[EchoChannel] = cell.Note != KeyOff;
      }
    EchoCarry.clear();

    if (auto* r = role("lead"); r && !Melody(*r, LeadChannel, "lead", 48)) return false;
    if (auto* r = role("echo")) {
      std::optional<uint8_t> instrument;
      if (!r->Instrument.empty() && !(instrument = InstrumentIndex(r->Instrument))) return false;
      Echo(*r, instrument);
    }
    if (auto* r = role("counter"); r && !Melody(*r, CounterChannel, "counter", 36)) return false;
    if (auto* r = role("arp"); r && !Arpeggio(*r)) return false;
    if (auto* r = role("bass"); r && !Bass(*r)) return false;
    if (auto* r = role("pad"); r && !Pad(*r)) return false;
    if (auto* r = role("drums"); r && !Drums(*r)) return false;
    if (order.Crash) {
      auto instrument = InstrumentIndex("crash");
      if (!instrument || !Note(0, CrashChannel, DrumNote + 11, *instrument, 52)) return false;
    }
    // A voice that has no part in this order stops at its start.
    const std::pair<const char*, std::vector<int32_t>> silenced[] = {
        {"lead", {LeadChannel}}, {"echo", {EchoChannel}}, {"counter", {CounterChannel}},
        {"arp", {ArpChannel}},   {"bass", {BassChannel}}, {"pad", {PadChannel0, PadChannel1, PadChannel2}}};
    for (const auto& [name, channels] : silenced)
      if (!role(name))
        for (int32_t channel : channels) Release(0, channel);
    // Only needed once, as the setting lasts. It sits on the crash channel because no role writes
    // effects there, and Note leaves the effect in place.
    if (first && In.GlobalVolume != 64) {
      At(0, CrashChannel).Effect = GlobalVolumeEffect;
      At(0, CrashChannel).Parameter = static_cast<uint8_t>(In.GlobalVolume);
    }
    return true;
  }

  // Equal patterns are stored once: orders A, B, A give two patterns and the order list 0, 1, 0.
  // List entries are single bytes, so indices must stay below 256.
  void AddPattern() {
    for (size_t i = 0; i < Out.Patterns.size(); ++i)
      if (Out.Patterns[i] == Current) {
        Out.Orders.push_back(static_cast<uint8_t>(i));
        return;
      }
    Out.Patterns.push_back(Current);
    Out.Orders.push_back(static_cast<uint8_t>(Out.Patterns.size() - 1));
  }
};

}  // namespace

// On false, `error` names the score line of the failing order and `song` is incomplete.
bool Arrange(const Score& score, XMSong& song, std::string& error) {
  return Arranger(score, song, error).Run();
}

}  // namespace xmcompose
