// The unit tests share the named block with nobody: a prefix of their own is chosen before the
// sharedthing unit opens the block (its start-up runs at priority 200, this one earlier).
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

struct TMappingPrefix {
  TMappingPrefix() {
    const std::string prefix = "c64show-director-test-" + std::to_string(getpid());
    setenv("C64SHOW_MAPPING_PREFIX", prefix.c_str(), 1);
  }
};

__attribute__((init_priority(150))) TMappingPrefix mappingPrefix;

}  // namespace
