// vexoxm play FILE: plays a module through the audio output (SDL, else the silent device) with
// one status line updated in place; Ctrl-C stops cleanly.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "player/SongTimeline.h"
#include "player/VexoXM.h"
#include "tools/vexoxm/CommandSupport.h"
#include "tools/vexoxm/Commands.h"

namespace {

// Set once by the signal handler and polled by the playback loop. A volatile sig_atomic_t is a
// type that a handler may write while the main code reads it.
volatile sig_atomic_t StopRequested = 0;

void RequestStop(int) {
  StopRequested = 1;
}

void PrintPlayHelp(std::FILE* to) {
  std::fprintf(to,
               "usage: vexoxm play FILE [options]\n"
               "Plays the module FILE (XM or MOD) on the default audio device, or silently in real\n"
               "time when no device opens, until the order list first wraps. Ctrl-C stops.\n"
               "  --interpolation N   0 none, 1 linear, 2 cubic spline, 3 windowed FIR (default 3)\n"
               "  --rate HZ           output rate, 8000..192000 (default 44100)\n"
               "  --mono              one output channel instead of two\n"
               "  --loop              keep playing after the song wraps, until Ctrl-C\n"
               "  --silent            use the silent device even when a sound device exists\n"
               "  -h, --help          this text\n");
}

}  // namespace

// Returns 0 after the song ends, after Ctrl-C and for --help, 1 when the file cannot be read or
// loaded, and 2 for a wrong command line. argv[0] is the subcommand's own name, so parsing starts
// at 1.
int PlayCommand(int argc, char** argv) {
  std::string input;
  OutputOptions out;
  bool loop = false, silent = false;
  for (int i = 1; i < argc; ++i) {
    const OptionParse shared = ParseOutputOption("play", argc, argv, i, out);
    if (shared == OptionParse::BadValue) return 2;
    if (shared == OptionParse::Taken) continue;
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      PrintPlayHelp(stdout);
      return 0;
    } else if (arg == "--loop") {
      loop = true;
    } else if (arg == "--silent") {
      silent = true;
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      // Only the first argument without a dash becomes the file; a second one falls through to the
      // error below.
      input = arg;
    } else {
      std::fprintf(stderr, "vexoxm play: unexpected argument '%s'\n", arg.c_str());
      PrintPlayHelp(stderr);
      return 2;
    }
  }
  if (input.empty()) {
    PrintPlayHelp(stderr);
    return 2;
  }

  std::vector<uint8_t> bytes;
  if (!ReadModuleFile("play", input, bytes)) return 1;
  const int32_t channels = out.Mono ? 1 : 2;
  const auto rate = static_cast<int32_t>(out.Rate);
  std::unique_ptr<platform::AudioOutput> device =
      silent ? platform::OpenSilentAudioOutput(rate, channels)
             : platform::OpenDefaultAudioOutput(rate, channels, &std::cerr);
  // The player takes ownership of the device here and `device` is empty afterwards, so later code
  // reaches it through player.WaveOut.
  TVexoXM player(rate, 2048, !out.Mono, std::move(device));
  player.InterpolationMode = static_cast<uint8_t>(out.Interpolation);
  if (!player.Module->LoadFromMemory(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "vexoxm play: %s is not a module this player can load: %s\n", input.c_str(),
                 player.Module->LoadError().c_str());
    return 1;
  }
  NoteLoadWarnings("play", input, *player.Module);
  // Measured at the player's own sample rate, so that the length matches what is about to be
  // played.
  const TVexoXMTimeline timeline = SongTimelineOf(bytes, player.SampleRate);
  NoteTimelineCut("play", timeline);
  const double songSeconds = timeline.TotalSeconds;
  std::printf("%s: \"%s\", %d channels, %.1f s, on the %s device\n", input.c_str(),
              player.Module->Name.c_str(), player.Module->ChannelCount, songSeconds, player.WaveOut->Kind());

  // The handlers go in only after loading, so until then a signal has the effect it had before.
  // The old actions are kept and put back at the end.
  struct sigaction action = {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  struct sigaction oldInt = {}, oldTerm = {};
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);

  const auto start = std::chrono::steady_clock::now();
  player.Play();
  const bool tty = isatty(STDOUT_FILENO) != 0;
  while (!StopRequested) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The end is judged by elapsed time, not by the player's position, and is checked once per
    // pass, so it can come up to one sleep late. With --loop only a signal ends the loop.
    if (!loop && seconds >= songSeconds) break;
    const TVexoXMSongPosition at = player.SongPosition();
    // Whole minutes, with the rest printed as seconds: 125.5 s gives 2 and 5.5, shown as 2:05.50.
    const int minutes = static_cast<int>(seconds) / 60;
    // On a terminal the carriage return overwrites the previous status; in a pipe or file each
    // status gets its own line.
    std::printf("%s%3d:%05.2f  order %3d/%-3d  row %3d  pattern %3d  speed %2d  tempo %3d%s", tty ? "\r" : "",
                minutes, seconds - 60.0 * minutes, at.CurrentOrder, player.Module->SongLength, at.CurrentRow,
                at.Pattern, at.Speed, at.Tempo, tty ? "" : "\n");
    // The terminal status has no newline to push it out, so it has to be flushed by hand.
    std::fflush(stdout);
    // Ten updates a second on a terminal, but one line a second elsewhere to keep logs short.
    std::this_thread::sleep_for(std::chrono::milliseconds(tty ? 100 : 1000));
  }
  // Leaves the status line that was being overwritten, so the closing message does not land on it.
  std::printf("%s", tty ? "\n" : "");
  std::printf("%s\n", StopRequested ? "stopped" : "end of song");
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  return 0;
}
