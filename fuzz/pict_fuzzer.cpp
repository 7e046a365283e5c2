// Renders arbitrary bytes as a QuickDraw picture through the picture
// renderer (Import MacPictPixmap.h), from a handle, on a canvas capped at
// 2048 x 2048. A picture that renders must serve a canvas within the cap
// and all of its pixels; one that fails must hand out no pixmap.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "MacPictPixmap.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

constexpr u32 kMaxSide = 2048;

// The error classes, so that the errors the renderer raises are recorded.
bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PICT_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void checkPixmap(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  fuzzCheck(pixmap->getInfo(&bits, &width, &height) == kcomSuccess);
  fuzzCheck(width > 0 && height > 0 && u64(width) * height <= u64(kMaxSide) * kMaxSide);
  std::vector<u8> pixels(size_t(width) * height * 4 + 1, 0x5A);
  fuzzCheck(pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size() - 1), pixels.data()) == kcomSuccess);
  fuzzCheck(pixels.back() == 0x5A);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size > 0xFFFFFFFFu) return 0;
  unsigned char** handle = nullptr;
  fuzzCheck(ummNewHdlFromPtr(data, u32(size), &handle) == 1);
  CInterfacePtr<IPixmap> pixmap;
  const tResultCode result = CMacPictPixmap::createPixmap(handle, &pixmap, u64(kMaxSide) * kMaxSide);
  fuzzCheck((result == kcomSuccess) == (pixmap != nullptr));
  if (pixmap) checkPixmap(pixmap);
  ommDisposeHdl(handle);
  uerResetError();
  return 0;
}
