// The model description reader on arbitrary text: must refuse with a ParseError or build a
// model, never crash, hang or read out of bounds; a built model must also write.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/modelgen/Description.h"
#include "tools/modelgen/ParseError.h"
#include "tools/modelgen/SmoothingGroups.h"
#include "tools/modelgen/ThreeDsWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const modelgen::Glyphs glyphs =
      modelgen::Glyphs::Parse("char A\n.#.\n#.#\n###\nchar 1\n.#\n##\n.#\n");
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    modelgen::Model model = modelgen::ParseDescription(text, glyphs);
    modelgen::AssignFlatGroups(model);
    modelgen::WriteThreeDs(model);
  } catch (const modelgen::ParseError&) {}
  try {
    modelgen::Glyphs::Parse(text);
  } catch (const modelgen::ParseError&) {}
  return 0;
}
