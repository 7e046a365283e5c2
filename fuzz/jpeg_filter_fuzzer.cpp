// Whole files through the JPEG filter: the field values read with the
// thumbnail refused and accepted, then both previews read whole. Images
// whose declared size exceeds 2^22 pixels are read with the thumbnail
// refused and get no preview, so that a run stays short; the filter's own
// limits are those of the reader core. The sub-filter calls answer not
// implemented, as without a filter manager: the blocks are still found
// and wrapped. Nothing may crash or read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "COrvanCOM.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "FuzzBytesAsset.h"
#include "IPixmap.h"
#include "JPEGReader.h"
#include "JpegImport.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostPixels = 1 << 22;

bool startFramework() {
  if (comInit() != 1) return false;
  const osFileSpec module(JPEG_FILTER_FUZZER_COMPONENTS_MODULE);
  comregRegisterModule(&module);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IAssetInformation> information(bool withThumbnail) {
  CStdSet<_GUID> fields;
  for (const _GUID* field : {&g_fidHorizontalResolution, &g_fidVerticalResolution, &g_fidWidth, &g_fidHeight,
                             &g_fidColorMode, &g_fidColorModel, &g_fidCompression, &g_fidImageURL, &g_fidFileFormat,
                             &g_fidFormatIdentifier, &g_fidICCProfileName, &g_fidCreatingSoftware, &g_fidAuthor,
                             &g_fidKeywords, &g_fidTitle, &g_fidSubject, &g_fidUserComment}) {
    fields.add(*field);
  }
  if (withThumbnail) fields.add(g_fidThumbnail);
  CInterfacePtr<IAssetInformation> made;
  CMemoryAssetInformation::newObject(fields, &made);
  return made;
}

void readWhole(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return;
  std::vector<u8> pixels((size_t(width) * bits + 7) / 8 * height + 1);
  pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
}

void readPreview(CJpegImport* filter, IAssetAccess* asset, const _GUID& type, unsigned size) {
  void* out = nullptr;
  if (filter->getPreview(asset, 0, type, size, size, &out) != kcomSuccess || !out) return;
  if (type == IID_IPixmap) {
    readWhole(static_cast<IPixmap*>(out));
    static_cast<IPixmap*>(out)->Release();
  } else {
    static_cast<IUnknown*>(out)->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  if (!started || size > 0xFFFFFFFFu) return 0;
  // The filter's own recognition and scan tell the declared size.
  CJPEGinfo declared;
  CBytesStream scanned(data, size);
  const bool small = !CJpegImport::quickTest(&scanned, &declared) || !CJpegImport::getInformation(&scanned, &declared) ||
                     u64(declared.m_width) * declared.m_height <= kMostPixels;
  CJpegImport* const filter = new CJpegImport;
  for (const bool withThumbnail : {false, true}) {
    if (withThumbnail && !small) break;
    CBytesStream stream(data, size);
    CBytesAsset asset(&stream);
    const CInterfacePtr<IAssetInformation> info = information(withThumbnail);
    if (info) filter->readAssetInformation(&asset, 0, info);
  }
  if (small) {
    CBytesStream stream(data, size);
    CBytesAsset asset(&stream);
    readPreview(filter, &asset, IID_IPixmap, 64);
    readPreview(filter, &asset, IID_IColorSyncPixmap, 0);
  }
  filter->ExternalRelease();
  uerResetError();
  return 0;
}
