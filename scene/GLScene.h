#pragma once
// The scene: the root of the object tree, the objects and non-visual components it owns, and
// lookup by name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/GLMaterial.h"
#include "scene/GLObjects.h"

class TGLScene {
 public:
  std::string Name;
  TGLDummyCube Objects{"Objects"};  // the root; its children are the scene's top level

  TGLScene() = default;
  TGLScene(const TGLScene&) = delete;
  TGLScene& operator=(const TGLScene&) = delete;

  // Creates an object owned by the scene as the last child of parent (the root when null).
  template <class T>
  T* AddNewObject(std::string name, TGLBaseSceneObject* parent = nullptr) {
    auto object = std::make_unique<T>(std::move(name));
    T* raw = object.get();
    (parent ? parent : &Objects)->AddChild(raw);
    FOwnedObjects.push_back(std::move(object));
    return raw;
  }
  // The first object of that name in the tree (depth first), or null.
  TGLBaseSceneObject* FindSceneObject(std::string_view name) const;
  template <class T>
  T* Find(std::string_view name) const {
    return As<T>(FindSceneObject(name));
  }

  // Non-visual components owned by the scene (material libraries, cel shaders, fonts).
  TGLMaterialLibrary* AddMaterialLibrary(std::string name);
  TGLCelShader* AddCelShader(std::string name);
  TGLWindowsBitmapFont* AddBitmapFont(std::string name);
  TGLMaterialLibrary* FindMaterialLibrary(std::string_view name) const;
  TGLCelShader* FindCelShader(std::string_view name) const;
  TGLWindowsBitmapFont* FindBitmapFont(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<TGLBaseSceneObject>> FOwnedObjects;
  std::vector<std::unique_ptr<TGLMaterialLibrary>> FLibraries;
  std::vector<std::unique_ptr<TGLCelShader>> FCelShaders;
  std::vector<std::unique_ptr<TGLWindowsBitmapFont>> FFonts;
};
