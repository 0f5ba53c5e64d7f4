#pragma once
// What the subcommands share: argument numbers, reading a module file, the song's timeline.
#include <cstdint>
#include <string>
#include <vector>

#include "player/SongTimeline.h"
#include "player/VexoXMPlayer.h"

// A whole decimal number in [low, high]; false (value untouched) otherwise.
bool ParseInt(const char* text, long long low, long long high, long long& value);

// The options play and render share.
struct OutputOptions {
  long long Interpolation = InterpolationWindowedFIR;
  long long Rate = 44100;  // 8000..192000 Hz
  bool Mono = false;
};

enum class OptionParse { NotShared, Taken, BadValue };

// Takes argv[i], and its value after it, when it is one of the shared options (--interpolation
// N, --rate HZ, --mono), leaving i at the last argument taken. BadValue after one line
// "vexoxm COMMAND: ..." on stderr.
OptionParse ParseOutputOption(const char* command, int argc, char** argv, int& i, OutputOptions& options);

// No module comes near this size (the largest real ones have a few MiB); a larger file is
// refused before it is read.
inline constexpr size_t MaxModuleBytes = size_t{64} << 20;

// The file's bytes; false, after one line "vexoxm COMMAND: cannot read PATH: REASON" on stderr,
// when it is no regular file, is larger than MaxModuleBytes or cannot be read.
bool ReadModuleFile(const char* command, const std::string& path, std::vector<uint8_t>& bytes);

// The song's timeline, worked out on a module of its own: running the song leaves effect
// memories behind in the channels, and a player's module must start as freshly loaded.
// Empty when the bytes are no module.
TVexoXMTimeline SongTimelineOf(const std::vector<uint8_t>& bytes, int32_t sampleRate);

// For each repair the load made in a damaged file, one line "vexoxm COMMAND: PATH: warning:
// ..." on stderr; nothing for a clean file.
void NoteLoadWarnings(const char* command, const std::string& path, const TVexoXMModule& module);

// For a timeline that reached its bounds, one line "vexoxm COMMAND: timeline cut at ..." on
// stderr; nothing otherwise.
void NoteTimelineCut(const char* command, const TVexoXMTimeline& timeline);
