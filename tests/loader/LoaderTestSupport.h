#pragma once
// Helpers shared by the loader tests.
#include <cstdint>
#include <memory>
#include <string>

#include "loader/MemoryStream.h"
#include "platform/FileMapping.h"

// A mapping name prefix of this test process alone, so that tests neither meet a running
// show nor each other; set for the whole process on first call.
const std::string& UseTestMappingPrefix();

std::unique_ptr<TMemoryStream> StreamFromFile(const std::string& path);
std::unique_ptr<TMemoryStream> StreamFromBytes(const void* bytes, size_t count);

// Whether the shared memory object behind the mapping name exists right now.
bool BlockExists(const std::string& mappingName);

// Keeps an address range mapped (with no access) while it lives, so that an image whose
// preferred base lies in it has to be moved and relocated.
class TAddressRangeHeld {
 public:
  TAddressRangeHeld(uint64_t base, size_t size);
  ~TAddressRangeHeld();
  TAddressRangeHeld(const TAddressRangeHeld&) = delete;
  TAddressRangeHeld& operator=(const TAddressRangeHeld&) = delete;
  bool Held() const { return Address != nullptr; }

 private:
  void* Address = nullptr;
  size_t Size = 0;
};

// The preferred base of the libraries the cross compiler builds here, held by the loader
// tests for their whole run: every load of them shows relocation.
constexpr uint64_t CrossCompiledImageBase = 0x180000000;

// An address at which `size` bytes are free right now.
uint64_t FreeAddress(size_t size);

// Holds open the block in which testdll.dll counts the calls of its entry point.
class TCallCounter {
 public:
  TCallCounter();
  int Attaches() const { return Counts()[1]; }
  int Detaches() const { return Counts()[0]; }

 private:
  const volatile int32_t* Counts() const { return static_cast<const volatile int32_t*>(View); }
  std::shared_ptr<platform::FileMapping> Block;
  void* View = nullptr;
};
