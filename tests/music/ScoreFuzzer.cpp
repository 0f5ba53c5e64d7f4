// Any text through the score reader and, when it reads, the arranger and XM writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/xmcompose/Arranger.h"
#include "tools/xmcompose/ScoreParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xmcompose::Score score;
  std::string error;
  if (!xmcompose::ParseScore(std::string_view(reinterpret_cast<const char*>(data), size), score, error))
    return 0;
  if (score.Orders.size() > 8) return 0;  // keep each run short; the rules are the same per order
  xmcompose::XMSong song;
  if (xmcompose::Arrange(score, song, error)) (void)xmcompose::WriteXM(song);
  return 0;
}
