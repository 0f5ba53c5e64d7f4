// Loading a module from a resource linked into the executable.
#include "platform/Resources.h"
#include "player/VexoXMModule.h"

bool TVexoXMModule::LoadFromResource(std::string_view name) {
  const auto resource = platform::FindResource(name);
  if (!resource || resource->data() == nullptr || resource->empty()) return false;
  return LoadFromMemory(resource->data(), resource->size());
}
