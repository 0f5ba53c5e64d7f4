// eventsgen: turns the keystroke script's source into the show's events.dat.
//
//   eventsgen SCRIPT -o events.dat
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ReadFile.h"
#include "tools/eventsgen/KeyScript.h"

int main(int argc, char** argv) {
  // The -o must be exactly the second argument; no other order is accepted.
  if (argc != 4 || std::string(argv[2]) != "-o") {
    std::fprintf(stderr, "usage: eventsgen SCRIPT -o events.dat\n");
    return 2;
  }
  std::string text, why;
  if (!platform::ReadWholeFile(argv[1], text, &why)) {
    std::fprintf(stderr, "eventsgen: cannot read %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  std::vector<eventsgen::KeyRecord> records;
  std::string error;
  // The script is compiled in full before the output is opened, so a mistake in it leaves an
  // existing events.dat as it was.
  if (!eventsgen::CompileKeyScript(text, records, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<uint8_t> bytes = eventsgen::EncodeRecords(records);
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "eventsgen: cannot write %s\n", argv[3]);
    return 1;
  }
  // front and back are undefined on an empty vector, and a script of comments alone gives one.
  // CompileKeyScript has checked the order, so these are the first and last times.
  std::printf("eventsgen: %s: %zu records, %.2f s to %.2f s\n", argv[3], records.size(),
              records.empty() ? 0.0 : records.front().Time, records.empty() ? 0.0 : records.back().Time);
  return 0;
}
