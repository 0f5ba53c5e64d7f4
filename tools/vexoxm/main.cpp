// vexoxm: module information, playback and rendering from the command line.
#include <cstdio>
#include <cstring>

#include "tools/vexoxm/Commands.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the command line was
// wrong.
void Usage(FILE* out) {
  std::fputs(
      "usage: vexoxm COMMAND [ARGS]\n"
      "  info FILE [--json]   name, format, sizes and the song's timeline\n"
      "  play FILE            play through the audio output\n"
      "  render FILE -o OUT   render to a WAV file\n"
      "Run 'vexoxm COMMAND --help' for a command's options.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0 ||
      std::strcmp(command, "help") == 0) {
    Usage(stdout);
    return 0;
  }
  // Each subcommand gets the arguments shifted by one, so its own name is its argv[0]: "vexoxm
  // play a.xm" calls PlayCommand with argc 2 and {"play", "a.xm"}. Its return value becomes the
  // exit code.
  if (std::strcmp(command, "info") == 0) return InfoCommand(argc - 1, argv + 1);
  if (std::strcmp(command, "play") == 0) return PlayCommand(argc - 1, argv + 1);
  if (std::strcmp(command, "render") == 0) return RenderCommand(argc - 1, argv + 1);
  std::fprintf(stderr, "vexoxm: unknown command '%s'\n", command);
  Usage(stderr);
  return 2;
}
