// bmpgen: paints the pictures of a picture list and writes them as BMP files.
//   bmpgen PICTURES GLYPHS OUTDIR
//
// The list has one picture a line ('#' starts a comment):
//   picture FILE size W H bits 8|32 kind badge|chrome|glow|emblem [text "TEXT"] [NAME #rrggbb ...]...
// where each NAME opens a colour list for the painter.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/ReadFile.h"
#include "platform/TextLines.h"
#include "tools/bmpgen/BmpWriter.h"
#include "tools/bmpgen/Painters.h"
#include "tools/modelgen/Statement.h"

namespace {

// Reads one picture line into a spec and checks that its kind and bit depth fit together. Settings
// may come in any order; a repeated one replaces the earlier value, while colours add to the list
// last named.
bmpgen::PictureSpec ReadSpec(modelgen::Statement& s) {
  if (s.Word("statement") != "picture") s.Fail("expected 'picture'");
  bmpgen::PictureSpec spec;
  spec.File = s.Word("file name");
  if (spec.File.find('/') != std::string::npos) s.Fail("file names carry no folder");
  std::string list;
  while (!s.Done()) {
    std::string key = s.Word("setting");
    if (key == "size") {
      spec.Width = s.Integer("width", 1, 4096);
      spec.Height = s.Integer("height", 1, 4096);
    } else if (key == "bits") {
      spec.Bits = s.Integer("bits", 8, 32);
      if (spec.Bits != 8 && spec.Bits != 32) s.Fail("bits must be 8 or 32");
    } else if (key == "kind") {
      spec.Kind = s.Word("kind");
    } else if (key == "text") {
      spec.Text = s.Word("text");
    } else if (!key.empty() && key[0] == '#') {
      if (list.empty()) s.Fail("a colour must follow a colour list's name");
      // The token was already taken as a key, so it is wrapped in a statement of its own for Color
      // to parse; the line number goes along for error messages.
      modelgen::Statement one(s.LineNumber, {key});
      spec.Colours[list].push_back(one.Color("colour"));
    } else {
      list = key;
      // The list exists from here on even if no colour follows, so a painter can meet an empty
      // one.
      spec.Colours[list];
    }
  }
  if (spec.Width == 0) s.Fail("picture needs 'size'");
  bool paletted = spec.Kind == "chrome" || spec.Kind == "glow";
  if (spec.Kind != "badge" && spec.Kind != "chrome" && spec.Kind != "glow" && spec.Kind != "emblem")
    s.Fail("kind must be badge, chrome, glow or emblem");
  // Bits defaults to 32, so chrome and glow lines must say bits 8. main picks the writer by Bits
  // alone, and a painter fills only Indices or only Pixels, so a mismatch would hand the writer an
  // empty vector.
  if (paletted != (spec.Bits == 8)) s.Fail(spec.Kind + " pictures are " + (paletted ? "8" : "32") + "-bit");
  return spec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bmpgen PICTURES GLYPHS OUTDIR\n");
    return 2;
  }
  std::string list, glyphText;
  if (!platform::ReadWholeFile(argv[1], list) || !platform::ReadWholeFile(argv[2], glyphText)) {
    std::fprintf(stderr, "bmpgen: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  // Names the input being parsed, for the error message: the glyph file first, then the picture
  // list.
  const char* current = argv[2];
  try {
    modelgen::Glyphs glyphs = modelgen::Glyphs::Parse(glyphText);
    current = argv[1];
    for (const platform::TextLine& line : platform::SplitLines(list)) {
      auto tokens = modelgen::Tokenize(line.Text, line.Number);
      if (tokens.empty()) continue;
      modelgen::Statement statement(line.Number, std::move(tokens));
      bmpgen::PictureSpec spec = ReadSpec(statement);
      bmpgen::Picture picture;
      try {
        if (spec.Kind == "badge") picture = bmpgen::PaintBadge(spec, glyphs);
        if (spec.Kind == "chrome") picture = bmpgen::PaintChrome(spec);
        if (spec.Kind == "glow") picture = bmpgen::PaintGlow(spec);
        if (spec.Kind == "emblem") picture = bmpgen::PaintEmblem(spec);
      } catch (const std::exception& e) {
        // The painters' own exceptions carry no line number and the outer handler takes only
        // ParseError, so the message is passed on through the statement, which knows its line.
        statement.Fail(e.what());
      }
      std::vector<uint8_t> bytes =
          spec.Bits == 8 ? bmpgen::WriteBmp8(spec.Width, spec.Height, picture.Indices, picture.Palette)
                         : bmpgen::WriteBmp32(spec.Width, spec.Height, picture.Pixels);
      std::string path = std::string(argv[3]) + "/" + spec.File;
      // Each picture is written before the next line is parsed, so an error further down leaves
      // the earlier files in place.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "bmpgen: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  } catch (const modelgen::ParseError& e) {
    // Skips the first four characters of the message, so the text of a ParseError must keep a lead
    // of that length.
    std::fprintf(stderr, "%s:%s\n", current, e.what() + 4);
    return 1;
  }
  return 0;
}
