// Pictures of every shot of the real show, taken from outside at the middle of each order of
// the song (orders 0 to 16, 7.323 s each, counted from the show's first frame), and a contact
// sheet of them: the pictures to judge the show's look by.
//   build/bench/show/show_shots OUTDIR [SHEET.png] [README.png]
// OUTDIR receives shot-NN.png (1024 x 768); SHEET.png gets the 17 shots at a quarter size,
// five a row, order 0 at the top left; README.png the circling shot (order 9) at full size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ShowSession.h"

namespace {

constexpr double OrderSeconds = 7.323;
constexpr int Shots = 17;  // orders 0 to 16: the scripted show up to the hand-over
constexpr int Columns = 5, Shrink = 4, Gap = 8;
constexpr int ReadmeOrder = 9;  // the camera circling the machines, with their reflection

// The sheet: each shot shrunk by averaging Shrink x Shrink blocks, on a dark grey ground.
e2e::TPicture ContactSheet(const std::vector<e2e::TPicture>& shots) {
  const int cellW = 1024 / Shrink, cellH = 768 / Shrink;
  const int rows = (static_cast<int>(shots.size()) + Columns - 1) / Columns;
  e2e::TPicture sheet;
  sheet.Width = Columns * cellW + (Columns + 1) * Gap;
  sheet.Height = rows * cellH + (rows + 1) * Gap;
  sheet.Rgb.assign(static_cast<size_t>(sheet.Width) * sheet.Height * 3, 40);
  for (size_t n = 0; n < shots.size(); ++n) {
    const e2e::TPicture& shot = shots[n];
    if (shot.Width < 1024 || shot.Height < 768) continue;
    const int left = Gap + static_cast<int>(n % Columns) * (cellW + Gap);
    const int top = Gap + static_cast<int>(n / Columns) * (cellH + Gap);
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < Shrink; ++dy)
            for (int dx = 0; dx < Shrink; ++dx)
              sum += shot.Rgb[(static_cast<size_t>(y * Shrink + dy) * shot.Width + x * Shrink + dx) * 3 + c];
          sheet.Rgb[(static_cast<size_t>(top + y) * sheet.Width + left + x) * 3 + c] =
              static_cast<uint8_t>(sum / (Shrink * Shrink));
        }
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: show_shots OUTDIR [SHEET.png] [README.png]\n");
    return 2;
  }
  const std::string dir = argv[1];
  e2e::TShowSession session;
  if (!session.StartDisplay() || !session.StartShow()) {
    std::fprintf(stderr, "show_shots: the show did not start\n%s", session.Output().c_str());
    return 1;
  }
  // The show's clock starts with its first frame, which lights up the middle of the picture.
  if (!e2e::WaitFor(30,
                    [&] { return session.Screenshot(500, 372, 24, 24).MeanBrightness(0, 0, 24, 24) > 10; })) {
    std::fprintf(stderr, "show_shots: no frame drawn\n%s", session.Output().c_str());
    return 1;
  }
  const auto first = std::chrono::steady_clock::now();
  std::vector<e2e::TPicture> shots;
  for (int order = 0; order < Shots; ++order) {
    const double at = (order + 0.5) * OrderSeconds;
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
    e2e::Sleep(std::max(0.0, at - now));
    shots.push_back(session.Screenshot());
    char name[32];
    std::snprintf(name, sizeof name, "/shot-%02d.png", order);
    if (!shots.back().SavePng(dir + name))
      std::fprintf(stderr, "show_shots: cannot write %s%s\n", dir.c_str(), name);
    else
      std::printf("%s%s\n", dir.c_str(), name);
  }
  session.Click(512, 384);
  const int status = session.WaitForExit(5);
  if (argc > 2 && !ContactSheet(shots).SavePng(argv[2]))
    std::fprintf(stderr, "show_shots: cannot write %s\n", argv[2]);
  if (argc > 3 && !shots[ReadmeOrder].SavePng(argv[3]))
    std::fprintf(stderr, "show_shots: cannot write %s\n", argv[3]);
  std::printf("show ended with status %d\n", status);
  return status == 0 ? 0 : 1;
}
