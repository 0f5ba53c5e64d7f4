// vexoxm render FILE -o OUT.wav: renders a module to a 16-bit PCM WAV file, as fast as the
// machine allows, until the song first repeats its order list (or for a given number of
// seconds, or loops), and says at the start how long that is.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/WavWriter.h"
#include "player/PlaybackRules.h"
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
constexpr int MostLoops = 1000;

void PrintRenderHelp(std::FILE* to) {
  std::fprintf(to,
               "usage: vexoxm render FILE -o OUT.wav [options]\n"
               "Renders the module FILE (XM or MOD) to a 16-bit PCM WAV file. How long it will be is\n"
               "said at the start: by default until the song first repeats its order list (the list\n"
               "runs out, or a jump goes back to a position already played) or comes back to a row\n"
               "state it had, or stops; never more than %lld s.\n"
               "  -o, --output OUT.wav   the file to write\n"
               "  --interpolation N      0 none, 1 linear, 2 cubic spline, 3 windowed FIR (default 3)\n"
               "  --rate HZ              output rate, 8000..192000 (default 44100)\n"
               "  --mono                 one output channel instead of two\n"
               "  --seconds N            render N seconds, 0 to %lld, however the song runs\n"
               "  --loops N              play on until the N-th repeat of the order list, 1 to %d\n"
               "                         (default 1; at most %lld s all the same)\n"
               "  -h, --help             this text\n",
               static_cast<long long>(LongestRenderSeconds), static_cast<long long>(LongestRenderSeconds),
               MostLoops, static_cast<long long>(LongestRenderSeconds));
}

// How far a render goes without --seconds, and why it ends there.
struct RenderLength {
  int64_t Frames = 0;
  std::string Why;
};

// Whether a channel is inside a pattern loop (E6x): its jumps back repeat rows, not the order list.
bool InPatternLoop(const TVexoXMModule& module) {
  for (int32_t i = 0; i < vexoxm::PlayedChannels(module.ChannelCount); ++i) {
    const TVexoXMChannel& channel = *module.Channels[static_cast<size_t>(i)];
    if (channel.LoopCount != 0 || channel.LoopActive != 0) return true;
  }
  return false;
}

// Plays the song silently, tick by tick, to the start of its `loops`-th repeat of the order
// list: the list running out (the song goes on at its restart position) or a jump to an
// order position already played (to the same position only at an earlier row, outside a
// pattern loop). Ends earlier where the song stops, never later than `most` frames.
RenderLength LengthOfLoops(TVexoXMModule& module, int32_t sampleRate, int loops, int64_t most) {
  module.Restart();
  std::vector<bool> played(static_cast<size_t>(std::max<int32_t>(module.SongLength, 1)) + 256, false);
  int repeats = 0;
  int32_t lastOrder = -1, lastRow = -1;
  int64_t frames = 0;
  RenderLength length;
  for (;;) {
    if (frames >= most) {
      length.Why = repeats == 0 ? "the longest render: the song does not repeat its order list before"
                                : "the longest render: the song has repeated its order list " +
                                      std::to_string(repeats) + " times by then";
      break;
    }
    if (module.TickCounter + 1 >= module.Speed * (module.PatternDelay + 1)) {  // a row starts
      int32_t order = module.CurrentOrder, row = module.CurrentRow, wraps = 0;
      if (!module.FindRow(order, row, wraps)) {
        length.Why = "the song stops there";
        break;
      }
      const bool again = lastOrder >= 0 && static_cast<size_t>(order) < played.size() && played[order] &&
                         (order != lastOrder || (row <= lastRow && !InPatternLoop(module)));
      if (lastOrder >= 0 && ((wraps & TVexoXMModule::RowSearchWrapped) != 0 || again)) {
        if (++repeats >= loops) {
          length.Why = loops == 1 ? "until the song first repeats its order list"
                                  : "until the song repeats its order list for the " + std::to_string(loops) +
                                        (loops == 2 ? "nd" : loops == 3 ? "rd" : "th") + " time";
          break;
        }
        // A new round of the list: its positions count as new once more.
        std::fill(played.begin(), played.end(), false);
      }
      if (static_cast<size_t>(order) < played.size()) played[order] = true;
      lastOrder = order;
      lastRow = row;
    }
    module.ProcessTick();
    frames += vexoxm::NextTickFrames(module, sampleRate);
  }
  length.Frames = std::min(frames, most);
  module.Restart();
  return length;
}
}  // namespace

int RenderCommand(int argc, char** argv) {
  std::string input, output;
  OutputOptions out;
  long long seconds = -1, loops = 1;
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
    } else if (arg == "--loops" && hasValue) {
      if (!ParseInt(argv[++i], 1, MostLoops, loops)) {
        std::fprintf(stderr, "vexoxm render: --loops takes 1 to %d\n", MostLoops);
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

  // Without --seconds the song plays to its first repeat of the order list (or the loops asked
  // for); once, it ends no later than the timeline that "vexoxm info" shows either.
  int64_t total = seconds * player.SampleRate;
  std::string why = "as --seconds asks";
  if (seconds < 0) {
    const int64_t most = LongestRenderSeconds * player.SampleRate;
    auto module = std::make_unique<TVexoXMModule>(nullptr);  // played silently, apart from the player
    module->SampleRate = player.SampleRate;
    module->Clear();
    module->LoadFromMemory(bytes.data(), bytes.size());
    const RenderLength length = LengthOfLoops(*module, player.SampleRate, static_cast<int>(loops), most);
    total = length.Frames;
    why = length.Why;
    if (loops == 1) {
      const TVexoXMTimeline timeline = SongTimelineOf(bytes, player.SampleRate);
      NoteTimelineCut("render", timeline);
      if (timeline.End != TVexoXMTimelineEnd::Limit && timeline.TotalFrames < total) {
        total = timeline.TotalFrames;
        why = timeline.End == TVexoXMTimelineEnd::Repeated ? "until the song comes back to a row as it played it"
              : timeline.End == TVexoXMTimelineEnd::Stalled ? "the song stops there"
                                                            : "until the song first repeats its order list";
      }
    }
  }
  std::fprintf(stderr, "vexoxm render: %.3f s (%s) to %s\n", static_cast<double>(total) / player.SampleRate,
               why.c_str(), output.c_str());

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
