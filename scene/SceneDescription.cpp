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

struct Token {
  std::string Text;
  bool Quoted = false;
};

std::vector<Token> Tokenize(std::string_view line, int lineNo) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token t{"", true};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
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
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"') ++i;
      tokens.push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return tokens;
}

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
  int Line;
  std::string Name;
  std::function<void(TGLBaseSceneObject*)> Apply;
};

struct PendingFile {
  int Line;
  std::string Path;
  TGLFreeForm* Model = nullptr;
  TGLTextureImage* Image = nullptr;
};

class Reader {
 public:
  Reader(TGLScene& scene, const DescriptionOptions& options) : FScene(scene), FOptions(options) {}

  void Read(std::string_view text) {
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++lineNo;
      FLine = lineNo;
      std::vector<Token> tokens = Tokenize(text.substr(pos, end - pos), lineNo);
      if (!tokens.empty()) Line(tokens);
      pos = end + 1;
    }
    for (const PendingReference& r : FReferences) {
      FLine = r.Line;
      TGLBaseSceneObject* o = FScene.FindSceneObject(r.Name);
      if (!o) Fail("no object named " + r.Name);
      r.Apply(o);
    }
    for (const PendingFile& f : FFiles) {
      if (!FOptions.LoadFiles) continue;
      std::string path = f.Path;
      if (!path.empty() && path[0] != '/' && !FOptions.BaseDir.empty()) path = FOptions.BaseDir + "/" + path;
      try {
        if (f.Model) f.Model->LoadFromFile(path);
        if (f.Image) f.Image->LoadFromFile(path);
      } catch (const DescriptionError&) {
        throw;
      } catch (const Error& e) {
        throw DescriptionError(f.Line, e.what());
      }
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw DescriptionError(FLine, message); }

  void Line(const std::vector<Token>& t) {
    if (!t[0].Quoted && t[0].Text == "object") return Object(t);
    if (!FHave) Fail("setting \"" + t[0].Text + "\" before the first object line");
    if (t[0].Quoted) Fail("a setting name, not a string, starts a line");
    Setting(t[0].Text, std::vector<Token>(t.begin() + 1, t.end()));
  }

  void Object(const std::vector<Token>& t) {
    if (t.size() != 3 && !(t.size() == 5 && t[3].Text == "parent"))
      Fail("expected: object NAME KIND [parent PARENT]");
    const std::string& name = t[1].Text;
    auto kind = kKinds.find(t[2].Text);
    if (kind == kKinds.end()) Fail("unknown kind " + t[2].Text);
    if (name.empty() || FNames.count(name))
      Fail(name.empty() ? "empty name" : "a second object named " + name);
    FNames.insert({name, 0});
    FKind = kind->second;
    FHave = true;
    FObject = nullptr;
    FLibrary = nullptr;
    FLibMaterial = nullptr;
    FShader = nullptr;
    FFont = nullptr;

    TGLBaseSceneObject* parent = nullptr;
    if (t.size() == 5) {
      const std::string& parentName = t[4].Text;
      if (parentName == FScene.Name && !FScene.Name.empty()) {
        parent = &FScene.Objects;
      } else if (FKind == Kind::LibMaterial) {
        FLibrary = FScene.FindMaterialLibrary(parentName);
        if (!FLibrary) Fail("no material library named " + parentName);
      } else {
        parent = FScene.FindSceneObject(parentName);
        if (!parent) Fail("no object named " + parentName + " above this line");
      }
    } else if (FKind == Kind::LibMaterial) {
      Fail("a TGLLibMaterial needs: parent LIBRARY");
    }
    switch (FKind) {
      case Kind::Scene:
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
        break;
    }
    if (!FObject && parent) Fail(t[2].Text + " takes no parent");
  }

  // ---- values ----
  void Count(const std::vector<Token>& v, size_t n, const std::string& key) const {
    if (v.size() != n) Fail(key + " takes " + std::to_string(n) + (n == 1 ? " value" : " values"));
  }
  float Number(const Token& t) const {
    if (t.Quoted || t.Text.empty()) Fail("expected a number, got \"" + t.Text + "\"");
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
  std::string String(const std::vector<Token>& v, const std::string& key) const {
    Count(v, 1, key);
    return v[0].Text;
  }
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
  int Flags(const std::vector<Token>& v, const std::string& key,
            std::initializer_list<std::pair<const char*, int>> values) const {
    int flags = 0;
    for (const Token& t : v) flags |= Enum<int>({t}, key, values);
    return flags;
  }
  void Reference(const std::string& name, std::function<void(TGLBaseSceneObject*)> apply) {
    FReferences.push_back({FLine, name, std::move(apply)});
  }

  // ---- settings ----
  void Setting(const std::string& key, const std::vector<Token>& v) {
    if (key.rfind("Material.", 0) == 0) {
      TGLMaterial* m = FObject ? &FObject->Material : FLibMaterial ? &FLibMaterial->Material : nullptr;
      if (!m) Fail("this kind has no material");
      return MaterialSetting(*m, key.substr(9), key, v);
    }
    if (FObject && ObjectSetting(*FObject, key, v)) return;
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
      TGLCadencer scratch;
      TGLCadencer& c = FOptions.Cadencer ? *FOptions.Cadencer : scratch;
      if (key == "MinDeltaTime") return void(c.MinDeltaTime = One(v, key));
      if (key == "Enabled") return void(c.Enabled = Bool(v, key));
    }
    if (FKind == Kind::Viewer && ViewerSetting(key, v)) return;
    if (FKind == Kind::Scene) Fail("TGLScene has no settings");
    Fail("unknown setting " + key + " for this kind");
  }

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
      Reference(String(v, key), [this, viewer](TGLBaseSceneObject* o) {
        auto* camera = dynamic_cast<TGLCamera*>(o);
        if (!camera) Fail(o->Name + " is no camera");
        if (viewer) viewer->Camera = camera;
      });
    } else {
      return false;
    }
    return true;
  }

  bool ObjectSetting(TGLBaseSceneObject& o, const std::string& key, const std::vector<Token>& v) {
    if (key == "Position") return o.Position = Vec3(v, key), true;
    if (key == "Direction") return o.Direction = Vec3(v, key), true;
    if (key == "Up") return o.Up = Vec3(v, key), true;
    if (key == "Scale") return o.Scale = Vec3(v, key), true;
    if (key == "Visible") return o.Visible = Bool(v, key), true;
    if (key == "NoZWrite") return o.NoZWrite = Bool(v, key), true;
    if (key == "TurnAngle") return o.SetTurnAngle(One(v, key)), true;
    if (key == "PitchAngle") return o.SetPitchAngle(One(v, key)), true;
    if (key == "RollAngle") return o.SetRollAngle(One(v, key)), true;
    if (auto* d = dynamic_cast<TGLDummyCube*>(&o)) {
      if (key == "CubeSize") return d->CubeSize = One(v, key), true;
    }
    if (auto* p = dynamic_cast<TGLPlane*>(&o)) {
      if (key == "Width") return p->Width = One(v, key), true;
      if (key == "Height") return p->Height = One(v, key), true;
    }
    if (auto* c = dynamic_cast<TGLCube*>(&o)) {
      if (key == "CubeWidth") return c->CubeWidth = One(v, key), true;
      if (key == "CubeHeight") return c->CubeHeight = One(v, key), true;
      if (key == "CubeDepth") return c->CubeDepth = One(v, key), true;
    }
    if (auto* s = dynamic_cast<TGLSphere*>(&o)) {
      if (key == "Radius") return s->Radius = One(v, key), true;
      if (key == "Slices") return s->Slices = Int(v, key, 3, 256), true;
      if (key == "Stacks") return s->Stacks = Int(v, key, 2, 256), true;
    }
    if (auto* s = dynamic_cast<TGLSprite*>(&o)) {
      if (key == "Width") return s->Width = One(v, key), true;
      if (key == "Height") return s->Height = One(v, key), true;
      if (key == "Rotation") return s->Rotation = One(v, key), true;
      if (key == "MirrorU") return s->MirrorU = Bool(v, key), true;
      if (key == "MirrorV") return s->MirrorV = Bool(v, key), true;
    }
    if (auto* m = dynamic_cast<TGLMirror*>(&o)) {
      if (key == "Width") return m->Width = One(v, key), true;
      if (key == "Height") return m->Height = One(v, key), true;
      if (key == "Radius") return m->Radius = One(v, key), true;
    }
    if (auto* t = dynamic_cast<TGLSpaceText*>(&o)) {
      if (key == "Text") return t->Text = String(v, key), true;
      if (key == "FontName") return t->FontName = String(v, key), true;
      if (key == "Bold") return t->Bold = Bool(v, key), true;
      if (key == "Extrusion") return t->Extrusion = One(v, key), true;
      if (key == "AdjustHorz")
        return t->AdjustHorz = Enum<TGLTextHorzAdjust>(
                   v, key, {{"haLeft", haLeft}, {"haCenter", haCenter}, {"haRight", haRight}}),
               true;
    }
    if (auto* h = dynamic_cast<TGLHUDText*>(&o)) {
      if (key == "Text") return h->Text = String(v, key), true;
      if (key == "ModulateColor") return h->ModulateColor = Color(v, key), true;
      if (key == "Alignment")
        return h->Alignment = Enum<TGLTextAlignment>(v, key,
                                                     {{"taLeftJustify", taLeftJustify},
                                                      {"taCenter", taCenter},
                                                      {"taRightJustify", taRightJustify}}),
               true;
      if (key == "Layout")
        return h->Layout = Enum<TGLTextLayout>(
                   v, key, {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}}),
               true;
      if (key == "BitmapFont") {
        std::string name = String(v, key);
        h->BitmapFont = FScene.FindBitmapFont(name);
        if (!h->BitmapFont) Fail("no bitmap font named " + name + " above this line");
        return true;
      }
    }
    if (auto* l = dynamic_cast<TGLLightSource*>(&o)) {
      if (key == "Ambient") return l->Ambient = Color(v, key), true;
      if (key == "Diffuse") return l->Diffuse = Color(v, key), true;
      if (key == "Specular") return l->Specular = Color(v, key), true;
      if (key == "ConstAttenuation") return l->ConstAttenuation = One(v, key), true;
      if (key == "LinearAttenuation") return l->LinearAttenuation = One(v, key), true;
      if (key == "QuadraticAttenuation") return l->QuadraticAttenuation = One(v, key), true;
      if (key == "Shining") return l->Shining = Bool(v, key), true;
      if (key == "SpotCutOff") return l->SpotCutOff = One(v, key), true;
      if (key == "LightStyle")
        return l->LightStyle = Enum<TLightStyle>(
                   v, key, {{"lsOmni", lsOmni}, {"lsSpot", lsSpot}, {"lsParallel", lsParallel}}),
               true;
    }
    if (auto* c = dynamic_cast<TGLCamera*>(&o)) {
      if (key == "FocalLength") return c->FocalLength = One(v, key), true;
      if (key == "DepthOfView") return c->DepthOfView = One(v, key), true;
      if (key == "NearPlaneBias") return c->NearPlaneBias = One(v, key), true;
      if (key == "TargetObject") {
        Reference(String(v, key), [c](TGLBaseSceneObject* target) { c->TargetObject = target; });
        return true;
      }
    }
    if (auto* f = dynamic_cast<TGLFreeForm*>(&o)) {
      if (key == "IgnoreMissingTextures") return f->IgnoreMissingTextures = Bool(v, key), true;
      if (key == "AutoCentering")
        return f->AutoCentering = Flags(v, key,
                                        {{"macCenterX", macCenterX},
                                         {"macCenterY", macCenterY},
                                         {"macCenterZ", macCenterZ},
                                         {"macUseBarycenter", macUseBarycenter}}),
               true;
      if (key == "MaterialLibrary") {
        std::string name = String(v, key);
        f->MaterialLibrary = FScene.FindMaterialLibrary(name);
        if (!f->MaterialLibrary) Fail("no material library named " + name + " above this line");
        return true;
      }
      if (key == "Model") {
        FFiles.push_back({FLine, String(v, key), f, nullptr});
        return true;
      }
    }
    return false;
  }

  void TextureSetting(TGLTexture& t, const std::string& key, const std::string& full,
                      const std::vector<Token>& v) {
    if (key == "Disabled") return void(t.Disabled = Bool(v, full));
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
    if (key == "Image") return void(FFiles.push_back({FLine, String(v, full), nullptr, &t.Image}));
    Fail("unknown setting " + full);
  }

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
      m.Shader = FScene.FindCelShader(name);
      if (!m.Shader) Fail("no cel shader named " + name + " above this line");
      return;
    }
    if (key.rfind("Texture.", 0) == 0) return TextureSetting(m.Texture, key.substr(8), full, v);
    if (key.rfind("TextureEx[", 0) == 0) {
      size_t close = key.find(']');
      if (close == std::string::npos || close == 10 || close > 12) Fail("expected TextureEx[INDEX]");
      for (size_t i = 10; i < close; ++i)
        if (key[i] < '0' || key[i] > '9') Fail("expected TextureEx[INDEX]");
      TGLTextureExItem& item = m.TextureExItem(std::stoi(key.substr(10, close - 10)));
      std::string rest = key.substr(close + 1);
      if (rest == ".TextureScale") return void(item.TextureScale = Vec3(v, full));
      if (rest == ".TextureOffset") return void(item.TextureOffset = Vec3(v, full));
      if (rest.rfind(".Texture.", 0) == 0) return TextureSetting(item.Texture, rest.substr(9), full, v);
    }
    Fail("unknown setting " + full);
  }

  TGLScene& FScene;
  const DescriptionOptions& FOptions;
  int FLine = 0;
  bool FHave = false;
  Kind FKind = Kind::Scene;
  TGLBaseSceneObject* FObject = nullptr;
  TGLMaterialLibrary* FLibrary = nullptr;
  TGLLibMaterial* FLibMaterial = nullptr;
  TGLCelShader* FShader = nullptr;
  TGLWindowsBitmapFont* FFont = nullptr;
  std::map<std::string, int, std::less<>> FNames;
  std::vector<PendingReference> FReferences;
  std::vector<PendingFile> FFiles;
};

}  // namespace

void LoadSceneDescription(std::string_view text, TGLScene& scene, const DescriptionOptions& options) {
  Reader(scene, options).Read(text);
}

void LoadSceneDescriptionFile(const std::string& path, TGLScene& scene, DescriptionOptions options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot open scene description " + path);
  std::stringstream text;
  text << in.rdbuf();
  if (options.BaseDir.empty()) {
    size_t slash = path.find_last_of('/');
    options.BaseDir = slash == std::string::npos ? "." : path.substr(0, slash);
  }
  try {
    LoadSceneDescription(text.str(), scene, options);
  } catch (const DescriptionError& e) {
    throw Error(path + ": " + e.what());
  }
}

}  // namespace scene
