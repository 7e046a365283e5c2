// Feeds arbitrary thumbnail packs to the thumbnail reader, with and without
// the alpha plane and with size limits. The first byte chooses the form:
// with bit 0 set the rest is a whole record pack (keys, item types and sizes
// arbitrary); otherwise the next 12 bytes give width and height (16 bits
// each), depth, colour, compression, the limits (16 bits each) and the alpha
// flag, and the rest is the "TDat" item. Besides running clean, it checks
// what the reader promises: a map with pixels on success, a map without
// pixels on failure.
//
// Packs are objects of OrvanComponents: the fuzzer registers the built
// module (THUMBNAIL_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPixelMap.h"
#include "FuzzCheck.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "jpegUtils.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "uthThumbnail.h"

namespace {

// Largest JPEG image decoded, so that a run stays short: the reader leaves
// the size of JPEG data to the JPEG decoder.
constexpr u64 kMostJPEGPixels = 1 << 20;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(THUMBNAIL_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IPack> newPack() {
  CInterfacePtr<IPack> pack;
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CPack, IID_IPack, reinterpret_cast<void**>(&pack)) ==
            kcomSuccess);
  return pack;
}

u32 read16(const uint8_t* data) { return u32(data[0]) << 8 | data[1]; }

// Whether the pack's "TDat", read as JPEG data, is small enough to decode.
bool smallEnough(IPack* pack) {
  unsigned type = 0, size = 0;
  if (comFailed(pack->getItemInfo(kuthKeyData, &type, &size))) return true;
  std::string data(size, '\0');
  if (comFailed(pack->getItemPtr(kuthKeyData, &type, reinterpret_cast<unsigned char*>(data.data()), &size))) {
    return true;
  }
  u32 width = 0, height = 0;
  return !jpegGetInfoBuffer(data.data(), size, &width, &height, nullptr, nullptr, nullptr) ||
         u64(width) * height <= kMostJPEGPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1 || size > 1 << 20) return 0;

  CInterfacePtr<IPack> pack = newPack();
  u32 maxWidth = 0, maxHeight = 0;
  int withAlpha = 1;
  if (data[0] & 1) {
    // Unchecked, as allocPtr takes bytes, so that damaged packs reach the
    // thumbnail readers too (readFromBuffer refuses them).
    unsigned char* contents = nullptr;
    if (comFailed(pack->allocPtr(u32(size - 1), &contents))) return 0;
    std::memcpy(contents, data + 1, size - 1);
    pack->releasePtr();
  } else {
    if (size < 13) return 0;
    const uint8_t* fields = data + 1;
    pack->putByteArray(kuthKeyData, const_cast<unsigned char*>(fields + 12), unsigned(size - 13));
    pack->putLong(kuthKeyWidth, int(read16(fields)));
    pack->putLong(kuthKeyHeight, int(read16(fields + 2)));
    pack->putLong(kuthKeyDepth, fields[4]);
    pack->putLong(kuthKeyColor, fields[5]);
    pack->putLong(kuthKeyCompression, fields[6]);
    maxWidth = read16(fields + 7);
    maxHeight = read16(fields + 9);
    withAlpha = fields[11] & 1;
  }
  if (!smallEnough(pack)) return 0;

  CPixelMap map;
  if (uthDecompressThumbnail(pack, maxWidth, maxHeight, withAlpha, &map)) {
    fuzzCheck(map.pixels != nullptr && map.width > 0 && map.height > 0);
  } else {
    fuzzCheck(map.pixels == nullptr);
  }
  uerResetError();
  return 0;
}
