// Arbitrary bytes as a Zeiss microscope image: the first four bytes
// (little-endian) give the length of the "Tags" stream, which follows;
// the rest is the "Thumbnail" stream, both of a compound file built in
// memory and opened through the compound-file library. The Zeiss reader
// fills a memory information that takes every field of the
// compound-document filter's table, under that table, and gives both
// stored thumbnails (any size, and at least 128 pixels). The image items'
// pages join when the image pixmap is built.
//
// Memory streams come from the built module (ZEISS_READER_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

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
  if (CZeissReader::getPixmap(root, source, kThumbnailSize, &pixmap)) fuzzCheck(pixmap != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(ZEISS_READER_FUZZER_COMPONENTS_MODULE);
  (void)started;
  if (size < 4) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
  const size_t tagsSize =
      std::min<size_t>(data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24, bytes.size());
  const CInterfacePtr<IStructStorage> root = fuzzCompoundRoot(
      {compoundStream(u"Tags", bytes.substr(0, tagsSize)), compoundStream(u"Thumbnail", bytes.substr(tagsSize))});
  CFieldSupport* support = new CFieldSupport(kCompDocFieldCount, g_supportedFields);
  CZeissReader::readAssetInformation(root, static_cast<IFieldSupport*>(support->GetInterface(IID_IFieldSupport)),
                                     newInformation());
  support->ExternalRelease();
  readThumbnail(root, 1);
  readThumbnail(root, 2);
  uerResetError();
  return 0;
}
