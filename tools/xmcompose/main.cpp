// xmcompose: turns a score into an XM module.
//
//   xmcompose SCORE -o OUT.xm
//
// The score format is described at the top of resources/music/monday.score.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ReadFile.h"
#include "tools/xmcompose/Arranger.h"
#include "tools/xmcompose/ScoreParser.h"

// Runs the whole conversion in sequence: read the score, parse it, arrange it into a song,
// serialise that, and write the result. Each stage runs only if the one before succeeded. Bad
// usage exits with 2, any other reported failure with 1.
int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[2]) != "-o") {
    std::fprintf(stderr, "usage: xmcompose SCORE -o OUT.xm\n");
    return 2;
  }
  std::string text, why;
  if (!platform::ReadWholeFile(argv[1], text, &why)) {
    std::fprintf(stderr, "xmcompose: cannot read %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  xmcompose::Score score;
  xmcompose::XMSong song;
  std::string error;
  if (!xmcompose::ParseScore(text, score, error) || !xmcompose::Arrange(score, song, error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str() + 5);  // "line N: ..." becomes "file:N: ..."
    return 1;
  }
  const std::vector<uint8_t> bytes = xmcompose::WriteXM(song);
  // Writing beside the target and renaming afterwards keeps a failed write from truncating an
  // existing module. The inner block closes the stream before the rename.
  const std::string temporary = std::string(argv[3]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "xmcompose: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[3]) != 0) {
    std::fprintf(stderr, "xmcompose: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("xmcompose: %s: %zu orders, %zu patterns, %zu instruments, %zu bytes\n", argv[3],
              song.Orders.size(), song.Patterns.size(), song.Instruments.size(), bytes.size());
  return 0;
}
