/*
 * Small steps that the subcommands share. Those that take the command's name print their own line
 * on stderr, so a caller only has to turn a failure into an exit code; ParseInt and SongTimelineOf
 * print nothing themselves and answer through their result.
 */
#include "tools/vexoxm/CommandSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/ReadFile.h"
#include "player/VexoXM.h"

bool ParseInt(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  // Text with anything after the digits, such as "44100x", fails. strtoll pins a number too big
  // for it to the end of its range, which the bounds then reject unless they reach that far.
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

OptionParse ParseOutputOption(const char* command, int argc, char** argv, int& i, OutputOptions& options) {
  const std::string arg = argv[i];
  // An option that lacks its value falls through to NotShared, as an unknown one does.
  const bool hasValue = i + 1 < argc;
  if (arg == "--interpolation" && hasValue) {
    // The bound follows InterpolationModes but the message spells the values out, so a new mode
    // needs both changed.
    if (!ParseInt(argv[++i], 0, TVexoXM::InterpolationModes - 1, options.Interpolation)) {
      std::fprintf(stderr, "vexoxm %s: --interpolation takes 0, 1, 2 or 3\n", command);
      return OptionParse::BadValue;
    }
  } else if (arg == "--rate" && hasValue) {
    if (!ParseInt(argv[++i], 8000, 192000, options.Rate)) {
      std::fprintf(stderr, "vexoxm %s: --rate takes 8000 to 192000\n", command);
      return OptionParse::BadValue;
    }
  } else if (arg == "--mono") {
    options.Mono = true;
  } else {
    return OptionParse::NotShared;
  }
  return OptionParse::Taken;
}

bool ReadModuleFile(const char* command, const std::string& path, std::vector<uint8_t>& bytes) {
  std::string error;
  if (platform::ReadWholeFile(path, bytes, &error, MaxModuleBytes)) return true;
  std::fprintf(stderr, "vexoxm %s: cannot read %s: %s\n", command, path.c_str(), error.c_str());
  return false;
}

TVexoXMTimeline SongTimelineOf(const std::vector<uint8_t>& bytes, int32_t sampleRate) {
  auto module = std::make_unique<TVexoXMModule>(nullptr);
  module->SampleRate = sampleRate;
  module->Clear();
  if (!module->LoadFromMemory(bytes.data(), bytes.size())) return {};
  return BuildSongTimeline(*module, sampleRate);
}

void NoteLoadWarnings(const char* command, const std::string& path, const TVexoXMModule& module) {
  for (const std::string& warning : module.LoadWarnings())
    std::fprintf(stderr, "vexoxm %s: %s: warning: %s\n", command, path.c_str(), warning.c_str());
}

void NoteTimelineCut(const char* command, const TVexoXMTimeline& timeline) {
  // Only Limit means the bounds cut the timeline short; the other ends come from the song itself.
  if (timeline.End != TVexoXMTimelineEnd::Limit) return;
  std::fprintf(stderr, "vexoxm %s: timeline cut at order %d, row %d after %zu rows (%.3f s): %s\n", command,
               timeline.CutOrder, timeline.CutRow, timeline.Rows.size(), timeline.TotalSeconds,
               timeline.CutByMemory ? "its memory bound is reached" : "its work bound is reached");
}
