// CZipAssetAccess (ZipAssetAccess.h): making an access, the entry's names
// and facts, its decoded data, deleting it from the archive file and
// comparing it with another asset. The Macintosh data are in
// ZipAssetAccessMac.cpp.

#include "ZipAssetAccess.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AssetLeadingBytes.h"
#include "CCthLockGuard.h"
#include "CZipDataStream.h"
#include "ModuleIdentity.h"
#include "ZipContainer.h"
#include "ZipStoreErrors.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Turns a CXString into a newly made u16 text that the caller owns and must free, as isSameAsset
// does with uStringDispose. The name getters end here, so a text that can't be made shows up as
// their kcomFailure.
tResultCode handOut(const CXString& text, u16** out) { return text.getNewUString(out) ? kcomSuccess : kcomFailure; }

// The u32 cast limits one text to what a 32-bit length can hold, which entry paths stay well
// below.
CXString readAsUTF8(const std::string& bytes) {
  CXString text;
  text.setChars(bytes.data(), u32(bytes.size()), "UTF-8");
  return text;
}

}  // namespace

// QueryInterface finds an interface through this map, so a new one needs a line here, a part class
// in the header and its forwarding methods at the end. createZipAssetAccess depends on the
// IAssetAccess line to hand out the object at all, and isSameAsset on the IZipAssetAccess line to
// recognise another entry.
ORVAN_BEGIN_INTERFACE_MAP(CZipAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CZipAssetAccess, IID_IZipAssetAccess, IZipAssetAccess)
ORVAN_INTERFACE_PART(CZipAssetAccess, IID_IZipAssetAccess2, IZipAssetAccess2)
ORVAN_INTERFACE_PART(CZipAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CZipAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CZipAssetAccess, IID_IMacFileAssetAccess2, IMacFileAssetAccess2)
ORVAN_INTERFACE_PART(CZipAssetAccess, IID_IAssetFolderInAsset, IAssetFolderInAsset)
ORVAN_INTERFACE_PART(CZipAssetAccess, IID_IAssetLeadingBytes, IAssetLeadingBytes)
ORVAN_END_INTERFACE_MAP()

CZipAssetAccess::CZipAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

// Pairs with the increase in the constructor, so each living access counts once in the module's
// usage.
CZipAssetAccess::~CZipAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

// Clears *out first, so a caller that ignores the flag finds null when memory runs out. A null
// path is kept as an empty one. Nothing is read from the archive here: a wrong method, key or
// checksum shows only when data are asked for.
int CZipAssetAccess::createZipAssetAccess(IArchive* archive, const char* path, tMultiByteEncoding encoding,
                                          tCompressionMethod method, int encrypted, const tDecryptionKey& key,
                                          u32 crc32, IAssetAccess** out) {
  *out = nullptr;
  CZipAssetAccess* const access = new (std::nothrow) CZipAssetAccess;
  if (!access) {
    zipStoreError(kzipErrOutOfMemory, __FILE__, __LINE__);
    return 0;
  }
  access->m_archive = archive;
  access->m_path = path ? path : "";
  access->m_encoding = encoding;
  access->m_method = method;
  access->m_encrypted = encrypted;
  access->m_key = key;
  access->m_crc32 = crc32;
  // The query takes the caller's reference and the release below gives up the one held since
  // construction. Afterwards the caller alone keeps the access alive, and when the query fails,
  // the release destroys it.
  const bool handed = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return handed ? 1 : 0;
}

// The "._" goes before the last component, not before the whole path. For "docs/a.txt" the names
// are "__MACOSX/docs/._a.txt", "__macosx/docs/._a.txt" and "docs/._a.txt". deleteAsset removes
// entries under all three names, so a name added here is also deleted there.
std::vector<CXString> CZipAssetAccess::companionNames(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string companion = folder + "._" + path.substr(folder.size());
  return {readAsUTF8("__MACOSX/" + companion), readAsUTF8("__macosx/" + companion), readAsUTF8(companion)};
}

// Methods that need m_archive call this before touching it, since deleteAsset sets it to null. The
// error is recorded here, so callers just return kcomFailure.
bool CZipAssetAccess::requireArchive() {
  if (m_archive) return true;
  zipStoreError(kzipErrNoArchive, __FILE__, __LINE__);
  return false;
}

CXString CZipAssetAccess::archiveName() const { return readAsUTF8(m_path); }

// Reads stored bytes in the entry's own encoding, for texts shown to callers. Lookups in the
// archive must use archiveName instead: for a path that isn't plain ASCII the two readings can
// differ, and a lookup with this one could miss the entry.
CXString CZipAssetAccess::decoded(const std::string& bytes) const {
  CXString text;
  text.setChars(bytes.data(), u32(bytes.size()), m_encoding);
  return text;
}

// Keeps the "/" so that folderPart and lastComponent always join up to m_path again. "a/b.txt"
// gives "a/" and "b.txt", "b.txt" gives "" and "b.txt", and a path ending in "/" has an empty last
// component.
std::string CZipAssetAccess::folderPart() const {
  const size_t slash = m_path.rfind('/');
  return slash == std::string::npos ? "" : m_path.substr(0, slash + 1);
}

std::string CZipAssetAccess::lastComponent() const { return m_path.substr(folderPart().size()); }

// ---- Names

tResultCode CZipAssetAccess::getNameInContainer(u16** name) { return handOut(decoded(lastComponent()), name); }

// Searches only the last component, so a dot in a folder name doesn't count: "v1.2/readme" has no
// extension. "x.tar.gz" gives "gz", and a name ending in "." gives an empty text, just like one
// without a dot.
tResultCode CZipAssetAccess::getFileNameExtension(u16** extension) {
  const std::string last = lastComponent();
  const size_t dot = last.rfind('.');
  return handOut(dot == std::string::npos ? CXString() : decoded(last.substr(dot + 1)), extension);
}

tResultCode CZipAssetAccess::getPathname(u16** path) { return handOut(decoded(m_path), path); }

// Cuts the trailing "/": "a/b/c.txt" gives "a/b". The test for empty keeps size() - 1 from
// wrapping round for a top-level entry, whose folder is an empty text.
tResultCode CZipAssetAccess::getFolderInHost(u16** folder) {
  const std::string withSlash = folderPart();
  return handOut(decoded(withSlash.substr(0, withSlash.empty() ? 0 : withSlash.size() - 1)), folder);
}

// Counts the stored bytes, not the characters of the decoded text, and includes no terminating
// zero. It is the size to use with the buffer form of getPathname.
tResultCode CZipAssetAccess::getPathnameLength(unsigned* length) {
  *length = unsigned(m_path.size());
  return kcomSuccess;
}

// Copies the raw stored bytes, undecoded, and fills the rest with zeros. For the 7 bytes of
// "a/b.txt", a size of 10 adds three zeros, while a size of 4 gives "a/b." with no terminator and
// still reports success. A caller that needs a terminated string must pass at least the length
// plus one.
tResultCode CZipAssetAccess::getPathname(void* buffer, unsigned size) {
  const size_t copied = std::min<size_t>(size, m_path.size());
  std::memcpy(buffer, m_path.data(), copied);
  std::memset(static_cast<char*>(buffer) + copied, 0, size - copied);
  return kcomSuccess;
}

tResultCode CZipAssetAccess::isCrypted(int* crypted) {
  *crypted = m_encrypted;
  return kcomSuccess;
}

// ---- Facts asked of the archive

tResultCode CZipAssetAccess::getComment(u16** comment) {
  *comment = nullptr;
  if (!requireArchive()) return kcomFailure;
  return m_archive->getCommentByName(archiveName(), comment);
}

// The compressed size is the length of the stored stream, while the uncompressed size comes from
// the archive. The steps run in order and stop at the first failure, so *compressed may already be
// set when kcomFailure comes back.
tResultCode CZipAssetAccess::getSizes(u64* compressed, u64* uncompressed) {
  if (!requireArchive()) return kcomFailure;
  CInterfacePtr<IDataStream> stored;
  if (m_archive->getCompressedStreamByName(archiveName(), &stored) != kcomSuccess ||
      stored->getSize(compressed) != kcomSuccess ||
      m_archive->getUncompressedSizeByName(archiveName(), uncompressed) != kcomSuccess) {
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CZipAssetAccess::getAssetDates(u32* created, u32* modified) {
  if (!requireArchive()) return kcomFailure;
  return m_archive->getDatesByName(archiveName(), created, modified);
}

tResultCode CZipAssetAccess::getHostAsset(IAssetAccess** host) {
  *host = nullptr;
  if (!requireArchive()) return kcomFailure;
  return m_archive->getHostAsset(host);
}

// Passes the folder as raw stored bytes together with m_encoding, leaving the decoding to the
// container. "a/b/c.txt" asks for "a/b", a top-level entry for the empty path.
tResultCode CZipAssetAccess::getContainer(IAssetAccess** container) {
  *container = nullptr;
  if (!requireArchive()) return kcomFailure;
  std::string folder = folderPart();
  if (!folder.empty()) folder.pop_back();
  return CZipContainer::createZipContainer(m_archive, folder.c_str(), m_encoding, container) ? kcomSuccess
                                                                                             : kcomFailure;
}

// ---- Data

tResultCode CZipAssetAccess::getDataStream(int mode, IDataStream** out) {
  *out = nullptr;
  // The archive is tested first, so an access without one records its error whatever the mode.
  if (!requireArchive() || mode != 0) return kcomFailure;
  CCthLockGuard<CCthSimpleLock> guard(m_dataLock);
  // The first caller makes m_data under the lock, and later callers reuse it. Without the lock two
  // threads could both find it empty and decode the entry twice.
  if (!guard.locked() || (!m_data && makeDataStream(mode, &m_data) != kcomSuccess)) return kcomFailure;
  // Every caller gets a position of its own over the same decoded bytes.
  u64 size = 0;
  if (m_data->getSize(&size) != kcomSuccess || createSubStreamInstance(m_data, 0, size, out) != kcomSuccess) {
    return kcomFailure;
  }
  return kcomSuccess;
}

// Tries the cheapest source first: bytes already kept, then a short-lived decoding stream, then
// the lasting m_data. The lock covers all three, because they read or set m_data and the kept
// bytes. *got may be less than size for a short entry, and that is a success.
tResultCode CZipAssetAccess::readLeadingBytes(void* buffer, u64 size, u64* got) {
  *got = 0;
  if (!requireArchive()) return kcomFailure;
  CCthLockGuard<CCthSimpleLock> guard(m_dataLock);
  if (!guard.locked()) return kcomFailure;
  // Kept bytes answer an ask they cover, or any ask when they are the entire data. With 100 bytes
  // kept, an ask for 40 gets 40; an ask for 200 gets 100 if those are the whole entry, and
  // otherwise decodes again.
  if (!m_data && (m_leadingBytesWhole || size <= m_leadingBytes.size())) {
    *got = std::min<u64>(size, m_leadingBytes.size());
    std::memcpy(buffer, m_leadingBytes.data(), size_t(*got));
    return kcomSuccess;
  }
  if (!m_data && decodesIntoMemory()) return readLeadingBytesAlone(buffer, size, got);
  // Any other entry's stream holds a window onto the archive file or a
  // temporary file, not the entry's bytes: it is kept as getDataStream keeps
  // it.
  CInterfacePtr<IDataStream> window;
  u64 length = 0;
  // Reads through a window with its own position, as getDataStream's callers do, so m_data serves
  // only as the shared source.
  if ((!m_data && makeDataStream(0, &m_data) != kcomSuccess) || m_data->getSize(&length) != kcomSuccess ||
      createSubStreamInstance(m_data, 0, length, &window) != kcomSuccess) {
    return kcomFailure;
  }
  return readStreamLeadingBytes(window, buffer, size, got);
}

// Expects the data lock to be held and m_data to be empty. The local stream is released on return,
// and only the kept bytes stay with the access.
tResultCode CZipAssetAccess::readLeadingBytesAlone(void* buffer, u64 size, u64* got) {
  CInterfacePtr<IDataStream> data;
  u64 length = 0;
  if (makeDataStream(0, &data) != kcomSuccess || data->getSize(&length) != kcomSuccess) return kcomFailure;
  // Reads at least the amount worth keeping but never more than the entry holds. A 3-byte entry
  // asked for 10 bytes gets a 3-byte buffer, which also keeps the allocation within the entry's
  // length.
  std::vector<u8> read(size_t(std::min(std::max(size, kAssetLeadingBytesKept), length)));
  u64 count = 0;
  if (readStreamLeadingBytes(data, read.data(), read.size(), &count) != kcomSuccess) return kcomFailure;
  *got = std::min(size, count);
  // More may have been read than was asked for, so the copy is bounded by *got, not by the buffer
  // read. The kept part is trimmed only afterwards, because a large ask can exceed
  // kAssetLeadingBytesKept.
  std::memcpy(buffer, read.data(), size_t(*got));
  read.resize(size_t(std::min(count, kAssetLeadingBytesKept)));
  // Compares with the full length, not with the ask. If the read came up short or the trimming cut
  // something off, the flag stays false and a larger ask decodes again.
  m_leadingBytesWhole = read.size() == length;
  m_leadingBytes = std::move(read);
  return kcomSuccess;
}

// The bound must match the test in makeDecodingStream: a size equal to kMemoryBound is memory here
// and gets no temporary file there. If they drifted apart, readLeadingBytesAlone could fill a
// temporary file only to drop it. A size that can't be had answers false, and the failure then
// surfaces when the stream is made.
bool CZipAssetAccess::decodesIntoMemory() {
  u64 size = 0;
  return (m_encrypted || m_method != kzipStored) &&
         m_archive->getUncompressedSizeByName(archiveName(), &size) == kcomSuccess &&
         size <= CZipDataStream::kMemoryBound;
}

tResultCode CZipAssetAccess::makeDataStream(int mode, IDataStream** made) {
  const tDecryptionKey noKey = {0, 0, 0};
  if (m_encrypted && m_key == noKey) return zipStoreError(kzipErrNoKey, __FILE__, __LINE__);
  CInterfacePtr<IDataStream> stored;
  if (m_archive->getCompressedStreamByName(archiveName(), &stored) != kcomSuccess) return kcomFailure;
  // Encryption alone is enough to need decoding, so an encrypted entry with method kzipStored
  // takes this way too.
  if (m_encrypted || m_method != kzipStored) return makeDecodingStream(mode, stored, made);
  // A stored entry is read straight from the archive file.
  *made = stored.detach();
  return kcomSuccess;
}

tResultCode CZipAssetAccess::makeDecodingStream(int mode, IDataStream* stored, IDataStream** made) {
  u64 size = 0;
  if (m_archive->getUncompressedSizeByName(archiveName(), &size) != kcomSuccess) return kcomFailure;
  // Large entries decode into a file, so that entries larger than memory
  // can be read (the file goes with its last stream); the many small ones
  // (a JAR's classes, a package's XML parts) are kept in memory, in the
  // room their decoding takes anyway, instead of a file made, written, read
  // back and removed for each.
  CInterfacePtr<IDataStream> cache;
  // For an entry within the bound, cache stays null, and initialize receives it that way.
  if (size > CZipDataStream::kMemoryBound &&
      (createTempFileStreamInstance(&cache) != kcomSuccess || cache->setPos(0) != kcomSuccess)) {
    return kcomFailure;
  }
  CZipDataStream* const decoding = new (std::nothrow) CZipDataStream;
  if (!decoding) return zipStoreError(kzipErrOutOfMemory, __FILE__, __LINE__);
  tResultCode result = decoding->initialize(mode, m_method, stored, size, m_crc32, cache, m_encrypted, m_key);
  if (result == kcomSuccess) {
    // As in createZipAssetAccess, *made gets its own reference before the release below drops the
    // first one. If initialize failed, no other reference was taken here, and the release ends the
    // object.
    result = decoding->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(made));
  }
  decoding->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

// ---- Changes

tResultCode CZipAssetAccess::deleteAsset() {
  if (!requireArchive()) return kcomFailure;
  CInterfacePtr<IAssetAccess> host;
  // The host must be fetched while m_archive is still set, since it is the way to the archive file
  // once the archive is let go. A failure up to here leaves the access usable; any later one
  // leaves it without its archive, even if the entry was not removed.
  if (m_archive->getHostAsset(&host) != kcomSuccess) return kcomFailure;
  // From here on the access is only its path: the archive object's list
  // no longer matches the file.
  m_companion.close();
  m_data = nullptr;
  m_archive = nullptr;
  CInterfacePtr<IDataStream> stream;
  CZipEntryList entries;
  // The entry list is read afresh from the file, not taken from the archive object, and the same
  // stream, opened with mode 1, takes the result at the end.
  if (host->getDataStream(1, &stream) != kcomSuccess || !stream || !entries.initFromStream(stream, m_encoding)) {
    return kcomFailure;
  }
  // An entry that someone else removed meanwhile leaves the file as it is.
  if (!entries.deleteEntryByName(archiveName())) return kcomFailure;
  {
    // Most entries need not have a companion, so the results are ignored here and the scope covers
    // only this loop. The final write stays outside it.
    CuerSilentScope silent;
    for (const CXString& companion : companionNames(m_path)) entries.deleteEntryByName(companion);
  }
  return entries.writeToStream(stream) ? kcomSuccess : kcomFailure;
}

// Something that isn't a ZIP entry, or a null, is a valid question with the answer 0, not a
// failure. kcomFailure means the comparison couldn't be made, for instance because either access
// has lost its archive.
tResultCode CZipAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  if (!requireArchive()) return kcomFailure;
  CInterfacePtr<IZipAssetAccess> entry;
  if (!other || other->QueryInterface(IID_IZipAssetAccess, reinterpret_cast<void**>(&entry)) != kcomSuccess) {
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> host, otherHost;
  int sameHost = 0;
  // Hosts are compared before paths, because "a.txt" in two different archives is not the same
  // asset. The hosts decide through their own isSameAsset, so an archive lying inside another is
  // compared by its own rules.
  if (m_archive->getHostAsset(&host) != kcomSuccess || entry->getHostAsset(&otherHost) != kcomSuccess ||
      host->isSameAsset(otherHost, &sameHost) != kcomSuccess) {
    return kcomFailure;
  }
  if (!sameHost) return kcomSuccess;
  u16* path = nullptr;
  if (entry->getPathname(&path) != kcomSuccess) {
    uStringDispose(path);
    return kcomFailure;
  }
  *same = CXString(path).equals(decoded(m_path), kStringCompareExact) ? 1 : 0;
  uStringDispose(path);
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class.

#define ZIP_ACCESS_CALL(Part, call)             \
  ORVAN_METHOD_PROLOGUE(CZipAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetAccess, IZipAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetAccess, IZipAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetAccess, IMacFileAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetAccess, IAssetFolderInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetAccess, IAssetLeadingBytes)

tResultCode CZipAssetAccess::XIAssetLeadingBytes::readLeadingBytes(void* buffer, u64 size, u64* got) {
  // ZIP_ACCESS_CALL expands to the prologue, which supplies pThis, and a return statement. It
  // therefore has to be the whole body of a method and can't stand behind an if.
  ZIP_ACCESS_CALL(IAssetLeadingBytes, readLeadingBytes(buffer, size, got));
}

tResultCode CZipAssetAccess::XIZipAssetAccess::isCrypted(int* crypted) {
  ZIP_ACCESS_CALL(IZipAssetAccess, isCrypted(crypted));
}
tResultCode CZipAssetAccess::XIZipAssetAccess::getSizes(u64* compressed, u64* uncompressed) {
  ZIP_ACCESS_CALL(IZipAssetAccess, getSizes(compressed, uncompressed));
}
tResultCode CZipAssetAccess::XIZipAssetAccess::getPathname(u16** path) {
  ZIP_ACCESS_CALL(IZipAssetAccess, getPathname(path));
}
tResultCode CZipAssetAccess::XIZipAssetAccess::getComment(u16** comment) {
  ZIP_ACCESS_CALL(IZipAssetAccess, getComment(comment));
}
tResultCode CZipAssetAccess::XIZipAssetAccess::getHostAsset(IAssetAccess** host) {
  ZIP_ACCESS_CALL(IZipAssetAccess, getHostAsset(host));
}
tResultCode CZipAssetAccess::XIZipAssetAccess2::getPathnameLength(unsigned* length) {
  ZIP_ACCESS_CALL(IZipAssetAccess2, getPathnameLength(length));
}
// The argument types select the overload that copies raw bytes; the part above with the same
// method name hands out decoded text.
tResultCode CZipAssetAccess::XIZipAssetAccess2::getPathname(void* buffer, unsigned size) {
  ZIP_ACCESS_CALL(IZipAssetAccess2, getPathname(buffer, size));
}
// Reaches the same getHostAsset as the IZipAssetAccess part, under this interface's name for it.
tResultCode CZipAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  ZIP_ACCESS_CALL(IAssetAccessInAsset, getHostAsset(host));
}
tResultCode CZipAssetAccess::XIAssetFolderInAsset::getFolderInHost(unsigned short** folder) {
  ZIP_ACCESS_CALL(IAssetFolderInAsset, getFolderInHost(folder));
}
tResultCode CZipAssetAccess::XIMacFileAssetAccess2::getFinderFlags(unsigned short* flags) {
  ZIP_ACCESS_CALL(IMacFileAssetAccess2, getFinderFlags(flags));
}

tResultCode CZipAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  ZIP_ACCESS_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CZipAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  ZIP_ACCESS_CALL(IAssetAccess, getMacFileInfo(type, creator));
}
tResultCode CZipAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  ZIP_ACCESS_CALL(IAssetAccess, getFileNameExtension(extension));
}
tResultCode CZipAssetAccess::XIAssetAccess::deleteAsset() { ZIP_ACCESS_CALL(IAssetAccess, deleteAsset()); }
tResultCode CZipAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  ZIP_ACCESS_CALL(IAssetAccess, getContainer(container));
}
int CZipAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
tResultCode CZipAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  ZIP_ACCESS_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode CZipAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  ZIP_ACCESS_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CZipAssetAccess::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  ZIP_ACCESS_CALL(IAssetAccess, getRsrcStream(mode, stream));
}
tResultCode CZipAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  ZIP_ACCESS_CALL(IAssetAccess, getAssetDates(created, modified));
}
// An entry is neither a folder nor a place to make assets in.
tResultCode CZipAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
// The created pointer is not written, so callers must look at the result before using it. The same
// goes for findRelatedAssetByName.
tResultCode CZipAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CZipAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CZipAssetAccess::XIAssetAccess::showInContainer() { return kcomNotImplemented; }
tResultCode CZipAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                   IAssetAccess**) {
  return kcomNotImplemented;
}

#undef ZIP_ACCESS_CALL
