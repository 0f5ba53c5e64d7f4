// Load on arbitrary bytes: must refuse or load, never crash, hang or read out of bounds.
// The image's code is never run here: the entry point call is stood in for.
#include <cstddef>
#include <cstdint>

#include "loader/DLLLoader.h"

namespace {

class TFuzzLoader : public TDLLLoader {
 public:
  ~TFuzzLoader() override { Unload(); }  // while our CallEntryPoint still stands

 protected:
  bool CallEntryPoint(uint32_t) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  stream.Write(data, size);
  TFuzzLoader loader;
  loader.Load(&stream);
  for (const TDLLFunctionExport& entry : loader.Exports) loader.FindExport(entry.Name);
  loader.FindExport("GetSharedMem");
  return 0;
}
