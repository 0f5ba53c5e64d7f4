// Weak stand-ins for subcommands that are not written yet: the real ones replace them.
#include <cstdio>

#include "tools/vexoxm/Commands.h"

__attribute__((weak)) int PlayCommand(int, char**) {
  std::fputs("vexoxm: play is not available yet\n", stderr);
  return 1;
}

__attribute__((weak)) int RenderCommand(int, char**) {
  std::fputs("vexoxm: render is not available yet\n", stderr);
  return 1;
}
