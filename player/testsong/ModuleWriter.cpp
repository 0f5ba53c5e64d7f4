/*
 * Serialises a song model into the bytes of an XM or MOD file. The builders append to one growing
 * vector, so the order of the calls is the file layout and must match what a reader expects. Sizes
 * and counts normally come from the model; an override of 0 or more replaces just the declared
 * number and leaves the data as it is, which lets a caller build files whose headers disagree with
 * their contents. PutLittle and PutBig overwrite bytes already written.
 */
#include "player/testsong/ModuleWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace modwriter {

namespace {

// Five octaves of twelve semitones, indexed by note - 25; an octave up halves the period, as from
// 1712 to 856.
constexpr int AmigaPeriods[60] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906,
                                  856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,
                                  428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,
                                  214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,
                                  107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,  56};

void Append(std::vector<uint8_t>& out, uint64_t value, int size) {
  platform::AppendLittleEndian(out, value, size);
}

// Writes exactly width bytes: longer text is cut and shorter text padded with zeros, so "bass" in
// 22 bytes gets 18 zeros. Text that fills the field has no terminator.
void AppendText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// The sample's bytes in the file: delta-coded, stereo as left block then right block.
std::vector<uint8_t> SampleBytes(const Sample& sample) {
  // Raw bytes skip the delta coding, so the caller must supply them already encoded.
  if (!sample.RawBytes.empty()) return sample.RawBytes;
  const int channels = sample.Stereo ? 2 : 1;
  const size_t frames = sample.Values.size() / static_cast<size_t>(channels);
  std::vector<uint8_t> out;
  for (int side = 0; side < channels; ++side) {
    // The delta chain restarts from 0 for the right side, which makes its block independent of the
    // last left value.
    int previous = 0;
    for (size_t i = 0; i < frames; ++i) {
      const int value = sample.Values[i * static_cast<size_t>(channels) + static_cast<size_t>(side)];
      // Differences may wrap, because decoding wraps the same way: in 8 bits, 90 to -90 is -180,
      // stored as 76, and 90 + 76 = 166 reads as -90.
      const int delta = value - previous;
      previous = value;
      Append(out, static_cast<uint64_t>(static_cast<uint16_t>(delta)), sample.Sixteen ? 2 : 1);
    }
  }
  return out;
}

// Converts the model's loop points, counted in frames, to the bytes an XM header uses: frame 300
// of a 16-bit stereo sample is byte 1200.
int BytesPerFrame(const Sample& sample) {
  return (sample.Sixteen ? 2 : 1) * (sample.Stereo ? 2 : 1);
}

// The field has a fixed 48 bytes, so missing points become zeros and points after the twelfth are
// left out.
void AppendEnvelopePoints(std::vector<uint8_t>& out, const Envelope& envelope) {
  for (int k = 0; k < 12; ++k) {
    const auto point = k < static_cast<int>(envelope.Points.size()) ? envelope.Points[static_cast<size_t>(k)]
                                                                    : std::pair<int, int>{0, 0};
    Append(out, static_cast<uint64_t>(point.first), 2);
    Append(out, static_cast<uint64_t>(point.second), 2);
  }
}

// The bits are those ReadEnvelope tests: an enabled envelope with sustain and no loop gives 3.
int EnvelopeType(const Envelope& envelope) {
  return (envelope.Enabled ? 1 : 0) | (envelope.SustainOn ? 2 : 0) | (envelope.LoopOn ? 4 : 0);
}

int PointCount(const Envelope& envelope) {
  return envelope.CountOverride >= 0 ? envelope.CountOverride : static_cast<int>(envelope.Points.size());
}

// Walks the full grid of rows and channels, since the format has no cell addresses: a cell absent
// from the sparse map must still be written, as a default one.
std::vector<uint8_t> PackPattern(const Song& song, const Pattern& pattern) {
  std::vector<uint8_t> data;
  for (int row = 0; row < pattern.Rows; ++row)
    for (int channel = 0; channel < song.Channels; ++channel) {
      Cell cell;
      if (auto it = pattern.Cells.find({row, channel}); it != pattern.Cells.end()) cell = it->second;
      const int fields[5] = {cell.Note, cell.Instrument, cell.Volume, cell.Effect, cell.Parameter};
      // The unpacked form has no mask. A reader recognises it by a first byte below 0x80, so the
      // note must stay under that.
      if (pattern.Unpacked) {
        for (int field : fields) data.push_back(static_cast<uint8_t>(field));
        continue;
      }
      // Bit i announces field i, and the fields present follow in the same order. Note 25 with
      // instrument 1 becomes 0x83, 25, 1; an empty cell is the single byte 0x80.
      uint8_t mask = 0x80;
      for (int i = 0; i < 5; ++i)
        if (fields[i] != 0) mask |= static_cast<uint8_t>(1 << i);
      data.push_back(mask);
      for (int i = 0; i < 5; ++i)
        if (fields[i] != 0) data.push_back(static_cast<uint8_t>(fields[i]));
    }
  return data;
}

void AppendPatterns(std::vector<uint8_t>& out, const Song& song) {
  for (const Pattern& pattern : song.Patterns) {
    const std::vector<uint8_t> data = pattern.Rows > 0 ? PackPattern(song, pattern) : std::vector<uint8_t>{};
    // Version 0x0102 stores the row count minus one in a single byte, so 64 rows are written as
    // 63; later versions use two bytes, which makes the header 9 bytes instead of 8.
    if (song.Version <= 0x0102) {
      Append(out, 8, 4);
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(pattern.Rows - 1));
    } else {
      Append(out, 9, 4);
      out.push_back(0);
      Append(out, static_cast<uint64_t>(pattern.Rows), 2);
    }
    // The packed size has two bytes, so a pattern's data must stay below 65536 bytes. Twelve
    // channels of 64 rows need at most 12 * 64 * 6 = 4608.
    Append(out, data.size(), 2);
    out.insert(out.end(), data.begin(), data.end());
  }
}

void AppendInstrumentHeader(std::vector<uint8_t>& out, const Instrument& instrument) {
  const bool hasSamples = !instrument.Samples.empty();
  // The size covers the whole record up to the sample headers: 29 bytes for size, name, type and
  // sample count, plus 214 when there are samples. A change to the fields below must keep that
  // sum.
  Append(out, hasSamples ? 243 : 29, 4);
  AppendText(out, instrument.Name, 22);
  out.push_back(0);
  Append(out, instrument.Samples.size(), 2);
  if (!hasSamples) return;
  Append(out, 40, 4);
  out.insert(out.end(), instrument.SampleMap.begin(), instrument.SampleMap.end());
  AppendEnvelopePoints(out, instrument.VolumeEnvelope);
  AppendEnvelopePoints(out, instrument.PanningEnvelope);
  // The two envelopes are interleaved here: both counts, three volume positions, three panning
  // positions, then both types. ReadInstrument takes them from fixed offsets 225 .. 234.
  out.push_back(static_cast<uint8_t>(PointCount(instrument.VolumeEnvelope)));
  out.push_back(static_cast<uint8_t>(PointCount(instrument.PanningEnvelope)));
  out.push_back(static_cast<uint8_t>(instrument.VolumeEnvelope.Sustain));
  out.push_back(static_cast<uint8_t>(instrument.VolumeEnvelope.LoopStart));
  out.push_back(static_cast<uint8_t>(instrument.VolumeEnvelope.LoopEnd));
  out.push_back(static_cast<uint8_t>(instrument.PanningEnvelope.Sustain));
  out.push_back(static_cast<uint8_t>(instrument.PanningEnvelope.LoopStart));
  out.push_back(static_cast<uint8_t>(instrument.PanningEnvelope.LoopEnd));
  out.push_back(static_cast<uint8_t>(EnvelopeType(instrument.VolumeEnvelope)));
  out.push_back(static_cast<uint8_t>(EnvelopeType(instrument.PanningEnvelope)));
  out.push_back(static_cast<uint8_t>(instrument.VibratoType));
  out.push_back(static_cast<uint8_t>(instrument.VibratoSweep));
  out.push_back(static_cast<uint8_t>(instrument.VibratoDepth));
  out.push_back(static_cast<uint8_t>(instrument.VibratoRate));
  Append(out, static_cast<uint64_t>(instrument.Fadeout), 2);
  Append(out, 0, 2);
  // All sample headers of the instrument, 40 bytes each, come before any of its sample data.
  for (const Sample& sample : instrument.Samples) {
    // Encoded here only to learn the length; AppendSampleData encodes again and must produce the
    // same number of bytes.
    const int64_t bytes = static_cast<int64_t>(SampleBytes(sample).size());
    const int perFrame = BytesPerFrame(sample);
    Append(out, static_cast<uint64_t>(sample.LengthOverride >= 0 ? sample.LengthOverride : bytes), 4);
    // Loop overrides are written as given, so they are in bytes, while LoopStart and LoopLength
    // are in frames.
    Append(out,
           static_cast<uint64_t>(sample.LoopStartOverride >= 0 ? sample.LoopStartOverride
                                                               : sample.LoopStart * perFrame),
           4);
    Append(out,
           static_cast<uint64_t>(sample.LoopLengthOverride >= 0 ? sample.LoopLengthOverride
                                                                : sample.LoopLength * perFrame),
           4);
    out.push_back(static_cast<uint8_t>(sample.Volume));
    out.push_back(static_cast<uint8_t>(sample.Finetune));
    // The loop type takes the low two bits, 1 for forward and 2 for ping-pong; a forward-looped
    // 16-bit stereo sample gives 0x31.
    out.push_back(
        static_cast<uint8_t>(sample.LoopType | (sample.Sixteen ? 0x10 : 0) | (sample.Stereo ? 0x20 : 0)));
    out.push_back(static_cast<uint8_t>(sample.Panning));
    out.push_back(static_cast<uint8_t>(sample.RelativeNote));
    // The reader takes 0xAD here as the mark of ADPCM data, provided the sample is neither 16-bit
    // nor stereo.
    out.push_back(sample.Reserved);
    AppendText(out, sample.Name, 22);
  }
}

// Blocks follow in header order with nothing between them, because a reader finds the next one
// only by adding up the declared lengths.
void AppendSampleData(std::vector<uint8_t>& out, const Instrument& instrument) {
  for (const Sample& sample : instrument.Samples) {
    const std::vector<uint8_t> bytes = SampleBytes(sample);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
}

}  // namespace

Instrument SimpleInstrument(std::vector<int> values, int volume) {
  Instrument instrument;
  instrument.Name = "simple";
  Sample sample;
  sample.Values = std::move(values);
  sample.Volume = volume;
  instrument.Samples.push_back(sample);
  return instrument;
}

std::vector<uint8_t> BuildXM(const Song& song) {
  std::vector<uint8_t> out;
  AppendText(out, "Extended Module: ", 17);
  AppendText(out, song.Name, 20);
  out.push_back(0x1A);
  AppendText(out, "ModuleWriter", 20);
  Append(out, song.Version, 2);
  // Counted from this field's own offset, 60: 4 bytes for itself, 16 for eight words and 256 for
  // the orders. The body therefore starts at 336.
  Append(out, 276, 4);
  Append(out,
         static_cast<uint64_t>(song.SongLengthOverride >= 0 ? song.SongLengthOverride
                                                            : static_cast<int>(song.Orders.size())),
         2);
  Append(out, static_cast<uint64_t>(song.Restart), 2);
  Append(out, static_cast<uint64_t>(song.Channels), 2);
  Append(out, song.Patterns.size(), 2);
  Append(out, song.Instruments.size(), 2);
  // Bit 0 selects linear frequencies and bit 12 the extended filter range, as LoadFromMemory reads
  // them.
  Append(out, (song.Linear ? 1u : 0u) | (song.ExtendedFilterRange ? 0x1000u : 0u), 2);
  Append(out, static_cast<uint64_t>(song.Speed), 2);
  Append(out, static_cast<uint64_t>(song.Tempo), 2);
  for (size_t i = 0; i < 256; ++i) out.push_back(i < song.Orders.size() ? song.Orders[i] : 0);
  // From 0x0104 on, patterns come first and each instrument is followed by its own data. Earlier
  // versions put all instrument headers first, then the patterns, then all sample data;
  // LoadFromMemory splits at the same version.
  if (song.Version >= 0x0104) {
    AppendPatterns(out, song);
    for (const Instrument& instrument : song.Instruments) {
      AppendInstrumentHeader(out, instrument);
      AppendSampleData(out, instrument);
    }
  } else {
    for (const Instrument& instrument : song.Instruments) AppendInstrumentHeader(out, instrument);
    AppendPatterns(out, song);
    for (const Instrument& instrument : song.Instruments) AppendSampleData(out, instrument);
  }
  for (const Chunk& chunk : song.Chunks) {
    AppendText(out, chunk.Id, 4);
    // The size counts the payload alone, without the 8 bytes of id and size.
    Append(out,
           static_cast<uint64_t>(chunk.SizeOverride >= 0 ? chunk.SizeOverride
                                                         : static_cast<int64_t>(chunk.Payload.size())),
           4);
    out.insert(out.end(), chunk.Payload.begin(), chunk.Payload.end());
  }
  return out;
}

std::vector<uint8_t> BuildMOD(const Song& song, const std::string& signature) {
  // An empty signature selects the old layout with 15 sample slots and no signature field.
  const int samples = signature.empty() ? 15 : 31;
  std::vector<uint8_t> out;
  AppendText(out, song.Name, 20);
  for (int i = 0; i < samples; ++i) {
    // A MOD has samples but no instruments, so a slot takes the first sample of the instrument at
    // its position. Unused slots still get a record, as the table has a fixed size.
    const Sample* sample = i < static_cast<int>(song.Instruments.size()) &&
                                   !song.Instruments[static_cast<size_t>(i)].Samples.empty()
                               ? &song.Instruments[static_cast<size_t>(i)].Samples[0]
                               : nullptr;
    AppendText(out, sample ? sample->Name : "", 22);
    const size_t bytes =
        sample ? (sample->RawBytes.empty() ? sample->Values.size() : sample->RawBytes.size()) : 0;
    // MOD words are big-endian: zeros reserve the place and PutBig then overwrites them. The
    // length is in words, so 3000 bytes are stored as 1500.
    Append(out, 0, 2);
    PutBig(out, out.size() - 2, bytes / 2, 2);
    out.push_back(static_cast<uint8_t>(sample ? sample->Finetune : 0));
    out.push_back(static_cast<uint8_t>(sample ? sample->Volume : 0));
    Append(out, 0, 4);
    PutBig(out, out.size() - 4, sample ? static_cast<uint64_t>(sample->LoopStart / 2) : 0, 2);
    PutBig(out, out.size() - 2, sample ? static_cast<uint64_t>(sample->LoopLength / 2) : 0, 2);
  }
  out.push_back(static_cast<uint8_t>(song.SongLengthOverride >= 0 ? song.SongLengthOverride
                                                                  : static_cast<int>(song.Orders.size())));
  out.push_back(static_cast<uint8_t>(song.Restart));
  for (size_t i = 0; i < 128; ++i) out.push_back(i < song.Orders.size() ? song.Orders[i] : 0);
  if (!signature.empty()) AppendText(out, signature, 4);
  // MOD patterns have 64 rows regardless of pattern.Rows; rows beyond are not written and absent
  // cells become defaults.
  for (const Pattern& pattern : song.Patterns)
    for (int row = 0; row < 64; ++row)
      for (int channel = 0; channel < song.Channels; ++channel) {
        Cell cell;
        if (auto it = pattern.Cells.find({row, channel}); it != pattern.Cells.end()) cell = it->second;
        // Note 25 gives 1712 and note 37 gives 856. Notes outside 25 .. 84, including key off,
        // become period 0, which means no note.
        const int period = cell.Note >= 25 && cell.Note <= 84 ? AmigaPeriods[cell.Note - 25] : 0;
        // Four bytes hold a cell, with the instrument number split around the 12-bit period. Note
        // 25, instrument 17, effect 4 and parameter 0x46 give 0x16, 0xB0, 0x14, 0x46. The volume
        // column has no place here.
        out.push_back(static_cast<uint8_t>((cell.Instrument & 0xF0) | (period >> 8)));
        out.push_back(static_cast<uint8_t>(period));
        out.push_back(static_cast<uint8_t>(((cell.Instrument & 15) << 4) | (cell.Effect & 15)));
        out.push_back(static_cast<uint8_t>(cell.Parameter));
      }
  // Data must follow in slot order, without the delta coding of XM: a value of -90 is stored
  // directly as 166.
  for (int i = 0; i < samples && i < static_cast<int>(song.Instruments.size()); ++i) {
    if (song.Instruments[static_cast<size_t>(i)].Samples.empty()) continue;
    const Sample& sample = song.Instruments[static_cast<size_t>(i)].Samples[0];
    if (!sample.RawBytes.empty()) {
      out.insert(out.end(), sample.RawBytes.begin(), sample.RawBytes.end());
      continue;
    }
    for (int value : sample.Values) out.push_back(static_cast<uint8_t>(value));
  }
  return out;
}

void PutLittle(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int size) {
  platform::PutLittleEndian(bytes, at, value, size);
}

// Highest byte first: 1712 in two bytes becomes 0x06, 0xB0. The bytes must already exist, since
// at() throws for a position past the end.
void PutBig(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

}  // namespace modwriter
