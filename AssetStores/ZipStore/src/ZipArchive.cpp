// CZipArchive (ZipArchive.h): making an archive object over a host, the
// entries by index and by name, their dates from the extra field, and the
// archive as an asset.

#include "ZipArchive.h"

#include <cstring>
#include <new>

#include "CAppleDoubleUtils.h"
#include "CByteReader.h"
#include "ModuleIdentity.h"
#include "ZipAssetAccess.h"
#include "ZipAssetParser.h"
#include "ZipStoreErrors.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"

namespace {

constexpr tMultiByteEncoding kUTF8 = 20100;
constexpr u16 kExtendedTimestampTag = 0x5455;
constexpr u16 kMacintoshTag = 0x07C8;

// The creation time of one extra block, 0 when it gives none.
u32 blockCreationTime(u16 tag, u16 size, const u8* data) {
  CByteReader block(data, size);
  // The block holds one flag byte, the modification time in bytes 1 to 4, the access time in 5 to
  // 8 and the creation time in 9 to 12. It therefore needs at least 13 bytes to give a creation
  // time; a shorter one gives none.
  if (tag == kExtendedTimestampTag && size > 12) {
    block.seek(9);
    return block.readLE32();
  }
  // The creation time follows the 4-byte signature and 16 bytes of Finder information, at offset
  // 20. Reading four bytes there needs at least 24. Unlike the timestamp block, this one stores
  // its number big-endian.
  if (tag == kMacintoshTag && size > 23 && block.startsWith("JLEE", 4)) {
    block.seek(20);
    // The stored number counts seconds from 1904. With the usual distance of 2082844800 seconds to
    // 1970, a stored 3082844800 becomes 1000000000.
    const u32 since1904 = block.readBE32();
    // Small values were written as Unix seconds already.
    return since1904 > kMacToUnixEpochSeconds ? since1904 - kMacToUnixEpochSeconds : since1904;
  }
  // Other tags and blocks that are too short end here; the caller takes 0 as "nothing found" and
  // keeps what it has.
  return 0;
}

}  // namespace

u32 zipExtraFieldCreationTime(const std::vector<u8>& extra) {
  u32 created = 0;
  parseExtraFieldData(
      extra.data(), extra.size(),
      [](u16 tag, u16 size, const u8* data, void* context, int*) {
        // The lambda captures nothing, so the result travels through `context`, which points to
        // `created`.
        const u32 found = blockCreationTime(tag, size, data);
        // A 0 never overwrites an earlier find: a timestamp block followed by a block of another
        // tag leaves the timestamp standing, while a second block with a time replaces it.
        if (found) *static_cast<u32*>(context) = found;
        return 1;
      },
      &created);
  return created;
}

// ---- Making an archive object

namespace {

// Whether `host` is a ZIP archive, self-extracting files allowed.
bool isArchiveHost(IAssetAccess* host) {
  int isZip = 0;
  // The call's success and its finding are separate answers, and both are needed. A null host is
  // turned away here, so both forms of createArchiveAccess can rely on this test.
  return host && isZipArchive(host, 1, &isZip) && isZip;
}

// The archive object over `host`, which is an archive.
tResultCode makeArchiveAccess(IZipStore* store, IAssetAccess* host, tMultiByteEncoding encoding, int ignoreEncrypted,
                              IAssetAccess** out) {
  CZipArchive* const archive = new (std::nothrow) CZipArchive;
  if (!archive) return zipStoreError(kzipErrOutOfMemory, __FILE__, __LINE__);
  tResultCode result = archive->initialize(store, host, encoding, ignoreEncrypted);
  if (result == kcomSuccess) {
    // The query gives the caller its own reference, which is what keeps the archive alive after
    // the release below.
    result = archive->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  }
  // This drops the reference the object was made with. On success the caller's reference remains;
  // after a failed initialize or query none does, and the archive goes away.
  archive->ExternalRelease();
  // Codes from initialize and from the query are reduced to the one failure code that the header
  // promises.
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

}  // namespace

tResultCode createArchiveAccess(IZipStore* store, IAssetAccess* host, tMultiByteEncoding encoding, int ignoreEncrypted,
                                IAssetAccess** out) {
  *out = nullptr;
  if (!isArchiveHost(host)) return kcomFailure;
  // The store may be null in this form: it is only kept, and createZipAssetAccess tests it before
  // asking for a key.
  return makeArchiveAccess(store, host, encoding, ignoreEncrypted, out);
}

tResultCode createArchiveAccess(IZipStore* store, IAssetAccess* host, IAssetAccess** out) {
  *out = nullptr;
  // Every container format's test asks for an archive of every file it
  // is handed: the signature turns away what is no archive before the
  // store's options are read.
  if (!isArchiveHost(host)) return kcomFailure;
  tMultiByteEncoding encoding = 0;
  int ignoreEncrypted = 0;
  // This form cannot do without a store, since both options come from it; failing to read either
  // one means no archive.
  if (!store || store->getEncoding(&encoding) != kcomSuccess ||
      store->getIgnoreCrypted(&ignoreEncrypted) != kcomSuccess) {
    return kcomFailure;
  }
  return makeArchiveAccess(store, host, encoding, ignoreEncrypted, out);
}

ORVAN_BEGIN_INTERFACE_MAP(CZipArchive, COrvanTarget)
ORVAN_INTERFACE_PART(CZipArchive, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CZipArchive, IID_IArchive, IArchive)
ORVAN_INTERFACE_PART(CZipArchive, IID_IZipArchiveSizes, IZipArchiveSizes)
ORVAN_END_INTERFACE_MAP()

CZipArchive::CZipArchive() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the constructor's increase, so the module's usage count covers the archive for its
// whole life.
CZipArchive::~CZipArchive() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CZipArchive::initialize(IZipStore* store, IAssetAccess* host, tMultiByteEncoding encoding,
                                    int ignoreEncrypted) {
  // The entries' data are windows of the file, whose reads move its
  // position under the lock of its base stream (CSubStream.h); the entry
  // list's own reads, which complete an entry on its first use while other
  // threads read entries, go through a window of the whole file too.
  CInterfacePtr<IDataStream> file, stream;
  u64 size = 0;
  // Each step feeds the next: the file's size sets the length of the window, and the entry list is
  // read through that window.
  if (host->getDataStream(0, &file) != kcomSuccess || !file || comFailed(file->getSize(&size)) ||
      comFailed(createSubStreamInstance(file, 0, size, &stream)) || !m_entries.initFromStream(stream, encoding)) {
    return kcomFailure;
  }
  // The members are set only after every step has succeeded. Later methods use m_host without a
  // null test, which holds because createArchiveAccess hands out no archive whose initialize
  // failed.
  m_host = host;
  // This is the window over the whole file, not the host's own stream; createZipAssetAccess
  // completes entries through it.
  m_stream = stream;
  m_store = store;
  m_encoding = encoding;
  m_ignoreEncrypted = ignoreEncrypted;
  return kcomSuccess;
}

// ---- Entries

bool CZipArchive::completedEntry(const CXString& name, tZipEntry* entry) {
  // The 1 asks the list to complete the entry as well; getAccessByName passes 0 and takes the
  // entry as listed.
  return m_entries.getEntryByName(name, 1, entry) != 0;
}

// The list still counts deleted entries, so they are subtracted: 5 listed and 2 deleted give 3.
// Valid indexes for getAccessByIndex then run from 0 to 2.
tResultCode CZipArchive::getEntriesCount(u64* count) {
  *count = m_entries.count() - m_deleted;
  return kcomSuccess;
}

// Indexes count the entries not deleted through this object; the list keeps
// deleted entries in their places, so only after a deletion is it walked.
bool CZipArchive::entryAt(u64 index, tZipEntry* entry) {
  // Without deletions an index is also the position in the list, and no walk is needed.
  if (m_deleted == 0) return index < m_entries.count() && m_entries.get(index, entry);
  for (u64 at = 0; at < m_entries.count(); ++at) {
    tZipEntry* listed = nullptr;
    if (!m_entries.getPtr(at, &listed)) return false;
    // A deleted entry is passed over without using up the index.
    if (listed->deleted) continue;
    // The old value is tested and then lowered. With A, a deleted B and C, index 1 drops to 0 at
    // A, B is skipped, and C is returned. The unsigned index wraps at the match, but it is not
    // used again.
    if (index-- == 0) return m_entries.get(at, entry);
  }
  // An index at or beyond the number of remaining entries runs off the end of the list and ends
  // here.
  return false;
}

tResultCode CZipArchive::getAccessByIndex(int decrypt, u64 index, IAssetAccess** out) {
  *out = nullptr;
  tZipEntry entry;
  if (!entryAt(index, &entry)) return kcomFailure;
  // An ignored entry keeps its index and is still counted, so a caller looping over the count must
  // expect failures in between and go on. Access by name does not apply this flag.
  if (m_ignoreEncrypted && entry.isEncrypted()) return kcomFailure;
  return createZipAssetAccess(decrypt, 1, entry, out);
}

tResultCode CZipArchive::getAccessByName(int decrypt, const CXString& name, IAssetAccess** out) {
  *out = nullptr;
  tZipEntry entry;
  // No completion is asked for here; createZipAssetAccess completes its own copy, and only when a
  // key is wanted.
  if (!m_entries.getEntryByName(name, 0, &entry)) return kcomFailure;
  return createZipAssetAccess(decrypt, 0, entry, out);
}

tResultCode CZipArchive::createZipAssetAccess(int decrypt, int byIndex, const tZipEntry& entry, IAssetAccess** out) {
  tDecryptionKey key = {0, 0, 0};
  // The store checks its keys against the encryption header, which only the
  // entry's local header holds: an entry that cannot be completed gets no
  // key, and its data cannot be read.
  tZipEntry completed = entry;
  // The work is done on a copy, as `entry` is const. When the entry is not encrypted or `decrypt`
  // is 0, the store is not asked and the access is made without a key.
  if (entry.isEncrypted() && decrypt && m_entries.completeEntry(m_stream, &completed)) {
    unsigned short* hostName = nullptr;
    // The tests stop at the first failure: no store, no name for the host, or no key from the
    // store. Each of them ends in kzipErrNoKey, so the caller gets an error and not an access that
    // lacks its key.
    const bool asked =
        m_store && m_host->getNameInContainer(&hostName) == kcomSuccess &&
        m_store->getDecryptionKey(completed, CXString(hostName), entry.getName(), byIndex, &key) == kcomSuccess;
    // Disposed before the result is looked at, so the name is released whether or not a key was
    // found.
    uStringDispose(hostName);
    if (!asked) return zipStoreError(kzipErrNoKey, __FILE__, __LINE__);
  }
  // These are the name's bytes as stored in the archive, not the decoded text; the encoding passed
  // along with them tells how to read them.
  const std::string path(entry.nameBytes().begin(), entry.nameBytes().end());
  // The entry's own flag wins over the archive's encoding, so one archive can mix UTF-8 names with
  // names in the encoding given to initialize.
  const tMultiByteEncoding encoding = (entry.flags() & kzipFlagUTF8) ? kUTF8 : m_encoding;
  CInterfacePtr<IArchive> self;
  // The entry access is given the archive as an IArchive, the interface through which its later
  // calls come back under the lock.
  ExternalQueryInterface(IID_IArchive, reinterpret_cast<void**>(&self));
  return CZipAssetAccess::createZipAssetAccess(self, path.c_str(), encoding, tCompressionMethod(entry.method()),
                                               entry.isEncrypted() ? 1 : 0, key, entry.crc32(), out)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CZipArchive::getHostAsset(IAssetAccess** out) {
  *out = m_host;
  // The caller receives a reference of its own and must release it; m_host keeps the archive's.
  if (*out) (*out)->AddRef();
  return *out ? kcomSuccess : kcomFailure;
}

tResultCode CZipArchive::getCompressedStreamByName(const CXString& name, IDataStream** out) {
  *out = nullptr;
  tZipEntry entry;
  // A completed entry may still lack a data stream, and that is a failure too: success means that
  // a stream was handed out. The local entry's reference then passes to the caller through detach,
  // without another AddRef.
  if (!completedEntry(name, &entry) || !entry.dataStream) return kcomFailure;
  *out = entry.dataStream.detach();
  return kcomSuccess;
}

tResultCode CZipArchive::isCompressedStreamByName(const CXString& name, int* compressed) {
  tZipEntry entry;
  if (!completedEntry(name, &entry)) return kcomFailure;
  *compressed = entry.method() != kzipStored ? 1 : 0;
  return kcomSuccess;
}

tResultCode CZipArchive::getUncompressedSizeByName(const CXString& name, u64* size) {
  tZipEntry entry;
  if (!completedEntry(name, &entry)) return kcomFailure;
  *size = entry.uncompressedSize;
  return kcomSuccess;
}

tResultCode CZipArchive::getDecodedSizeOfEntries(u64* size) {
  *size = 0;
  // The walk covers the whole list, deleted entries included, and leaves those out of the sum.
  for (u64 at = 0; at < m_entries.count(); ++at) {
    tZipEntry* listed = nullptr;
    // On this failure *size holds the sum so far, so it has a meaning only after success.
    if (!m_entries.getPtr(at, &listed)) return kcomFailure;
    if (!listed->deleted) *size += listed->uncompressedSize;
  }
  return kcomSuccess;
}

tResultCode CZipArchive::getCommentByName(const CXString& name, u16** comment) {
  *comment = nullptr;
  tZipEntry entry;
  if (!completedEntry(name, &entry)) return kcomFailure;
  return entry.comment.getNewUString(comment) ? kcomSuccess : kcomFailure;
}

tResultCode CZipArchive::getDatesByName(const CXString& name, u32* created, u32* modified) {
  tZipEntry entry;
  if (!completedEntry(name, &entry)) return kcomFailure;
  // The modification time is written first, because the creation time falls back to it when the
  // extra field gives none.
  dosToDate(entry.dosDate(), entry.dosTime(), modified);
  const u32 fromExtra = zipExtraFieldCreationTime(entry.extraField);
  *created = fromExtra ? fromExtra : *modified;
  return kcomSuccess;
}

tResultCode CZipArchive::getExtraFieldByName(const CXString& name, u8** field, u32* size) {
  *field = nullptr;
  *size = 0;
  tZipEntry entry;
  // An entry without an extra field fails just like an unknown name, with null and 0 in the out
  // parameters.
  if (!completedEntry(name, &entry) || entry.extraField.empty()) return kcomFailure;
  void* block = nullptr;
  // The bytes need a block of their own: `entry` is a local copy whose vector ends with this call.
  // The block passes to the caller, and the out parameters are set only once it is filled.
  if (!ommNewPtr(u32(entry.extraField.size()), &block)) return kcomFailure;
  std::memcpy(block, entry.extraField.data(), entry.extraField.size());
  *field = static_cast<u8*>(block);
  *size = u32(entry.extraField.size());
  return kcomSuccess;
}

tResultCode CZipArchive::deleteEntryByName(const CXString& name) {
  if (!m_entries.deleteEntryByName(name)) return kcomFailure;
  // The counter must follow the list exactly. It corrects getEntriesCount and switches entryAt
  // from direct lookup to the walk, so it rises only after the list has reported a deletion.
  ++m_deleted;
  return kcomSuccess;
}

tResultCode CZipArchive::getArchiveComment(CXString* comment) {
  return m_entries.getComment(comment) ? kcomSuccess : kcomFailure;
}

// ---- The archive as an asset

tResultCode CZipArchive::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IArchive> otherArchive;
  // An asset that is no archive, or a null one, is a valid question with the answer 0, hence
  // success and not failure.
  if (!other || other->QueryInterface(IID_IArchive, reinterpret_cast<void**>(&otherArchive)) != kcomSuccess) {
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> otherHost;
  int sameHost = 0;
  // The hosts are compared and not the archive objects, since each opening makes a new object. Two
  // archives opened separately over one file therefore count as the same asset.
  if (otherArchive->getHostAsset(&otherHost) != kcomSuccess ||
      m_host->isSameAsset(otherHost, &sameHost) != kcomSuccess) {
    return kcomFailure;
  }
  *same = sameHost ? 1 : 0;
  return kcomSuccess;
}

tResultCode CZipArchive::openAssetParser(IAssetParser** parser) {
  *parser = nullptr;
  CZipAssetParser* const made = new (std::nothrow) CZipAssetParser;
  if (!made) return zipStoreError(kzipErrOutOfMemory, __FILE__, __LINE__);
  CInterfacePtr<IArchive> self;
  ExternalQueryInterface(IID_IArchive, reinterpret_cast<void**>(&self));
  // The parser works through the archive's IArchive, so its requests take the same locked path as
  // those of outside callers.
  tResultCode result = made->initialize(self);
  if (result == kcomSuccess) result = made->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(parser));
  // As in makeArchiveAccess, this gives up the first reference: the caller's keeps the parser
  // alive on success, and a failed one is destroyed.
  made->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CZipArchive::findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess*,
                                                IAssetAccess** related) {
  *related = nullptr;
  if (!(relation == ID_AssetRelationContains)) return kcomNotImplemented;
  // Decryption is switched off, so the store is not asked for a key, and an encrypted entry is
  // still handed out as an access.
  return getAccessByName(0, CXString(name), related);
}

// ---- The interface parts hand every call to the class.

#define ZIP_ARCHIVE_CALL(Part, call)                               \
  ORVAN_METHOD_PROLOGUE(CZipArchive, Part);                        \
  const std::lock_guard<std::recursive_mutex> held(pThis->m_lock); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CZipArchive, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CZipArchive, IArchive)
ORVAN_IMPLEMENT_IUNKNOWN(CZipArchive, IZipArchiveSizes)

tResultCode CZipArchive::XIArchive::getEntriesCount(u64* count) { ZIP_ARCHIVE_CALL(IArchive, getEntriesCount(count)); }
// The macro's guard lives until the class's method has returned, so the out parameters are filled
// under the lock. The methods of CZipArchive take no lock themselves; a new interface method that
// touches the entry list has to go through the macro as well.
tResultCode CZipArchive::XIArchive::getAccessByIndex(int decrypt, u64 index, IAssetAccess** out) {
  ZIP_ARCHIVE_CALL(IArchive, getAccessByIndex(decrypt, index, out));
}
tResultCode CZipArchive::XIArchive::getAccessByName(int decrypt, const CXString& name, IAssetAccess** out) {
  ZIP_ARCHIVE_CALL(IArchive, getAccessByName(decrypt, name, out));
}
tResultCode CZipArchive::XIArchive::getHostAsset(IAssetAccess** out) { ZIP_ARCHIVE_CALL(IArchive, getHostAsset(out)); }
tResultCode CZipArchive::XIArchive::getCompressedStreamByName(const CXString& name, IDataStream** out) {
  ZIP_ARCHIVE_CALL(IArchive, getCompressedStreamByName(name, out));
}
tResultCode CZipArchive::XIArchive::isCompressedStreamByName(const CXString& name, int* compressed) {
  ZIP_ARCHIVE_CALL(IArchive, isCompressedStreamByName(name, compressed));
}
tResultCode CZipArchive::XIArchive::getUncompressedSizeByName(const CXString& name, u64* size) {
  ZIP_ARCHIVE_CALL(IArchive, getUncompressedSizeByName(name, size));
}
tResultCode CZipArchive::XIArchive::getCommentByName(const CXString& name, u16** comment) {
  ZIP_ARCHIVE_CALL(IArchive, getCommentByName(name, comment));
}
tResultCode CZipArchive::XIArchive::getDatesByName(const CXString& name, u32* created, u32* modified) {
  ZIP_ARCHIVE_CALL(IArchive, getDatesByName(name, created, modified));
}
tResultCode CZipArchive::XIArchive::getExtraFieldByName(const CXString& name, u8** field, u32* size) {
  ZIP_ARCHIVE_CALL(IArchive, getExtraFieldByName(name, field, size));
}
// Holding the lock here keeps the entry's deleted mark and m_deleted in step for other threads
// that count or index entries through the interfaces.
tResultCode CZipArchive::XIArchive::deleteEntryByName(const CXString& name) {
  ZIP_ARCHIVE_CALL(IArchive, deleteEntryByName(name));
}
tResultCode CZipArchive::XIArchive::getArchiveComment(CXString* comment) {
  ZIP_ARCHIVE_CALL(IArchive, getArchiveComment(comment));
}

// The sum takes the same lock as the IArchive part, so a deletion through that part cannot fall
// into the middle of the walk.
tResultCode CZipArchive::XIZipArchiveSizes::getDecodedSizeOfEntries(u64* size) {
  ZIP_ARCHIVE_CALL(IZipArchiveSizes, getDecodedSizeOfEntries(size));
}

// An archive has no data of its own, and nothing of a file: only what it
// holds.
int CZipArchive::XIAssetAccess::hasDataStream() { return 1; }
tResultCode CZipArchive::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  ZIP_ARCHIVE_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CZipArchive::XIAssetAccess::openAssetParser(IAssetParser** parser) {
  ZIP_ARCHIVE_CALL(IAssetAccess, openAssetParser(parser));
}
tResultCode CZipArchive::XIAssetAccess::findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                                               IAssetAccess** related) {
  ZIP_ARCHIVE_CALL(IAssetAccess, findRelatedAssetByName(relation, name, hint, related));
}
// This and the other fixed answers read no state of the archive, so they need neither the prologue
// nor the lock. They leave their out parameters untouched, and a caller must look at the result
// code before using them.
tResultCode CZipArchive::XIAssetAccess::getNameInContainer(unsigned short**) { return kcomNotImplemented; }
tResultCode CZipArchive::XIAssetAccess::getMacFileInfo(unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CZipArchive::XIAssetAccess::getFileNameExtension(unsigned short**) { return kcomNotImplemented; }
tResultCode CZipArchive::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CZipArchive::XIAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
tResultCode CZipArchive::XIAssetAccess::getDataStream(int, IDataStream**) { return kcomNotImplemented; }
tResultCode CZipArchive::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CZipArchive::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CZipArchive::XIAssetAccess::getRsrcStream(int, IDataStream**) { return kcomNotImplemented; }
// No date is written; the dates of single entries come from getDatesByName.
tResultCode CZipArchive::XIAssetAccess::getAssetDates(unsigned int*, unsigned int*) { return kcomNotImplemented; }
tResultCode CZipArchive::XIAssetAccess::showInContainer() { return kcomNotImplemented; }

#undef ZIP_ARCHIVE_CALL
