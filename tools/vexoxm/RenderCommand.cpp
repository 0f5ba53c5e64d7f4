// vexoxm render FILE -o OUT.wav: renders a module to a 16-bit PCM WAV file, as fast as the
// machine allows, until the order list first wraps (or for a given number of seconds).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/WavWriter.h"
#include "player/SongTimeline.h"
#include "player/VexoXM.h"
#include "tools/vexoxm/CommandSupport.h"
#include "tools/vexoxm/Commands.h"

namespace {

constexpr int32_t RenderBufferFrames = 2048;
// The longest render, with or without --seconds: an hour fits a WAV file's 4 GiB at every rate
// and channel count the command takes (192000 Hz stereo: 2.76 GB).
constexpr int64_t LongestRenderSeconds = 3600;
static_assert(LongestRenderSeconds * 192000 * 2 * 2 + 44 < (int64_t{1} << 32));

void PrintRenderHelp(std::FILE* to) {
  std::fprintf(to,
               "usage: vexoxm render FILE -o OUT.wav [options]\n"
               "Renders the module FILE (XM or MOD) to a 16-bit PCM WAV file.\n"
               "  -o, --output OUT.wav   the file to write\n"
               "  --interpolation N      0 none, 1 linear, 2 cubic spline, 3 windowed FIR (default 3)\n"
               "  --rate HZ              output rate, 8000..192000 (default 44100)\n"
               "  --mono                 one output channel instead of two\n"
               "  --seconds N            render N seconds, 0 to %lld (default: until the order list first\n"
               "                         wraps, as far as the timeline of vexoxm info, at most as long)\n"
               "  -h, --help             this text\n",
               static_cast<long long>(LongestRenderSeconds));
}

}  // namespace

int RenderCommand(int argc, char** argv) {
  std::string input, output;
  OutputOptions out;
  long long seconds = -1;
  for (int i = 1; i < argc; ++i) {
    const OptionParse shared = ParseOutputOption("render", argc, argv, i, out);
    if (shared == OptionParse::BadValue) return 2;
    if (shared == OptionParse::Taken) continue;
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-h" || arg == "--help") {
      PrintRenderHelp(stdout);
      return 0;
    } else if ((arg == "-o" || arg == "--output") && hasValue) {
      output = argv[++i];
    } else if (arg == "--seconds" && hasValue) {
      if (!ParseInt(argv[++i], 0, LongestRenderSeconds, seconds)) {
        std::fprintf(stderr, "vexoxm render: --seconds takes 0 to %lld\n",
                     static_cast<long long>(LongestRenderSeconds));
        return 2;
      }
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      input = arg;
    } else {
      std::fprintf(stderr, "vexoxm render: unexpected argument '%s'\n", arg.c_str());
      PrintRenderHelp(stderr);
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    PrintRenderHelp(stderr);
    return 2;
  }

  std::vector<uint8_t> bytes;
  if (!ReadModuleFile("render", input, bytes)) return 1;
  TVexoXM player(static_cast<int32_t>(out.Rate), RenderBufferFrames, !out.Mono);
  player.InterpolationMode = static_cast<uint8_t>(out.Interpolation);
  if (!player.Module->LoadFromMemory(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "vexoxm render: %s is not a module this player can load: %s\n", input.c_str(),
                 player.Module->LoadError().c_str());
    return 1;
  }
  NoteLoadWarnings("render", input, *player.Module);
  platform::WavWriter wav;
  errno = 0;
  if (!wav.Open(output, player.SampleRate, player.OutputChannels)) {
    const int reason = errno;  // the system's reason, from the open or the header's write
    std::fprintf(stderr, "vexoxm render: cannot create %s: %s\n", output.c_str(),
                 reason != 0 ? std::strerror(reason) : "the header could not be written");
    return 1;
  }

  // Without --seconds the song plays until the order list first wraps, exactly as far as the
  // timeline that "vexoxm info" shows.
  int64_t total = seconds * player.SampleRate;
  if (seconds < 0) {
    const TVexoXMTimeline timeline = SongTimelineOf(bytes, player.SampleRate);
    NoteTimelineCut("render", timeline);
    total = std::min<int64_t>(timeline.TotalFrames, LongestRenderSeconds * player.SampleRate);
  }

  std::vector<int16_t> pcm(static_cast<size_t>(RenderBufferFrames) * player.OutputChannels);
  player.Rewind();
  int64_t rendered = 0;
  while (rendered < total) {
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(RenderBufferFrames, total - rendered));
    const int32_t done = player.RenderFrames(pcm.data(), want);
    if (!wav.Write(pcm.data(), static_cast<size_t>(done) * player.OutputChannels)) break;
    rendered += done;
  }
  if (!wav.Close()) {
    std::remove(output.c_str());  // a WAV whose header does not match its data helps no one
    std::fprintf(stderr, "vexoxm render: writing %s failed\n", output.c_str());
    return 1;
  }
  std::printf("%s: %lld frames, %.3f s at %d Hz, %s\n", output.c_str(), static_cast<long long>(rendered),
              static_cast<double>(rendered) / player.SampleRate, player.SampleRate,
              out.Mono ? "mono" : "stereo");
  return 0;
}
