// Writes the dense test song as an XM file, so that the build can link it in as a resource.
#include <cstdio>
#include <fstream>

#include "player/testsong/DenseSong.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-dense-song OUT.xm\n");
    return 2;
  }
  const auto bytes = densesong::BuildXMFile();
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
