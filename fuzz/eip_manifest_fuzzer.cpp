// Arbitrary bytes as "manifest.xml" of a fixed EIP package: the package
// (the manifest, then the raw image "raw/photo.nef", both stored) laid out
// in a memory stream by the ZIP format's entry list, opened by the archive
// code of the ZIP store's units under the store's services, and its raw
// image looked up through the manifest reader (EipManifest.h). The only
// members a manifest can name are the raw image and the manifest itself;
// whatever it names is found as that member's bytes.
//
// Memory streams and windows come from the built module
// (ZIP_FUZZER_COMPONENTS_MODULE).

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "EipManifest.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzZipStore.h"
#include "IArchive.h"
#include "ZipArchive.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"

namespace {

constexpr char kRawBytes[] = "the bytes of a camera raw image";

// Appends `name` holding the bytes, stored, to the list's archive stream.
void appendStored(CZipEntryList* list, const char* name, const uint8_t* bytes, size_t size) {
  tZipEntry entry;
  entry.setName(CXString(name));
  entry.setVersionNeeded(20);
  entry.setMethod(kzipStored);
  entry.setDosDateTime(0x5A21, 0);
  entry.setCrc32(u32(crc32(0, bytes, uInt(size))));
  entry.setSizes(size, size);
  CBytesStream data(bytes, size);
  fuzzCheck(list->appendToStream(entry, &data) == 1);
}

std::string bytesOf(IAssetAccess* member) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (member->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      stream->setPos(0) != kcomSuccess) {
    return "<unreadable>";
  }
  std::string bytes(size, '\0');
  if (size && stream->read(bytes.data(), size) != kcomSuccess) return "<unreadable>";
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IZipStore* const store = fuzzStartZipStore();
  if (size > (1u << 20)) return 0;
  CInterfacePtr<IDataStream> packageBytes;
  fuzzCheck(createMemoryStreamInstance(&packageBytes) == kcomSuccess);
  {
    CZipEntryList list;
    fuzzCheck(list.initFromStream(packageBytes, 10437) == 1);
    appendStored(&list, kEipManifestName, data, size);
    appendStored(&list, "raw/photo.nef", reinterpret_cast<const uint8_t*>(kRawBytes), sizeof kRawBytes - 1);
    fuzzCheck(list.finishAppendEntriesToStream() == 1);
  }
  CBytesAsset package(packageBytes);
  CInterfacePtr<IAssetAccess> archive;
  fuzzCheck(createArchiveAccess(store, &package, &archive) == kcomSuccess);
  CInterfacePtr<IArchive> members;
  fuzzCheck(archive->QueryInterface(IID_IArchive, reinterpret_cast<void**>(&members)) == kcomSuccess);
  CInterfacePtr<IAssetAccess> rawImage;
  if (!findEipRawImage(members, &rawImage)) {
    fuzzCheck(!rawImage);
    return 0;
  }
  const std::string found = bytesOf(rawImage);
  fuzzCheck(found == kRawBytes || found == std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
