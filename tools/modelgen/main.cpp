// modelgen: turns a model description into a 3DS file.
//   modelgen DESCRIPTION GLYPHS OUTPUT.3ds
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ReadFile.h"
#include "tools/modelgen/Description.h"
#include "tools/modelgen/ParseError.h"
#include "tools/modelgen/SmoothingGroups.h"
#include "tools/modelgen/ThreeDsWriter.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: modelgen DESCRIPTION GLYPHS OUTPUT.3ds\n");
    // Exit code 2 means a wrong command line, 1 a file that could not be read, parsed or written.
    return 2;
  }
  std::string description, glyphText;
  if (!platform::ReadWholeFile(argv[1], description) || !platform::ReadWholeFile(argv[2], glyphText)) {
    std::fprintf(stderr, "modelgen: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  modelgen::Glyphs glyphs;
  // Each input is parsed under its own try, so that the message names the right file.
  try {
    glyphs = modelgen::Glyphs::Parse(glyphText);
  } catch (const modelgen::ParseError& e) {
    // The offset cuts the first four characters off the message, so it is tied to the wording of
    // ParseError's text.
    std::fprintf(stderr, "%s:%s\n", argv[2], e.what() + 4);  // "file:N: ..." as compilers write it
    return 1;
  }
  try {
    modelgen::Model model = modelgen::ParseDescription(description, glyphs);
    // Has to run before WriteThreeDs, which writes the groups as they stand; flat faces would
    // otherwise go out with group 0.
    modelgen::AssignFlatGroups(model);
    std::vector<uint8_t> bytes = modelgen::WriteThreeDs(model);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also ends up here, because the stream stays in its failed state through write.
    if (!out) {
      std::fprintf(stderr, "modelgen: cannot write %s\n", argv[3]);
      return 1;
    }
    std::printf("%s: %zu triangles, %zu materials\n", argv[3], model.Triangles.size(),
                model.Materials.size());
  } catch (const modelgen::ParseError& e) {
    std::fprintf(stderr, "%s:%s\n", argv[1], e.what() + 4);
    return 1;
  }
  return 0;
}
