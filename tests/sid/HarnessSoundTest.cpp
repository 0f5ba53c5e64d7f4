// The headless harness as a user runs it: BASIC programs that POKE the sound chip, typed into
// the built-in ROMs, rendered with --wav and heard through their spectrum.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/sid/SidRig.h"

namespace sidtest {
namespace {

// The samples of a 48 kHz mono 16-bit WAV file as our writer makes it (44-byte header).
std::vector<double> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> out;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    out.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)) / 32768.0);
  return out;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

std::vector<double> RenderBasic(const std::string& program, int frames, const std::string& extra = "") {
  const std::string wav = testing::TempDir() + "sid_harness_" + std::to_string(frames) + ".wav";
  const std::string command = std::string(C64EMU_RUN) + " --frames " + std::to_string(frames) +
                              " --type '150:" + Escaped(program) + "' --wav " + wav + " " + extra;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  auto samples = ReadWav(wav);
  std::remove(wav.c_str());
  return samples;
}

TEST(HarnessSoundTest, PokedConcertAPlaysAt440Hz) {
  for (const char* model : {"6581", "8580"}) {
    auto samples =
        RenderBasic("POKE54296,15:POKE54277,0:POKE54278,240:POKE54273,29:POKE54272,69:POKE54276,17\n", 800,
                    std::string("--sid ") + model);
    const size_t size = 1 << 15;
    ASSERT_GT(samples.size(), size);
    auto mag = Spectrum({samples.end() - long(size), samples.end()});
    EXPECT_NEAR(PeakHz(mag, size, 20, 20000), 440.0, 0.5) << model;
  }
}

// A tune in the manner of a manual's music example: the notes come out in order.
TEST(HarnessSoundTest, BasicTunePlaysItsNotes) {
  std::ifstream in(SID_TUNE_BAS);
  std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(program.empty());
  auto samples = RenderBasic(program + "RUN\n", 2700);
  const struct {
    const char* Name;
    double Hz;
  } notes[] = {{"C", 261.63}, {"D", 293.66}, {"E", 329.63}, {"F", 349.23}, {"G", 392.00}};
  std::string heard;
  const size_t size = 4096;
  for (size_t at = 0; at + size <= samples.size(); at += size / 2) {
    auto mag = Spectrum({samples.begin() + long(at), samples.begin() + long(at + size)});
    const double hz = PeakHz(mag, size, 200, 450);
    if (LevelAt(mag, size, hz, 15) < 0.01) continue;  // between notes, or before the tune
    for (const auto& note : notes)
      if (std::fabs(hz - note.Hz) < 8 && (heard.empty() || heard.back() != note.Name[0])) heard += note.Name;
  }
  EXPECT_EQ(heard, "EFGFEDCDED");
}

}  // namespace
}  // namespace sidtest
