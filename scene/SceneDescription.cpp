// Reader of the scene description text format (see SceneDescription.h).
#include "scene/SceneDescription.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "scene/GLCadencer.h"
#include "scene/GLFullScreenViewer.h"
#include "scene/GLScene.h"

namespace scene {

DescriptionError::DescriptionError(int line, const std::string& message)
    : Error("line " + std::to_string(line) + ": " + message), Line(line) {}

namespace {

// One word or string of a line. Quoted must survive tokenizing because the two forms differ later:
// true is a Bool but "true" is not, and Number and Enum refuse strings too, while String takes
// either form.
struct Token {
  std::string Text;
  bool Quoted = false;
};

// Splits one line, given without its newline, by a single scan from left to right. A blank or
// comment line gives an empty vector, which Read skips. Throws DescriptionError for an unknown
// escape or an unclosed string; a string cannot run on into the next line.
std::vector<Token> Tokenize(std::string_view line, int lineNo) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // '\r' counts as a blank, so files with CRLF line ends read the same as those with LF alone.
    if (c == ' ' || c == '\t' || c == '\r') {
      // A '#' starts a comment just where a token could start. Within a string or in the middle of
      // a word it is an ordinary character, so a#b is one word.
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token t{"", true};
      ++i;
      // Tells the two ways out of the loop below apart: the closing quote, or the end of the line.
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // A backslash may be followed by a quote or another backslash and nothing else, so "a\"b"
        // yields a"b. A backslash as the last character leaves closed false and ends in the error
        // for a missing quote.
        if (d == '\\') {
          if (i >= line.size()) break;
          d = line[i++];
          if (d != '"' && d != '\\') throw DescriptionError(lineNo, "unknown escape \\" + std::string(1, d));
        }
        t.Text += d;
      }
      if (!closed) throw DescriptionError(lineNo, "string without closing quote");
      tokens.push_back(std::move(t));
    } else {
      // A quote ends a word as a blank does, so abc"def" gives two tokens, the word abc and the
      // string def. The word has at least one character, since the branches above took the
      // characters that could stop it at once.
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"') ++i;
      tokens.push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return tokens;
}

// What an object line can declare. Not all of these are scene objects: libraries, materials,
// shaders, fonts, the cadencer and the viewer leave FObject null, and Setting handles them by
// kind.
enum class Kind {
  Scene,
  DummyCube,
  FreeForm,
  Plane,
  Cube,
  Sphere,
  Sprite,
  Mirror,
  SpaceText,
  HUDText,
  HUDSprite,
  Light,
  Camera,
  MaterialLibrary,
  LibMaterial,
  CelShader,
  BitmapFont,
  Cadencer,
  Viewer
};

// Kind names as written in the file, matched exactly and with case. A new kind needs an entry
// here, a case in the switch of Object, and either rows in ObjectSettings or a branch in Setting.
const std::map<std::string, Kind, std::less<>> kKinds = {
    {"TGLScene", Kind::Scene},
    {"TGLDummyCube", Kind::DummyCube},
    {"TGLFreeForm", Kind::FreeForm},
    {"TGLPlane", Kind::Plane},
    {"TGLCube", Kind::Cube},
    {"TGLSphere", Kind::Sphere},
    {"TGLSprite", Kind::Sprite},
    {"TGLMirror", Kind::Mirror},
    {"TGLSpaceText", Kind::SpaceText},
    {"TGLHUDText", Kind::HUDText},
    {"TGLHUDSprite", Kind::HUDSprite},
    {"TGLLightSource", Kind::Light},
    {"TGLCamera", Kind::Camera},
    {"TGLMaterialLibrary", Kind::MaterialLibrary},
    {"TGLLibMaterial", Kind::LibMaterial},
    {"TGLCelShader", Kind::CelShader},
    {"TGLWindowsBitmapFont", Kind::BitmapFont},
    {"TGLCadencer", Kind::Cadencer},
    {"TGLFullScreenViewer", Kind::Viewer},
};

// Settings that name other objects, resolved once the whole file is read.
struct PendingReference {
  // The line of the setting, put back into FLine before Apply runs so that an error points there
  // and not at the end of the text.
  int Line;
  std::string Name;
  std::function<void(TGLBaseSceneObject*)> Apply;
};

// A file to load after all lines are read. The places that queue one set either Model or Image and
// leave the other null. The pointer is used only at the end of Read, so its target must stay at
// the same address until then.
struct PendingFile {
  int Line;
  std::string Path;
  TGLFreeForm* Model = nullptr;
  TGLTextureImage* Image = nullptr;
};

// Reads a description in one pass and then finishes it in two steps. Each line goes through
// Tokenize to Line, which either opens an object or hands a setting to the one opened last; the F
// pointers hold that current target. References and files met on the way are queued, and Read
// works the queues off after the last line. Any error throws and ends the read, and what was added
// to the scene by then is not taken out again.
class Reader {
 public:
  Reader(TGLScene& scene, const DescriptionOptions& options) : FScene(scene), FOptions(options) {}

  // Runs the three stages in order: lines, references, files. Files come last, so settings written
  // below a Model or Image line are already in place when the file is loaded.
  void Read(std::string_view text) {
    int lineNo = 0;
    size_t pos = 0;
    // The test is <= so that the last line is read even without a newline after it. For "a\nb" pos
    // goes 0, 2, 4 and the loop ends, as 4 is past the size 3. Empty text gives one empty line.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++lineNo;
      FLine = lineNo;
      std::vector<Token> tokens = Tokenize(text.substr(pos, end - pos), lineNo);
      if (!tokens.empty()) Line(tokens);
      pos = end + 1;
    }
    // By now all objects exist, so a setting may name an object declared further down. FLine is
    // moved back because Fail, here or inside Apply, reports that line.
    for (const PendingReference& r : FReferences) {
      FLine = r.Line;
      TGLBaseSceneObject* o = FScene.FindSceneObject(r.Name);
      if (!o) Fail("no object named " + r.Name);
      r.Apply(o);
    }
    for (const PendingFile& f : FFiles) {
      // With LoadFiles off the settings have still been parsed and checked; just the files are
      // left unopened.
      if (!FOptions.LoadFiles) continue;
      std::string path = f.Path;
      // With BaseDir "data", the path "a.png" becomes "data/a.png", while "/tmp/a.png" stays as it
      // is. An empty path gets no prefix either.
      if (!path.empty() && path[0] != '/' && !FOptions.BaseDir.empty()) path = FOptions.BaseDir + "/" + path;
      try {
        if (f.Model) f.Model->LoadFromFile(path);
        if (f.Image) f.Image->LoadFromFile(path);
      } catch (const DescriptionError&) {
        // DescriptionError is an Error too, so without this clause the one below would catch it
        // and put a second "line N: " in front.
        throw;
      } catch (const Error& e) {
        // A loader's error knows nothing of the description, so the line that asked for the file
        // is added here.
        throw DescriptionError(f.Line, e.what());
      }
    }
  }

 private:
  // Throws with the line in FLine, so FLine must be right before anything that can fail. Being
  // noreturn, it lets Bool and Enum end in a call to it without a return value.
  [[noreturn]] void Fail(const std::string& message) const { throw DescriptionError(FLine, message); }

  // Needs at least one token, which Read ensures. The word object opens a new target unless it is
  // quoted; any other first word is a setting, and its key is cut off before the values are passed
  // on.
  void Line(const std::vector<Token>& t) {
    if (!t[0].Quoted && t[0].Text == "object") return Object(t);
    if (!FHave) Fail("setting \"" + t[0].Text + "\" before the first object line");
    if (t[0].Quoted) Fail("a setting name, not a string, starts a line");
    Setting(t[0].Text, std::vector<Token>(t.begin() + 1, t.end()));
  }

  // Checks the line, makes its object the current target, finds the parent and creates the object.
  // The parent is looked up before the switch because AddNewObject needs it.
  void Object(const std::vector<Token>& t) {
    if (t.size() != 3 && !(t.size() == 5 && t[3].Text == "parent"))
      Fail("expected: object NAME KIND [parent PARENT]");
    const std::string& name = t[1].Text;
    auto kind = kKinds.find(t[2].Text);
    if (kind == kKinds.end()) Fail("unknown kind " + t[2].Text);
    // Names are unique over the whole text and across kinds, so a font and a cube cannot share
    // one, nor can two materials in different libraries.
    if (name.empty() || FNames.count(name))
      Fail(name.empty() ? "empty name" : "a second object named " + name);
    FNames.insert({name, 0});
    FKind = kind->second;
    FHave = true;
    // Clears the targets of the previous object. Setting picks the material by which pointer is
    // set, so a stale one would send the new object's settings to the old one.
    FObject = nullptr;
    FLibrary = nullptr;
    FLibMaterial = nullptr;
    FShader = nullptr;
    FFont = nullptr;

    TGLBaseSceneObject* parent = nullptr;
    if (t.size() == 5) {
      const std::string& parentName = t[4].Text;
      // The scene's own name stands for its root object. The name comes from a TGLScene line
      // above, unless the scene had one before; an unnamed scene cannot be meant by an empty
      // parent name.
      if (parentName == FScene.Name && !FScene.Name.empty()) {
        parent = &FScene.Objects;
      } else if (FKind == Kind::LibMaterial) {
        // For a material the word parent names a library, not a scene object. The local parent
        // stays null here, so the check after the switch does not refuse the line.
        FLibrary = FScene.FindMaterialLibrary(parentName);
        if (!FLibrary) Fail("no material library named " + parentName);
      } else {
        // Looked up at once, not queued, so a parent must stand above its children. This also
        // rules out cycles between the objects of one text.
        parent = FScene.FindSceneObject(parentName);
        if (!parent) Fail("no object named " + parentName + " above this line");
      }
    } else if (FKind == Kind::LibMaterial) {
      Fail("a TGLLibMaterial needs: parent LIBRARY");
    }
    switch (FKind) {
      case Kind::Scene:
        // Creates nothing: the scene is the caller's, and the line just names it.
        FScene.Name = name;
        break;
      case Kind::DummyCube:
        FObject = FScene.AddNewObject<TGLDummyCube>(name, parent);
        break;
      case Kind::FreeForm:
        FObject = FScene.AddNewObject<TGLFreeForm>(name, parent);
        break;
      case Kind::Plane:
        FObject = FScene.AddNewObject<TGLPlane>(name, parent);
        break;
      case Kind::Cube:
        FObject = FScene.AddNewObject<TGLCube>(name, parent);
        break;
      case Kind::Sphere:
        FObject = FScene.AddNewObject<TGLSphere>(name, parent);
        break;
      case Kind::Sprite:
        FObject = FScene.AddNewObject<TGLSprite>(name, parent);
        break;
      case Kind::Mirror:
        FObject = FScene.AddNewObject<TGLMirror>(name, parent);
        break;
      case Kind::SpaceText:
        FObject = FScene.AddNewObject<TGLSpaceText>(name, parent);
        break;
      case Kind::HUDText:
        FObject = FScene.AddNewObject<TGLHUDText>(name, parent);
        break;
      case Kind::HUDSprite:
        FObject = FScene.AddNewObject<TGLHUDSprite>(name, parent);
        break;
      case Kind::Light:
        FObject = FScene.AddNewObject<TGLLightSource>(name, parent);
        break;
      case Kind::Camera:
        FObject = FScene.AddNewObject<TGLCamera>(name, parent);
        break;
      case Kind::MaterialLibrary:
        FLibrary = FScene.AddMaterialLibrary(name);
        break;
      case Kind::LibMaterial:
        if (FLibrary->LibMaterialByName(name)) Fail("a second material named " + name);
        FLibMaterial = FLibrary->AddOrGet(name);
        break;
      case Kind::CelShader:
        FShader = FScene.AddCelShader(name);
        break;
      case Kind::BitmapFont:
        FFont = FScene.AddBitmapFont(name);
        break;
      case Kind::Cadencer:
      case Kind::Viewer:
        // Nothing is created for these two. Their settings go to the cadencer and viewer that the
        // caller may have passed in the options.
        break;
    }
    // Catches a parent given to a kind that is no scene object, such as a cel shader placed under
    // a cube.
    if (!FObject && parent) Fail(t[2].Text + " takes no parent");
  }

  // ---- values ----
  void Count(const std::vector<Token>& v, size_t n, const std::string& key) const {
    if (v.size() != n) Fail(key + " takes " + std::to_string(n) + (n == 1 ? " value" : " values"));
  }
  // Takes the whole word or fails: in 12px strtof stops at the p, so *end is not the terminator.
  // nan and inf do parse, and isfinite turns them away.
  float Number(const Token& t) const {
    if (t.Quoted || t.Text.empty()) Fail("expected a number, got \"" + t.Text + "\"");
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    float f = std::strtof(t.Text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(f))
      Fail("expected a number, got \"" + t.Text + "\"");
    return f;
  }
  float One(const std::vector<Token>& v, const std::string& key) const {
    Count(v, 1, key);
    return Number(v[0]);
  }
  // Reads through float, so 64, 64.0 and 6.4e1 all give 64 while 64.5 fails. Both ends of the
  // range are allowed. Floats hold whole numbers exactly up to 2^24, far above the limits used
  // here.
  int Int(const std::vector<Token>& v, const std::string& key, int lo, int hi) const {
    float f = One(v, key);
    if (f != std::floor(f) || f < lo || f > hi)
      Fail(key + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(f);
  }
  TVector3 Vec3(const std::vector<Token>& v, const std::string& key) const {
    Count(v, 3, key);
    return {Number(v[0]), Number(v[1]), Number(v[2])};
  }
  TColor Color(const std::vector<Token>& v, const std::string& key) const {
    // Three values mean an opaque colour: 1 0 0 becomes (1, 0, 0, 1). Any count but 3 or 4 fails
    // in Count. The components are not clamped.
    if (v.size() == 3) return {Number(v[0]), Number(v[1]), Number(v[2]), 1};
    Count(v, 4, key);
    return {Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])};
  }
  bool Bool(const std::vector<Token>& v, const std::string& key) const {
    Count(v, 1, key);
    if (!v[0].Quoted && v[0].Text == "true") return true;
    if (!v[0].Quoted && v[0].Text == "false") return false;
    Fail(key + " takes true or false");
  }
  // Takes a bare word as well as a string, so quotes are needed just for text with blanks, a
  // leading '#' or quotes in it, and for empty text.
  std::string String(const std::vector<Token>& v, const std::string& key) const {
    Count(v, 1, key);
    return v[0].Text;
  }
  // Matches one unquoted word against the table, with case. The names passed over are gathered on
  // the way, so after a miss the error can list them all, as in "takes one of miNearest,
  // miLinear".
  template <class E>
  E Enum(const std::vector<Token>& v, const std::string& key,
         std::initializer_list<std::pair<const char*, E>> values) const {
    Count(v, 1, key);
    std::string names;
    for (const auto& [name, value] : values) {
      if (!v[0].Quoted && v[0].Text == name) return value;
      names += names.empty() ? name : std::string(", ") + name;
    }
    Fail(key + " takes one of " + names);
  }
  // Checks the words one at a time through Enum and ORs their bits: macCenterX macCenterZ gives
  // macCenterX | macCenterZ. A repeated word changes nothing, and no words at all give 0, which
  // clears the setting.
  int Flags(const std::vector<Token>& v, const std::string& key,
            std::initializer_list<std::pair<const char*, int>> values) const {
    int flags = 0;
    for (const Token& t : v) flags |= Enum<int>({t}, key, values);
    return flags;
  }
  // Queues a lookup for the end of Read. The callback runs after the current call has returned, so
  // it must not capture locals by reference.
  void Reference(const std::string& name, std::function<void(TGLBaseSceneObject*)> apply) {
    FReferences.push_back({FLine, name, std::move(apply)});
  }

  // ---- settings ----
  void Setting(const std::string& key, const std::vector<Token>& v) {
    // rfind with position 0 tests for a prefix. The 9 characters of "Material." are cut off for
    // the lookup, while the full key goes along for error messages.
    if (key.rfind("Material.", 0) == 0) {
      TGLMaterial* m = FObject ? &FObject->Material : FLibMaterial ? &FLibMaterial->Material : nullptr;
      if (!m) Fail("this kind has no material");
      return MaterialSetting(*m, key.substr(9), key, v);
    }
    if (FObject && ObjectSetting(*FObject, key, v)) return;
    // The kind must be tested, not FLibrary: that pointer is also set while a material of the
    // library is the target.
    if (FKind == Kind::MaterialLibrary && key == "TexturePaths") {
      FLibrary->TexturePaths = String(v, key);
      return;
    }
    if (FKind == Kind::LibMaterial && key == "TextureScale") {
      FLibMaterial->TextureScale = Vec3(v, key);
      return;
    }
    if (FKind == Kind::CelShader) {
      if (key == "OutlineWidth") return void(FShader->OutlineWidth = One(v, key));
      if (key == "OutlineColor") return void(FShader->OutlineColor = Color(v, key));
      if (key == "CelShaderOptions")
        return void(FShader->CelShaderOptions = Flags(v, key,
                                                      {{"csoOutlines", csoOutlines},
                                                       {"csoTextured", csoTextured},
                                                       {"csoNoBuildShadeTexture", csoNoBuildShadeTexture}}));
    }
    if (FKind == Kind::BitmapFont) {
      if (key == "FontName") return void(FFont->FontName = String(v, key));
      if (key == "Height") return void(FFont->Height = Int(v, key, -200, 200));
      if (key == "Color") return void(FFont->Color = Color(v, key));
      if (key == "MagFilter")
        return void(FFont->MagFilter =
                        Enum<TGLMagFilter>(v, key, {{"maNearest", maNearest}, {"maLinear", maLinear}}));
      if (key == "MinFilter")
        return void(FFont->MinFilter =
                        Enum<TGLMinFilter>(v, key, {{"miNearest", miNearest}, {"miLinear", miLinear}}));
    }
    if (FKind == Kind::Cadencer) {
      // Stands in when the caller gave no cadencer: values are still checked and then dropped, so
      // a faulty file fails either way.
      TGLCadencer scratch;
      TGLCadencer& c = FOptions.Cadencer ? *FOptions.Cadencer : scratch;
      if (key == "MinDeltaTime") return void(c.MinDeltaTime = One(v, key));
      if (key == "Enabled") return void(c.Enabled = Bool(v, key));
    }
    if (FKind == Kind::Viewer && ViewerSetting(key, v)) return;
    if (FKind == Kind::Scene) Fail("TGLScene has no settings");
    Fail("unknown setting " + key + " for this kind");
  }

  // Parses the value before looking at viewer, so errors are reported even when the caller passed
  // none. Returns false for an unknown key and leaves the message to Setting.
  bool ViewerSetting(const std::string& key, const std::vector<Token>& v) {
    TGLFullScreenViewer* viewer = FOptions.Viewer;
    TColor color;
    if (key == "Width" || key == "Height") {
      int n = Int(v, key, 64, 8192);
      if (viewer) (key == "Width" ? viewer->Width : viewer->Height) = n;
    } else if (key == "VSync" || key == "FullScreen") {
      bool b = Bool(v, key);
      if (viewer) (key == "VSync" ? viewer->VSync : viewer->FullScreen) = b;
    } else if (key == "BackgroundColor" || key == "AmbientColor") {
      color = Color(v, key);
      if (viewer) (key == "BackgroundColor" ? viewer->BackgroundColor : viewer->AmbientColor) = color;
    } else if (key == "Cursor") {
      TCursor c = Enum<TCursor>(v, key, {{"crDefault", crDefault}, {"crNone", crNone}});
      if (viewer) viewer->Cursor = c;
    } else if (key == "Camera") {
      // Queued, so the camera may be declared below the viewer. The lambda keeps this, which is
      // valid because Read runs it while the Reader is alive; its Fail reports the line of the
      // Camera setting.
      Reference(String(v, key), [this, viewer](TGLBaseSceneObject* o) {
        auto* camera = As<TGLCamera>(o);
        if (!camera) Fail(o->Name + " is no camera");
        if (viewer) viewer->Camera = camera;
      });
    } else {
      return false;
    }
    return true;
  }

  // Takes the first row whose key and kind both fit. The kind test matters because keys repeat:
  // Width has rows for planes, sprites and mirrors. On a sphere none of them fits, the result is
  // false and Setting reports the key.
  bool ObjectSetting(TGLBaseSceneObject& o, const std::string& key, const std::vector<Token>& v) {
    for (const ObjectSettingRow& row : ObjectSettings())
      if (row.Key == key && row.Takes(o)) {
        row.Apply(*this, o, v, key);
        return true;
      }
    return false;
  }

  // One setting of the objects of a kind (and of the kinds that are that kind too): its key and
  // what it does with the values.
  struct ObjectSettingRow {
    std::string_view Key;
    bool (*Takes)(const TGLBaseSceneObject&);
    std::function<void(Reader&, TGLBaseSceneObject&, const std::vector<Token>&, const std::string&)> Apply;
  };

  // Wraps a setter written for T so that rows of all kinds fit in one table. The static_cast
  // relies on Takes having accepted the object first, as ObjectSetting does; Apply must not be
  // called without that test.
  template <class T, class F>
  static ObjectSettingRow Row(std::string_view key, F apply) {
    return {key, [](const TGLBaseSceneObject& o) { return IsA<T>(&o); },
            [apply](Reader& r, TGLBaseSceneObject& o, const std::vector<Token>& v, const std::string& k) {
              apply(r, static_cast<T&>(o), v, k);
            }};
  }

  // The settings of every object kind, by kind.
  static const std::vector<ObjectSettingRow>& ObjectSettings() {
    using Base = TGLBaseSceneObject;
    // Built on the first call and shared by all later Readers. That is why the rows capture no
    // reader and get the current one as a parameter.
    static const std::vector<ObjectSettingRow> rows = {
        // Every object.
        Row<Base>("Position", [](Reader& r, auto& o, auto& v, auto& k) { o.Position = r.Vec3(v, k); }),
        Row<Base>("Direction", [](Reader& r, auto& o, auto& v, auto& k) { o.Direction = r.Vec3(v, k); }),
        Row<Base>("Up", [](Reader& r, auto& o, auto& v, auto& k) { o.Up = r.Vec3(v, k); }),
        Row<Base>("Scale", [](Reader& r, auto& o, auto& v, auto& k) { o.Scale = r.Vec3(v, k); }),
        Row<Base>("Visible", [](Reader& r, auto& o, auto& v, auto& k) { o.Visible = r.Bool(v, k); }),
        Row<Base>("NoZWrite", [](Reader& r, auto& o, auto& v, auto& k) { o.NoZWrite = r.Bool(v, k); }),
        Row<Base>("TurnAngle", [](Reader& r, auto& o, auto& v, auto& k) { o.SetTurnAngle(r.One(v, k)); }),
        Row<Base>("PitchAngle", [](Reader& r, auto& o, auto& v, auto& k) { o.SetPitchAngle(r.One(v, k)); }),
        Row<Base>("RollAngle", [](Reader& r, auto& o, auto& v, auto& k) { o.SetRollAngle(r.One(v, k)); }),
        // TGLDummyCube
        Row<TGLDummyCube>("CubeSize", [](Reader& r, auto& o, auto& v, auto& k) { o.CubeSize = r.One(v, k); }),
        // TGLPlane
        Row<TGLPlane>("Width", [](Reader& r, auto& o, auto& v, auto& k) { o.Width = r.One(v, k); }),
        Row<TGLPlane>("Height", [](Reader& r, auto& o, auto& v, auto& k) { o.Height = r.One(v, k); }),
        // TGLCube
        Row<TGLCube>("CubeWidth", [](Reader& r, auto& o, auto& v, auto& k) { o.CubeWidth = r.One(v, k); }),
        Row<TGLCube>("CubeHeight", [](Reader& r, auto& o, auto& v, auto& k) { o.CubeHeight = r.One(v, k); }),
        Row<TGLCube>("CubeDepth", [](Reader& r, auto& o, auto& v, auto& k) { o.CubeDepth = r.One(v, k); }),
        // TGLSphere
        Row<TGLSphere>("Radius", [](Reader& r, auto& o, auto& v, auto& k) { o.Radius = r.One(v, k); }),
        Row<TGLSphere>("Slices",
                       [](Reader& r, auto& o, auto& v, auto& k) { o.Slices = r.Int(v, k, 3, 256); }),
        Row<TGLSphere>("Stacks",
                       [](Reader& r, auto& o, auto& v, auto& k) { o.Stacks = r.Int(v, k, 2, 256); }),
        // TGLSprite and TGLHUDSprite
        Row<TGLSprite>("Width", [](Reader& r, auto& o, auto& v, auto& k) { o.Width = r.One(v, k); }),
        Row<TGLSprite>("Height", [](Reader& r, auto& o, auto& v, auto& k) { o.Height = r.One(v, k); }),
        Row<TGLSprite>("Rotation", [](Reader& r, auto& o, auto& v, auto& k) { o.Rotation = r.One(v, k); }),
        Row<TGLSprite>("MirrorU", [](Reader& r, auto& o, auto& v, auto& k) { o.MirrorU = r.Bool(v, k); }),
        Row<TGLSprite>("MirrorV", [](Reader& r, auto& o, auto& v, auto& k) { o.MirrorV = r.Bool(v, k); }),
        // TGLMirror
        Row<TGLMirror>("Width", [](Reader& r, auto& o, auto& v, auto& k) { o.Width = r.One(v, k); }),
        Row<TGLMirror>("Height", [](Reader& r, auto& o, auto& v, auto& k) { o.Height = r.One(v, k); }),
        Row<TGLMirror>("Radius", [](Reader& r, auto& o, auto& v, auto& k) { o.Radius = r.One(v, k); }),
        // TGLSpaceText
        Row<TGLSpaceText>("Text", [](Reader& r, auto& o, auto& v, auto& k) { o.Text = r.String(v, k); }),
        Row<TGLSpaceText>("FontName",
                          [](Reader& r, auto& o, auto& v, auto& k) { o.FontName = r.String(v, k); }),
        Row<TGLSpaceText>("Bold", [](Reader& r, auto& o, auto& v, auto& k) { o.Bold = r.Bool(v, k); }),
        Row<TGLSpaceText>("Extrusion",
                          [](Reader& r, auto& o, auto& v, auto& k) { o.Extrusion = r.One(v, k); }),
        Row<TGLSpaceText>("AdjustHorz",
                          [](Reader& r, auto& o, auto& v, auto& k) {
                            o.AdjustHorz = r.template Enum<TGLTextHorzAdjust>(
                                v, k, {{"haLeft", haLeft}, {"haCenter", haCenter}, {"haRight", haRight}});
                          }),
        // TGLHUDText
        Row<TGLHUDText>("Text", [](Reader& r, auto& o, auto& v, auto& k) { o.Text = r.String(v, k); }),
        Row<TGLHUDText>("ModulateColor",
                        [](Reader& r, auto& o, auto& v, auto& k) { o.ModulateColor = r.Color(v, k); }),
        Row<TGLHUDText>("Alignment",
                        [](Reader& r, auto& o, auto& v, auto& k) {
                          o.Alignment =
                              r.template Enum<TGLTextAlignment>(v, k,
                                                                {{"taLeftJustify", taLeftJustify},
                                                                 {"taCenter", taCenter},
                                                                 {"taRightJustify", taRightJustify}});
                        }),
        Row<TGLHUDText>("Layout",
                        [](Reader& r, auto& o, auto& v, auto& k) {
                          o.Layout = r.template Enum<TGLTextLayout>(
                              v, k, {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}});
                        }),
        Row<TGLHUDText>("BitmapFont",
                        [](Reader& r, auto& o, auto& v, auto& k) {
                          const std::string name = r.String(v, k);
                          // Looked up at once, so the font must be declared above the text that
                          // uses it, unlike a camera's TargetObject.
                          o.BitmapFont = r.FScene.FindBitmapFont(name);
                          if (!o.BitmapFont) r.Fail("no bitmap font named " + name + " above this line");
                        }),
        // TGLLightSource
        Row<TGLLightSource>("Ambient",
                            [](Reader& r, auto& o, auto& v, auto& k) { o.Ambient = r.Color(v, k); }),
        Row<TGLLightSource>("Diffuse",
                            [](Reader& r, auto& o, auto& v, auto& k) { o.Diffuse = r.Color(v, k); }),
        Row<TGLLightSource>("Specular",
                            [](Reader& r, auto& o, auto& v, auto& k) { o.Specular = r.Color(v, k); }),
        Row<TGLLightSource>("ConstAttenuation",
                            [](Reader& r, auto& o, auto& v, auto& k) { o.ConstAttenuation = r.One(v, k); }),
        Row<TGLLightSource>("LinearAttenuation",
                            [](Reader& r, auto& o, auto& v, auto& k) { o.LinearAttenuation = r.One(v, k); }),
        Row<TGLLightSource>("QuadraticAttenuation", [](Reader& r, auto& o, auto& v,
                                                       auto& k) { o.QuadraticAttenuation = r.One(v, k); }),
        Row<TGLLightSource>("Shining",
                            [](Reader& r, auto& o, auto& v, auto& k) { o.Shining = r.Bool(v, k); }),
        Row<TGLLightSource>("SpotCutOff",
                            [](Reader& r, auto& o, auto& v, auto& k) { o.SpotCutOff = r.One(v, k); }),
        Row<TGLLightSource>("LightStyle",
                            [](Reader& r, auto& o, auto& v, auto& k) {
                              o.LightStyle = r.template Enum<TLightStyle>(
                                  v, k, {{"lsOmni", lsOmni}, {"lsSpot", lsSpot}, {"lsParallel", lsParallel}});
                            }),
        // TGLCamera
        Row<TGLCamera>("FocalLength",
                       [](Reader& r, auto& o, auto& v, auto& k) { o.FocalLength = r.One(v, k); }),
        Row<TGLCamera>("DepthOfView",
                       [](Reader& r, auto& o, auto& v, auto& k) { o.DepthOfView = r.One(v, k); }),
        Row<TGLCamera>("NearPlaneBias",
                       [](Reader& r, auto& o, auto& v, auto& k) { o.NearPlaneBias = r.One(v, k); }),
        Row<TGLCamera>("TargetObject",
                       [](Reader& r, auto& o, auto& v, auto& k) {
                         // Takes a pointer to the camera itself, as the parameter o is gone by the
                         // time the queued callback runs. The target may be any scene object, also
                         // one declared further down.
                         TGLCamera* camera = &o;
                         r.Reference(r.String(v, k),
                                     [camera](TGLBaseSceneObject* target) { camera->TargetObject = target; });
                       }),
        // TGLFreeForm
        Row<TGLFreeForm>("IgnoreMissingTextures", [](Reader& r, auto& o, auto& v,
                                                     auto& k) { o.IgnoreMissingTextures = r.Bool(v, k); }),
        Row<TGLFreeForm>("AutoCentering",
                         [](Reader& r, auto& o, auto& v, auto& k) {
                           o.AutoCentering = r.Flags(v, k,
                                                     {{"macCenterX", macCenterX},
                                                      {"macCenterY", macCenterY},
                                                      {"macCenterZ", macCenterZ},
                                                      {"macUseBarycenter", macUseBarycenter}});
                         }),
        Row<TGLFreeForm>("MaterialLibrary",
                         [](Reader& r, auto& o, auto& v, auto& k) {
                           const std::string name = r.String(v, k);
                           o.MaterialLibrary = r.FScene.FindMaterialLibrary(name);
                           if (!o.MaterialLibrary)
                             r.Fail("no material library named " + name + " above this line");
                         }),
        Row<TGLFreeForm>("Model",
                         [](Reader& r, auto& o, auto& v, auto& k) {
                           // Just queues the load. A second Model line for the same object queues
                           // a second load, and they run in file order.
                           r.FFiles.push_back({r.FLine, r.String(v, k), &o, nullptr});
                         }),
    };
    return rows;
  }

  // Serves both the main texture of a material and its TextureEx items. The short key picks the
  // setting; full is the key as written, for messages.
  void TextureSetting(TGLTexture& t, const std::string& key, const std::string& full,
                      const std::vector<Token>& v) {
    if (key == "Disabled") return void(t.Disabled = Bool(v, full));
    // Writes the same flag as Disabled, inverted, so of the two the later line wins.
    if (key == "Enabled") return void(t.Disabled = !Bool(v, full));
    if (key == "TextureMode")
      return void(t.TextureMode =
                      Enum<TGLTextureMode>(v, full, {{"tmReplace", tmReplace}, {"tmModulate", tmModulate}}));
    if (key == "MinFilter")
      return void(t.MinFilter =
                      Enum<TGLMinFilter>(v, full, {{"miNearest", miNearest}, {"miLinear", miLinear}}));
    if (key == "MagFilter")
      return void(t.MagFilter =
                      Enum<TGLMagFilter>(v, full, {{"maNearest", maNearest}, {"maLinear", maLinear}}));
    if (key == "MappingMode")
      return void(t.MappingMode = Enum<TGLTextureMappingMode>(
                      v, full, {{"tmmUser", tmmUser}, {"tmmCubeMapReflection", tmmCubeMapReflection}}));
    if (key == "ImageBrightness") return void(t.ImageBrightness = One(v, full));
    // Keeps the address of the image inside the texture until the files are loaded, so the texture
    // must not move before Read ends.
    if (key == "Image") return void(FFiles.push_back({FLine, String(v, full), nullptr, &t.Image}));
    Fail("unknown setting " + full);
  }

  // Takes the key without its "Material." prefix and peels off one more level at a time:
  // Texture.Image goes on to TextureSetting as Image.
  void MaterialSetting(TGLMaterial& m, const std::string& key, const std::string& full,
                       const std::vector<Token>& v) {
    static const std::string face = "FrontProperties.";
    if (key.rfind(face, 0) == 0) {
      std::string k = key.substr(face.size());
      TGLFaceProperties& f = m.FrontProperties;
      if (k == "Ambient") return void(f.Ambient = Color(v, full));
      if (k == "Diffuse") return void(f.Diffuse = Color(v, full));
      if (k == "Specular") return void(f.Specular = Color(v, full));
      if (k == "Emission") return void(f.Emission = Color(v, full));
      if (k == "Shininess") return void(f.Shininess = One(v, full));
      Fail("unknown setting " + full);
    }
    if (key == "BlendingMode")
      return void(
          m.BlendingMode = Enum<TBlendingMode>(
              v, full,
              {{"bmOpaque", bmOpaque}, {"bmTransparency", bmTransparency}, {"bmAdditive", bmAdditive}}));
    if (key == "Shader") {
      std::string name = String(v, full);
      // Cel shaders are looked up at once, so the shader must stand above the materials that use
      // it.
      m.Shader = FScene.FindCelShader(name);
      if (!m.Shader) Fail("no cel shader named " + name + " above this line");
      return;
    }
    if (key.rfind("Texture.", 0) == 0) return TextureSetting(m.Texture, key.substr(8), full, v);
    if (key.rfind("TextureEx[", 0) == 0) {
      size_t close = key.find(']');
      // The index starts at position 10, right after the bracket, and has one or two digits. In
      // TextureEx[12] the closing bracket is at 12 and passes; TextureEx[] has it at 10 and
      // TextureEx[100] at 13, and both fail.
      if (close == std::string::npos || close == 10 || close > 12) Fail("expected TextureEx[INDEX]");
      // With digits alone, and two at most, stoi below can neither throw nor overflow. A sign, as
      // in [-1], is refused here.
      for (size_t i = 10; i < close; ++i)
        if (key[i] < '0' || key[i] > '9') Fail("expected TextureEx[INDEX]");
      TGLTextureExItem& item = m.TextureExItem(std::stoi(key.substr(10, close - 10)));
      std::string rest = key.substr(close + 1);
      if (rest == ".TextureScale") return void(item.TextureScale = Vec3(v, full));
      if (rest == ".TextureOffset") return void(item.TextureOffset = Vec3(v, full));
      // The dot after ".Texture" keeps this prefix apart from .TextureScale and .TextureOffset.
      // For TextureEx[1].Texture.Image, cutting 9 characters leaves Image.
      if (rest.rfind(".Texture.", 0) == 0) return TextureSetting(item.Texture, rest.substr(9), full, v);
    }
    Fail("unknown setting " + full);
  }

  TGLScene& FScene;
  // A reference, so the options must outlive the Reader; they do in LoadSceneDescription, where it
  // is a temporary.
  const DescriptionOptions& FOptions;
  int FLine = 0;
  // Turns true at the first object line. Until then FKind is just a placeholder and settings are
  // refused.
  bool FHave = false;
  Kind FKind = Kind::Scene;
  // Set for scene objects alone. Null tells Setting that the target is of another kind and Object
  // that a parent makes no sense.
  TGLBaseSceneObject* FObject = nullptr;
  // The library being described or, while a material is the target, the library that holds it.
  TGLMaterialLibrary* FLibrary = nullptr;
  TGLLibMaterial* FLibMaterial = nullptr;
  TGLCelShader* FShader = nullptr;
  TGLWindowsBitmapFont* FFont = nullptr;
  // Names declared in this text alone, of every kind. What the scene held before the read is not
  // in here.
  std::map<std::string, int, std::less<>> FNames;
  std::vector<PendingReference> FReferences;
  std::vector<PendingFile> FFiles;
};

}  // namespace

// Uses a fresh Reader for each text, so a second call on the same scene adds to it with an empty
// name list, yet can still refer to objects of the first. Errors come out as DescriptionError.
void LoadSceneDescription(std::string_view text, TGLScene& scene, const DescriptionOptions& options) {
  Reader(scene, options).Read(text);
}

// Takes the options by value because it may fill in BaseDir, which leaves the caller's copy
// unchanged.
void LoadSceneDescriptionFile(const std::string& path, TGLScene& scene, DescriptionOptions options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot open scene description " + path);
  std::stringstream text;
  // An empty file is no error here: nothing is copied, and the text is read as an empty
  // description.
  text << in.rdbuf();
  if (options.BaseDir.empty()) {
    size_t slash = path.find_last_of('/');
    // File names in a description count from its own directory: data/level.txt gives data, and
    // level.txt gives the current directory. A BaseDir set by the caller wins.
    options.BaseDir = slash == std::string::npos ? "." : path.substr(0, slash);
  }
  try {
    LoadSceneDescription(text.str(), scene, options);
  } catch (const DescriptionError& e) {
    throw Error(path + ": " + e.what());
  }
}

}  // namespace scene
