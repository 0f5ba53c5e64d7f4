// vexoxm info as a user runs it: the real binary on module files made by the module writer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/testsong/ModuleWriter.h"

using namespace modwriter;

namespace {

// ExitCode stays -1 when the pipe cannot be opened or the shell does not exit normally, so it
// can't be mistaken for a status of the tool.
struct ToolRun {
  int ExitCode = -1;
  std::string Output;
};

// The arguments pass through a shell, so callers put paths in single quotes themselves. Standard
// error is joined to standard output, which lets the tests look for refusals and results in the
// same string.
ToolRun RunTool(const std::string& arguments) {
  ToolRun run;
  const std::string command = std::string("'") + VEXOXM_TOOL + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
  // The output is read to its end before this call, so the tool is never left blocked on a full
  // pipe while pclose waits for it.
  const int status = pclose(pipe);
  // WEXITSTATUS has a meaning only after a normal exit.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Owns a fresh folder and removes it with its contents when it goes out of scope, so it has to
// outlive the tool runs that read from it.
struct TempDir {
  std::string Path;
  TempDir() {
    // mkdtemp replaces the X characters in place, so this is a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/vexoxm-info-XXXXXX";
    Path = mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(Path); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string file = Path + "/" + name;
    // The stream is a temporary, closed at the end of the statement; the file is complete before
    // its path is returned.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
};

// Reads the first occurrence of the key, or gives -1 if there is none. The 4 added to the key's
// length are its two quotes, the colon and one space, so the JSON must keep exactly that spacing.
long long JsonNumber(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return -1;
  return std::stoll(json.substr(at + key.size() + 4));
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

}  // namespace

// Three order positions of 16 rows; from order 1, row 8 on, tempo 150 (735-frame ticks).
TEST(VexoxmInfo, TimelineDurationAgreesWithTheTickArithmetic) {
  Song song;
  song.Name = "timeline";
  song.Orders = {0, 1, 0};
  Pattern pattern;
  pattern.Rows = 16;
  Pattern change = pattern;
  // Effect 15 with a parameter of 32 or more sets the tempo, so 150 is a tempo and not a number of
  // ticks a row. It stays in force through order 2, which plays the first pattern again: 24 rows
  // are at the old tempo and 24 at the new one.
  change.Set(8, 2, {0, 0, 0, 15, 150});
  song.Patterns = {pattern, change};
  TempDir dir;
  const std::string file = dir.Write("song.xm", BuildXM(song));

  const ToolRun json = RunTool("info '" + file + "' --json");
  ASSERT_EQ(json.ExitCode, 0) << json.Output;
  // 127008 + 105840 = 232848 frames, the number the text output has to show as well.
  EXPECT_EQ(JsonNumber(json.Output, "totalFrames"), 24 * 6 * 882 + 24 * 6 * 735);
  // One entry for each of the 3 x 16 rows. The opening quote in the search keeps "totalFrames"
  // from being counted.
  EXPECT_EQ(Count(json.Output, "\"frame\": "), 48u);
  EXPECT_NE(json.Output.find("\"end\": \"wrapped\""), std::string::npos);
  // Order 2, row 8: 24 rows at 882-frame ticks, then 16 at 735.
  EXPECT_NE(json.Output.find("{\"frame\": 197568, \"seconds\": 4.480000, \"order\": 2, \"row\": 8"),
            std::string::npos);

  const ToolRun text = RunTool("info '" + file + "'");
  ASSERT_EQ(text.ExitCode, 0) << text.Output;
  EXPECT_NE(text.Output.find("name:        timeline"), std::string::npos);
  EXPECT_NE(text.Output.find("format:      XM 1.04"), std::string::npos);
  EXPECT_NE(text.Output.find("duration:    5.280 s (232848 frames at 44100 Hz, 48 rows"), std::string::npos)
      << text.Output;
}

TEST(VexoxmInfo, ModAndRefusals) {
  Song song;
  song.Instruments.push_back(SimpleInstrument({1, 2, 3, 4}));
  TempDir dir;
  const ToolRun mod = RunTool("info '" + dir.Write("song.mod", BuildMOD(song)) + "'");
  EXPECT_EQ(mod.ExitCode, 0) << mod.Output;
  EXPECT_NE(mod.Output.find("format:      MOD M.K."), std::string::npos) << mod.Output;
  EXPECT_NE(mod.Output.find("duration:    7.680 s"), std::string::npos) << mod.Output;  // 64 rows x 6 x 882

  const ToolRun garbage = RunTool("info '" + dir.Write("garbage.bin", std::vector<uint8_t>(2000, 7)) + "'");
  // A file that is no module gives 1, like a missing one; a missing argument or an unknown command
  // gives 2.
  EXPECT_EQ(garbage.ExitCode, 1);
  EXPECT_NE(garbage.Output.find("not an XM or MOD module"), std::string::npos);
  EXPECT_NE(garbage.Output.find("the file has 2000"), std::string::npos) << garbage.Output;
  EXPECT_EQ(RunTool("info '" + dir.Path + "/missing.xm'").ExitCode, 1);
  EXPECT_EQ(RunTool("info").ExitCode, 2);
  EXPECT_EQ(RunTool("frobnicate").ExitCode, 2);
}

// A damaged module loads, and info lists each repair: in the text, and as "warnings" in JSON.
TEST(VexoxmInfo, ListsTheRepairsOfADamagedModule) {
  Song song;
  song.Instruments.push_back(SimpleInstrument(std::vector<int>(100, 1)));
  std::vector<uint8_t> appended = BuildMOD(song);
  appended.insert(appended.end(), 9, 0x1A);
  std::vector<uint8_t> cut = BuildMOD(song);
  // The sample data comes last in the file at one byte a value, so cutting 40 bytes leaves 60 of
  // the 100.
  cut.resize(cut.size() - 40);
  TempDir dir;

  const ToolRun text = RunTool("info '" + dir.Write("appended.mod", appended) + "'");
  // A repair is a warning and not a failure, so the status stays 0.
  EXPECT_EQ(text.ExitCode, 0) << text.Output;
  EXPECT_NE(text.Output.find("warning:     the last 9 bytes are no part of the module and are ignored\n"),
            std::string::npos)
      << text.Output;

  const ToolRun json = RunTool("info '" + dir.Write("cut.mod", cut) + "' --json");
  EXPECT_EQ(json.ExitCode, 0) << json.Output;
  EXPECT_NE(json.Output.find("\"warnings\": [\"the file ends inside the data of sample 1: 60 of its 100 bytes "
                             "are kept\"],"),
            std::string::npos)
      << json.Output;

  const ToolRun clean = RunTool("info '" + dir.Write("clean.mod", BuildMOD(song)) + "' --json");
  EXPECT_NE(clean.Output.find("\"warnings\": [],"), std::string::npos) << clean.Output;
  // The one match is the "warnings" key itself, which is present even when its list is empty.
  EXPECT_EQ(Count(clean.Output, "warning"), 1u);
}
