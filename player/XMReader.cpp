// The XM reader: LoadFromMemory turns an XM module (versions 0x0102..0x0104 with the later
// extensions: stereo and ADPCM samples, filter range, trailing chunks) into the object tree.
// Anything that is not XM goes to the MOD reader.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "player/ModuleReader.h"
#include "player/PlaybackRules.h"
#include "player/VexoXMModule.h"

namespace {

constexpr int32_t HeaderSize = 336;
constexpr int32_t MaxPatterns = 256;
constexpr int32_t MaxSamplesPerInstrument = 256;
constexpr uint32_t MaxSampleBytes = 0x40000000;

// How far an instrument record could be read.
enum class InstrumentRead {
  Whole,
  Cut,      // the file ends inside its headers: the instrument is kept without samples
  Missing,  // the file ends before it
  Refused,  // it holds more than the model can (Error says what)
};

struct XMLoader {
  TVexoXMModule& Module;
  TVexoXMReader& Reader;
  int32_t Version = 0;
  std::string Error{};  // why a read failed
  TVexoXMRepairs Repairs{};

  bool Fail(std::string reason) {
    Error = std::move(reason);
    return false;
  }

  // False when the file ends before the pattern's header is whole.
  bool ReadPattern(int32_t index, TVexoXMPattern& pattern);
  InstrumentRead ReadInstrument(int32_t index, TVexoXMInstrument& instrument, int32_t& sampleCount);
  void ReadSampleData(int32_t index, TVexoXMInstrument& instrument, int32_t sampleCount);
  void ReadOneSample(const std::string& which, TVexoXMSample& sample);
  void ReadChunks();
  // Bytes from At to the end that no reader took.
  void IgnoreFrom(int64_t at);
};

void ReadEnvelope(TVexoXMEnvelope& envelope, const uint8_t* points, uint8_t count, uint8_t sustain,
                  uint8_t loopStart, uint8_t loopEnd, uint8_t type) {
  for (int32_t k = 0; k < TVexoXMEnvelope::MaxPoints; ++k) {
    envelope.Points[k].Tick = LittleWord(points + 4 * k);
    envelope.Points[k].Value = points[4 * k + 2];
  }
  // Ticks must ascend: a tick below its predecessor has wrapped at 256.
  for (int32_t k = 1; k < TVexoXMEnvelope::MaxPoints; ++k) {
    const int32_t previous = envelope.Points[k - 1].Tick;
    int32_t& tick = envelope.Points[k].Tick;
    if (tick < previous) {
      tick = tick % 256 + (previous & ~0xFF);
      if (tick < previous) tick += 256;
    }
  }
  envelope.NumPoints = count;
  envelope.SustainPoint = sustain;
  envelope.LoopStart = loopStart;
  envelope.LoopEnd = loopEnd;
  envelope.Enabled = type & 1;
  envelope.Sustain = (type >> 1) & 1;
  envelope.Loop = (type >> 2) & 1;
  if (envelope.NumPoints == 0) envelope.Enabled = 0;
  if (envelope.SustainPoint >= TVexoXMEnvelope::PointSlots) envelope.Sustain = 0;
  if (envelope.LoopStart >= envelope.LoopEnd) envelope.Loop = 0;
}

// The loop rules of a sample header, in bytes: a loop must start inside the sample, is cut
// at its end, and a loop of length 0 is none.
void FitLoop(uint32_t length, uint32_t& loopStart, uint32_t& loopLength, bool& loop) {
  if (loopStart >= length) loop = false;
  if (static_cast<uint64_t>(loopStart) + loopLength > length) loopLength = length - loopStart;
  if (loopLength == 0) loop = false;
}

bool XMLoader::ReadPattern(int32_t index, TVexoXMPattern& pattern) {
  uint8_t header[9];
  const int32_t headerBytes = Version <= 0x0102 ? 8 : 9;
  if (Reader.ReadBytes(header, headerBytes) < headerBytes) return false;
  const int32_t rows = Version <= 0x0102 ? header[5] + 1 : LittleWord(header + 5);
  const int32_t packedSize = Version <= 0x0102 ? LittleWord(header + 6) : LittleWord(header + 7);
  const int32_t channels = Module.ChannelCount;
  pattern.Clear();
  // Cells that were never read are zero, and GetNote gives zero for cells beyond the array:
  // the array only holds the rows that have data, so a few header bytes cannot claim
  // hundreds of megabytes.
  pattern.SetSize(0, channels);
  pattern.Rows = rows;
  if (packedSize == 0) return true;
  const int64_t end = static_cast<int64_t>(Reader.Position) + packedSize;
  if (rows == 0 || rows > 256) {
    Reader.SetPosition(end);
    return true;
  }
  std::vector<TVexoXMPatternNote> cells;
  int32_t rowsWithData = 0;
  Reader.RanOut = false;
  for (int32_t row = 0; row < rows && !Reader.RanOut; ++row, ++rowsWithData) {
    for (int32_t channel = 0; channel < channels; ++channel) {
      TVexoXMPatternNote cell;
      const uint8_t first = Reader.ReadByte();
      if (first < 0x80) {
        cell.Note = first;
        cell.Instrument = Reader.ReadByte();
        cell.Volume = Reader.ReadByte();
        cell.Effect = Reader.ReadByte();
        cell.EffectParameter = Reader.ReadByte();
      } else {
        if (first & 0x01) cell.Note = Reader.ReadByte();
        if (first & 0x02) cell.Instrument = Reader.ReadByte();
        if (first & 0x04) cell.Volume = Reader.ReadByte();
        if (first & 0x08) cell.Effect = Reader.ReadByte();
        if (first & 0x10) cell.EffectParameter = Reader.ReadByte();
      }
      if (cell.Instrument == 255) cell.Instrument = 0;
      cells.push_back(cell);
    }
    // The row the data ends in keeps what it has; the rows after it stay empty.
    if (Reader.RanOut) Repairs.PatternCut(index, row, rows);
  }
  pattern.SetSize(rowsWithData, channels);
  pattern.Rows = rows;
  for (int32_t row = 0; row < rowsWithData; ++row)
    for (int32_t channel = 0; channel < channels; ++channel)
      pattern.SetNote(row, channel, cells[static_cast<size_t>(row * channels + channel)]);
  Reader.SetPosition(end);
  return true;
}

InstrumentRead XMLoader::ReadInstrument(int32_t index, TVexoXMInstrument& instrument, int32_t& sampleCount) {
  uint8_t record[243];
  sampleCount = 0;
  instrument.Clear();
  const int32_t got = Reader.ReadBytes(record, 29);
  if (got <= 0) return InstrumentRead::Missing;
  if (got < 29) return InstrumentRead::Cut;
  const uint32_t instrumentSize = LittleDword(record);
  instrument.Name = TVexoXMReader::TrimmedName(record + 4, 22);
  const int32_t samples = LittleWord(record + 27);
  if (samples == 0) {
    Reader.Skip(static_cast<int64_t>(instrumentSize) - 29);
    return InstrumentRead::Whole;
  }
  if (samples > MaxSamplesPerInstrument) {
    Fail("it has " + std::to_string(samples) + " samples, more than " + std::to_string(MaxSamplesPerInstrument));
    return InstrumentRead::Refused;
  }
  if (Reader.ReadBytes(record + 29, 214) < 214) return InstrumentRead::Cut;
  Reader.Skip(static_cast<int64_t>(instrumentSize) - 243);

  std::memcpy(instrument.SampleMap, record + 33, 96);
  const uint8_t volumePoints = record[225], panningPoints = record[226];
  if (volumePoints > TVexoXMEnvelope::MaxPoints || panningPoints > TVexoXMEnvelope::MaxPoints) {
    Fail("an envelope has " + std::to_string(std::max(volumePoints, panningPoints)) + " points, more than " +
         std::to_string(TVexoXMEnvelope::MaxPoints));
    return InstrumentRead::Refused;
  }
  ReadEnvelope(instrument.VolumeEnvelope, record + 129, volumePoints, record[227], record[228], record[229],
               record[233]);
  ReadEnvelope(instrument.PanningEnvelope, record + 177, panningPoints, record[230], record[231], record[232],
               record[234]);
  instrument.VibratoType = record[235];
  instrument.VibratoSweep = record[236];
  instrument.VibratoDepth = record[237];
  instrument.VibratoRate = record[238];
  instrument.Fadeout = LittleWord(record + 239);

  for (int32_t slot = 0; slot < samples; ++slot) {
    uint8_t header[40];
    if (Reader.ReadBytes(header, 40) < 40) {
      // No data can follow a header the file ends in: the instrument keeps no samples.
      instrument.Clear();
      return InstrumentRead::Cut;
    }
    const uint32_t length = LittleDword(header);
    uint32_t loopStart = LittleDword(header + 4);
    uint32_t loopLength = LittleDword(header + 8);
    const uint8_t type = header[14];
    bool loop = (type & 3) != 0;
    FitLoop(length, loopStart, loopLength, loop);
    auto& sample = instrument.Samples[static_cast<size_t>(slot)];
    if (!sample) sample = std::make_unique<TVexoXMSample>();
    sample->Clear();
    sample->Name = TVexoXMReader::TrimmedName(header + 18, 22);
    sample->Length = static_cast<int32_t>(length);
    sample->LoopStart = static_cast<int32_t>(loopStart);
    sample->LoopLength = static_cast<int32_t>(loopLength);
    sample->Volume = header[12];
    sample->Finetune = static_cast<int8_t>(header[13]);
    sample->RelativeNote = static_cast<int8_t>(header[16]);
    sample->Panning = header[15];
    sample->HasPanning = 1;
    sample->Bits = (type & 0x10) ? 16 : 8;
    sample->Channels = (type & 0x20) ? 2 : 1;
    sample->Adpcm = header[17] == 0xAD && (type & 0x30) == 0;
    sample->Loop = loop;
    sample->PingPong = (type >> 1) & 1;
  }
  sampleCount = samples;
  if (Version >= 0x0104) ReadSampleData(index, instrument, samples);
  return InstrumentRead::Whole;
}

void XMLoader::ReadSampleData(int32_t index, TVexoXMInstrument& instrument, int32_t sampleCount) {
  for (int32_t slot = 0; slot < sampleCount; ++slot) {
    TVexoXMSample* sample = instrument.Samples[static_cast<size_t>(slot)].get();
    if (sample != nullptr)
      ReadOneSample("sample " + std::to_string(slot) + " of instrument " + std::to_string(index), *sample);
  }
}

void XMLoader::ReadOneSample(const std::string& which, TVexoXMSample& sample) {
  uint32_t length = static_cast<uint32_t>(sample.Length);
  const int64_t next = static_cast<int64_t>(Reader.Position) + length;
  uint32_t loopStart = static_cast<uint32_t>(sample.LoopStart);
  uint32_t loopLength = static_cast<uint32_t>(sample.LoopLength);
  bool loop = sample.Loop;
  bool cut = false;
  if (length > MaxSampleBytes) {
    length = MaxSampleBytes;
    if (length < loopStart) {
      loopStart = 0;
      loop = false;
    }
    cut = true;
  }
  // A sample is no longer than the bytes the block still holds: the declared size of a
  // truncated or forged file must not decide how much memory is allocated.
  const uint32_t left = static_cast<uint32_t>(Reader.BytesLeft());
  const uint32_t available = sample.Adpcm ? (left > 16 ? 2 * (left - 16) : 0) : left;
  if (length > available) {
    Repairs.SampleData(which, available, length, sample.Adpcm ? "values" : "bytes");
    length = available;
    cut = true;
  }
  // A loop must stay inside what is left: the mixer plays up to its end without checks.
  if (cut && loop) FitLoop(length, loopStart, loopLength, loop);
  sample.Length = static_cast<int32_t>(length);
  sample.LoopStart = static_cast<int32_t>(loopStart);
  sample.LoopLength = static_cast<int32_t>(loopLength);
  sample.Loop = loop;
  if (sample.Length > 0) {
    if (sample.Adpcm) {
      Reader.DecodeAdpcm(sample, sample.Length);
    } else if (sample.Bits == 16) {
      Reader.DecodeDelta16(sample, sample.Length);
      sample.Length /= 2;
      sample.LoopStart /= 2;
      sample.LoopLength /= 2;
    } else {
      Reader.DecodeDelta8(sample, sample.Length);
    }
    if (sample.Channels == 2) {
      sample.Length /= 2;
      sample.LoopStart /= 2;
      sample.LoopLength /= 2;
    }
    sample.UpdateGuardFrames();
  }
  Reader.SetPosition(next);
}

void XMLoader::ReadChunks() {
  while (static_cast<int64_t>(Reader.Position) + 8 < Reader.Size) {
    const int64_t start = Reader.Position;
    uint8_t header[8];
    if (Reader.ReadBytes(header, 8) < 8) break;
    const uint32_t size = LittleDword(header + 4);
    const std::string id(reinterpret_cast<const char*>(header), 4);
    if (id == "text") {
      std::string comment;
      for (uint32_t i = 0; i < size; ++i) {
        uint8_t c;
        if (Reader.ReadBytes(&c, 1) < 1) break;
        comment += static_cast<char>(c);
        if (c == 13) comment += '\n';
      }
      Module.Comment = comment;
    } else if (id == "MIDI") {
      if (size == sizeof(TVexoXMMidiConfig)) {
        TVexoXMMidiConfig config;
        if (Reader.ReadBytes(&config, sizeof config) == static_cast<int32_t>(sizeof config)) {
          Module.MidiConfig = config;
          Module.MidiConfigEmbedded = 1;
        }
      }
    } else if (id == "PNAM") {
      if (size >= 32 && size <= 8160) {
        for (uint32_t i = 0; i < size / 32; ++i) {
          uint8_t name[32];
          if (Reader.ReadBytes(name, 32) < 32) break;
          Module.Patterns[i]->Name = TVexoXMReader::TrimmedName(name, 32);
        }
      }
    } else if (id == "CNAM") {
      if (size >= 20 && static_cast<int64_t>(size) <= static_cast<int64_t>(Module.ChannelCount) * 20) {
        for (uint32_t i = 0; i < size / 20; ++i) {
          uint8_t name[20];
          if (Reader.ReadBytes(name, 20) < 20) break;
          Module.Channels[i]->Name = TVexoXMReader::TrimmedName(name, 20);
        }
      }
    } else if (id == "CHFX") {
      for (int32_t i = 0; i < Module.ChannelCount && static_cast<int64_t>(4) * i < size; ++i) {
        uint8_t value[4];
        if (Reader.ReadBytes(value, 4) < 4) break;
        Module.Channels[static_cast<size_t>(i)]->PluginSlot = static_cast<int32_t>(LittleDword(value));
      }
    } else if (id == "EQFX" || id == "MODU" ||
               (id[0] == 'F' && id[1] == 'X' && id[2] >= '0' && id[2] <= '9' && id[3] >= '0' &&
                id[3] <= '9')) {
      TVexoXMStream& stream = id == "EQFX"   ? Module.EqfxData
                              : id == "MODU" ? Module.ModuData
                                             : Module.FxData[(id[2] - '0') * 10 + (id[3] - '0')];
      stream.Clear();
      const int32_t left = Reader.BytesLeft();
      const int32_t count = size < static_cast<uint32_t>(left) ? static_cast<int32_t>(size) : left;
      if (count > 0) stream.Write(Reader.Data + Reader.Position, count);
      stream.Seek(0);
    } else {
      // Not a chunk this reader knows: the scan ends, and the rest is ignored.
      IgnoreFrom(start);
      return;
    }
    // The next chunk follows this one's payload; computed without wrap-around so that a
    // size near 4 GiB cannot lead back to the same chunk. A payload the file ends in keeps
    // what was read of it.
    const int64_t next = start + 8 + static_cast<int64_t>(size);
    if (next > Reader.Size) Repairs.ChunkCut(id);
    if (next >= Reader.Size) return;
    Reader.Position = static_cast<int32_t>(next);
  }
  IgnoreFrom(Reader.Position);  // too few bytes for a chunk
}

void XMLoader::IgnoreFrom(int64_t at) {
  if (at >= 0 && at < Reader.Size) Repairs.TrailingBytes(Reader.Size - at);
}

}  // namespace

bool TVexoXMModule::FailLoad(std::string reason) {
  Clear();
  LastLoadError = std::move(reason);
  LastLoadWarnings.clear();
  return false;
}

bool TVexoXMModule::LoadFromMemory(const void* data, size_t size) {
  Clear();
  LastLoadError.clear();
  LastLoadWarnings.clear();
  if (data == nullptr) return FailLoad("no module data was given");
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return FailLoad("the file is larger than 2 GiB");
  TVexoXMReader reader(static_cast<const uint8_t*>(data), static_cast<int32_t>(size));
  uint8_t header[HeaderSize];
  if (reader.ReadBytes(header, HeaderSize) < HeaderSize)
    return FailLoad("the file is shorter than a module header (" + std::to_string(size) + " bytes)");
  const int32_t channels = LittleWord(header + 68);
  const int32_t patterns = LittleWord(header + 70);
  const int32_t instruments = LittleWord(header + 72);
  const bool xmSignature = std::memcmp(header, "Extended Module: ", 17) == 0;
  if (!xmSignature || channels > 255 || instruments > 255) {
    Clear();
    if (ReadMod(static_cast<const uint8_t*>(data), size)) return true;
    // An XM header the model cannot hold is what went wrong, not the MOD reading.
    if (xmSignature)
      LastLoadError =
          channels > 255
              ? "the XM header counts " + std::to_string(channels) + " channels, more than 255"
              : "the XM header counts " + std::to_string(instruments) + " instruments, more than 255";
    return false;
  }
  if (patterns > MaxPatterns)
    return FailLoad("the XM header counts " + std::to_string(patterns) + " patterns, more than " +
                    std::to_string(MaxPatterns));

  XMLoader loader{*this, reader};
  loader.Version = LittleWord(header + 58);
  Name = TVexoXMReader::TrimmedName(header + 17, 20);
  SongLength = LittleWord(header + 64);
  RestartPosition = LittleWord(header + 66);
  ChannelCount = channels;
  const uint16_t flags = LittleWord(header + 74);
  LinearFrequencies = flags & 1;
  ExtendedFilterRange = (flags >> 12) & 1;
  InitialSpeed = header[76] != 0 ? header[76] : 6;
  InitialTempo = static_cast<uint8_t>(vexoxm::PlayedTempo(header[78]));
  Speed = InitialSpeed;
  Tempo = InitialTempo;
  std::memcpy(Orders, header + 80, 256);
  // A header that claims to reach past the end of the file leaves nothing to read after it.
  const int64_t bodyStart = 60 + static_cast<int64_t>(LittleDword(header + 60));
  if (bodyStart > reader.Size && (patterns > 0 || instruments > 0))
    return FailLoad("the XM header's size (" + std::to_string(bodyStart - 60) +
                    " bytes) reaches past the end of the file");
  reader.SetPosition(bodyStart);
  for (int32_t i = 0; i < ChannelCount; ++i) Channels[static_cast<size_t>(i)]->DefaultPanning = 128;

  // What the file ends before is empty: patterns of 64 rows without cells, instruments absent.
  auto readPatterns = [&] {
    for (int32_t i = 0; i < patterns; ++i)
      if (!loader.ReadPattern(i, *Patterns[static_cast<size_t>(i)])) {
        for (int32_t j = i; j < patterns; ++j) {
          TVexoXMPattern& pattern = *Patterns[static_cast<size_t>(j)];
          pattern.Clear();
          pattern.SetSize(0, ChannelCount);
          pattern.Rows = 64;
        }
        loader.Repairs.PatternsMissing(i, patterns - 1);
        return;
      }
  };
  int32_t sampleCounts[256] = {};
  auto readInstruments = [&] {
    for (int32_t i = 1; i <= instruments; ++i) {
      auto& instrument = Instruments[static_cast<size_t>(i)];
      if (!instrument) instrument = std::make_unique<TVexoXMInstrument>();
      switch (loader.ReadInstrument(i, *instrument, sampleCounts[i])) {
        case InstrumentRead::Whole:
          continue;
        case InstrumentRead::Refused:
          return loader.Fail("instrument " + std::to_string(i) + ": " + loader.Error);
        case InstrumentRead::Cut:
          loader.Repairs.InstrumentCut(i);
          if (i < instruments) loader.Repairs.InstrumentsMissing(i + 1, instruments);
          return true;
        case InstrumentRead::Missing:
          instrument.reset();
          loader.Repairs.InstrumentsMissing(i, instruments);
          return true;
      }
    }
    return true;
  };

  if (loader.Version <= 0x0103) {
    if (!readInstruments()) return FailLoad(loader.Error);
    readPatterns();
    for (int32_t i = 1; i <= instruments; ++i)
      if (Instruments[static_cast<size_t>(i)])
        loader.ReadSampleData(i, *Instruments[static_cast<size_t>(i)], sampleCounts[i]);
  } else {
    readPatterns();
    if (!readInstruments()) return FailLoad(loader.Error);
  }
  Playable = 1;
  loader.ReadChunks();
  LastLoadWarnings = loader.Repairs.Take();
  return true;
}
