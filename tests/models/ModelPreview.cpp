// modelpreview: software-rendered pictures of the generated models, to look at them without a
// GPU or the scene library.
//   modelpreview model FILE.3ds BITMAPDIR OUT.png      four views of one model
//   modelpreview scene MODELDIR BITMAPDIR OUT.png [EX EY EZ TX TY TZ]
//                                                      c64, drive, monitor and screen as the show
//                                                      places them, seen from the camera
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Pixels are three bytes each, top row first. W stays 0 for a file that failed to load; At must
// not be called then, since Rgb is empty and the clamp limits would cross.
struct Texture {
  int W = 0, H = 0;
  std::vector<unsigned char> Rgb;
  glm::vec3 At(glm::vec2 uv) const {
    // Keeping only the fraction makes the picture repeat: u = -0.25 becomes 0.75, column 48 of 64.
    // The clamp catches a fraction that rounds up to exactly 1.
    int x = std::clamp(int((uv.x - std::floor(uv.x)) * float(W)), 0, W - 1);
    // v runs upwards while the rows are stored downwards, hence the flip; v = 0 gives H, which the
    // clamp turns into the bottom row.
    int y = std::clamp(int((1 - (uv.y - std::floor(uv.y))) * float(H)), 0, H - 1);
    const unsigned char* p = &Rgb[size_t(y * W + x) * 3];
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
  }
};

// Tex is borrowed from the textures map and may be null, in which case Render uses Color.
struct Tri {
  glm::vec3 P[3], N[3];
  glm::vec2 Uv[3];
  glm::vec3 Color;
  const Texture* Tex = nullptr;
};

// The key is the lower-cased name without its directory, so one run has to keep to one bitmap
// directory. A std::map never moves its elements, which keeps the pointers held by earlier
// triangles valid while more textures are added.
std::map<std::string, Texture> textures;

const Texture* LoadTexture(const std::string& dir, std::string name) {
  // The lowered name is also the one opened, so on a case-sensitive file system the bitmap files
  // need lower-case names.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = textures.find(name);
  // A failed file keeps its entry with W at 0, so it is tried only once.
  if (it != textures.end()) return it->second.W ? &it->second : nullptr;
  Texture& t = textures[name];
  int n = 0;
  unsigned char* data = stbi_load((dir + "/" + name).c_str(), &t.W, &t.H, &n, 3);
  if (!data) return t.W = 0, nullptr;
  t.Rgb.assign(data, data + t.W * t.H * 3);
  stbi_image_free(data);
  return &t;
}

// Appends to out, so several models can share one list. It reads the meshes directly and does not
// apply the transforms of assimp's node tree; place is the only transform.
void LoadModel(const std::string& file, const std::string& bitmaps, const glm::mat4& place,
               std::vector<Tri>& out) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(file, aiProcess_Triangulate);
  if (!scene) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), importer.GetErrorString());
    std::exit(1);
  }
  // The inverse transpose keeps normals perpendicular to their surface. For a scale of 0.01 it
  // makes them 100 times longer, which the normalize below undoes.
  glm::mat3 normalPlace = glm::transpose(glm::inverse(glm::mat3(place)));
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    const aiMaterial* mat = scene->mMaterials[mesh->mMaterialIndex];
    // This grey survives when the material has no diffuse colour, because Get then leaves its
    // argument alone.
    aiColor3D diffuse(0.8f, 0.8f, 0.8f);
    mat->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    aiString texName;
    const Texture* tex = nullptr;
    if (mat->GetTexture(aiTextureType_DIFFUSE, 0, &texName) == AI_SUCCESS)
      tex = LoadTexture(bitmaps, texName.C_Str());
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      // Triangulation leaves points and lines as they are, and Tri has room for exactly three
      // corners.
      if (face.mNumIndices != 3) continue;
      Tri t;
      t.Color = {diffuse.r, diffuse.g, diffuse.b};
      t.Tex = mesh->HasTextureCoords(0) ? tex : nullptr;
      for (int k = 0; k < 3; ++k) {
        unsigned i = face.mIndices[k];
        aiVector3D p = mesh->mVertices[i];
        t.P[k] = glm::vec3(place * glm::vec4(p.x, p.y, p.z, 1));
        // The import does not ask for normals to be generated, so a mesh without them is shaded as
        // if it all faced model +Z.
        aiVector3D n = mesh->HasNormals() ? mesh->mNormals[i] : aiVector3D(0, 0, 1);
        t.N[k] = glm::normalize(normalPlace * glm::vec3(n.x, n.y, n.z));
        if (mesh->HasTextureCoords(0)) t.Uv[k] = {mesh->mTextureCoords[0][i].x, mesh->mTextureCoords[0][i].y};
      }
      out.push_back(t);
    }
  }
}

// A model placed as the show does: scale 0.01, direction (0,1,0), up (0,0,-1).
glm::mat4 Placed(glm::vec3 position, float scale = 0.01f) {
  // GLM matrices are indexed by column, so each line says where one model axis ends up.
  glm::mat4 m(1.0f);
  m[0] = {1, 0, 0, 0};   // model x -> scene x
  m[1] = {0, 0, -1, 0};  // model y -> scene -z
  m[2] = {0, 1, 0, 0};   // model z -> scene y
  // Read from right to left: turn, scale, then move, so position is in scene units. With position
  // (0, -0.99, 2), model point (100, 0, 50) lands on (1, -0.49, 2).
  return glm::translate(glm::mat4(1.0f), position) * glm::scale(m, glm::vec3(scale));
}

// Depth starts far beyond any real distance so the first triangle on a pixel wins. Colours may
// exceed 1 here; Save clamps them.
struct Image {
  int W, H;
  std::vector<glm::vec3> Color;
  std::vector<float> Depth;
  Image(int w, int h, glm::vec3 background)
      : W(w), H(h), Color(size_t(w * h), background), Depth(size_t(w * h), 1e30f) {}
};

// Draws into the rectangle (x0, y0, w, h) of the image; project maps a scene point to pixel x, y
// and a depth (smaller is nearer), or returns false behind the eye.
template <typename Project>
void Render(Image& img, const std::vector<Tri>& tris, int x0, int y0, int w, int h, Project project,
            glm::vec3 eyeDir, bool perspective, glm::vec3 eye) {
  glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.8f, 0.6f));
  for (const Tri& t : tris) {
    glm::vec3 s[3];
    bool ok = true;
    // A triangle with even one corner refused by project is dropped whole; nothing is clipped
    // against the eye plane.
    for (int k = 0; k < 3; ++k) ok = ok && project(t.P[k], s[k]);
    if (!ok) continue;
    // Twice the signed area on screen. Dividing by it gives positive weights inside for either
    // winding, so back faces are drawn too; slivers near zero are skipped to avoid that division
    // blowing up.
    float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::abs(area) < 1e-9f) continue;
    // Limiting the box to the view's rectangle keeps the views out of each other's cells and the
    // pixel index inside the image.
    int minX = std::max(x0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int maxX = std::min(x0 + w - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int minY = std::max(y0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int maxY = std::min(y0 + h - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = minY; y <= maxY; ++y) {
      for (int x = minX; x <= maxX; ++x) {
        float px = float(x) + 0.5f, py = float(y) + 0.5f;
        // Weights of the corners at the pixel centre. For corners (0,0), (10,0), (0,10) the area
        // is 100, and pixel (2, 3) gets 0.4, 0.25 and 0.35.
        float b0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
        float b1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
        float b2 = 1 - b0 - b1;
        if (b0 < 0 || b1 < 0 || b2 < 0) continue;
        float z = b0 * s[0].z + b1 * s[1].z + b2 * s[2].z;
        size_t i = size_t(y * img.W + x);
        // At equal depth the triangle drawn first stays.
        if (z >= img.Depth[i]) continue;
        img.Depth[i] = z;
        glm::vec3 n = glm::normalize(b0 * t.N[0] + b1 * t.N[1] + b2 * t.N[2]);
        glm::vec3 p = b0 * t.P[0] + b1 * t.P[1] + b2 * t.P[2];
        // Points from the surface to the viewer. In a parallel view it is the same everywhere, and
        // eye is not used.
        glm::vec3 view = perspective ? glm::normalize(eye - p) : -eyeDir;
        if (glm::dot(n, view) < 0) n = -n;  // show back faces (and mark them a little red)
        glm::vec3 base = t.Tex ? t.Tex->At(b0 * t.Uv[0] + b1 * t.Uv[1] + b2 * t.Uv[2]) : t.Color;
        float diff = std::max(glm::dot(n, light), 0.0f);
        float spec = std::pow(std::max(glm::dot(glm::reflect(-light, n), view), 0.0f), 20.0f);
        // A white surface can reach 0.35 + 0.75 + 0.25 = 1.35, so highlights depend on the clamp
        // in Save.
        img.Color[i] = base * (0.35f + 0.75f * diff) + glm::vec3(0.25f * spec);
      }
    }
  }
}

void Save(const Image& img, const char* path) {
  std::vector<unsigned char> rgb(size_t(img.W * img.H * 3));
  for (size_t i = 0; i < img.Color.size(); ++i)
    for (int c = 0; c < 3; ++c)
      rgb[i * 3 + size_t(c)] = (unsigned char)(std::clamp(img.Color[i][c], 0.0f, 1.0f) * 255);
  stbi_write_png(path, img.W, img.H, 3, rgb.data(), img.W * 3);
}

// An empty list leaves lo above hi.
void Bounds(const std::vector<Tri>& tris, glm::vec3& lo, glm::vec3& hi) {
  lo = glm::vec3(1e30f), hi = glm::vec3(-1e30f);
  for (const Tri& t : tris)
    for (const glm::vec3& p : t.P) lo = glm::min(lo, p), hi = glm::max(hi, p);
}

}  // namespace

// Any mode other than "bitmap" and "model" is handled as a scene.
int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(
        stderr,
        "usage: modelpreview model FILE BITMAPDIR OUT.png | scene MODELDIR BITMAPDIR OUT.png [eye target]\n");
    return 2;
  }
  std::string mode = argv[1];
  if (mode == "bitmap") {  // bitmap IN.bmp OUT.png SCALE: a picture enlarged, as stb_image reads it
    // atoi gives 0 for text that is no number, so that too becomes scale 1.
    int w = 0, h = 0, n = 0, scale = std::max(1, std::atoi(argv[4 - 0]));
    unsigned char* data = stbi_load(argv[2], &w, &h, &n, 4);
    if (!data) return std::fprintf(stderr, "%s: %s\n", argv[2], stbi_failure_reason()), 1;
    std::vector<unsigned char> big(size_t(w * scale * h * scale * 4));
    // Integer division repeats source pixels without blending: at scale 3, output columns 3 to 5
    // all read source column 1.
    for (int y = 0; y < h * scale; ++y)
      for (int x = 0; x < w * scale; ++x)
        for (int c = 0; c < 4; ++c)
          big[size_t((y * w * scale + x) * 4 + c)] = data[((y / scale) * w + x / scale) * 4 + c];
    stbi_write_png(argv[3], w * scale, h * scale, 4, big.data(), w * scale * 4);
    std::printf("%d x %d, %d channels in file\n", w, h, n);
    return 0;
  }
  if (mode == "model") {
    std::vector<Tri> tris;
    LoadModel(argv[2], argv[3], glm::mat4(1.0f), tris);
    glm::vec3 lo, hi;
    Bounds(tris, lo, hi);
    std::printf("%zu triangles, bounds (%.1f %.1f %.1f) .. (%.1f %.1f %.1f)\n", tris.size(), lo.x, lo.y, lo.z,
                hi.x, hi.y, hi.z);
    const int cell = 500;
    Image img(cell * 2, cell * 2, {0.15f, 0.17f, 0.2f});
    glm::vec3 center = (lo + hi) * 0.5f;
    // Half the diagonal of the box would just fit from every side; 0.55 leaves a margin, so the
    // farthest corner stays within about 227 of the 250 pixels from the centre.
    float extent = glm::length(hi - lo) * 0.55f;
    // front (looking +Y), top (looking -Z), right side (looking -X), three-quarter view
    const glm::vec3 dirs[4] = {
        {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, glm::normalize(glm::vec3(-0.5f, 0.8f, -0.45f))};
    for (int v = 0; v < 4; ++v) {
      glm::vec3 d = dirs[v];
      // The view along Z needs another up vector, as the cross product of parallel vectors is zero
      // and cannot be normalized.
      glm::vec3 up = std::abs(d.z) > 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
      glm::vec3 right = glm::normalize(glm::cross(d, up));
      // Made perpendicular again, which matters for the slanted three-quarter view.
      up = glm::cross(right, d);
      int ox = (v % 2) * cell, oy = (v / 2) * cell;
      auto project = [&](glm::vec3 p, glm::vec3& s) {
        glm::vec3 q = p - center;
        // Parallel projection: extent maps to half a cell, and y is subtracted because pixel rows
        // grow downwards. Depth may be negative, as it is only compared.
        s = {float(ox) + cell / 2 + glm::dot(q, right) / extent * cell / 2,
             float(oy) + cell / 2 - glm::dot(q, up) / extent * cell / 2, glm::dot(q, d)};
        return true;
      };
      Render(img, tris, ox, oy, cell, cell, project, d, false, {});
    }
    Save(img, argv[4]);
    return 0;
  }
  std::string dir = argv[2];
  std::vector<Tri> tris;
  LoadModel(dir + "/c64.3ds", argv[3], Placed({0, -0.99f, 2}), tris);
  LoadModel(dir + "/1541.3ds", argv[3], Placed({-4.5f, -0.99f, -1.5f}), tris);
  LoadModel(dir + "/monitor.3ds", argv[3], Placed({0, -1.08f, -2.12f}), tris);
  // the screen plane, a floor patch and the two LED markers
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 color) {
    // Corners must run counter-clockwise as seen from the front for the normal to point that way.
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    tris.push_back({{a, b, c}, {n, n, n}, {}, color, nullptr});
    tris.push_back({{a, c, d}, {n, n, n}, {}, color, nullptr});
  };
  quad({-1.9f, 0.5f, 0}, {1.9f, 0.5f, 0}, {1.9f, 3.5f, 0}, {-1.9f, 3.5f, 0}, {0.35f, 0.35f, 0.85f});
  quad({-20, -1, -20}, {-20, -1, 20}, {20, -1, 20}, {20, -1, -20}, {0.12f, 0.12f, 0.14f});
  for (glm::vec3 led : {glm::vec3(-5.42f, -0.79f, 0.64f), glm::vec3(1.73f, -0.23f, 1.35f)})
    quad(led + glm::vec3(-0.03f, -0.03f, 0.01f), led + glm::vec3(0.03f, -0.03f, 0.01f),
         led + glm::vec3(0.03f, 0.03f, 0.01f), led + glm::vec3(-0.03f, 0.03f, 0.01f), {1, 1, 0});
  glm::vec3 eye(0, 2, 4), target(0, 2, 0);
  // All six numbers are needed; with fewer, the default camera stays.
  if (argc >= 11)
    eye = {std::stof(argv[5]), std::stof(argv[6]), std::stof(argv[7])},
    target = {std::stof(argv[8]), std::stof(argv[9]), std::stof(argv[10])};
  const int w = 1024, h = 768;
  const float focal = 150.0f;  // pixels, as the show's camera lens
  Image img(w, h, {0, 0, 0});
  // The target must not be straight above or below the eye, where the view direction is parallel
  // to this up vector.
  glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
  glm::vec3 d = glm::normalize(target - eye);
  auto project = [&](glm::vec3 p, glm::vec3& s) {
    glm::vec3 q = glm::vec3(view * glm::vec4(p, 1));
    // View space looks along -Z, so points ahead have negative z. The small limit keeps the
    // division below from running off to infinity.
    if (q.z > -0.01f) return false;
    // A point 1 unit right of the axis and 4 ahead lands 150 * 1 / 4 = 37.5 pixels right of the
    // centre.
    s = {w / 2 + focal * q.x / -q.z, h / 2 - focal * q.y / -q.z, -q.z};
    return true;
  };
  Render(img, tris, 0, 0, w, h, project, d, true, eye);
  Save(img, argv[4]);
  return 0;
}
