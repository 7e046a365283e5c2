// Feeds arbitrary bytes to the EPS previews (Filters/EpsImport
// EpsPreview.h) as a file that the header parse has read, with no
// managers in the record: kinds 0, 1 and 2 into memory pixmaps and the
// full image into a colour-managed pixmap. Besides running clean, it
// checks that a pixmap comes exactly with success and serves the pixels
// it declares (all of them up to 4 Mpx, else its first and last rows).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ColorSyncPixmap.h"
#include "EpsPreview.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "flt_EPS.h"
#include "flt_PostScript.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kWholeReadPixels = u64(1) << 22;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(EPS_PREVIEW_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void readRows(IPixmap* pixmap, unsigned bits, unsigned width, unsigned top, unsigned bottom) {
  std::vector<u8> pixels(pixmapRowBytes(width, bits) * (bottom - top));
  fuzzCheck(pixmap->getPixelsInRect(0, top, width, bottom, unsigned(pixels.size()), pixels.data()) == kcomSuccess);
}

void checkPixmap(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  fuzzCheck(pixmap->getInfo(&bits, &width, &height) == kcomSuccess);
  fuzzCheck(bits == 1 || bits == 8 || bits == 24);
  if (width == 0 || height == 0) return;
  if (u64(width) * height <= kWholeReadPixels) return readRows(pixmap, bits, width, 0, height);
  readRows(pixmap, bits, width, 0, 1);
  readRows(pixmap, bits, width, height - 1, height);
}

void previews(epsInfoRec* info, CPSData* reader) {
  for (int kind : {kepsPreviewFull, kepsPreviewThumbnail, kepsPreviewLargeThumbnail}) {
    IPixmap* pixmap = nullptr;
    const tResultCode result = epsGetPixmap(info, reader, kind, 256, 256, 0, &pixmap);
    fuzzCheck((result == kcomSuccess) == (pixmap != nullptr));
    if (!pixmap) continue;
    checkPixmap(pixmap);
    pixmap->Release();
  }
  CColorSyncPixmap* const managed = new CColorSyncPixmap;
  epsGetColorSyncPixmap(info, reader, managed);
  managed->ExternalRelease();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  fuzzCheck(size == 0 || stream->write(data, size) == kcomSuccess);
  CPSData* const reader = new CPSData;
  if (reader->setStream(stream)) {
    epsInfoRec info;
    if (epsGetInfo(reader, &info) == 0) previews(&info, reader);
    epsDisposeInfo(&info);
  }
  reader->ExternalRelease();
  uerResetError();
  return 0;
}
