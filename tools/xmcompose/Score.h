#pragma once
// The score as the composer reads it: instruments, chord progressions, bass lines, drum
// patterns, melodies and the order list that arranges them, before anything becomes XM cells.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace xmcompose {

struct EnvelopeDef {
  std::vector<std::pair<int32_t, int32_t>> Points;  // (tick, value 0..64)
  int32_t Sustain = -1;                             // point index, -1 = none
  int32_t LoopStart = -1, LoopEnd = -1;
};

struct InstrumentDef {
  std::string Name;
  std::string Wave;  // pulse12 pulse25 pulse50 saw triangle pad bass kick snare hat openhat crash
  int32_t Volume = 64;
  int32_t Pan = 128;
  EnvelopeDef VolumeEnvelope, PanEnvelope;
  int32_t Fadeout = 0;
  int32_t VibratoType = 0, VibratoSweep = 0, VibratoDepth = 0, VibratoRate = 0;
  int32_t Line = 0;
};

struct Chord {
  int32_t Root = 0;                // pitch class, 0 = C
  std::vector<int32_t> Intervals;  // semitones above the root, the root (0) first
};

struct Progression {
  std::vector<Chord> Chords;  // spread evenly over the 64 rows of an order
  int32_t Line = 0;
};

struct MelodyNote {
  int32_t Pitch = -1;  // MIDI note number, -1 = rest
  int32_t Rows = 1;
  bool Vibrato = false;  // '~': vibrato while the note is held
  bool Slide = false;    // '^': glide from the previous note instead of striking
  bool Accent = false;   // '!': a little louder
};

struct Melody {
  std::vector<MelodyNote> Notes;  // 64 rows in all
  int32_t Line = 0;
};

struct DrumPattern {
  std::vector<std::pair<std::string, std::string>> Voices;  // instrument, 16-step grid
  int32_t Line = 0;
};

// One role of an order: `role=value[@volume][/instrument]`.
struct RoleAssignment {
  std::string Value;
  int32_t Volume = -1;     // -1: the role's default
  std::string Instrument;  // empty: the role's default instrument
};

struct OrderDef {
  std::map<std::string, RoleAssignment> Roles;
  bool Crash = false;
  int32_t Line = 0;
};

struct Score {
  std::string SongName = "untitled";
  int32_t Speed = 6, Tempo = 125, Restart = 0, GlobalVolume = 64;
  std::vector<InstrumentDef> Instruments;
  std::map<std::string, Progression> Progressions;
  std::map<std::string, std::pair<std::string, int32_t>> BassLines;  // grid, line
  std::map<std::string, DrumPattern> Drums;
  std::map<std::string, Melody> Melodies;
  std::vector<OrderDef> Orders;
};

}  // namespace xmcompose
