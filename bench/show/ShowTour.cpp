// Runs the real show on a virtual display of its own and saves what is on the screen at the
// given seconds after start, then ends the show with a click.
//   build/bench/show/show_tour OUTDIR SECONDS...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/ShowSession.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: show_tour OUTDIR SECONDS...\n");
    return 2;
  }
  e2e::TShowSession session;
  if (!session.StartDisplay() || !session.StartShow()) {
    std::fprintf(stderr, "show_tour: the show did not start\n%s", session.Output().c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 2; i < argc; ++i) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(std::atof(argv[i])));
    std::string path = std::string(argv[1]) + "/tour-" + argv[i] + ".png";
    if (!session.Screenshot().SavePng(path)) std::fprintf(stderr, "show_tour: cannot write %s\n", path.c_str());
    else std::printf("%s\n", path.c_str());
  }
  session.Click(512, 384);
  int status = session.WaitForExit(5);
  std::printf("show ended with status %d\n", status);
  return status == 0 ? 0 : 1;
}
