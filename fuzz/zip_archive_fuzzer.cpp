// Arbitrary bytes as a ZIP archive in a memory stream: the central
// directory read with comments in cp437 and in UTF-8, every entry
// completed, each read whole and in odd pieces through the entry data
// stream (a memory cache; the key of "secret" for encrypted entries), the
// archive written to a second memory stream and read again. Then the same
// bytes as the host of an archive object: each entry's access asked for its
// names, extension, container chain, Macintosh data (extra blocks and the
// companion entry with its resource fork) and dates. Sizes are capped so
// that a run stays short; the reader's own limits are the format's.
//
// Streams and codecs come from the built module
// (ZIP_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "CZipDataStream.h"
#include "FuzzCheck.h"
#include "IArchive.h"
#include "IMacFileAssetAccess2.h"
#include "IZipAssetAccess.h"
#include "IZipStore.h"
#include "TestPaths.h"
#include "ZipArchive.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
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

// The archive file: a memory stream in both modes, named "fuzz.zip". Lives
// on the caller's stack; its references are not counted.
class MemoryHost final : public IAssetAccess {
 public:
  explicit MemoryHost(IDataStream* stream) : m_stream(stream) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IAssetAccess)) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return uStringNewFromCharString("fuzz.zip", name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getDataStream(int, IDataStream** stream) override {
    m_stream->AddRef();
    *stream = m_stream;
    return kcomSuccess;
  }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override {
    *same = other == this;
    return kcomSuccess;
  }
  int hasDataStream() override { return 0; }
  tResultCode getMacFileInfo(unsigned short**, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getFileNameExtension(unsigned short**) override { return kcomNotImplemented; }
  tResultCode deleteAsset() override { return kcomNotImplemented; }
  tResultCode getContainer(IAssetAccess**) override { return kcomNotImplemented; }
  tResultCode openAssetParser(IAssetParser**) override { return kcomNotImplemented; }
  tResultCode createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) override { return kcomNotImplemented; }
  tResultCode copyFrom(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode getRsrcStream(int, IDataStream**) override { return kcomNotImplemented; }
  tResultCode getAssetDates(unsigned int*, unsigned int*) override { return kcomNotImplemented; }
  tResultCode showInContainer() override { return kcomNotImplemented; }
  tResultCode findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*, IAssetAccess**) override {
    return kcomNotImplemented;
  }

 private:
  IDataStream* m_stream;
};

// The store's services: the key of "secret" where it fits.
class SecretStore final : public IZipStore {
 public:
  explicit SecretStore(tMultiByteEncoding encoding) : m_encoding(encoding) {}
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getDecryptionKey(const tZipEntry& entry, const CXString&, const CXString&, int,
                               tDecryptionKey* key) override {
    if (!checkDecryptionKey(keyOf("secret"), entry, key)) *key = {0, 0, 0};
    return kcomSuccess;
  }
  tResultCode getAssetStoreMgr(IAssetStoreMgr** manager) override {
    *manager = nullptr;
    return kcomNotImplemented;
  }
  tResultCode getEncoding(tMultiByteEncoding* encoding) override {
    *encoding = m_encoding;
    return kcomSuccess;
  }
  tResultCode getIgnoreCrypted(int* ignore) override {
    *ignore = 0;
    return kcomSuccess;
  }

 private:
  tMultiByteEncoding m_encoding;
};

void askText(tResultCode result, unsigned short* text) {
  if (result == kcomSuccess) fuzzCheck(text != nullptr);
  uStringDispose(text);
}

void askEntry(IAssetAccess* entry) {
  unsigned short *text = nullptr, *creator = nullptr;
  askText(entry->getNameInContainer(&text), text);
  askText(entry->getFileNameExtension(&text), text);
  const tResultCode mac = entry->getMacFileInfo(&text, &creator);
  askText(mac, text);
  askText(mac, creator);
  CInterfacePtr<IMacFileAssetAccess2> finder;
  u16 flags = 0;
  if (entry->QueryInterface(IID_IMacFileAssetAccess2, reinterpret_cast<void**>(&finder)) == kcomSuccess) {
    finder->getFinderFlags(&flags);
  }
  CInterfacePtr<IDataStream> fork;
  if (entry->getRsrcStream(0, &fork) == kcomSuccess) {
    u64 size = 0;
    fuzzCheck(fork->getSize(&size) == kcomSuccess);
    std::vector<u8> bytes(size_t(size < kMostDecoded ? size : kMostDecoded));
    fork->read(bytes.data(), bytes.size());
  }
  unsigned created = 0, modified = 0;
  entry->getAssetDates(&created, &modified);
  CInterfacePtr<IZipAssetAccess> zip;
  fuzzCheck(entry->QueryInterface(IID_IZipAssetAccess, reinterpret_cast<void**>(&zip)) == kcomSuccess);
  askText(zip->getPathname(&text), text);
  // The chain ends at the top level, at most one step per byte of the path.
  CInterfacePtr<IAssetAccess> container;
  for (tResultCode result = entry->getContainer(&container); result == kcomSuccess && container;) {
    askText(container->getNameInContainer(&text), text);
    CInterfacePtr<IAssetAccess> above;
    result = container->getContainer(&above);
    container = above;
  }
}

void readAsArchive(IDataStream* stream, tMultiByteEncoding encoding) {
  MemoryHost host(stream);
  SecretStore store(encoding);
  CInterfacePtr<IAssetAccess> archive;
  if (createArchiveAccess(&store, &host, &archive) != kcomSuccess) return;
  CInterfacePtr<IArchive> entries;
  fuzzCheck(archive->QueryInterface(IID_IArchive, reinterpret_cast<void**>(&entries)) == kcomSuccess);
  u64 count = 0;
  fuzzCheck(entries->getEntriesCount(&count) == kcomSuccess);
  for (u64 i = 0; i < count && i < kMostEntries; ++i) {
    CInterfacePtr<IAssetAccess> entry;
    if (entries->getAccessByIndex(1, i, &entry) == kcomSuccess) askEntry(entry);
  }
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
    readAsArchive(stream, encoding);
  }
  return 0;
}
