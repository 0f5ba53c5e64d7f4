/*
 * Turns a text description into a triangle model. ParseDescription joins continued lines into
 * token lists and hands each one as a Statement to a Reader, which appends materials to the model
 * or collects a shape's settings, checks them and builds the shape through the MeshBuilder. The
 * builder's transform stack carries the open groups from one statement to the next, so statements
 * must be read in order, and a material must be defined before a shape names it. After the last
 * statement Finish checks what only the whole text can show. Errors leave as exceptions, so no
 * half-built model is returned.
 */
#include "tools/modelgen/Description.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/TextLines.h"

#include "tools/modelgen/MeshBuilder.h"
#include "tools/modelgen/ParseError.h"
#include "tools/modelgen/Primitives.h"
#include "tools/modelgen/Statement.h"

namespace modelgen {

namespace {

// Copy number i is moved by i times Step; the default count of 1 builds the shape once, in place.
struct Repeat {
  int Count = 1;
  glm::vec3 Step{0};
};

// Keeps references to the model and the glyphs, so both must outlive it. Call Read for each
// statement, then Finish once.
class Reader {
 public:
  Reader(Model& model, const Glyphs& glyphs) : Target(model), Builder(model), Font(glyphs) {}

  void Read(Statement& s) {
    std::string kind = s.Word("statement");
    if (kind == "material") return ReadMaterial(s);
    if (kind == "group") return ReadGroup(s);
    if (kind == "end") {
      // The stack's bottom entry belongs to no group, so a depth of 1 means that none is open.
      if (Builder.Depth() <= 1) s.Fail("'end' without 'group'");
      Builder.PopTransform();
      if (!s.Done()) s.Fail("'end' takes nothing after it");
      return;
    }
    if (kind == "box" || kind == "extrude" || kind == "cylinder" || kind == "torus" || kind == "decal" ||
        kind == "text" || kind == "keyrow")
      return ReadShape(kind, s);
    s.Fail("unknown statement '" + kind + "'");
  }

  void Finish(int lastLine) {
    if (Builder.Depth() > 1) throw ParseError(lastLine, "'group' without 'end'");
    if (Target.Triangles.empty()) throw ParseError(lastLine, "the description makes no triangles");
  }

 private:
  // Settings may come in any order. The material joins the model only after its whole statement
  // has parsed.
  void ReadMaterial(Statement& s) {
    Material m;
    m.Name = s.Word("material name");
    if (m.Name.size() > 16) s.Fail("material names have at most 16 characters");
    for (const Material& other : Target.Materials)
      if (other.Name == m.Name) s.Fail("material '" + m.Name + "' defined twice");
    // The cap also keeps indices well inside the uint16_t that shapes store.
    if (Target.Materials.size() >= 250) s.Fail("too many materials");
    while (!s.Done()) {
      std::string key = s.Word("material setting");
      if (key == "ambient")
        m.Ambient = s.Color("ambient");
      else if (key == "diffuse")
        m.Diffuse = s.Color("diffuse");
      else if (key == "specular")
        m.Specular = s.Color("specular");
      else if (key == "shininess")
        m.Shininess = s.Integer("shininess", 0, 100);
      else if (key == "strength")
        m.ShininessStrength = s.Integer("strength", 0, 100);
      else if (key == "texture") {
        m.Texture = s.Word("texture file");
        if (m.Texture.size() > 12) s.Fail("texture file names have at most 12 characters (8.3)");
      } else
        s.Fail("unknown material setting '" + key + "'");
    }
    Target.Materials.push_back(m);
  }

  void ReadGroup(Statement& s) {
    // Tested before the push. As the depth counts the bottom entry, this allows MaxGroupDepth
    // groups to be open at once.
    if (Builder.Depth() > MaxGroupDepth) s.Fail("groups nested too deeply");
    glm::mat4 local(1.0f);
    while (!s.Done()) {
      std::string key = s.Word("group setting");
      if (key == "translate") {
        // Each setting multiplies on the right, so the one written last acts on the points first:
        // "translate" followed by "rotate" turns the group about its own origin and then moves it,
        // and a scale written after a translate does not stretch the distance.
        local = glm::translate(local, s.Vector("translation"));
      } else if (key == "rotate") {
        int axis = s.Axis();
        glm::vec3 around(0);
        around[axis] = 1;
        local = glm::rotate(local, glm::radians(s.Number("angle")), around);
      } else if (key == "scale") {
        float f = s.Number("scale");
        // Zero would flatten the group, and a negative factor would mirror it and turn its
        // triangles inside out.
        if (f <= 0) s.Fail("scale must be positive");
        local = glm::scale(local, glm::vec3(f));
      } else {
        s.Fail("unknown group setting '" + key + "'");
      }
    }
    Builder.PushTransform(local);
  }

  // Materials are only ever appended, so an index handed out here stays right. The function relies
  // on Fail not returning.
  uint16_t MaterialIndex(Statement& s) {
    std::string name = s.Word("material");
    for (size_t i = 0; i < Target.Materials.size(); ++i)
      if (Target.Materials[i].Name == name) return uint16_t(i);
    s.Fail("unknown material '" + name + "' (define it before its first use)");
  }

  // Gathers the settings first and builds only after Check, so most settings can come in any
  // order. The outline, the keys and the text must come last.
  void ReadShape(const std::string& kind, Statement& s) {
    Shape shape;
    shape.Kind = kind;
    shape.Material = MaterialIndex(s);
    if (kind == "keyrow") shape.LegendMaterial = MaterialIndex(s);
    while (!s.Done()) {
      std::string key = s.Word("setting");
      // A box takes corner points here, while other shapes take single numbers along their axis,
      // so the two box tests must stay ahead of the plain "from" and "to".
      if (key == "from" && kind == "box")
        shape.From = s.Vector("from");
      else if (key == "to" && kind == "box")
        shape.To = s.Vector("to");
      else if (key == "from")
        shape.Along0 = s.Number("from");
      else if (key == "to")
        shape.Along1 = s.Number("to");
      else if (key == "at")
        shape.At = s.Vector("at");
      else if (key == "round")
        shape.Round = s.Positive("round");
      else if (key == "steps")
        shape.Steps = s.Integer("steps", 1, 16);
      else if (key == "smooth")
        shape.Smooth = true;
      else if (key == "axis")
        shape.Axis = s.Axis();
      else if (key == "radius") {
        shape.Radius = s.Positive("radius");
        // A torus reads two radii after the one word, the ring's and then the tube's; "sides"
        // below reads two counts in the same way.
        if (kind == "torus") shape.Minor = s.Positive("minor radius");
      } else if (key == "length")
        shape.Length = s.Positive("length");
      else if (key == "sides") {
        shape.Sides = s.Integer("sides", 3, 128);
        if (kind == "torus") shape.Sides2 = s.Integer("sides", 3, 64);
      } else if (key == "size") {
        shape.Size.x = s.Positive("width");
        shape.Size.y = s.Positive("height");
      } else if (key == "pixel")
        shape.Pixel = s.Positive("pixel");
      else if (key == "depth")
        shape.Depth = s.Positive("depth");
      else if (key == "bevel")
        shape.Bevel = s.Positive("bevel");
      else if (key == "centred")
        shape.Centred = true;
      else if (key == "unit")
        shape.Unit = s.Positive("unit");
      else if (key == "gap")
        shape.Gap = s.Positive("gap");
      else if (key == "height")
        shape.Height = s.Positive("height");
      else if (key == "taper")
        shape.Taper = s.Positive("taper");
      else if (key == "legend")
        shape.Legend = s.Positive("legend");
      else if (key == "repeat") {
        shape.Copies.Count = s.Integer("repeat count", 1, 200);
        shape.Copies.Step = s.Vector("repeat step");
      } else if (key == "outline" && kind == "extrude") {
        // Takes the rest of the statement as u v pairs, so a setting written after the outline
        // would be read as a number.
        while (!s.Done()) {
          float u = s.Number("outline"), v = s.Number("outline");
          if (shape.Points.size() >= 256) s.Fail("outlines have at most 256 points");
          shape.Points.push_back({u, v});
        }
      } else if (key == "keys" && kind == "keyrow") {
        while (!s.Done()) shape.Keys.push_back(KeySpec(s));
      } else if (kind == "text" && shape.Text.empty() && s.Done()) {
        // Reached only by the statement's last word, and only if it matched no setting name above.
        shape.Text = key;  // the text comes last
      } else {
        s.Fail("unknown setting '" + key + "' for " + kind);
      }
    }
    // Has to run before Build, which dereferences the optional settings without testing them.
    Check(shape, s);
    Builder.SetMaterial(shape.Material);
    for (int copy = 0; copy < shape.Copies.Count; ++copy) {
      // The shift is pushed on top of the open group, so the step is measured in the group's own
      // axes. Count 3 with step 10 0 0 builds at x offsets 0, 10 and 20.
      Builder.PushTransform(glm::translate(glm::mat4(1.0f), shape.Copies.Step * float(copy)));
      Build(shape);
      Builder.PopTransform();
      // Tested after each copy, so a large repeat stops soon after it passes the limit.
      if (Target.Triangles.size() > MaxTriangles) s.Fail("the model passes the triangle limit");
    }
  }

  // Width is in key units, not model units; no Lines means a blank cap.
  struct Key {
    float Width;
    std::vector<std::u32string> Lines;
  };

  // Optional members let Check tell a setting that was left out from one given as zero. Axis -1
  // and a zero Size mean "not given" in the same way, and the rest have usable defaults.
  struct Shape {
    std::string Kind;
    uint16_t Material = 0, LegendMaterial = 0;
    std::optional<glm::vec3> From, To, At;
    std::optional<float> Along0, Along1, Radius, Length, Pixel, Unit;
    glm::vec2 Size{0};
    float Round = 0, Minor = 0, Depth = 0, Bevel = 0, Gap = 1.5f, Height = 8, Taper = 2, Legend = 1;
    int Steps = 3, Axis = -1, Sides = 24, Sides2 = 12;
    bool Smooth = false, Centred = false;
    Repeat Copies;
    modelgen::Outline Points;
    std::string Text;
    std::vector<Key> Keys;
  };

  // Splits WIDTH:LABEL at the first colon and the label at each bar: 1.5:A|B is a key 1.5 units
  // wide with the lines A and B, and 1:_ is a blank key.
  Key KeySpec(Statement& s) {
    std::string t = s.Word("key");
    size_t colon = t.find(':');
    if (colon == std::string::npos) s.Fail("keys are written WIDTH:LABEL, got '" + t + "'");
    // A one-word statement lets the width use the usual number parsing and report errors under the
    // same line number.
    Statement width(s.LineNumber, {t.substr(0, colon)});
    Key key{width.Positive("key width"), {}};
    if (key.Width <= 0 || key.Width > 20) s.Fail("key width must be above 0 and at most 20 units");
    std::string label = t.substr(colon + 1);
    if (label != "_") {
      size_t start = 0;
      while (true) {
        size_t bar = label.find('|', start);
        key.Lines.push_back(
            DecodeUtf8(label.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
    }
    if (key.Lines.size() > 4) s.Fail("key legends have at most 4 lines");
    return key;
  }

  void Check(const Shape& shape, Statement& s) {
    auto need = [&](bool present, const char* what) {
      if (!present) s.Fail(shape.Kind + " needs '" + what + "'");
    };
    const std::string& k = shape.Kind;
    if (k == "box") need(shape.From && shape.To, "from ... to ...");
    if (k == "extrude") {
      need(shape.Axis >= 0, "axis");
      need(shape.Along0 && shape.Along1, "from ... to ...");
      if (shape.Points.size() < 3) s.Fail("extrude needs an outline of at least 3 points");
      // Catches points that lie on one line, and outlines whose parts cancel out; neither has a
      // direction for Build to correct.
      if (std::abs(SignedArea(shape.Points)) < 1e-6) s.Fail("the outline encloses no area");
    }
    if (k == "cylinder")
      need(shape.At && shape.Axis >= 0 && shape.Radius && shape.Length, "at, axis, radius, length");
    if (k == "torus") need(shape.At && shape.Radius, "at, radius");
    if (k == "decal") need(shape.At && shape.Size.x > 0 && shape.Size.y > 0, "at, size");
    if (k == "text") {
      need(shape.At && shape.Pixel, "at, pixel");
      if (shape.Text.empty()) s.Fail("text needs the quoted text last");
      // Counts UTF-8 bytes, not characters, as the text is decoded only in Build.
      if (shape.Text.size() > 200) s.Fail("text too long");
    }
    if (k == "keyrow") {
      need(shape.At && shape.Unit, "at, unit");
      if (shape.Keys.empty()) s.Fail("keyrow needs 'keys' with at least one key");
    }
  }

  // Runs once per copy, so it works on a copy of the outline and leaves the shape unchanged.
  void Build(const Shape& shape) {
    const std::string& k = shape.Kind;
    Builder.BeginPart(shape.Smooth || k == "torus");
    if (k == "box") {
      AddRoundedBox(Builder, *shape.From, *shape.To, shape.Round, shape.Steps);
    } else if (k == "extrude") {
      Outline outline = shape.Points;
      // Gives the outline a positive area, so the points may be listed in either direction. This
      // comes before the rounding, which thus always sees the same direction.
      if (SignedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
      outline = RoundCorners(outline, shape.Round, shape.Steps);
      AddExtrusion(Builder, outline, shape.Axis, *shape.Along0, *shape.Along1, shape.Bevel);
    } else if (k == "cylinder") {
      AddCylinder(Builder, *shape.At, shape.Axis, *shape.Radius, *shape.Length, shape.Sides);
    } else if (k == "torus") {
      AddTorus(Builder, *shape.At, *shape.Radius, shape.Minor, shape.Sides, shape.Sides2);
    } else if (k == "decal") {
      AddDecal(Builder, *shape.At, shape.Size);
    } else if (k == "text") {
      AddPixelText(Builder, Font, DecodeUtf8(shape.Text), *shape.At, *shape.Pixel, shape.Depth, shape.Bevel,
                   shape.Centred);
    } else if (k == "keyrow") {
      BuildKeyRow(shape);
    }
  }

  // Keys left to right from the row's left edge at At; each key's legend is scaled to its top.
  void BuildKeyRow(const Shape& shape) {
    float unit = *shape.Unit, x = shape.At->x;
    for (const Key& key : shape.Keys) {
      float width = key.Width * unit;
      // The gap comes off the cap, not off the spacing: with unit 19 and gap 1.5, a key of width
      // 1.5 takes 28.5 of the row and has a cap of 27 by 17.5. The lower bound of 1 keeps a large
      // gap from making a size negative.
      glm::vec2 size(std::max(width - shape.Gap, 1.0f), std::max(unit - shape.Gap, 1.0f));
      glm::vec3 base(x + width / 2, shape.At->y, shape.At->z);
      // Set again for each key, because the legend of the key before has switched the material.
      Builder.SetMaterial(shape.Material);
      Builder.BeginPart(false);
      AddKeyCap(Builder, base, size, shape.Height, shape.Taper);
      if (!key.Lines.empty() && Font.Height() > 0) {
        // The flat top is the cap less the taper on both sides: 27 by 17.5 with taper 2 leaves 23
        // by 13.5.
        glm::vec2 top = glm::max(size - glm::vec2(2 * shape.Taper), glm::vec2(0.5f));
        // Starts at 1 so that a legend of empty lines does not divide by zero below.
        int widest = 1;
        for (const auto& line : key.Lines) widest = std::max(widest, PixelTextWidth(Font, line));
        int lines = int(key.Lines.size());
        // Lines are two pixels apart, with no space after the last: two lines of an 8-pixel font
        // are 2 * 10 - 2 = 18 tall.
        float tall = float(lines * (Font.Height() + 2) - 2);
        // Takes the smallest of the wanted size and what fits 80% of the top's width and 75% of
        // its depth. On a top of 23 by 13.5, with text 8 wide and 18 tall, that is the least of 1,
        // 2.3 and 0.5625.
        float pixel = std::min({shape.Legend, 0.8f * top.x / float(widest), 0.75f * top.y / tall});
        Builder.SetMaterial(shape.LegendMaterial);
        for (int i = 0; i < lines; ++i) {
          // Centres the block on the key and gives the lower edge of line i: with 18 pixels at
          // size 1, the first line starts at 9 - 8 = 1 and the second at 9 - 18 = -9. The 0.15 in
          // z lifts the legend clear of the cap's top face.
          float y = base.y + tall * pixel / 2 - float(i * (Font.Height() + 2) + Font.Height()) * pixel;
          AddPixelText(Builder, Font, key.Lines[size_t(i)], {base.x, y, base.z + shape.Height + 0.15f}, pixel,
                       0, 0, true);
        }
      }
      x += width;
    }
  }

  Model& Target;
  MeshBuilder Builder;
  const Glyphs& Font;
};

}  // namespace

// Throws ParseError at the first mistake.
Model ParseDescription(std::string_view text, const Glyphs& glyphs) {
  Model model;
  Reader reader(model, glyphs);
  const std::vector<platform::TextLine> lines = platform::SplitLines(text);
  int lineNumber = 0, statementLine = 0;
  std::vector<std::string> tokens;
  for (const platform::TextLine& numbered : lines) {
    const std::string_view line = numbered.Text;
    lineNumber = numbered.Number;
    if (line.find('\0') != std::string_view::npos)
      throw ParseError(lineNumber, "NUL byte in the description");
    // Changes only when no statement is pending, so errors in a continued statement name the line
    // where it began.
    if (tokens.empty()) statementLine = lineNumber;
    for (std::string& t : Tokenize(line, lineNumber)) tokens.push_back(std::move(t));
    // A line ending in a backslash goes on on the next one (long outlines and key rows).
    if (!tokens.empty() && tokens.back() == "\\") {
      tokens.pop_back();
      if (tokens.size() > 4000) throw ParseError(statementLine, "statement too long");
      // A backslash on the last line has nothing to continue, so the statement is read as it
      // stands. This relies on line numbers counting up from 1.
      if (size_t(lineNumber) < lines.size()) continue;
    }
    if (tokens.empty()) continue;
    Statement statement(statementLine, std::move(tokens));
    // The move leaves the vector in an unspecified state; clearing it makes the empty tests above
    // reliable for the next line.
    tokens.clear();
    reader.Read(statement);
  }
  reader.Finish(lineNumber);
  return model;
}

}  // namespace modelgen
