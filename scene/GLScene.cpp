/*
 * Adds and finds the scene's named parts. Libraries, cel shaders and fonts sit in owning lists
 * that two shared templates append to and scan, while objects are found by walking the tree below
 * Objects, so one detached from the tree is not found. Names are not checked for duplicates; the
 * first match wins.
 */
#include "scene/GLScene.h"

namespace {

TGLBaseSceneObject* FindIn(const TGLBaseSceneObject& object, std::string_view name) {
  for (TGLBaseSceneObject* child : object.Children()) {
    // A child is tested before its own subtree, and that subtree before the next sibling. The
    // starting object itself is not tested.
    if (child->Name == name) return child;
    if (TGLBaseSceneObject* found = FindIn(*child, name)) return found;
  }
  return nullptr;
}

template <class T>
T* FindByName(const std::vector<std::unique_ptr<T>>& list, std::string_view name) {
  for (const auto& item : list)
    if (item->Name == name) return item.get();
  return nullptr;
}

template <class T>
T* AddNamed(std::vector<std::unique_ptr<T>>& list, std::string name) {
  list.push_back(std::make_unique<T>());
  list.back()->Name = std::move(name);
  return list.back().get();
}

}  // namespace

TGLBaseSceneObject* TGLScene::FindSceneObject(std::string_view name) const {
  return FindIn(Objects, name);
}

TGLMaterialLibrary* TGLScene::AddMaterialLibrary(std::string name) {
  return AddNamed(FLibraries, std::move(name));
}
TGLCelShader* TGLScene::AddCelShader(std::string name) {
  return AddNamed(FCelShaders, std::move(name));
}
TGLWindowsBitmapFont* TGLScene::AddBitmapFont(std::string name) {
  return AddNamed(FFonts, std::move(name));
}
TGLMaterialLibrary* TGLScene::FindMaterialLibrary(std::string_view name) const {
  return FindByName(FLibraries, name);
}
TGLCelShader* TGLScene::FindCelShader(std::string_view name) const {
  return FindByName(FCelShaders, name);
}
TGLWindowsBitmapFont* TGLScene::FindBitmapFont(std::string_view name) const {
  return FindByName(FFonts, name);
}
