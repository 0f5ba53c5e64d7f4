// The MOD reader: the Amiga module family (31 samples with a signature, its multi-channel
// variants, and the old 15-sample layout), loaded with Amiga periods.
#include <cstring>
#include <string>

#include "player/ModuleReader.h"
#include "player/VexoXMModule.h"

namespace {

constexpr int32_t AmigaPeriods[60] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906,
                                      856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,
                                      428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,
                                      214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,
                                      107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,  56};

constexpr int32_t NoChannels = -1;  // not a signature: the 15-sample layout

int32_t Digit(uint8_t c) {
  return static_cast<int32_t>(c) - '0';
}

int32_t ChannelsFromSignature(const uint8_t* s) {
  auto is = [&](const char* text) { return std::memcmp(s, text, 4) == 0; };
  if (is("M.K.") || is("M!K!") || is("M&K!") || is("N.T.")) return 4;
  if (is("OCTA") || is("OKTA") || is("CD81") || is("WOW!")) return 8;
  if (std::memcmp(s, "TDZ", 3) == 0) return Digit(s[3]);
  if (std::memcmp(s, "FLT", 3) == 0 || std::memcmp(s, "EXO", 3) == 0) {
    const int32_t x = Digit(s[3]);
    return x >= 1 && x <= 8 ? x : NoChannels;
  }
  if (std::memcmp(s + 1, "CHN", 3) == 0) return Digit(s[0]);
  if (std::memcmp(s + 2, "CN", 2) == 0 || std::memcmp(s + 2, "CH", 2) == 0)
    return 10 * Digit(s[0]) + Digit(s[1]);
  if (s[0] == 'E' && s[1] == 'X') return 10 * Digit(s[2]) + Digit(s[3]);
  return NoChannels;
}

// Whether the characters a signature takes its channel count from are decimal digits (the
// count is read from them unchecked; a file that needs mending must have real ones).
bool SignatureDigitsAreDigits(const uint8_t* s) {
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  if (std::memcmp(s, "TDZ", 3) == 0) return digit(s[3]);
  if (std::memcmp(s + 1, "CHN", 3) == 0) return digit(s[0]);
  if (std::memcmp(s + 2, "CN", 2) == 0 || std::memcmp(s + 2, "CH", 2) == 0) return digit(s[0]) && digit(s[1]);
  if (s[0] == 'E' && s[1] == 'X' && std::memcmp(s, "EXO", 3) != 0) return digit(s[2]) && digit(s[3]);
  return true;
}

// A name field holds text up to its first zero byte: no control characters.
bool PlausibleName(const uint8_t* name, int32_t width) {
  for (int32_t i = 0; i < width && name[i] != 0; ++i)
    if (name[i] < 32 || name[i] == 127) return false;
  return true;
}

// The 15-sample layout has no signature: a header only counts as one when every field holds a
// value such a file can have (song length 1..128, orders below 128, volumes up to 64, a
// finetune nibble, names without control characters).
bool PlausibleOldHeader(const uint8_t* header, int32_t samples, int32_t songLengthAt) {
  if (header[songLengthAt] < 1 || header[songLengthAt] > 128 || !PlausibleName(header, 20)) return false;
  for (int32_t i = 0; i < 128; ++i)
    if (header[songLengthAt + 2 + i] > 127) return false;
  for (int32_t i = 0; i < samples; ++i) {
    const uint8_t* record = header + 20 + i * 30;
    if (record[24] > 15 || record[25] > 64 || !PlausibleName(record, 22)) return false;
  }
  return true;
}

// A sample's loop inside its length: a loop starting beyond the end is none; one running past
// it is cut there (at least one word); a loop of one word is none.
void FitModLoop(TVexoXMSample& sample) {
  if (sample.Length < sample.LoopStart) sample.LoopStart = sample.LoopLength = 0;
  if (sample.LoopStart + sample.LoopLength > sample.Length) {
    sample.LoopLength = sample.Length - sample.LoopStart;
    if (sample.LoopLength < 2) sample.LoopLength = 2;
  }
  sample.Loop = sample.LoopLength > 2;
}

}  // namespace

int32_t TVexoXMModule::ModPeriodToNote(int32_t period) {
  if (period < 56) return 0;  // also 0: no note
  for (int32_t k = 1; k <= 60; ++k)
    if (period >= AmigaPeriods[k - 1]) return k + 24;
  return 0;
}

int32_t TVexoXMModule::ModFinetune(int32_t byte) {
  const int32_t nibble = byte > 15 ? 15 : (byte < 0 ? 0 : byte);
  return nibble <= 7 ? nibble * 16 : (nibble - 16) * 16;
}

bool TVexoXMModule::ReadMod(const uint8_t* data, size_t size) {
  Name.clear();
  TVexoXMReader reader(data, static_cast<int32_t>(size));
  uint8_t header[1084];
  reader.ReadBytes(header, 1084);
  const uint8_t* signature = header + 1080;
  if (signature[0] == 'P' && signature[1] == 'P')
    return FailLoad("the MOD signature \"PP..\" marks a packed module, which this player does not unpack");

  int32_t channels = ChannelsFromSignature(signature);
  const bool oldLayout = channels == NoChannels;
  int32_t samples = 31;
  int32_t headerSize = 1084;
  int32_t songLengthAt = 950;
  if (oldLayout) {
    channels = 4;
    samples = 15;
    headerSize = 600;
    songLengthAt = 470;
    reader.Position = 0;
    reader.ReadBytes(header, 600);
  }
  // The signature's digits are not checked by the format: a count the model cannot hold
  // (or none at all) is no module.
  if (channels < 1 || channels > 256) {
    const std::string text(reinterpret_cast<const char*>(signature), 4);
    return FailLoad("the MOD signature \"" + text + "\" announces " + std::to_string(channels) +
                    " channels, not 1 to 256");
  }
  Name.assign(reinterpret_cast<const char*>(header), 20);
  SongLength = header[songLengthAt];
  RestartPosition = header[songLengthAt + 1];
  if (RestartPosition > SongLength) RestartPosition = 0;
  std::memcpy(Orders, header + songLengthAt + 2, 128);

  int64_t sampleBytes = 0;
  for (int32_t i = 1; i <= samples; ++i) {
    const uint8_t* record = header + 20 + (i - 1) * 30;
    auto& instrument = Instruments[static_cast<size_t>(i)];
    if (!instrument) instrument = std::make_unique<TVexoXMInstrument>();
    instrument->Clear();
    instrument->Fadeout = 65536;
    auto& sample = instrument->Samples[0];
    if (!sample) sample = std::make_unique<TVexoXMSample>();
    sample->Clear();
    sample->Bits = 8;
    sample->Channels = 1;
    sample->Length = 2 * BigWord(record + 22);
    sample->LoopStart = 2 * BigWord(record + 26);
    sample->LoopLength = 2 * BigWord(record + 28);
    sample->Loop = 0;
    sample->Finetune = ModFinetune(record[24]);
    sample->Volume = record[25];
    sample->Panning = 128;
    sample->HasPanning = 0;
    sampleBytes += sample->Length;
  }

  int32_t used = 0;
  for (int32_t i = 0; i < 128; ++i)
    if (Orders[i] <= 127 && Orders[i] + 1 > used) used = Orders[i] + 1;
  const int64_t blockSize = static_cast<int64_t>(size);
  if (channels == 4 && static_cast<int64_t>(used) * 2048 + headerSize + sampleBytes == blockSize)
    channels = 8;

  uint32_t byPatternSize =
      static_cast<uint32_t>(blockSize - headerSize - sampleBytes) / static_cast<uint32_t>(channels * 256);
  if (oldLayout || (byPatternSize > 64 && used <= 64)) byPatternSize = static_cast<uint32_t>(used);
  int32_t patternCount = used;
  if (byPatternSize < static_cast<uint32_t>(used) && used > 64 && std::memcmp(signature, "M!K!", 4) != 0 &&
      !oldLayout)
    patternCount = static_cast<int32_t>(byPatternSize);
  const int64_t expected = static_cast<int64_t>(patternCount) * channels * 256 + headerSize + sampleBytes;
  // A file cut short or with bytes appended is read as far as it goes, but only when its
  // header is plainly a MOD's: the sizes are all that identify the 15-sample layout.
  const bool mendable =
      oldLayout ? blockSize >= headerSize + static_cast<int64_t>(patternCount) * 1024 &&
                      PlausibleOldHeader(header, samples, songLengthAt)
                : blockSize >= headerSize && SignatureDigitsAreDigits(signature);
  if (expected != blockSize && !mendable)
    return FailLoad("the file is neither XM nor a MOD: a MOD's header, patterns and samples would take " +
                    std::to_string(expected) + " bytes, the file has " + std::to_string(blockSize));

  for (int32_t group = 0; group + 4 <= channels; group += 4) {
    Channels[static_cast<size_t>(group)]->DefaultPanning = 0;
    Channels[static_cast<size_t>(group + 1)]->DefaultPanning = 255;
    Channels[static_cast<size_t>(group + 2)]->DefaultPanning = 255;
    Channels[static_cast<size_t>(group + 3)]->DefaultPanning = 0;
  }

  TVexoXMRepairs repairs;
  reader.Position = headerSize;
  const int64_t rowBytes = static_cast<int64_t>(channels) * 4;
  for (int32_t p = 0; p < patternCount; ++p) {
    TVexoXMPattern& pattern = *Patterns[static_cast<size_t>(p)];
    const int64_t left = blockSize - reader.Position;
    if (left <= 0) {
      // Missing patterns are 64 empty rows, holding no cells.
      for (int32_t q = p; q < patternCount; ++q) {
        Patterns[static_cast<size_t>(q)]->SetSize(0, channels);
        Patterns[static_cast<size_t>(q)]->Rows = 64;
      }
      repairs.PatternsMissing(p, patternCount - 1);
      break;
    }
    int32_t rows = 64;
    if (left < 64 * rowBytes) {
      rows = static_cast<int32_t>((left + rowBytes - 1) / rowBytes);
      repairs.PatternCut(p, static_cast<int32_t>(left / rowBytes), 64);
    }
    pattern.SetSize(rows, channels);
    pattern.Rows = 64;
    for (int32_t row = 0; row < rows; ++row)
      for (int32_t channel = 0; channel < channels; ++channel) {
        uint8_t b[4];
        reader.ReadBytes(b, 4);
        TVexoXMPatternNote cell;
        cell.Note = ModPeriodToNote((b[0] & 0x0F) * 256 + b[1]);
        cell.Instrument = (b[0] & 0xF0) + (b[2] >> 4);
        cell.Volume = 0;
        cell.Effect = b[2] & 0x0F;
        cell.EffectParameter = b[3];
        pattern.SetNote(row, channel, cell);
      }
  }

  for (int32_t i = 1; i <= samples; ++i) {
    TVexoXMSample& sample = *Instruments[static_cast<size_t>(i)]->Samples[0];
    if (sample.Length <= 1) continue;
    FitModLoop(sample);
    uint8_t magic[5];
    const int32_t magicBytes = reader.ReadBytes(magic, 5);
    const bool adpcm = std::memcmp(magic, "ADPCM", 5) == 0;
    if (!adpcm && magicBytes > 0) reader.Position -= magicBytes;
    // A sample the file holds only in part keeps what is there.
    const int64_t left = reader.BytesLeft();
    const int64_t there = adpcm ? (left > 16 ? 2 * (left - 16) : 0) : left;
    if (there < sample.Length) {
      repairs.SampleData("sample " + std::to_string(i), there, sample.Length, adpcm ? "values" : "bytes");
      sample.Length = static_cast<int32_t>(there);
      FitModLoop(sample);
    }
    if (sample.Length == 0) continue;
    if (adpcm)
      reader.DecodeAdpcm(sample, sample.Length);
    else
      reader.ReadRaw8(sample, sample.Length);
    sample.UpdateGuardFrames();
  }
  if (reader.Position >= 0 && reader.Position < blockSize) repairs.TrailingBytes(blockSize - reader.Position);

  ChannelCount = channels;
  LinearFrequencies = 0;
  Playable = 1;
  LastLoadError.clear();
  LastLoadWarnings = repairs.Take();
  return true;
}
