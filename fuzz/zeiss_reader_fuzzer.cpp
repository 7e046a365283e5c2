// Arbitrary bytes as a Zeiss microscope image: the first eight bytes
// (little-endian) give the lengths of the "Tags" and "Thumbnail" streams,
// which follow; the rest is the "Contents" of the image's one item
// ("Image/Item(0)"), all of a compound file built in memory and opened
// through the compound-file library. The Zeiss reader fills a memory
// information that takes every field of the compound-document filter's
// table, under that table, and gives both stored thumbnails (any size, and
// at least 128 pixels) and the image itself, whose every page's rows are
// read.
//
// Memory streams come from the built module (ZEISS_READER_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "CFieldSupport.h"
#include "CMemoryAssetInformation.h"
#include "CompoundDocFields.h"
#include "FuzzCompoundRoot.h"
#include "TestPaths.h"
#include "ZeissReader.h"

namespace {

constexpr int kThumbnailSize = 128;

CInterfacePtr<IAssetInformation> newInformation() {
  CStdSet<_GUID> fields;
  for (const tFieldEntry3& entry : g_supportedFields) fields.add(entry.field);
  CInterfacePtr<IAssetInformation> info;
  fuzzCheck(CMemoryAssetInformation::newObject(fields, &info));
  return info;
}

void readThumbnail(IStructStorage* root, int source) {
  CInterfacePtr<IPixmap> pixmap;
  if (CZeissReader::getPixmap(nullptr, root, source, kThumbnailSize, &pixmap)) fuzzCheck(pixmap != nullptr);
}

void readRows(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess || width == 0 || height == 0) return;
  std::vector<u8> row(size_t(pixmapRowBytes(width, bits)));
  for (unsigned y = 0; y < height; ++y) {
    if (pixmap->getPixelsInRect(0, y, width, y + 1, unsigned(row.size()), row.data()) != kcomSuccess) return;
  }
}

void readImage(IStructStorage* root) {
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<IMultiPage> pages;
  unsigned count = 0;
  if (!CZeissReader::getPixmap(nullptr, root, 0, kThumbnailSize, &pixmap)) return;
  fuzzCheck(pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)) == kcomSuccess &&
            pages->getPageCount(&count) == kcomSuccess);
  for (unsigned page = 0; page < count; ++page) {
    if (pages->setPage(page) == kcomSuccess) readRows(pixmap);
  }
}

size_t lengthAt(const uint8_t* data, size_t available) {
  return std::min<size_t>(data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24, available);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(ZEISS_READER_FUZZER_COMPONENTS_MODULE);
  (void)started;
  if (size < 8) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 8, size - 8);
  const size_t tagsSize = lengthAt(data, bytes.size());
  const size_t thumbnailSize = lengthAt(data + 4, bytes.size() - tagsSize);
  const CInterfacePtr<IStructStorage> root = fuzzCompoundRoot(
      {compoundStream(u"Tags", bytes.substr(0, tagsSize)),
       compoundStream(u"Thumbnail", bytes.substr(tagsSize, thumbnailSize)),
       compoundStorage(u"Image", {compoundStorage(u"Item(0)", {compoundStream(u"Contents",
                                                                              bytes.substr(tagsSize + thumbnailSize))})})});
  CFieldSupport* support = new CFieldSupport(kCompDocFieldCount, g_supportedFields);
  CZeissReader::readAssetInformation(root, static_cast<IFieldSupport*>(support->GetInterface(IID_IFieldSupport)),
                                     newInformation());
  support->ExternalRelease();
  readThumbnail(root, 1);
  readThumbnail(root, 2);
  readImage(root);
  uerResetError();
  return 0;
}
