/*
 * Keeps the tests' shared memory apart from other processes by a prefix with the process id, and
 * controls which addresses are free for an image. BlockExists and TCallCounter set the prefix
 * before they use a name, because it goes into the object's name.
 */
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

TAddressRangeHeld::TAddressRangeHeld(uint64_t base, size_t size) : Size(size) {
  void* wanted = reinterpret_cast<void*>(uintptr_t(base));
  // MAP_FIXED_NOREPLACE fails on an occupied range instead of replacing what is mapped there. A
  // kernel that doesn't know the flag may map elsewhere; that mapping is given back and Held()
  // stays false.
  void* got =
      mmap(wanted, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (got == wanted)
    Address = got;
  else if (got != MAP_FAILED)
    munmap(got, size);
}

TAddressRangeHeld::~TAddressRangeHeld() {
  if (Address != nullptr) munmap(Address, Size);
}

uint64_t FreeAddress(size_t size) {
  void* range = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) throw std::runtime_error("no address space");
  // The range is released again, so a later mapping may take it before the caller does.
  munmap(range, size);
  return reinterpret_cast<uintptr_t>(range);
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
  // Without O_CREAT, so asking does not create the object.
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
