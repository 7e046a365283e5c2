// Arbitrary bytes as a Photoshop document, offered as PSD and as PSB: the
// description, then the merged image through both pixmaps, whole and in a
// smaller rectangle, and every layer page, built through the layer list
// and shown through the merged pixmap's pages; then the whole document
// through the filter, its fields and its thumbnail from each of the
// thumbnail sources (the sub-filter calls answer not implemented, as
// without a filter manager). Documents and layer
// canvases of more than a few megapixels are skipped here, so that a run
// stays short; the readers' own limits are those of the format. Nothing
// may crash or read or write outside its buffers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "COrvanCOM.h"
#include "CStdSet.h"
#include "FuzzBytesAsset.h"
#include "IFieldSupport.h"
#include "OptionsDouble.h"
#include "PhotoshopInfo.h"
#include "PhotoshopLayers.h"
#include "PhotoshopPixmap.h"
#include "PsdImport.h"
#include "TestUnknown.h"
#include "RasterFilterOptions.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostPixels = 1 << 20;
constexpr unsigned kMostPages = 16;

bool startFramework() {
  if (comInit() != 1) std::abort();
  const osFileSpec module(PSD_PIXMAP_FUZZER_COMPONENTS_MODULE);
  if (comregRegisterModule(&module) != 1) std::abort();
  uerSetMode(kuerModeSilent);
  return true;
}

// An empty edge counts as one: rows without columns are still rows.
bool withinCap(u64 width, u64 height) { return std::max<u64>(width, 1) * std::max<u64>(height, 1) <= kMostPixels; }

template <class Pixmap, class... Space>
void readWhole(Pixmap* pixmap, Space*... space) {
  unsigned bits = 0, width = 0, height = 0;
  if (pixmap->getInfo(&bits, &width, &height, space...) != kcomSuccess || !withinCap(width, height)) return;
  std::vector<u8> pixels(size_t(pixmapRowBytes(width, bits) * height) + 1);
  pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
  if (width > 2 && height > 2) pixmap->getPixelsInRect(1, 1, width - 1, height - 1, 0, pixels.data());
}

void readLayers(const tPhotoshopInfo& info, IPixmap* merged) {
  CLayerAndMaskInfo* layers = new CLayerAndMaskInfo;
  CInterfacePtr<IMultiPage> pages;
  if (layers->initialize(info) && merged->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)) == 0) {
    for (int i = 0; i < layers->getNumLayers() && unsigned(i) < kMostPages; ++i) {
      const CLayerRecord* record = layers->getLayerRecord(i);
      if (!withinCap(u64(record->canvasWidth), u64(record->canvasHeight))) continue;
      CInterfacePtr<IPixmap> page;
      if (layers->getIndPixmap(i, &page)) readWhole(static_cast<IPixmap*>(page));
      if (pages->setPage(unsigned(i) + 1) == kcomSuccess) readWhole(merged);
    }
    pages->setPage(0);
  }
  layers->ExternalRelease();
}

// Every field the filter declares, the thumbnail among them.
CInterfacePtr<IAssetInformation> informationFor(CPsdImport* filter) {
  CStdSet<_GUID> fields;
  unsigned count = 0;
  filter->countFields(&count);
  for (unsigned i = 0; i < count; ++i) {
    _GUID field = {};
    if (filter->getIndFieldID(i, &field) == kcomSuccess) fields.add(field);
  }
  CInterfacePtr<IAssetInformation> made;
  CMemoryAssetInformation::newObject(fields, &made);
  return made;
}

void readThroughFilter(const uint8_t* data, size_t size, u32 formatIndex) {
  static CTestUnknown host;
  for (const int source : {0, 1, 2}) {
    COptionsDouble options;
    options.setInteger(thSrcOptionID, source);
    options.setInteger(thSizeOptionID, 1);
    CPsdImport* const filter = new CPsdImport;
    filter->initialize(&host, &options);
    const CInterfacePtr<IAssetInformation> information = informationFor(filter);
    CBytesStream stream(data, size);
    CBytesAsset asset(&stream);
    if (information) filter->readAssetInformation(&asset, formatIndex, information);
    filter->ExternalRelease();
  }
}

void readDocument(const uint8_t* data, size_t size, u32 formatIndex) {
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  tPhotoshopInfo info;
  if (quickTest(&asset, formatIndex, 0, &info) == kcomSuccess && getInformation(&info) == kcomSuccess &&
      withinCap(info.width, info.height)) {
    CInterfacePtr<IPixmap> merged;
    if (CPhotoshopPixmap::createPixmap(info, 1, &merged) == kcomSuccess) {
      readWhole(static_cast<IPixmap*>(merged));
      readLayers(info, merged);
    }
    void* out = nullptr;
    if (CPSColorSyncPixmap::createPixmap(info, &out) == kcomSuccess) {
      IICCPixmap* icc = nullptr;
      IColorSyncPixmap* colorSync = static_cast<IColorSyncPixmap*>(out);
      if (colorSync->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)) == kcomSuccess) {
        tICCColorSpace space = 0;
        readWhole(icc, &space);
        icc->Release();
      }
      colorSync->Release();
    }
    readThroughFilter(data, size, formatIndex);
  }
  closePhotoshopInfo(&info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  for (u32 formatIndex : {0u, 1u}) readDocument(data, size, formatIndex);
  return 0;
}
