#include "loader/sharedthing.h"

#include <cstdio>

TDLLLoader* SharedMemLoader = nullptr;
TGetSharedMem GetSharedMem = nullptr;

namespace {

// Runs once, before main: everything it uses either needs no construction or is built on
// first use, so it does not depend on the order of other files' static objects.
void InitializeSharedThing() {
  SharedMemLoader = new TDLLLoader;
  TMemoryStream stream;
  stream.Write(SharedThingImage, SharedThingImageSize);
  // On failure no export is found below and the program goes on without the shared block.
  if (!SharedMemLoader->Load(&stream))
    std::fprintf(stderr, "sharedthing.dll: %s\n", SharedMemLoader->LoadError().c_str());
  GetSharedMem = reinterpret_cast<TGetSharedMem>(SharedMemLoader->FindExport("GetSharedMem"));
}

// Runs once, after main: unloading detaches the library, which closes our view.
void FinalizeSharedThing() {
  GetSharedMem = nullptr;
  delete SharedMemLoader;
  SharedMemLoader = nullptr;
}

// The unit's lifetime, tied to a static object with an explicit priority: it is built
// before every static object without one (so the binding exists before any other unit
// starts) and destroyed after all of them.
struct TSharedThingUnit {
  TSharedThingUnit() { InitializeSharedThing(); }
  ~TSharedThingUnit() { FinalizeSharedThing(); }
};

__attribute__((init_priority(200))) TSharedThingUnit sharedThingUnit;

}  // namespace
