// vexoxm render and play as real processes, on the dense song written to a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/TempPath.h"
#include "player/VexoXM.h"
#include "player/testsong/ModuleWriter.h"
#include "player/testsong/DenseSong.h"
#include "tests/player/NestedLoopSong.h"
#include "tests/player/cli/CliSupport.h"

using vexoxmcli::Result;
using vexoxmcli::RunTool;
using vexoxmcli::VexoXMCliTest;

namespace {

// An unopened file gives an empty vector and no error, so callers check the size before they index
// into the result.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads four bytes, lowest first: 44 AC 00 00 gives 0xAC44, which is 44100. The top byte is cast
// before its shift because a uint8_t is promoted to int, where 0x80 or more shifted by 24 would
// run into the sign bit. The caller makes sure that at + 3 lies inside the vector.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST_F(VexoXMCliTest, RenderLastsAsLongAsTheTimelineOfInfo) {
  const Result info = RunTool({"info", SongPath, "--json"});
  ASSERT_EQ(info.Status, 0) << info.Output;
  const size_t at = info.Output.find("\"totalFrames\": ");
  ASSERT_NE(at, std::string::npos) << info.Output;
  // 15 is the length of the key with its quotes, colon and space; stoll then stops at the first
  // character after the number.
  const long long frames = std::stoll(info.Output.substr(at + 15));
  EXPECT_GT(frames, 44100 * 10);

  const std::string wav = platform::TempPath() + "dense.wav";
  const Result render = RunTool({"render", SongPath, "-o", wav});
  ASSERT_EQ(render.Status, 0) << render.Output;
  const auto bytes = ReadBytes(wav);
  // Everything below indexes into the 44-byte header, so a shorter file has to end the test here.
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
  // A RIFF size field leaves out the tag and itself, hence 8 less than the file.
  EXPECT_EQ(LE32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(LE32(bytes, 24), 44100u);
  // A frame is two channels of 16 bits, so 4 bytes.
  EXPECT_EQ(LE32(bytes, 40), static_cast<uint32_t>(frames * 4));
  EXPECT_EQ(bytes.size(), 44u + static_cast<size_t>(frames) * 4);

  // What render wrote is what the player plays from a freshly loaded module.
  const auto song = densesong::BuildXMFile(12, 2);
  // The samples can only agree if this song is the one behind SongPath and the player has render's
  // default rate and channels. The buffer size of 2048 frames only sets the portion compared at a
  // time.
  TVexoXM player(44100, 2048, true);
  ASSERT_TRUE(player.Module->LoadFromMemory(song.data(), song.size()));
  // Rewind comes after the load and before the first FillBuffer, so that playing starts at the
  // first tick of the song just loaded.
  player.Rewind();
  std::vector<int16_t> pcm(2048 * 2);
  for (size_t buffer = 0; buffer < 20; ++buffer) {
    player.FillBuffer(pcm.data());
    for (size_t k = 0; k < pcm.size(); ++k) {
      // The header comes first, then 2 bytes a value: the first value of buffer 1 is at 44 + 4096
      // * 2 = 8236. Twenty buffers are 40960 frames, under a second of the song.
      const size_t at = 44 + (buffer * pcm.size() + k) * 2;
      ASSERT_EQ(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8), pcm[k])
          << "value " << buffer * pcm.size() + k;
    }
  }
}

TEST_F(VexoXMCliTest, RenderIsDeterministicAndTakesItsOptions) {
  const std::string a = platform::TempPath() + "a.wav", b = platform::TempPath() + "b.wav";
  const std::vector<std::string> options = {"--seconds",       "3", "--rate", "22050", "--mono",
                                            "--interpolation", "2"};
  // The two command lines differ in the output path alone, so a difference between the files could
  // only come from render itself.
  std::vector<std::string> first = {"render", SongPath, "-o", a}, second = {"render", SongPath, "-o", b};
  first.insert(first.end(), options.begin(), options.end());
  second.insert(second.end(), options.begin(), options.end());
  ASSERT_EQ(RunTool(first).Status, 0);
  ASSERT_EQ(RunTool(second).Status, 0);
  const auto bytesA = ReadBytes(a), bytesB = ReadBytes(b);
  // Three seconds of one 16-bit channel: 44 + 132300 = 132344 bytes. The size proves --seconds,
  // --rate and --mono at once; at two channels it would be nearly double.
  EXPECT_EQ(bytesA.size(), 44u + 3u * 22050u * 2u);
  EXPECT_EQ(LE32(bytesA, 24), 22050u);
  EXPECT_EQ(bytesA, bytesB);
}

// Status 1 stands for a file that cannot be used, status 2 for a command line that is refused.
TEST_F(VexoXMCliTest, BadInputAndOptionsAreRefused) {
  const std::string junk = platform::TempPath() + "junk.xm";
  // The temporary stream is closed at the end of this statement, so the tool finds the whole text
  // on disk. The text is 12 bytes long, the number expected in the message below.
  std::ofstream(junk) << "not a module";
  const Result junkRender = RunTool({"render", junk, "-o", platform::TempPath() + "x.wav"});
  EXPECT_EQ(junkRender.Status, 1);
  EXPECT_NE(junkRender.Output.find("shorter than a module header (12 bytes)"), std::string::npos)
      << junkRender.Output;
  EXPECT_EQ(
      RunTool({"render", platform::TempPath() + "missing.xm", "-o", platform::TempPath() + "x.wav"}).Status,
      1);
  EXPECT_EQ(
      RunTool({"render", SongPath, "-o", platform::TempPath() + "x.wav", "--interpolation", "4"}).Status, 2);
  // render has no default output, so leaving out -o is a usage error.
  EXPECT_EQ(RunTool({"render", SongPath}).Status, 2);
  EXPECT_EQ(RunTool({"play", junk, "--silent"}).Status, 1);
  EXPECT_EQ(RunTool({"play", SongPath, "--rate", "12"}).Status, 2);
  for (const char* command : {"play", "render"}) {
    const Result help = RunTool({command, "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Output.find("usage: vexoxm"), std::string::npos);
  }
}

TEST_F(VexoXMCliTest, UnreadableInputGetsOneLineAndStatusOne) {
  const std::string directory = platform::TempPath();
  const std::string wav = platform::TempPath() + "never.wav";
  // Each list starts with the subcommand, because args[0] also builds the expected message.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"info", directory}, {"render", directory, "-o", wav}, {"play", directory, "--silent"}}) {
    const Result run = RunTool(args);
    EXPECT_EQ(run.Status, 1) << args[0] << ": " << run.Output;
    // Compared whole, not searched, so that a second line of output would fail the test.
    EXPECT_EQ(run.Output, "vexoxm " + args[0] + ": cannot read " + directory + ": is a directory\n");
  }
  // render has to read its input before it creates the output, or an empty file would be left
  // here.
  EXPECT_NE(access(wav.c_str(), F_OK), 0);
}

TEST_F(VexoXMCliTest, AFileFarLargerThanAModuleIsRefusedUnread) {
  const std::string huge = platform::TempPath() + "huge.xm";
  // resize_file needs a file that exists, so an empty one is created first.
  std::ofstream{huge};
  // 64 << 20 is 67108864, the largest size accepted; one byte more is the smallest that must be
  // refused.
  std::filesystem::resize_file(huge, (uintmax_t(64) << 20) + 1);  // sparse: costs nothing
  const Result run = RunTool({"info", huge});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Output, "vexoxm info: cannot read " + huge + ": is 67108865 bytes, more than 67108864\n");
}

TEST_F(VexoXMCliTest, AnOutputThatCannotBeCreatedSaysWhy) {
  // The parent folders do not exist, so creating the file fails with the system's ENOENT text,
  // which the message has to pass on.
  const std::string wav = platform::TempPath() + "no/such/folder/out.wav";
  const Result run = RunTool({"render", SongPath, "-o", wav});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Output, "vexoxm render: cannot create " + wav + ": No such file or directory\n");
}

TEST_F(VexoXMCliTest, RenderSecondsHaveOneLimitInHelpAndError) {
  const std::string wav = platform::TempPath() + "long.wav";
  // 3601 is the first whole second above the limit. The error and the help are both searched for
  // the same range, so changing the limit in one place only fails here.
  const Result tooLong = RunTool({"render", SongPath, "-o", wav, "--seconds", "3601"});
  EXPECT_EQ(tooLong.Status, 2);
  EXPECT_NE(tooLong.Output.find("--seconds takes 0 to 3600"), std::string::npos) << tooLong.Output;
  EXPECT_NE(access(wav.c_str(), F_OK), 0);  // refused before anything was written
  const Result help = RunTool({"render", "--help"});
  EXPECT_NE(help.Output.find("0 to 3600"), std::string::npos) << help.Output;
}

// The shell sets its own limit and then uses exec to become the tool, which inherits it. After the
// -c script, sh takes the next argument as $0 and the rest as $@, so $0 is the tool and "info"
// with the path are its arguments. ulimit -v counts in KiB: 524288 KiB are 512 MiB.
TEST_F(VexoXMCliTest, AnEndlessSongsTimelineIsCutWithinItsMemory) {
  const std::string path = platform::TempPath() + "nested.xm";
  const auto bytes = nestedloop::BuildXMFile(255, 5);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // 512 MiB of address space is far more than the bounded timeline needs.
  const Result info =
      RunTool({"/bin/sh", "-c", "ulimit -v 524288 && exec \"$0\" \"$@\"", VEXOXM_TOOL, "info", path}, -1, {},
              /*direct=*/true);
  EXPECT_EQ(info.Status, 0) << info.Output.substr(0, 2000);
  // The size is tested first because size() - 2000 is unsigned and would wrap around for a shorter
  // output.
  EXPECT_NE(info.Output.find("vexoxm info: timeline cut at order 0, row "), std::string::npos)
      << info.Output.substr(info.Output.size() > 2000 ? info.Output.size() - 2000 : 0);
}

// A song that jumps back to its start for ever, with a state that differs after the first
// round (a loop start set and never used), so that no row repeats exactly until the third:
// render stops at the first repeat of the order list, says so at the start, and plays on
// for --loops rounds.
TEST_F(VexoXMCliTest, RenderStopsALoopingSongAtItsFirstRepeatUnlessLoopsAsks) {
  modwriter::Song song;
  song.Orders = {0, 1};
  modwriter::Pattern first, second;
  // Both patterns have 4 rows, which makes the 8 rows of a round.
  first.Rows = second.Rows = 4;
  second.Set(1, 0, {0, 0, 0, 14, 0x60});  // E60: a loop start, never looped to
  second.Set(3, 0, {0, 0, 0, 11, 0x00});  // B00: back to the first order position
  song.Patterns = {first, second};
  const auto bytes = modwriter::BuildXM(song);
  const std::string path = platform::TempPath() + "looping.xm";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // 8 rows of 6 ticks at tempo 125: 8 x 6 x 882 frames at 44100 Hz.
  constexpr int64_t Round = 8 * 6 * 882;
  // 0 stands for leaving --loops out, which must give the same length as --loops 1.
  for (int loops : {0, 1, 2, 3}) {
    SCOPED_TRACE(loops);
    const std::string wav = platform::TempPath() + "looping.wav";
    std::vector<std::string> args = {"render", path, "-o", wav};
    if (loops > 0) args.insert(args.end(), {"--loops", std::to_string(loops)});
    const Result render = RunTool(args);
    ASSERT_EQ(render.Status, 0) << render.Output;
    const int64_t rounds = std::max(loops, 1);
    // One round is 42336 frames, so 44 + 169344 = 169388 bytes; each further round adds another
    // 169344.
    EXPECT_EQ(ReadBytes(wav).size(), 44u + static_cast<size_t>(Round * rounds) * 4);
    char said[64];
    // One round prints as 0.960 s, three as 2.880 s.
    std::snprintf(said, sizeof said, "vexoxm render: %.3f s (until the song ", Round * rounds / 44100.0);
    // Position 0 means that this is the first thing render prints.
    EXPECT_EQ(render.Output.find(said), 0u) << render.Output;
  }
  const Result badLoops = RunTool({"render", path, "-o", platform::TempPath() + "x.wav", "--loops", "0"});
  EXPECT_EQ(badLoops.Status, 2);
  EXPECT_NE(badLoops.Output.find("--loops takes 1 to 1000"), std::string::npos) << badLoops.Output;
  const Result help = RunTool({"render", "--help"});
  EXPECT_NE(help.Output.find("--loops N"), std::string::npos) << help.Output;
  EXPECT_NE(help.Output.find("first repeats its order list"), std::string::npos) << help.Output;
}
