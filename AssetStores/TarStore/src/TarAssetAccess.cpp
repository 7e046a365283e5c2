// CTarAssetAccess (TarAssetAccess.h): names from the entry's path, data as
// a window onto the archive stream, dates from the host and the header.

#include "TarAssetAccess.h"

#include <cstring>
#include <new>

#include "InterfaceQueries.h"
#include "TarArchive.h"
#include "TarStoreErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

// Presents one archive entry as an asset. createAssetAccess copies the entry into the object once;
// the other methods only read those fields, except that knowSize fills in a missing size later.
// Names are cut from the raw bytes of the path and decoded last, in handOutDecoded, while data are
// served as a window onto the shared archive stream. The nested interface parts at the end forward
// to the methods of the same name.
ORVAN_BEGIN_INTERFACE_MAP(CTarAssetAccess, CBaseAssetAccess)
ORVAN_INTERFACE_PART(CTarAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CTarAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CTarAssetAccess, IID_ITarAssetAccess, ITarAssetAccess)
ORVAN_INTERFACE_PART(CTarAssetAccess, IID_IAssetFolderInAsset, IAssetFolderInAsset)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CTarAssetAccess, ITarAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CTarAssetAccess, IAssetFolderInAsset)

void CTarAssetAccess::OnFinalRelease() {
  m_archive = nullptr;
  CBaseAssetAccess::OnFinalRelease();
}

int CTarAssetAccess::createAssetAccess(IAssetAccess* host, IDataStream* archive, const tTarEntry& entry,
                                       tMultiByteEncoding encoding, IAssetAccess** out) {
  *out = nullptr;
  if (!host || !archive) return 0;
  CTarAssetAccess* const access = new (std::nothrow) CTarAssetAccess;
  if (!access) {
    tarStoreError(ktarErrOutOfMemory, __FILE__, __LINE__);
    return 0;
  }
  access->CBaseAssetAccess::initialize(host, 0);
  std::memcpy(access->m_header.bytes, entry.header.bytes, kTarBlockSize);
  access->m_path = entry.path;
  access->m_dataOffset = entry.dataOffset;
  access->m_size = entry.size;
  access->m_archive = archive;
  access->m_encoding = encoding;
  // The caller's reference comes from this query. The release after it gives up the one held since
  // creation, so a failed query leaves no object behind.
  const bool made = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return made ? 1 : 0;
}

bool CTarAssetAccess::getUStringFromPathname(const std::string& bytes, tMultiByteEncoding encoding, CXString* text) {
  // Asked without a buffer, the alias lookup serves only as a test of the encoding; `text` stays
  // untouched when it fails.
  if (!CXString::getEncodingAlias(encoding, nullptr, 0)) return false;
  text->setChars(bytes.data(), u32(bytes.size()), encoding);
  return true;
}

tResultCode CTarAssetAccess::handOutDecoded(const std::string& bytes, unsigned short** out) const {
  *out = nullptr;
  CXString text;
  // The text handed out is a new one that the caller disposes of, as decompressedName does with
  // uStringDispose.
  return getUStringFromPathname(bytes, m_encoding, &text) && text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

std::string CTarAssetAccess::lastComponent() const {
  // "docs/a.txt" gives "a.txt"; a path without a slash is returned whole.
  const size_t slash = m_path.rfind('/');
  return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

tResultCode CTarAssetAccess::getNameInContainer(unsigned short** name) { return handOutDecoded(lastComponent(), name); }

tResultCode CTarAssetAccess::getFolderInHost(unsigned short** folder) {
  const size_t slash = m_path.rfind('/');
  // "a/b/c.txt" gives "a/b". A file at the top level gives an empty text, not a failure.
  return handOutDecoded(slash == std::string::npos ? std::string() : m_path.substr(0, slash), folder);
}

tResultCode CTarAssetAccess::getFileNameExtension(unsigned short** extension) {
  const std::string last = lastComponent();
  // Searching the last component alone keeps a dot in a folder name from counting: "v1.2/readme"
  // has no extension, "x.tar.gz" has "gz".
  const size_t dot = last.rfind('.');
  return handOutDecoded(dot == std::string::npos ? std::string() : last.substr(dot + 1), extension);
}

bool CTarAssetAccess::knowSize() {
  if (m_size != kTarEntrySizeUnknown) return true;
  u64 size = 0;
  CuerSilentScope silent;
  // Asking the size decodes a compressed stream whole. The comparison keeps the unsigned
  // subtraction below from wrapping, and a failure leaves the size unknown, so the next call asks
  // again.
  if (m_archive->getSize(&size) != kcomSuccess || size < m_dataOffset) return false;
  m_size = size - m_dataOffset;
  return true;
}

tResultCode CTarAssetAccess::getDataStream(int mode, IDataStream** stream) {
  *stream = nullptr;
  if (mode != 0) return kcomNotImplemented;
  // knowSize must run first, since the window is made with m_size.
  return knowSize() && createSubStreamInstance(m_archive, m_dataOffset, m_size, stream) == kcomSuccess && *stream
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CTarAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  *created = 0;
  *modified = 0;
  if (!host() || host()->getAssetDates(created, modified) != kcomSuccess) return kcomFailure;
  u64 seconds = 0;
  // A header time of 0, which compressedFileEntry writes when it found no gzip time, leaves the
  // host's date standing.
  if (tarModificationTime(m_header, &seconds) && seconds >= 1 && seconds <= 0xFFFFFFFE) *modified = unsigned(seconds);
  return kcomSuccess;
}

tResultCode CTarAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  const CInterfacePtr<ITarAssetAccess> entry = partOf<ITarAssetAccess>(other, IID_ITarAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> inAsset = partOf<IAssetAccessInAsset>(other, IID_IAssetAccessInAsset);
  // A path of 5 bytes gets a buffer of 7: a path of 6 still fits and compares unequal, a longer
  // one is refused by getPathname and counts as different.
  std::string otherPath(m_path.size() + 2, '\0');
  if (!entry || !inAsset || !host() || entry->getPathname(otherPath.data(), int(otherPath.size())) != kcomSuccess ||
      std::strcmp(otherPath.c_str(), m_path.c_str()) != 0) {
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> otherHost;
  int sameHost = 0;
  // The hosts compare themselves, so for an archive inside an archive this check climbs one level
  // at a time.
  if (inAsset->getHostAssetAccess(&otherHost) == kcomSuccess && otherHost &&
      host()->isSameAsset(otherHost, &sameHost) == kcomSuccess && sameHost) {
    *same = 1;
  }
  return kcomSuccess;
}

tResultCode CTarAssetAccess::getPathname(char* buffer, int size) {
  // The terminating null needs room too: a path of 5 bytes takes a buffer of 6. Nothing is ever
  // truncated.
  if (!buffer || size <= 0 || m_path.size() >= size_t(size)) return kcomFailure;
  std::memcpy(buffer, m_path.c_str(), m_path.size() + 1);
  return kcomSuccess;
}

tResultCode CTarAssetAccess::getStreamSize(u64* size) {
  *size = 0;
  if (!knowSize()) return kcomFailure;
  *size = m_size;
  return kcomSuccess;
}

tResultCode CTarAssetAccess::XITarAssetAccess::getPathname(char* buffer, int size) {
  ORVAN_METHOD_PROLOGUE(CTarAssetAccess, ITarAssetAccess);
  return pThis->getPathname(buffer, size);
}
tResultCode CTarAssetAccess::XIAssetFolderInAsset::getFolderInHost(unsigned short** folder) {
  ORVAN_METHOD_PROLOGUE(CTarAssetAccess, IAssetFolderInAsset);
  return pThis->getFolderInHost(folder);
}
tResultCode CTarAssetAccess::XITarAssetAccess::getStreamSize(u64* size) {
  ORVAN_METHOD_PROLOGUE(CTarAssetAccess, ITarAssetAccess);
  return pThis->getStreamSize(size);
}
