#pragma once
// An XM module as the composer builds it: cells, patterns, instruments with one sample each.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/xmcompose/Score.h"

namespace xmcompose {

constexpr uint8_t KeyOff = 97;

struct Cell {
  uint8_t Note = 0;        // 1 = C-0 .. 96 = B-7, 97 = key off
  uint8_t Instrument = 0;  // 1-based, 0 = none
  uint8_t Volume = 0;      // volume column byte (0x10 + volume, 0 = empty)
  uint8_t Effect = 0;
  uint8_t Parameter = 0;
  bool operator==(const Cell&) const = default;
};

struct Pattern {
  int32_t Rows = 64;
  std::vector<Cell> Cells;  // row-major, Rows x channels
  bool operator==(const Pattern&) const = default;
};

struct SampleData {
  std::vector<int16_t> Data;
  bool Loop = false;
  uint32_t LoopStart = 0, LoopLength = 0;  // in sample frames
  int32_t Volume = 64, Pan = 128, Finetune = 0, RelativeNote = 0;
};

struct XMInstrument {
  std::string Name;
  SampleData Sample;
  EnvelopeDef VolumeEnvelope, PanEnvelope;
  int32_t Fadeout = 0;
  int32_t VibratoType = 0, VibratoSweep = 0, VibratoDepth = 0, VibratoRate = 0;
};

struct XMSong {
  std::string Name;
  int32_t Channels = 8, Speed = 6, Tempo = 125, Restart = 0;
  std::vector<uint8_t> Orders;
  std::vector<Pattern> Patterns;
  std::vector<XMInstrument> Instruments;
};

// The XM file (version 0x0104, linear frequencies, 16-bit delta-coded samples).
std::vector<uint8_t> WriteXM(const XMSong& song);

}  // namespace xmcompose
