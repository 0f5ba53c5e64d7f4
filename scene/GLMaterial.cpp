// Materials and the material library: sharing by name, texture files found without regard to case.
#include "scene/GLMaterial.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

// The buffer is judged by its byte count, not its shape: going from 4 x 2 to 2 x 4 keeps the same
// 32 bytes with their old contents, while a different count zeroes them all. Version is left
// alone, so NotifyChange has to follow once the pixels are written.
uint8_t* TGLTextureImage::SetSize(int width, int height) {
  if (width < 0 || height < 0) width = height = 0;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (Pixels.size() != bytes) Pixels.assign(bytes, 0);
  Width = width;
  Height = height;
  return Pixels.data();
}

TGLTextureExItem& TGLMaterial::TextureExItem(int index) {
  for (TGLTextureExItem& item : TextureEx)
    if (item.TextureIndex == index) return item;
  // Growing the vector may move its items, so a reference from an earlier call must not be kept
  // across one that adds an index.
  TextureEx.emplace_back();
  TextureEx.back().TextureIndex = index;
  return TextureEx.back();
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(std::string_view name) const {
  for (const auto& m : Materials)
    if (m->Name == name) return m.get();
  return nullptr;
}

TGLLibMaterial* TGLMaterialLibrary::AddOrGet(std::string_view name) {
  if (TGLLibMaterial* m = LibMaterialByName(name)) return m;
  // The list holds pointers, so materials stay at their address when it grows and callers may keep
  // the result.
  Materials.push_back(std::make_unique<TGLLibMaterial>());
  Materials.back()->Name = std::string(name);
  return Materials.back().get();
}

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + std::string(name);
}

}  // namespace

namespace scene {

std::string FindFileNoCase(const std::string& folder, std::string_view fileName) {
  if (fileName.empty() || fileName.find('/') != std::string_view::npos) return {};
  std::string exact = Join(folder, fileName);
  // An exact match wins over a file that differs only in case, and saves reading the folder.
  if (IsFile(exact)) return exact;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  std::string wanted(fileName);
  while (dirent* entry = ::readdir(dir)) {
    // A folder entry that matches by name is passed over, because only regular files count.
    if (::strcasecmp(entry->d_name, wanted.c_str()) == 0 && IsFile(Join(folder, entry->d_name))) {
      found = Join(folder, entry->d_name);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace scene

std::string TGLMaterialLibrary::FindTextureFile(std::string_view fileName) const {
  if (fileName.empty()) return {};
  std::string name(fileName);
  // Model files written on other systems may carry backslashes or a folder: the name counts.
  for (char& c : name)
    if (c == '\\') c = '/';
  if (IsFile(name)) return name;
  // For "maps\Wood.BMP" the path tried above is "maps/Wood.BMP"; from here on only "Wood.BMP" is
  // searched for.
  std::string base =
      name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
  size_t start = 0;
  // With "a;b" the passes start at 0 and 2, and the next start, 4, ends the loop. Empty entries
  // are skipped.
  while (start <= TexturePaths.size()) {
    size_t end = TexturePaths.find(';', start);
    if (end == std::string::npos) end = TexturePaths.size();
    std::string folder = TexturePaths.substr(start, end - start);
    if (!folder.empty())
      if (std::string found = scene::FindFileNoCase(folder, base); !found.empty()) return found;
    start = end + 1;
  }
  return scene::FindFileNoCase(".", base);
}
