// Arbitrary bytes as a ZIP archive in a memory stream: the central
// directory read with comments in cp437 and in UTF-8, every entry
// completed, each read whole and in odd pieces through the entry data
// stream (a memory cache; the key of "secret" for encrypted entries), the
// archive written to a second memory stream and read again. Sizes are
// capped so that a run stays short; the reader's own limits are the
// format's.
//
// Streams and codecs come from the built module
// (ZIP_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CZipDataStream.h"
#include "FuzzCheck.h"
#include "TestPaths.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostDecoded = 1 << 22;
constexpr u64 kMostEntries = 256;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(ZIP_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

tDecryptionKey keyOf(const char* password) {
  tDecryptionKey key{0x12345678u, 0x23456789u, 0x34567890u};
  for (const char* c = password; *c; ++c) updateKey(&key, u8(*c));
  return key;
}

void readEntry(const tZipEntry& entry) {
  if (!entry.dataStream || entry.uncompressedSize > kMostDecoded) return;
  tDecryptionKey key;
  if (entry.isEncrypted() && !checkDecryptionKey(keyOf("secret"), entry, &key)) return;
  CInterfacePtr<IDataStream> cache;
  fuzzCheck(createMemoryStreamInstance(&cache) == kcomSuccess);
  CZipDataStream* const made = new CZipDataStream;
  CInterfacePtr<IDataStream> data;
  if (made->initialize(0, entry.method(), entry.dataStream, entry.uncompressedSize, entry.crc32(), cache,
                       entry.isEncrypted(), key) == kcomSuccess) {
    made->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(&data));
  }
  made->ExternalRelease();
  if (!data) return;
  std::vector<u8> bytes(size_t(entry.uncompressedSize) + 1);
  // Odd pieces first, from the far end, then the whole from the cache.
  for (u64 at = entry.uncompressedSize; at > 0;) {
    const u64 piece = at < 7 ? at : 7;
    at -= piece;
    if (data->setPos(at) != kcomSuccess || data->read(bytes.data(), piece) != kcomSuccess) break;
    at = at > 4093 ? at - 4093 : 0;
  }
  if (data->setPos(0) == kcomSuccess) data->read(bytes.data(), entry.uncompressedSize);
  fuzzCheck(data->setPos(entry.uncompressedSize + 1) != kcomSuccess);
}

void readArchive(IDataStream* stream, tMultiByteEncoding encoding, bool again) {
  CZipEntryList list;
  if (!list.initFromStream(stream, encoding)) {
    fuzzCheck(list.count() == 0);
    return;
  }
  for (u64 i = 0; i < list.count() && i < kMostEntries; ++i) {
    tZipEntry* entry = nullptr;
    fuzzCheck(list.getPtr(i, &entry) == 1);
    if (list.completeEntry(stream, entry)) readEntry(*entry);
  }
  if (!again || list.count() > kMostEntries) return;
  CInterfacePtr<IDataStream> written;
  fuzzCheck(createMemoryStreamInstance(&written) == kcomSuccess);
  if (list.writeToStream(written)) readArchive(written, encoding, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  for (tMultiByteEncoding encoding : {10437, 20100}) {
    CInterfacePtr<IDataStream> stream;
    fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
    if (size) fuzzCheck(stream->write(data, size) == kcomSuccess);
    readArchive(stream, encoding, true);
  }
  return 0;
}
