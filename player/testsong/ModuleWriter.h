#pragma once
// Builds XM and MOD module files in memory from a small description, so that every test
// states exactly the module it needs. For tests and benchmarks only: not part of the player library.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace modwriter {

struct Cell {
  int Note = 0;        // 1..96, 97 key off
  int Instrument = 0;  // 1..255
  int Volume = 0;      // volume-column byte
  int Effect = 0;      // XM numbering (0..35, 37)
  int Parameter = 0;
};

struct Pattern {
  int Rows = 64;
  bool Unpacked = false;                      // XM: write every cell as 5 plain bytes instead of packing it
  std::map<std::pair<int, int>, Cell> Cells;  // (row, channel) -> cell; others are empty

  Pattern& Set(int row, int channel, Cell cell) {
    Cells[{row, channel}] = cell;
    return *this;
  }
};

struct Envelope {
  std::vector<std::pair<int, int>> Points;  // (tick, value)
  int Sustain = 0, LoopStart = 0, LoopEnd = 0;
  bool Enabled = false, SustainOn = false, LoopOn = false;
  int CountOverride = -1;  // points count written to the file, when not Points.size()
};

struct Sample {
  std::string Name;
  std::vector<int> Values;  // frames (stereo: left, right interleaved); 8- or 16-bit range
  bool Sixteen = false;
  bool Stereo = false;
  int LoopType = 0;                   // 0 none, 1 forward, 2 ping-pong
  int LoopStart = 0, LoopLength = 0;  // frames
  int Volume = 64;
  int Finetune = 0;  // XM: signed byte; MOD: the nibble 0..15
  int Panning = 128;
  int RelativeNote = 0;
  // When not empty, written verbatim as the data (after the delta coding would be); the
  // header's byte length is then RawBytes.size() unless LengthOverride says otherwise.
  std::vector<uint8_t> RawBytes;
  int64_t LengthOverride = -1, LoopStartOverride = -1, LoopLengthOverride = -1;  // header bytes
  uint8_t Reserved = 0;                                                          // 0xAD marks ADPCM data
};

struct Instrument {
  std::string Name;
  std::vector<Sample> Samples;
  std::array<uint8_t, 96> SampleMap{};
  Envelope VolumeEnvelope, PanningEnvelope;
  int Fadeout = 0;
  int VibratoType = 0, VibratoSweep = 0, VibratoDepth = 0, VibratoRate = 0;
};

struct Chunk {
  std::string Id;  // four characters
  std::vector<uint8_t> Payload;
  int64_t SizeOverride = -1;
};

struct Song {
  std::string Name = "test song";
  int Channels = 4;
  std::vector<uint8_t> Orders = {0};
  int SongLengthOverride = -1;  // written instead of Orders.size()
  int Restart = 0;
  bool Linear = true;
  bool ExtendedFilterRange = false;
  int Speed = 6, Tempo = 125;
  uint16_t Version = 0x0104;
  std::vector<Pattern> Patterns = {Pattern{}};
  std::vector<Instrument> Instruments;
  std::vector<Chunk> Chunks;  // XM: trailing chunks
};

// An instrument with one 8-bit mono sample mapped to every note.
Instrument SimpleInstrument(std::vector<int> values, int volume = 64);

std::vector<uint8_t> BuildXM(const Song& song);
// A 31-sample MOD (or the 15-sample layout when signature is empty); instrument i's first
// sample is MOD sample i, notes become Amiga periods (25 = C-2 .. 84).
std::vector<uint8_t> BuildMOD(const Song& song, const std::string& signature = "M.K.");

// Little- and big-endian helpers for patching built files.
void PutLittle(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int size);
void PutBig(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int size);

}  // namespace modwriter
