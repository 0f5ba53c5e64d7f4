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
  if (expected != blockSize)
    return FailLoad("the file is neither XM nor a MOD: a MOD's header, patterns and samples would take " +
                    std::to_string(expected) + " bytes, the file has " + std::to_string(blockSize));

  for (int32_t group = 0; group + 4 <= channels; group += 4) {
    Channels[static_cast<size_t>(group)]->DefaultPanning = 0;
    Channels[static_cast<size_t>(group + 1)]->DefaultPanning = 255;
    Channels[static_cast<size_t>(group + 2)]->DefaultPanning = 255;
    Channels[static_cast<size_t>(group + 3)]->DefaultPanning = 0;
  }

  reader.Position = headerSize;
  for (int32_t p = 0; p < patternCount; ++p) {
    TVexoXMPattern& pattern = *Patterns[static_cast<size_t>(p)];
    pattern.SetSize(64, channels);
    for (int32_t row = 0; row < 64; ++row)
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
    if (sample.Length < sample.LoopStart) sample.LoopStart = sample.LoopLength = 0;
    if (sample.LoopStart + sample.LoopLength > sample.Length) {
      sample.LoopLength = sample.Length - sample.LoopStart;
      if (sample.LoopLength < 2) sample.LoopLength = 2;
    }
    sample.Loop = sample.LoopLength > 2;
    uint8_t magic[5];
    reader.ReadBytes(magic, 5);
    if (std::memcmp(magic, "ADPCM", 5) == 0) {
      reader.DecodeAdpcm(sample, sample.Length);
    } else {
      reader.Position -= 5;
      reader.ReadRaw8(sample, sample.Length);
    }
    sample.UpdateGuardFrames();
  }

  ChannelCount = channels;
  LinearFrequencies = 0;
  Playable = 1;
  LastLoadError.clear();
  return true;
}
