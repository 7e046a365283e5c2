// Feeds arbitrary bytes to the Photoshop image-resource functions as a
// block: every getter, then a set-then-get round trip of each setter on a
// handle holding the block. Getters never read past the block (the
// sanitizers see to that); what a setter wrote reads back as written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CHDRTransform.h"
#include "CSpotColor.h"
#include "CStdMap.h"
#include "PhotoshopResources.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

void readEverything(const u8* block, u32 size) {
  unsigned char** copy = nullptr;
  for (auto get : {photoshopGetAnpaHdl, photoshopGetExifHdl, photoshopGetICCProfile, photoshopGetXMPMetadata}) {
    if (get(block, size, &copy)) ommDisposeHdl(copy);
  }
  u32 offset = 0, length = 0;
  for (auto place : {photoshopGetAnpaInfo, photoshopGetExifInfo, photoshopGetXMPInfo}) {
    if (place(block, size, &offset, &length) && (offset > size || length > size - offset)) std::abort();
  }
  tPhotoshopResolution resolution;
  photoshopGetResInfo(block, size, &resolution);
  CXString text;
  photoshopGetURLString(block, size, &text);
  u8 pascal[256];
  photoshopGetClippingPath(block, size, pascal);
  u32 paths = 0;
  photoshopCountPaths(block, size, &paths);
  for (u32 index = 0; index <= paths && index < kPhotoshopMaxPaths; ++index) {
    const u8* name = nullptr;
    void* data = nullptr;
    u32 dataSize = 0;
    if (photoshopGetPath(block, size, index, &name, &data, &dataSize)) ommDisposePtr(data);
  }
  tVersionInfo version;
  photoshopGetVersionInfo(block, size, &version);
  unsigned char** thumbnail = nullptr;
  if (ommNewHdl(0, 0, &thumbnail)) {
    bool oldForm = false;
    tPhotoshopThumbnailHeader header;
    photoshopGetJPEGThumbnail(block, size, &oldForm, thumbnail, &header);
    ommDisposeHdl(thumbnail);
  }
  CStdMap<int, CSpotColor> colors;
  if (photoshopGetAlternateSpotColors(block, size, &colors)) {
    std::vector<int> channels(colors.size());
    unsigned count = unsigned(channels.size());
    colors.getKeys(channels.data(), &count);
    for (unsigned i = 0; i < count; ++i) {
      CSpotColor color;
      u8 rgb[3];
      if (colors.get(channels[i], &color)) color.getRGB(rgb);
    }
  }
  CHDRTransform transform;
  photoshopGetHDRTransform(block, size, &transform);
}

// Sets a value through `set` on a copy of the block; when that succeeds,
// the value reads back through `get` unless bytes that are no record
// follow it (then the getter does not take it), and setting it again
// succeeds as well.
template <class Set, class Get>
void roundTrip(const u8* block, u32 size, Set set, Get get) {
  unsigned char** handle = nullptr;
  unsigned char** value = nullptr;
  if (!ummNewHdlFromPtr(block, size, &handle) || !ummNewHdlFromPtr("round trip", 10, &value)) {
    ommDisposeHdl(handle);
    return;
  }
  if (set(value, handle)) {
    unsigned char** read = nullptr;
    if (get(*handle, ommGetHdlSize(handle), &read) && !ummEqualHandle(read, value)) std::abort();
    ommDisposeHdl(read);
    if (!set(value, handle)) std::abort();
  }
  ommDisposeHdl(value);
  ommDisposeHdl(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  readEverything(data, u32(size));
  roundTrip(data, u32(size), photoshopSetAnpaHdl, photoshopGetAnpaHdl);
  roundTrip(data, u32(size), photoshopSetExifHdl, photoshopGetExifHdl);
  roundTrip(data, u32(size), photoshopSetXMPMetadata, photoshopGetXMPMetadata);
  uerResetError();
  return 0;
}
