// Outside bytes through the TIFF filter plug-in, created by class ID from
// the built module as the filter manager creates it: the fields and the
// thumbnail into a recording information; the preview at full size, each
// of its first pages read whole when modest in size, and a reduced one;
// and the write-back of a caption into a memory copy of the input. The
// host's managers hand out nothing, so the sub-filters are not reached.
// Besides running clean it checks what the filter promises: a pixmap only
// on success; a write that fails leaves the copy as it was; a write that
// succeeds leaves a file the filter reads, with the caption written.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FuzzFilterPlugIn.h"
#include "ITIFFFilter.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"

namespace {

constexpr unsigned kPagesRead = 4;
constexpr unsigned kReducedSize = 48;

std::string bytesOf(IDataStream* stream) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == kcomSuccess && stream->setPos(0) == kcomSuccess);
  std::string bytes(size_t(size), '\0');
  fuzzCheck(size == 0 || stream->read(bytes.data(), size) == kcomSuccess);
  return bytes;
}

// The preview's pages, each read whole when modest.
void readPages(IFilter1* filter, IAssetAccess* asset, unsigned size) {
  void* made = nullptr;
  const tResultCode result = filter->getPreview(asset, 0, IID_IPixmap, size, size, &made);
  fuzzCheck((result == kcomSuccess) == (made != nullptr));
  if (!made) return;
  IPixmap* const pixmap = static_cast<IPixmap*>(made);
  CInterfacePtr<IMultiPage> pages;
  unsigned count = 1;
  if (pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)) == kcomSuccess) {
    fuzzCheck(pages->getPageCount(&count) == kcomSuccess && count >= 1);
  }
  for (unsigned page = 0; page < count && page < kPagesRead; ++page) {
    if (page > 0 && pages->setPage(page) != kcomSuccess) continue;
    unsigned depth = 0, width = 0, height = 0;
    fuzzCheck(pixmap->getInfo(&depth, &width, &height) == kcomSuccess && (depth == 24 || depth == 32));
    if (u64(width) * height <= (u64(1) << 20)) {
      std::vector<u8> pixels(size_t(pixmapRowBytes(width, depth)) * height);
      pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
    }
  }
  pixmap->Release();
}

// Writes a caption into a copy of the input; checks the copy afterwards.
void writeBack(IFilter1* filter, const CStdSet<_GUID>& fields, const uint8_t* data, size_t size) {
  CInterfacePtr<ITIFFFilter> tiff;
  fuzzCheck(filter->QueryInterface(IID_ITIFFFilter, reinterpret_cast<void**>(&tiff)) == kcomSuccess);
  const CInterfacePtr<IDataStream> copy = fuzzStreamOf(data, size);
  CTestStreamAsset* const asset = CTestStreamAsset::create(copy, nullptr);
  CRecordingAssetInformation info(fields);
  const CXString caption("fuzzed caption");
  info.setFieldStringValue(g_fidCaption, const_cast<unsigned short*>(caption.getUCharPtrReadOnlyTerminated()));
  const tResultCode written = tiff->writeAssetInformation(&info, 0, 0, asset);
  const std::string after = bytesOf(copy);
  if (written != kcomSuccess) {
    fuzzCheck(after == std::string(reinterpret_cast<const char*>(data), size));
  } else if (after != std::string(reinterpret_cast<const char*>(data), size)) {
    CRecordingAssetInformation reread(fields);
    fuzzCheck(filter->readAssetInformation(asset, 0, &reread) == kcomSuccess);
    fuzzCheck(reread.text(g_fidCaption) == "fuzzed caption");
  }
  asset->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(CLSID_TiffImport, TIFF_FILTER_FUZZER_COMPONENTS_MODULE, TIFF_FILTER_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  CTestStreamAsset* const asset = CTestStreamAsset::create(fuzzStreamOf(data, size), nullptr);
  CRecordingAssetInformation info(fields);
  filter->readAssetInformation(asset, 0, &info);
  readPages(filter, asset, 0);
  readPages(filter, asset, kReducedSize);
  asset->Release();
  writeBack(filter, fields, data, size);
  uerResetError();
  return 0;
}
