// Feeds arbitrary bytes to the resource-fork reader (MacResMgr.h) as a
// fork, opened both directly and as an asset's fork: every type, every
// resource by index, ID and name, its facts, a walk, and releasing and
// detaching. Besides running clean it checks what the reader promises: a
// resource's data lies inside the fork, and a request after a release
// reads the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzBytesAsset.h"
#include "MacResMgr.h"
#include "ommMemory.h"

namespace {

void fuzzCheck(bool condition) {
  if (!condition) std::abort();
}

int countVisit(u32, tRefListEntry*, const u8*, void* context, int*) {
  ++*static_cast<size_t*>(context);
  return 1;
}

// The facts of a handed-out resource, then the same bytes after a release.
void checkResource(CMacResFile* file, unsigned char** data, size_t forkSize) {
  u32 size = 0, type = 0;
  int16_t id = 0, attributes = 0;
  u8 name[256];
  fuzzCheck(file->sizeResource(data, &size) && size <= forkSize);
  fuzzCheck(file->getResInfo(data, &type, &id, name, sizeof name) && file->getResAttrs(data, &attributes));
  unsigned char** again = nullptr;
  // Another resource of the type may share the ID, and its data need not
  // load; only one's own handle is certain to come back.
  if (!file->get1Resource(type, id, &again) || again != data) return;
  unsigned char** copy = nullptr;
  fuzzCheck(ommNewHdl(size, 0, &copy));
  std::memcpy(*copy, *data, size);
  fuzzCheck(file->releaseResource(data));
  fuzzCheck(file->get1Resource(type, id, &again));
  fuzzCheck(ommGetHdlSize(again) == size && std::memcmp(*again, *copy, size) == 0);
  ommDisposeHdl(copy);
  // The first resource of that name may be another one, whose data
  // need not load.
  unsigned char** named = nullptr;
  if (name[0]) file->get1NamedResource(type, name, &named);
  fuzzCheck(file->detachResource(again));
  ommDisposeHdl(again);
}

void walk(CMacResFile* file, size_t forkSize) {
  int16_t types = 0;
  fuzzCheck(file->count1Types(&types) && types > 0);
  size_t resources = 0;
  for (int16_t t = 0; t < types; ++t) {
    u32 type = 0;
    int16_t count = 0, id = 0;
    fuzzCheck(file->get1IndType(t, &type) && file->count1Resources(type, &count) && count > 0);
    resources += size_t(count);
    file->unique1ID(type, &id);
    for (int16_t index = 0; index < count; ++index) {
      unsigned char** data = nullptr;
      if (file->get1IndResource(type, index, &data)) checkResource(file, data, forkSize);
    }
  }
  // A type listed twice is walked twice but counted by its first listing,
  // so the counts agree only for a single type.
  size_t visited = 0;
  fuzzCheck(file->traverse(countVisit, &visited) == 1);
  if (types == 1) fuzzCheck(visited == resources);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  CBytesStream stream(data, size);
  CMacResFile file;
  if (file.use(&stream, 0)) walk(&file, size);
  CBytesForkAsset asset(&stream);
  CMacResMgr manager;
  if (manager.openResFile(&asset, 0)) {
    int16_t count = 0;
    fuzzCheck(manager.count1Types(&count));
  }
  return 0;
}
