// vexoxm info: what a module file holds, and when each row of its song starts.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/SongTimeline.h"
#include "player/VexoXM.h"
#include "tools/vexoxm/CommandSupport.h"
#include "tools/vexoxm/Commands.h"

namespace {

// Used for the module and its timeline alike. The help text below names this rate too, so change
// them together.
constexpr int32_t InfoSampleRate = 44100;

// Filled once by Summarize and read by both printers, so text and JSON report the same counts.
struct ModuleSummary {
  std::string Format;
  int32_t Patterns = 0;
  int32_t Instruments = 0;
  int32_t Samples = 0;
};

// The format as the file names it: XM with its version, or MOD with its signature.
ModuleSummary Summarize(const std::vector<uint8_t>& bytes, const TVexoXMModule& module) {
  ModuleSummary summary;
  // The size test comes first and keeps the fixed offsets read after it within the file. Two-byte
  // fields have the low byte first: 44 and 1 make 44 + 256 = 300.
  const bool xm = bytes.size() >= 336 && std::memcmp(bytes.data(), "Extended Module: ", 17) == 0 &&
                  module.LinearFrequencies <= 1 && bytes[68] + 256 * bytes[69] <= 255;
  if (xm) {
    char text[32];
    // The minor version is stored first: bytes 4 and 1 print as "XM 1.04".
    std::snprintf(text, sizeof text, "XM %d.%02d", bytes[59], bytes[58]);
    summary.Format = text;
    summary.Patterns = bytes[70] + 256 * bytes[71];
  } else {
    // The signature is the four bytes from 1080 on, with '?' for unprintable ones: "M.K." gives
    // "MOD M.K.". It stays empty for a file that ends sooner.
    std::string signature;
    if (bytes.size() >= 1084)
      for (int i = 1080; i < 1084; ++i)
        signature += bytes[static_cast<size_t>(i)] >= 32 && bytes[static_cast<size_t>(i)] < 127
                         ? static_cast<char>(bytes[static_cast<size_t>(i)])
                         : '?';
    // Instruments count from 1, so slot 16 is the first that a fifteen-sample module leaves empty.
    // The bytes at 1080 are no signature then and are left out of the name.
    const bool fifteen = module.Instruments[16] == nullptr;
    summary.Format = fifteen ? "MOD (15 samples)" : "MOD " + signature;
    // XM states its pattern count in the header; here the patterns that have rows are counted
    // instead.
    for (const auto& pattern : module.Patterns)
      if (pattern->Rows > 0) ++summary.Patterns;
  }
  // Slot 0 is not counted. Empty slots are null, both here and in an instrument's sample list.
  for (int32_t i = 1; i <= 255; ++i) {
    const TVexoXMInstrument* instrument = module.Instruments[static_cast<size_t>(i)].get();
    if (instrument == nullptr) continue;
    ++summary.Instruments;
    for (const auto& sample : instrument->Samples)
      if (sample) ++summary.Samples;
  }
  return summary;
}

// Names are 8-bit text from the file: printable as they stand, anything else shown as '.'.
std::string Printable(const std::string& name) {
  std::string out;
  // Trailing bytes up to 32 are padding, be they blanks or zeros. Testing end first stops an
  // all-blank name at the empty string.
  size_t end = name.size();
  while (end > 0 && static_cast<unsigned char>(name[end - 1]) <= 32) --end;
  for (size_t i = 0; i < end; ++i) {
    // Plain char may be signed, and a byte above 127 would then compare as negative and turn into
    // '.'.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    out += c >= 32 && c != 127 ? static_cast<char>(c) : '.';
  }
  return out;
}

// A JSON string without trailing blanks and zero bytes; the 8-bit text is taken as Latin-1.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  for (const char ch : text.substr(0, end)) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Room for a backslash, 'u', four hex digits and the closing zero, seven in all.
    char escape[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// These words become the "end" field of the JSON output, so renaming one changes what its readers
// get. The switch has no default, which lets a compiler warn when a new end is not handled; the
// empty string only serves values outside the enum.
const char* EndName(TVexoXMTimelineEnd end) {
  switch (end) {
    case TVexoXMTimelineEnd::Wrapped:
      return "wrapped";
    case TVexoXMTimelineEnd::Repeated:
      return "repeated";
    case TVexoXMTimelineEnd::Stalled:
      return "stalled";
    case TVexoXMTimelineEnd::Limit:
      return "limit";
  }
  return "";
}

void PrintText(const TVexoXMModule& module, const ModuleSummary& summary, const TVexoXMTimeline& timeline) {
  std::printf("name:        %s\n", Printable(module.Name).c_str());
  std::printf("format:      %s\n", summary.Format.c_str());
  std::printf("channels:    %d\n", module.ChannelCount);
  std::printf("orders:      %d (restart at %d)\n", module.SongLength, module.RestartPosition);
  std::printf("patterns:    %d\n", summary.Patterns);
  std::printf("instruments: %d\n", summary.Instruments);
  std::printf("samples:     %d\n", summary.Samples);
  std::printf("speed/tempo: %d/%d, %s periods\n", module.InitialSpeed, module.InitialTempo,
              module.LinearFrequencies ? "linear" : "Amiga");
  for (const std::string& warning : module.LoadWarnings()) std::printf("warning:     %s\n", warning.c_str());
  // The column widths repeat those of the row format below; change both together.
  std::printf("\n     time  order  row  pattern  speed  tempo\n");
  for (const TVexoXMTimelineRow& row : timeline.Rows)
    std::printf("%9.3f  %5d  %3d  %7d  %5d  %5d\n", row.Seconds, row.Order, row.Row, row.Pattern, row.Speed,
                row.Tempo);
  // The casts make the frame count fit %lld whatever 64-bit type it has. The last arm of the
  // choice stands for Limit, but a value added to the enum would land there too.
  std::printf("\nduration:    %.3f s (%lld frames at %d Hz, %zu rows, then the song %s)\n",
              timeline.TotalSeconds, static_cast<long long>(timeline.TotalFrames), timeline.SampleRate,
              timeline.Rows.size(),
              timeline.End == TVexoXMTimelineEnd::Wrapped    ? "wraps to its restart position"
              : timeline.End == TVexoXMTimelineEnd::Repeated ? "repeats itself"
              : timeline.End == TVexoXMTimelineEnd::Stalled  ? "stands still (no pattern with rows left)"
                                                             : "goes on: the timeline was cut");
}

void PrintJson(const TVexoXMModule& module, const ModuleSummary& summary, const TVexoXMTimeline& timeline) {
  std::printf("{\n  \"name\": %s,\n  \"format\": %s,\n", JsonString(module.Name).c_str(),
              JsonString(summary.Format).c_str());
  std::printf("  \"channels\": %d,\n  \"orders\": %d,\n  \"restartPosition\": %d,\n", module.ChannelCount,
              module.SongLength, module.RestartPosition);
  std::printf("  \"patterns\": %d,\n  \"instruments\": %d,\n  \"samples\": %d,\n", summary.Patterns,
              summary.Instruments, summary.Samples);
  std::printf("  \"initialSpeed\": %d,\n  \"initialTempo\": %d,\n  \"linearFrequencies\": %s,\n",
              module.InitialSpeed, module.InitialTempo, module.LinearFrequencies ? "true" : "false");
  // Six decimals tell neighbouring frames apart, since one lasts about 0.000023 s at 44100 Hz; the
  // text form rounds to milliseconds.
  std::printf(
      "  \"sampleRate\": %d,\n  \"totalFrames\": %lld,\n  \"totalSeconds\": %.6f,\n  \"end\": \"%s\",\n",
      timeline.SampleRate, static_cast<long long>(timeline.TotalFrames), timeline.TotalSeconds,
      EndName(timeline.End));
  std::printf("  \"warnings\": [");
  const std::vector<std::string>& warnings = module.LoadWarnings();
  // The separator goes before each entry but the first, so no comma trails and no warnings give
  // []. The timeline below does the same.
  for (size_t i = 0; i < warnings.size(); ++i)
    std::printf("%s%s", i == 0 ? "" : ", ", JsonString(warnings[i]).c_str());
  std::printf("],\n");
  std::printf("  \"timeline\": [");
  for (size_t i = 0; i < timeline.Rows.size(); ++i) {
    const TVexoXMTimelineRow& row = timeline.Rows[i];
    std::printf(
        "%s\n    {\"frame\": %lld, \"seconds\": %.6f, \"order\": %d, \"row\": %d, \"pattern\": %d, "
        "\"speed\": %d, "
        "\"tempo\": %d, \"currentOrder\": %d, \"currentRow\": %d}",
        i == 0 ? "" : ",", static_cast<long long>(row.Frame), row.Seconds, row.Order, row.Row, row.Pattern,
        row.Speed, row.Tempo, row.CurrentOrder, row.CurrentRow);
  }
  std::printf("\n  ]\n}\n");
}

}  // namespace

int InfoCommand(int argc, char** argv) {
  const char* path = nullptr;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    // Options may stand before or after the file. The first argument that is no known option is
    // the path, and a second one is an error.
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::puts(
          "usage: vexoxm info FILE [--json]\n"
          "Prints the module's name, format, channels, orders, patterns, instruments and samples, what\n"
          "the load repaired in a damaged file (a \"warning:\" line each: cut short, bytes appended), and\n"
          "its timeline: for every row until the order list first wraps (or the song comes back to a\n"
          "row it played with the same state), the time in seconds at 44100 Hz, the order position,\n"
          "the row, the pattern, speed and tempo. --json prints the same as one JSON object.");
      return 0;
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      std::fprintf(stderr, "vexoxm info: unexpected argument '%s'\n", argv[i]);
      return 2;
    }
  }
  if (path == nullptr) {
    std::fputs("usage: vexoxm info FILE [--json]\n", stderr);
    // As with an unexpected argument, 2 marks a wrong command line; a file that can't be read or
    // loaded gives 1.
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!ReadModuleFile("info", path, bytes)) return 1;
  auto module = std::make_unique<TVexoXMModule>(nullptr);
  module->SampleRate = InfoSampleRate;
  module->Clear();
  if (!module->LoadFromMemory(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "vexoxm info: %s is not an XM or MOD module this player can load: %s\n", path,
                 module->LoadError().c_str());
    return 1;
  }
  const ModuleSummary summary = Summarize(bytes, *module);
  // Running the song leaves its traces in the module's channels. That is acceptable here because
  // this module is never played, so one load serves both the summary and the timeline.
  const TVexoXMTimeline timeline = BuildSongTimeline(*module, InfoSampleRate);
  // Goes to stderr, so the JSON on stdout stays parseable.
  NoteTimelineCut("info", timeline);
  if (json)
    PrintJson(*module, summary, timeline);
  else
    PrintText(*module, summary, timeline);
  return 0;
}
