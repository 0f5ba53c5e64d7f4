#include "tests/loader/LoaderTestSupport.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

const std::string& UseTestMappingPrefix() {
  static const std::string prefix = [] {
    std::string value = "loadertest" + std::to_string(getpid());
    platform::FileMapping::SetNamePrefix(value);
    return value;
  }();
  return prefix;
}

std::unique_ptr<TMemoryStream> StreamFromFile(const std::string& path) {
  auto stream = std::make_unique<TMemoryStream>();
  if (!stream->LoadFromFile(path)) throw std::runtime_error("cannot read " + path);
  return stream;
}

std::unique_ptr<TMemoryStream> StreamFromBytes(const void* bytes, size_t count) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->Write(bytes, count);
  return stream;
}

bool BlockExists(const std::string& mappingName) {
  UseTestMappingPrefix();
  int fd = open(platform::FileMapping::ObjectName(mappingName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TCallCounter::TCallCounter() {
  UseTestMappingPrefix();
  auto opened = platform::FileMapping::Open("loadertest-calls", 4096);
  if (!opened.Mapping) throw std::runtime_error("cannot open the call counter block");
  Block = opened.Mapping;
  View = Block->MapView(0, 4096, false);
  if (View == nullptr) throw std::runtime_error("cannot map the call counter block");
}
