// Writes the XM file format: header, packed patterns, instruments with their sample headers
// and delta-coded sample data.
#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"
#include "tools/xmcompose/XMSong.h"

namespace xmcompose {
namespace {

// Serialises an XMSong into one growing byte vector, front to back: header and order table, then
// patterns, then each instrument followed by its sample. ByteWriter appends fixed-width
// little-endian fields, and its patch calls overwrite bytes already appended. WriteXM drives the
// sequence, passing the same writer to PackCell and WriteInstrument. Values are narrowed to their
// field width without a range check, so callers must supply ones that fit.
class ByteWriter {
 public:
  std::vector<uint8_t> Bytes;
  void U8(int32_t v) { Bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(int32_t v) { platform::AppendLittleEndian(Bytes, static_cast<uint16_t>(v), 2); }
  void U32(uint32_t v) { platform::AppendLittleEndian(Bytes, v, 4); }
  // Longer text is cut at size and shorter text is filled with pad, so a full field has no
  // terminator.
  void Text(const std::string& text, size_t size, char pad = '\0') {
    for (size_t i = 0; i < size; ++i) Bytes.push_back(static_cast<uint8_t>(i < text.size() ? text[i] : pad));
  }
  void PatchU32(size_t at, uint32_t v) { platform::PutLittleEndian(Bytes, at, v, 4); }
  void PatchU16(size_t at, int32_t v) { platform::PutLittleEndian(Bytes, at, static_cast<uint16_t>(v), 2); }
};

// A cell with all five fields set goes out raw; otherwise a byte with its top bit set flags the
// fields that follow. Notes end at 97, so a raw cell cannot be mistaken for a flagged one. Note 49
// with instrument 1 alone packs to 0x83, 49, 1, and an empty cell to just 0x80.
void PackCell(ByteWriter& out, const Cell& c) {
  const bool all = c.Note && c.Instrument && c.Volume && c.Effect && c.Parameter;
  if (all) {
    out.U8(c.Note), out.U8(c.Instrument), out.U8(c.Volume), out.U8(c.Effect), out.U8(c.Parameter);
    return;
  }
  uint8_t flags = 0x80 | (c.Note ? 1 : 0) | (c.Instrument ? 2 : 0) | (c.Volume ? 4 : 0) | (c.Effect ? 8 : 0) |
                  (c.Parameter ? 16 : 0);
  out.U8(flags);
  if (c.Note) out.U8(c.Note);
  if (c.Instrument) out.U8(c.Instrument);
  if (c.Volume) out.U8(c.Volume);
  if (c.Effect) out.U8(c.Effect);
  if (c.Parameter) out.U8(c.Parameter);
}

void WriteEnvelopePoints(ByteWriter& out, const EnvelopeDef& envelope) {
  for (size_t k = 0; k < 12; ++k) {
    if (k < envelope.Points.size()) {
      out.U16(envelope.Points[k].first), out.U16(envelope.Points[k].second);
    } else {
      out.U16(0), out.U16(0);
    }
  }
}

// Negative Sustain or LoopStart means unused. The position bytes are clamped to 0 then, so only
// these bits tell "off" from "point 0".
uint8_t EnvelopeType(const EnvelopeDef& envelope) {
  if (envelope.Points.empty()) return 0;
  return static_cast<uint8_t>(1 | (envelope.Sustain >= 0 ? 2 : 0) | (envelope.LoopStart >= 0 ? 4 : 0));
}

void WriteInstrument(ByteWriter& out, const XMInstrument& inst) {
  const size_t start = out.Bytes.size();
  // Counts these four bytes too. The fields up to the fadeout take 241, and the padding loop adds
  // 22 zeros.
  out.U32(263);
  out.Text(inst.Name, 22);
  out.U8(0);
  out.U16(1);
  out.U32(40);
  for (int i = 0; i < 96; ++i) out.U8(0);  // every note plays sample 0
  WriteEnvelopePoints(out, inst.VolumeEnvelope);
  WriteEnvelopePoints(out, inst.PanEnvelope);
  out.U8(static_cast<int32_t>(inst.VolumeEnvelope.Points.size()));
  out.U8(static_cast<int32_t>(inst.PanEnvelope.Points.size()));
  out.U8(std::max(0, inst.VolumeEnvelope.Sustain));
  out.U8(std::max(0, inst.VolumeEnvelope.LoopStart));
  out.U8(std::max(0, inst.VolumeEnvelope.LoopEnd));
  out.U8(std::max(0, inst.PanEnvelope.Sustain));
  out.U8(std::max(0, inst.PanEnvelope.LoopStart));
  out.U8(std::max(0, inst.PanEnvelope.LoopEnd));
  out.U8(EnvelopeType(inst.VolumeEnvelope));
  out.U8(EnvelopeType(inst.PanEnvelope));
  out.U8(inst.VibratoType), out.U8(inst.VibratoSweep), out.U8(inst.VibratoDepth), out.U8(inst.VibratoRate);
  out.U16(inst.Fadeout);
  while (out.Bytes.size() - start < 263) out.U8(0);

  const SampleData& s = inst.Sample;
  // Lengths and loop bounds are stored in bytes, two per 16-bit frame: 100 frames become 200.
  out.U32(static_cast<uint32_t>(s.Data.size() * 2));
  out.U32(s.Loop ? s.LoopStart * 2 : 0);
  out.U32(s.Loop ? s.LoopLength * 2 : 0);
  out.U8(s.Volume);
  out.U8(static_cast<uint8_t>(static_cast<int8_t>(s.Finetune)));
  out.U8(0x10 | (s.Loop ? 1 : 0));
  out.U8(s.Pan);
  out.U8(static_cast<uint8_t>(static_cast<int8_t>(s.RelativeNote)));
  out.U8(0);
  out.Text(inst.Name, 22);

  // Each value is stored as its difference from the one before, modulo 65536. Going from 30000 to
  // -30000 stores 5536, which wraps back correctly when summed in 16 bits.
  int16_t previous = 0;
  for (int16_t v : s.Data) {
    out.U16(static_cast<uint16_t>(v - previous));
    previous = v;
  }
}

}  // namespace

std::vector<uint8_t> WriteXM(const XMSong& song) {
  ByteWriter out;
  out.Text("Extended Module: ", 17);
  out.Text(song.Name, 20);
  out.U8(0x1A);
  out.Text("xmcompose", 20);
  out.U16(0x0104);
  // Measured from this field: 4 bytes here, eight 16-bit fields, and the 256-byte order table.
  out.U32(276);
  out.U16(static_cast<int32_t>(song.Orders.size()));
  out.U16(song.Restart);
  out.U16(song.Channels);
  out.U16(static_cast<int32_t>(song.Patterns.size()));
  out.U16(static_cast<int32_t>(song.Instruments.size()));
  out.U16(1);  // linear frequency table
  out.U16(song.Speed);
  out.U16(song.Tempo);
  for (size_t i = 0; i < 256; ++i) out.U8(i < song.Orders.size() ? song.Orders[i] : 0);

  for (const Pattern& pattern : song.Patterns) {
    out.U32(9);
    out.U8(0);
    out.U16(pattern.Rows);
    // The packed size is known only after the cells are written, so a zero holds its place until
    // the patch below.
    const size_t sizeAt = out.Bytes.size();
    out.U16(0);
    const size_t dataStart = out.Bytes.size();
    for (const Cell& cell : pattern.Cells) PackCell(out, cell);
    out.PatchU16(sizeAt, static_cast<int32_t>(out.Bytes.size() - dataStart));
  }
  for (const XMInstrument& inst : song.Instruments) WriteInstrument(out, inst);
  return out.Bytes;
}

}  // namespace xmcompose
