// Outside bytes through the PDF filter plug-in, created by class ID from
// the built module as the filter manager creates it: the input is a PDF
// file whose data come through a stream (no file of the file system, so
// poppler reads them from memory), read for its fields, text, word count,
// thumbnail and read problems into a recording information
// (Filters/TestSupport) that takes every field of the filter, with all
// text on and small thumbnails; then its preview at a small size, and its
// second page through IMultiPage. The PDF store's strict reader runs over
// the same bytes. Nothing may crash, throw, leak, or read or write outside
// its buffers, and nothing poppler says may reach standard error.

#include <cstddef>
#include <cstdint>

#include "FieldIdentifiers.h"
#include "FuzzFilterPlugIn.h"
#include "PdfFilterClassID.h"
#include "RasterFilterOptions.h"
#include "TestPaths.h"

namespace {

// {F79833A1-7063-41D4-B94D-31BB2342D42B}: the all-text setting.
constexpr _GUID kAllText = {0xF79833A1, 0x7063, 0x41D4, {0xB9, 0x4D, 0x31, 0xBB, 0x23, 0x42, 0xD4, 0x2B}};
constexpr unsigned kPreviewSide = 64;

IFilter1* startFilter() {
  static CMemoryOptions options;
  options.setOptionIntegerValue(kAllText, 1);
  options.setOptionIntegerValue(thSizeOptionID, 32);
  return startFuzzFilter(CLSID_PDFFilter, PDF_FILTER_FUZZER_COMPONENTS_MODULE, PDF_FILTER_FUZZER_MODULE, &options);
}

void readPreview(IFilter1* filter, IAssetAccess* asset) {
  void* out = nullptr;
  if (filter->getPreview(asset, 0, IID_IPixmap, kPreviewSide, kPreviewSide, &out) != kcomSuccess) return;
  CInterfacePtr<IPixmap> preview(static_cast<IPixmap*>(out));
  preview->Release();
  CInterfacePtr<IMultiPage> pages;
  fuzzCheck(preview->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)) == kcomSuccess);
  unsigned count = 0;
  fuzzCheck(pages->getPageCount(&count) == kcomSuccess);
  if (count > 1) pages->setPage(1);
  unsigned depth = 0, width = 0, height = 0;
  fuzzCheck(preview->getInfo(&depth, &width, &height) == kcomSuccess && depth == 24);
  fuzzCheck(width >= 1 && width <= kPreviewSide && height >= 1 && height <= kPreviewSide);
  std::vector<u8> pixels(size_t(pixmapRowBytes(width, depth)) * height);
  fuzzCheck(preview->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) == kcomSuccess);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFilter();
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = [] {
    CStdSet<_GUID> all = CRecordingAssetInformation::fieldsOf(filter);
    all.add(g_fidReadProblems);
    return all;
  }();
  CTestStreamAsset* const asset = CTestStreamAsset::create(fuzzStreamOf(data, size), nullptr);
  {
    CRecordingAssetInformation info(fields);
    filter->readAssetInformation(asset, 0, &info);
  }
  readPreview(filter, asset);
  asset->Release();
  uerResetError();
  return 0;
}
