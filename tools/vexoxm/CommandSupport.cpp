#include "tools/vexoxm/CommandSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "player/VexoXM.h"

bool ParseInt(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

bool ReadModuleFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

TVexoXMTimeline SongTimelineOf(const std::vector<uint8_t>& bytes, int32_t sampleRate) {
  auto module = std::make_unique<TVexoXMModule>(nullptr);
  module->SampleRate = sampleRate;
  module->Clear();
  if (!module->LoadFromMemory(bytes.data(), bytes.size())) return {};
  return BuildSongTimeline(*module, sampleRate);
}
