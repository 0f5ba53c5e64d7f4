// Loading a module from a resource linked into the executable.
#include "platform/Resources.h"
#include "player/VexoXMModule.h"

bool TVexoXMModule::LoadFromResource(std::string_view name) {
  const auto resource = platform::FindResource(name);
  if (!resource || resource->data() == nullptr || resource->empty()) {
    LastLoadError = "the program holds no resource named \"" + std::string(name) + "\"";
    return false;
  }
  return LoadFromMemory(resource->data(), resource->size());
}
