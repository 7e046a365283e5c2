// Feeds arbitrary bytes to the registry as its file and runs every kind of
// operation on what it makes of them. Besides running clean, it checks that
// the store stays usable: a damaged file becomes three empty roots, and a
// value stored afterwards reads back.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "CRegistry.h"
#include "FuzzFolder.h"
#include "configuration/regStore.h"
#include "oslSystemLog.h"
#include "uerErrors.h"

namespace {

// The registry file of this process (FuzzFolder.h). Its saves are not
// forced to disk (a fuzz input has nothing to lose in a crash), and damaged
// files are not reported to the system log, which may write to the console:
// either would cost nearly all of an input's time.
const std::string& registryPath() {
  static const std::string path = [] {
    regSkipForcedSync(1);
    oslLogToFileDes(unsigned(open("/dev/null", O_WRONLY | O_CLOEXEC)));
    return (fuzzTempFolder() / ("registry_fuzzer." + std::to_string(getpid()))).string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CuerSilentScope silent;
  std::ofstream(registryPath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  regUsePath(registryPath().c_str());
  CRegistry registry;
  fuzzCheck(registry.keyExists(kRegistryRootUser, nullptr) == 1);

  // Walk whatever keys and values the user root holds.
  char key[257], valueName[257];
  unsigned type = 0, length = 0;
  for (u32 index = 0; index < 64 && registry.getIndKey(kRegistryRootUser, index, key, sizeof key); ++index) {
    registry.keyExists(kRegistryRootUser, key);
    for (u32 value = 0;
         value < 64 && registry.getIndValueInfo(kRegistryRootUser, key, value, valueName, &type, &length); ++value) {
    }
  }
  // The changes as one batch, saved once when the key opened for writing
  // is closed.
  u32 batch = 0;
  fuzzCheck(registry.openKey(kRegistryRootUser, "", 1, &batch) == 1);
  fuzzCheck(registry.setValue(kRegistryRootUser, "Fuzz\\Key", "value", 42u) == 1);
  unsigned value = 0;
  fuzzCheck(registry.getValue(kRegistryRootUser, "Fuzz\\Key", "value", &value) == 1 && value == 42);
  registry.deleteKey(kRegistryRootUser, "");
  fuzzCheck(registry.closeKey(batch) == 1);
  regUsePath(nullptr);
  unlink(registryPath().c_str());
  unlink((registryPath() + ".damaged").c_str());
  return 0;
}
