// Damaged modules made from good ones the module writer builds: cut at the start of every
// structure and inside it, cut at every byte, and with bytes appended. Each loads with a
// warning that names the repair and plays, and no read goes past the end of the file.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/player/TestModuleSupport.h"

using namespace modwriter;

namespace {

// The bytes at the very end of a readable mapping that is followed by a page nobody may read:
// a reader that goes past the end of the file faults at once, in every build.
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::vector<uint8_t>& bytes) : Size(bytes.size()) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    Readable = (bytes.size() + page - 1) / page * page;
    Total = Readable + page;
    void* mapping = mmap(nullptr, Total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::runtime_error("mmap failed");
    Base = static_cast<uint8_t*>(mapping);
    if (!bytes.empty()) std::memcpy(Base + Readable - Size, bytes.data(), Size);
    mprotect(Base, Readable, PROT_READ);
    mprotect(Base + Readable, page, PROT_NONE);
    Data = Base + Readable - Size;
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes() { munmap(Base, Total); }

  const uint8_t* Data = nullptr;
  size_t Size;

 private:
  uint8_t* Base = nullptr;
  size_t Readable = 0, Total = 0;
};

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// A song whose first row plays every sample: instrument 1 (8-bit, looped), instrument 2 (a
// 16-bit sample and an 8-bit stereo one) and instrument 3 without samples, as trackers leave
// the unused instruments at the end.
Song GoodSong(uint16_t version) {
  Song song;
  song.Version = version;
  song.Orders = {0, 1, 2};
  Pattern first;
  first.Rows = 16;
  first.Set(0, 0, {49, 1, 0, 0, 0}).Set(0, 1, {49, 2, 0, 0, 0}).Set(0, 2, {61, 2, 0, 0, 0}).Set(0, 3, {49, 3, 0, 0, 0});
  Pattern second;
  second.Rows = 16;
  for (int row = 0; row < 16; row += 2) second.Set(row, row % 4, {40 + row, 1 + row % 2, 0x30, 0x0A, 3});
  song.Patterns = {first, second, first};

  std::vector<int> wave;
  for (int i = 0; i < 96; ++i) wave.push_back((i * 37) % 200 - 100);
  Instrument looped = SimpleInstrument(wave);
  looped.Name = "looped";
  looped.Samples[0].LoopType = 1, looped.Samples[0].LoopStart = 32, looped.Samples[0].LoopLength = 64;
  Instrument pair;
  pair.Name = "pair";
  Sample sixteen;
  for (int i = 0; i < 60; ++i) sixteen.Values.push_back(i * 500 - 15000);
  sixteen.Sixteen = true;
  Sample stereo;
  for (int i = 0; i < 40; ++i) stereo.Values.push_back(i % 2 ? 50 : -50);
  stereo.Stereo = true, stereo.LoopType = 2, stereo.LoopStart = 4, stereo.LoopLength = 12;
  pair.Samples = {sixteen, stereo};
  for (int note = 56; note < 96; ++note) pair.SampleMap[static_cast<size_t>(note)] = 1;
  Instrument empty;
  empty.Name = "unused";
  song.Instruments = {looped, pair, empty};
  song.Chunks = {{"text", {'g', 'o', 'o', 'd', 13, 'x', 'm', ' ', 'f', 'i', 'l', 'e'}}};
  return song;
}

Song GoodModSong() {
  Song song = GoodSong(0x0104);
  song.Orders = {0, 1, 0};
  song.Patterns = {song.Patterns[0], song.Patterns[1]};
  song.Instruments[1].Samples = {song.Instruments[1].Samples[1]};  // MOD samples are 8-bit mono
  song.Instruments[1].Samples[0].Stereo = false;
  song.Instruments[1].Samples[0].LoopType = 0;
  song.Instruments.push_back(SimpleInstrument(std::vector<int>(30, 20)));
  return song;
}

// Where a structure of the file starts, and the warning a file cut there, and one cut in its
// middle, must give ("" for none: the module is whole without what follows).
struct Part {
  size_t Start;
  std::string AtStart, Inside;
};

struct GoodFile {
  std::string Name;
  std::vector<uint8_t> Bytes;
  std::vector<Part> Parts;
  size_t FirstLoadable;  // shorter files are refused: their headers are not whole
};

GoodFile XMFile(uint16_t version) {
  GoodFile file{version >= 0x0104 ? "XM 1.04" : "XM 1.03", BuildXM(GoodSong(version)), {}, 336};
  const std::vector<uint8_t>& b = file.Bytes;
  auto word = [&](size_t at) { return static_cast<size_t>(b[at] | b[at + 1] << 8); };
  auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
  size_t at = 60 + dword(60);
  std::vector<std::vector<size_t>> lengths(word(72) + 1);
  auto patterns = [&] {
    for (size_t p = 0; p < word(70); ++p) {
      const std::string n = std::to_string(p);
      file.Parts.push_back({at, "the file ends before pattern " + n, "the file ends inside pattern " + n});
      at += 9 + word(at + 7);
    }
  };
  auto data = [&](size_t i) {
    for (size_t k = 0; k < lengths[i].size(); ++k) {
      file.Parts.push_back({at, "the file ends before the data of",
                            "the file ends inside the data of sample " + std::to_string(k) + " of instrument " +
                                std::to_string(i)});
      at += lengths[i][k];
    }
  };
  auto instruments = [&](bool withData) {
    for (size_t i = 1; i < lengths.size(); ++i) {
      const std::string n = std::to_string(i);
      file.Parts.push_back({at, "the file ends before instrument " + n,
                            "the file ends inside the header of instrument " + n});
      const size_t samples = word(at + 27), headers = at + dword(at);
      for (size_t k = 0; k < samples; ++k) lengths[i].push_back(dword(headers + 40 * k));
      at = headers + 40 * samples;
      if (withData) data(i);
    }
  };
  if (version >= 0x0104) {
    patterns();
    instruments(true);
  } else {
    instruments(false);
    patterns();
    for (size_t i = 1; i < lengths.size(); ++i) data(i);
  }
  file.Parts.push_back({at, "", "the file ends inside its \"text\" chunk"});
  return file;
}

GoodFile MODFile(const std::string& signature) {
  const Song song = GoodModSong();
  const bool old = signature.empty();
  GoodFile file{old ? "MOD (15 samples)" : "MOD " + signature, BuildMOD(song, signature), {}, old ? 600u : 1084u};
  size_t at = file.FirstLoadable;
  for (size_t p = 0; p < song.Patterns.size(); ++p, at += 1024) {
    const std::string n = std::to_string(p);
    // Without a signature only the sizes say it is a MOD: its patterns must be whole.
    if (!old) file.Parts.push_back({at, "the file ends before pattern " + n, "the file ends inside pattern " + n});
  }
  if (old) file.FirstLoadable = at;
  for (size_t i = 0; i < song.Instruments.size(); ++i) {
    const size_t length = song.Instruments[i].Samples.empty() ? 0 : song.Instruments[i].Samples[0].Values.size();
    if (length == 0) continue;
    file.Parts.push_back(
        {at, "the file ends before the data of", "the file ends inside the data of sample " + std::to_string(i + 1)});
    at += length;
  }
  return file;
}

std::vector<GoodFile> GoodFiles() {
  return {XMFile(0x0104), XMFile(0x0103), MODFile("M.K."), MODFile("")};
}

std::string Joined(const std::vector<std::string>& warnings) {
  std::string text;
  for (const std::string& w : warnings) text += "\n  " + w;
  return text;
}

// Loads the bytes from a guarded block into the player (made once: its tables take a while)
// and renders the first rows in every interpolation mode; gives the load's warnings.
bool LoadAndPlay(const std::vector<uint8_t>& bytes, std::vector<std::string>& warnings, int frames = 1200) {
  static TVexoXM player(8000, 512, true);
  GuardedBytes guarded(bytes);
  if (!player.Module->LoadFromMemory(guarded.Data, guarded.Size)) return false;
  warnings = player.Module->LoadWarnings();
  EXPECT_EQ(player.Module->LoadError(), "");
  EXPECT_EQ(player.Module->Playable, 1);
  std::vector<int16_t> pcm(512 * 2);
  for (uint8_t mode = 0; mode < TVexoXM::InterpolationModes; ++mode) {
    player.InterpolationMode = mode;
    player.Rewind();
    for (int done = 0; done < frames; done += 400) player.RenderFrames(pcm.data(), 400);
  }
  return true;
}

}  // namespace

TEST(DamagedModules, GoodFilesLoadWithoutWarnings) {
  for (const GoodFile& file : GoodFiles()) {
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadAndPlay(file.Bytes, warnings)) << file.Name;
    EXPECT_TRUE(warnings.empty()) << file.Name << Joined(warnings);
  }
}

// Each structure cut at its start and in its middle, and bytes appended after the end.
TEST(DamagedModules, EachCutAndAppendLoadsWithItsWarning) {
  struct Case {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string Warning;
  };
  for (const GoodFile& file : GoodFiles()) {
    std::vector<Case> cases;
    for (size_t i = 0; i < file.Parts.size(); ++i) {
      const Part& part = file.Parts[i];
      const size_t end = i + 1 < file.Parts.size() ? file.Parts[i + 1].Start : file.Bytes.size();
      cases.push_back({"cut at " + std::to_string(part.Start), Cut(file.Bytes, part.Start), part.AtStart});
      const size_t middle = part.Start + (end - part.Start) / 2;
      cases.push_back({"cut at " + std::to_string(middle), Cut(file.Bytes, middle), part.Inside});
    }
    for (const auto& [count, warning] : {std::pair<size_t, std::string>{1, "the last byte is no part of the module"},
                                        {9, "the last 9 bytes are no part of the module and are ignored"},
                                        {1000, "the last 1000 bytes are no part of the module"}}) {
      std::vector<uint8_t> longer = file.Bytes;
      longer.insert(longer.end(), count, 0x55);
      cases.push_back({std::to_string(count) + " bytes appended", longer, warning});
    }
    for (const Case& c : cases) {
      const std::string name = file.Name + ", " + c.Name;
      std::vector<std::string> warnings;
      ASSERT_TRUE(LoadAndPlay(c.Bytes, warnings)) << name;
      if (c.Warning.empty()) {
        EXPECT_TRUE(warnings.empty()) << name << Joined(warnings);
        continue;
      }
      bool found = false;
      for (const std::string& w : warnings) found = found || w.find(c.Warning) != std::string::npos;
      EXPECT_TRUE(found) << name << ": no warning \"" << c.Warning << "\" in" << Joined(warnings);
      EXPECT_EQ(std::set<std::string>(warnings.begin(), warnings.end()).size(), warnings.size())
          << name << ": a repair reported twice" << Joined(warnings);
    }
  }
}

// Every length from nothing to the whole file: refused while the headers are not whole, then
// loaded and played, with a warning wherever something is missing.
TEST(DamagedModules, EveryCutLoadsOnceTheHeadersAreWhole) {
  for (const GoodFile& file : GoodFiles()) {
    std::set<size_t> clean = {file.Bytes.size()};
    for (const Part& part : file.Parts)
      if (part.AtStart.empty()) clean.insert(part.Start);
    for (size_t size = 0; size < file.Bytes.size(); ++size) {
      std::vector<std::string> warnings;
      const bool loaded = LoadAndPlay(Cut(file.Bytes, size), warnings, 240);
      ASSERT_EQ(loaded, size >= file.FirstLoadable) << file.Name << " cut at " << size;
      if (loaded) {
        EXPECT_EQ(warnings.empty(), clean.count(size) == 1) << file.Name << " cut at " << size;
      }
    }
  }
}

// What the repairs leave: appended bytes change nothing; a sample cut short keeps the frames
// that are there and a loop that stays inside them; missing patterns are empty.
TEST(DamagedModules, RepairsKeepWhatIsThere) {
  const GoodFile mod = MODFile("M.K.");
  StandaloneModule good, appended;
  good.Load(mod.Bytes);
  std::vector<uint8_t> longer = mod.Bytes;
  longer.insert(longer.end(), 9, 0xAA);
  appended.Load(longer);
  for (int i = 1; i <= 3; ++i) {
    const TVexoXMSample& a = *good->Instruments[static_cast<size_t>(i)]->Samples[0];
    const TVexoXMSample& b = *appended->Instruments[static_cast<size_t>(i)]->Samples[0];
    ASSERT_EQ(a.Length, b.Length);
    EXPECT_EQ(std::vector<int32_t>(a.Data, a.Data + a.Length), std::vector<int32_t>(b.Data, b.Data + b.Length));
  }

  // The looped sample (96 bytes, loop 32..96) cut after 50 of its bytes.
  const size_t firstSample = 1084 + 2 * 1024;
  StandaloneModule cut;
  cut.Load(Cut(mod.Bytes, firstSample + 50));
  const TVexoXMSample& s = *cut->Instruments[1]->Samples[0];
  EXPECT_EQ(s.Length, 50);
  EXPECT_EQ(s.Data[49], good->Instruments[1]->Samples[0]->Data[49]);
  EXPECT_EQ(s.LoopStart, 32);
  EXPECT_EQ(s.LoopLength, 18);
  EXPECT_EQ(s.Loop, 1);
  EXPECT_EQ(cut->Instruments[2]->Samples[0]->Length, 0);
  ASSERT_EQ(cut->LoadWarnings().size(), 2u);
  EXPECT_EQ(cut->LoadWarnings()[0], "the file ends inside the data of sample 1: 50 of its 96 bytes are kept");
  EXPECT_EQ(cut->LoadWarnings()[1], "the file ends before the data of 2 samples: they are silent");

  // An XM ending inside its second pattern: that pattern keeps its first rows, the third is
  // 64 empty rows, and the instruments are absent.
  const GoodFile xm = XMFile(0x0104);
  StandaloneModule early;
  early.Load(Cut(xm.Bytes, xm.Parts[1].Start + 20));
  EXPECT_EQ(early->Patterns[1]->Rows, 16);
  EXPECT_EQ(early->Patterns[1]->GetNote(0, 0).Note, 40);
  EXPECT_EQ(early->Patterns[1]->GetNote(14, 2), TVexoXMPatternNote{});
  EXPECT_EQ(early->Patterns[2]->Rows, 64);
  EXPECT_EQ(early->Instruments[1], nullptr);
  EXPECT_EQ(Joined(early->LoadWarnings()),
            "\n  the file ends inside pattern 1 (row 1 of 16): the rest of the pattern is empty"
            "\n  the file ends before pattern 2: pattern 2 is empty"
            "\n  the file ends before instrument 1: instruments 1 to 3 are missing");
}

// What is no module, or whose headers cannot be, is refused as before.
TEST(DamagedModules, WhatIsNoModuleIsStillRefused) {
  std::vector<uint8_t> farHeader = XMFile(0x0104).Bytes;
  PutLittle(farHeader, 60, 100000, 4);
  std::vector<uint8_t> letters = MODFile("M.K.").Bytes;
  std::memcpy(letters.data() + 1080, "ABCH", 4);  // 188 channels by the unchecked digits
  letters.resize(letters.size() - 10);
  const GoodFile old = MODFile("");
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Reason;
  };
  const Case cases[] = {
      {"XM header cut", Cut(farHeader, 300), "shorter than a module header"},
      {"XM header size beyond the file", farHeader, "the XM header's size (100000 bytes) reaches past the end"},
      {"signature digits that are letters", letters, "neither XM nor a MOD"},
      {"15 samples, patterns cut", Cut(old.Bytes, old.FirstLoadable - 1), "neither XM nor a MOD"},
      {"bytes of one value", std::vector<uint8_t>(20000, 7), "neither XM nor a MOD"},
      {"text", std::vector<uint8_t>(5000, 'a'), "neither XM nor a MOD"},
  };
  for (const Case& c : cases) {
    StandaloneModule module;
    EXPECT_FALSE(module->LoadFromMemory(c.Bytes.data(), c.Bytes.size())) << c.Name;
    EXPECT_NE(module->LoadError().find(c.Reason), std::string::npos) << c.Name << ": " << module->LoadError();
    EXPECT_TRUE(module->LoadWarnings().empty()) << c.Name;
  }
}
