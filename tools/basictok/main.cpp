// basictok: BASIC text to a PRG file for the C64.
//
//   basictok PROGRAM.bas -o OUT.prg [--append ADDRESS FILE]
//
// --append pads the program with zeros up to ADDRESS (hexadecimal, $1000) and puts FILE's
// bytes there, so one file carries a BASIC part and machine code started with SYS.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ReadFile.h"
#include "tools/basictok/BasicTokenizer.h"

int main(int argc, char** argv) {
  if ((argc != 4 && argc != 7) || std::string(argv[2]) != "-o" ||
      (argc == 7 && std::string(argv[4]) != "--append")) {
    std::fprintf(stderr, "usage: basictok PROGRAM.bas -o OUT.prg [--append ADDRESS FILE]\n");
    return 2;
  }
  std::string text;
  if (!platform::ReadWholeFile(argv[1], text)) {
    std::fprintf(stderr, "basictok: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> prg;
  std::string error;
  if (!basictok::TokenizeProgram(text, 0x0801, prg, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (argc == 7) {
    const std::string where = argv[5][0] == '$' ? argv[5] + 1 : argv[5];
    char* end = nullptr;
    const unsigned long address = std::strtoul(where.c_str(), &end, 16);
    std::string code;
    if (*end || address < 0x0801 || address > 0xFFFF || !platform::ReadWholeFile(argv[6], code)) {
      std::fprintf(stderr, "basictok: --append needs a hexadecimal address and a readable file\n");
      return 1;
    }
    const size_t offset = address - 0x0801 + 2;
    if (prg.size() > offset || offset + code.size() > 0xA000 - 0x0801 + 2) {
      std::fprintf(stderr, "basictok: the program reaches past $%04lX or the code past $A000\n", address);
      return 1;
    }
    prg.resize(offset, 0);
    prg.insert(prg.end(), code.begin(), code.end());
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(prg.data()), static_cast<std::streamsize>(prg.size()));
  if (!out) {
    std::fprintf(stderr, "basictok: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
