// CUnixFileAssetRef (UnixFileAssetRef.h): the reference pack of a POSIX
// file, through the base library's packs and their stream form
// (CPackUtils), resolved to a CUnixFileAssetAccess.

#include "UnixFileAssetRef.h"

#include <unistd.h>

#include <cstring>
#include <new>

#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IAssetStore.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "UnixFileAssetAccess.h"
#include "UnixFilePathText.h"
#include "ospAppFolders.h"
#include "updProductInfo.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "uStringUtils.h"

namespace {

// Describes one file as a record pack and later turns that pack back into a file access. A path is
// set by building a whole new pack, and loading reads one from a stream; either way m_pack is
// replaced only once the new pack is complete. Saving, display and resolving then work from m_pack
// alone. An 8-bit path is kept twice, as exact bytes for resolving and as text for display, while
// a UTF-16 path is kept as text only, and getAccess chooses its route by which of the two it
// finds.
constexpr int kOutOfMemory = 1000;
constexpr unsigned kLabelString = 103;
constexpr unsigned kHostNameBufferSize = 1024;
// At most 1023 bytes of path and the terminator.
constexpr unsigned kUnixPathBufferSize = 1024;

constexpr u32 kServerKey = "Srvr"_4cc;
constexpr u32 kUserKey = "User"_4cc;
constexpr u32 kUnixKey = "Unix"_4cc;
constexpr u32 kServerAssetKey = "IsSA"_4cc;
constexpr u32 kLocalKey = "Locl"_4cc;
constexpr u32 kTextType = "text"_4cc;

// The store's own error for a reference that cannot be saved or loaded, in
// place of the pack layer's, which says nothing of the file.
tResultCode referenceError() {
  // The reset must come first: done after the next call, it would wipe out the error just
  // recorded.
  uerResetError();
  return unixModuleError(kUnixFileErrorNotFound);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CUnixFileAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CUnixFileAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CUnixFileAssetRef, IID_IUnixFileAssetRef, IUnixFileAssetRef)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetRef, IAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetRef, IUnixFileAssetRef)

CUnixFileAssetRef::CUnixFileAssetRef(IOptions* options, CFileSharingInfo* sharing)
    : m_options(options), m_sharing(sharing) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CUnixFileAssetRef::~CUnixFileAssetRef() {
  // The reference owns its pack. The pointer is still null here when no path was ever set or
  // loaded.
  upkDispose(m_pack);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CUnixFileAssetRef::OnFinalRelease() {
  m_options = nullptr;
  COrvanTarget::OnFinalRelease();
}

int getHostName(CXString* name) {
  char host[kHostNameBufferSize];
  if (gethostname(host, sizeof host) != 0) return 0;
  // POSIX leaves open whether a name cut to fit the buffer is terminated, so the last byte is
  // forced to zero before the text is read as a C string.
  host[sizeof host - 1] = 0;
  *name = CXString(host);
  return 1;
}

int createUnixRefPack(const CXString* user, const char* unixPath, const CXString& text, unsigned char*** out) {
  *out = nullptr;
  CXString host;
  if (!getHostName(&host)) return 0;
  unsigned char** pack = nullptr;
  // The chain stops at the first item that cannot be stored, and the half-filled pack is then
  // disposed of, so the caller gets a complete pack or null. The path bytes go in without their
  // terminator: "/a/b" is stored as 4 bytes, and unixPath has to add the zero again.
  const bool built = upkNewRec(&pack) && upkRecPutCXString(pack, kServerKey, host) &&
                     (!user || upkRecPutCXString(pack, kUserKey, *user)) &&
                     (!unixPath || upkRecPutPtr(pack, kUnixKey, kTextType, unixPath, u32(std::strlen(unixPath)))) &&
                     upkRecPutCXString(pack, kLocalKey, text);
  if (!built) {
    upkDispose(pack);
    return 0;
  }
  *out = pack;
  return 1;
}

tResultCode CUnixFileAssetRef::replacePack(const char* unixPath, const CXString& text) {
  unsigned char** pack = nullptr;
  // The new pack is built before the old one is disposed of, which is what lets a failure leave
  // the reference as it was. No user is passed, so packs made here carry no "User" item.
  if (!createUnixRefPack(nullptr, unixPath, text, &pack)) return kcomFailure;
  upkDispose(m_pack);
  m_pack = pack;
  return kcomSuccess;
}

tResultCode CUnixFileAssetRef::setPathname(const char* path) { return replacePack(path, CXString(path)); }

tResultCode CUnixFileAssetRef::setPathname(const unsigned short* path) {
  // Without a "Unix" item, getAccess later hands the "Locl" text to the access's UTF-16
  // setPathname.
  return replacePack(nullptr, CXString(path));
}

tResultCode CUnixFileAssetRef::getPathname(unsigned short** path) {
  *path = nullptr;
  if (!m_pack) return unixBaseError(kUnixFileErrorEmptyReference);
  return upkRecGetUString(m_pack, kLocalKey, path) ? kcomSuccess : kcomFailure;
}

tResultCode CUnixFileAssetRef::saveToStream(IDataStream* stream) {
  if (!m_pack || !stream || !CPackUtils::writePackToDataStream(m_pack, stream)) return referenceError();
  return kcomSuccess;
}

tResultCode CUnixFileAssetRef::loadFromStream(IDataStream* stream) {
  unsigned char** pack = nullptr;
  // Reading goes into a local pointer, so a stream that fails halfway leaves the present pack in
  // use.
  if (!stream || !CPackUtils::readPackFromDataStream(stream, &pack)) return referenceError();
  upkDispose(m_pack);
  m_pack = pack;
  return kcomSuccess;
}

tResultCode CUnixFileAssetRef::getDisplayString(unsigned short** label, unsigned short** text) {
  *label = nullptr;
  *text = nullptr;
  if (!m_pack) return unixBaseError(kUnixFileErrorEmptyReference);
  CXString path;
  if (!upkRecGetCXString(m_pack, kLocalKey, &path)) return kcomFailure;
  CXString display;
  unsigned char hasServer = 0;
  // A pack without a host name is still shown, as the bare path. With host "alpha" and path "/a/b"
  // the text is "alpha:/a/b".
  if (upkRecHasKey(m_pack, kServerKey, &hasServer) && hasServer && upkRecGetCXString(m_pack, kServerKey, &display)) {
    display += ":";
  }
  display += path;
  CXString labelText;
  labelText.loadRsrc(getModuleRsrcFile(), kLabelString, 0);
  if (!labelText.getNewUString(label)) return kcomFailure;
  // The caller gets both strings or neither: if the second cannot be made, the first is freed and
  // its output cleared.
  if (!display.getNewUString(text)) {
    uStringDispose(*label);
    *label = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

// REQUIRES: m_pack is not null. `length` goes in as the room for text, 1023 for a 1024-byte
// buffer, and comes back as the item's length. Testing it against `size` before the terminator is
// written keeps that write inside the buffer.
bool CUnixFileAssetRef::unixPath(char* buffer, unsigned size) {
  u32 type = 0;
  u32 length = size - 1;
  if (!upkRecGetPtr(m_pack, kUnixKey, &type, buffer, &length) || type != kTextType || length >= size) return false;
  buffer[length] = 0;
  // A zero byte inside the item would silently shorten the path: the 3 bytes "a", 0, "b" have a
  // strlen of 1, not 3, and are refused.
  return std::strlen(buffer) == length;
}

// Only a name inside the assets folder is looked for there: "." and ".."
// would leave it.
tResultCode CUnixFileAssetRef::getServerAsset(const CXString& name, CUnixFileAssetAccess* access) {
  unsigned char marked = 0;
  unsigned char hasMark = 0;
  CXString path;
  // The mark has to be present and also true. The assets folder is asked for last, once the name,
  // the process and the mark have all passed. `name` must be a single path component, as getAccess
  // passes it, because it is appended as it stands.
  if (name.isEmpty() || name == CXString(".") || name == CXString("..") || !updProductIsServerSide() ||
      !upkRecHasKey(m_pack, kServerAssetKey, &hasMark) || !hasMark ||
      !upkRecGetBool(m_pack, kServerAssetKey, &marked) || !marked || !ospGetAssetsDir(&path)) {
    return kcomFailure;
  }
  if (!path.endsWith(CXString("/"), kStringCompareExact)) path += CXString("/");
  path += name;
  return access->setPathname(path.getUCharPtrReadOnlyTerminated());
}

// A "Unix" item that is too long, not text or holds a NUL byte fails to
// resolve: an access without a path would let the caller work on a file
// that does not exist as if the reference had resolved. A path that is gone
// may still name a server asset, by its last component.
tResultCode CUnixFileAssetRef::getAccess(IAssetAccess** out) {
  *out = nullptr;
  if (!m_pack) return unixBaseError(kUnixFileErrorEmptyReference);
  CUnixFileAssetAccess* const access = new (std::nothrow) CUnixFileAssetAccess(m_options, 0, m_sharing);
  if (!access) return unixBaseError(kOutOfMemory);
  tResultCode result = kcomFailure;
  CXString text;
  unsigned char hasUnix = 0;
  // When a "Unix" item exists it alone decides; an unusable one does not fall back to the "Locl"
  // text.
  if (upkRecHasKey(m_pack, kUnixKey, &hasUnix) && hasUnix) {
    char path[kUnixPathBufferSize];
    if (!unixPath(path, sizeof path)) {
      // `text` stays empty here, which also keeps a malformed item from being tried as a server
      // asset below.
      result = unixModuleError(kUnixFileErrorNotFound);
    } else if ((result = access->setPathname(path)) != kcomSuccess) {
      text = CXString(path);
    }
  } else {
    // Starts as null so that the dispose below fits both outcomes. If the item cannot be read,
    // `result` keeps its initial failure.
    unsigned short* path = nullptr;
    if (upkRecGetUString(m_pack, kLocalKey, &path) && (result = access->setPathname(path)) != kcomSuccess) {
      text = CXString(path);
    }
    uStringDispose(path);
  }
  if (result != kcomSuccess && !text.isEmpty()) {
    // For "/x/y.tif" the last slash is at 2, so the name starts at 3 and runs for 8 - 3 = 5
    // characters, "y.tif". A "Unix" path without a slash is taken whole from 0; a "Locl" text
    // without one is not tried.
    const int32 slash = text.lastIndexOf('/');
    const u32 start = u32(slash + 1);
    if (slash >= 0 || hasUnix) {
      // The second attempt runs silently and its failure is discarded, so the caller sees why the
      // stored path failed and not why the assets folder did not help.
      const tResultCode failure = result;
      CuerSilentScope silent;
      result = getServerAsset(text.substring(start, text.length() - start), access);
      if (result != kcomSuccess) result = failure;
    }
  }
  // The query gives the caller a reference of its own; the release after it drops the one held
  // since construction. On failure that release is what gets rid of the access.
  if (result == kcomSuccess) result = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  access->ExternalRelease();
  return result;
}

// Comparison is not offered, and the output is left unwritten, so a caller must look at the result
// code before using it.
tResultCode CUnixFileAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode CUnixFileAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_PosixFileStore;
  return kcomSuccess;
}
tResultCode CUnixFileAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode CUnixFileAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode CUnixFileAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
// The flags and the hint are ignored: resolving depends on the pack and the options given at
// construction.
tResultCode CUnixFileAssetRef::XIAssetRef::getAccess(int, IAssetAccess*, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetRef, IAssetRef);
  return pThis->getAccess(access);
}
tResultCode CUnixFileAssetRef::XIUnixFileAssetRef::getPathname(unsigned short** path) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetRef, IUnixFileAssetRef);
  return pThis->getPathname(path);
}
// Takes the UTF-16 route, so a "Unix" item from an earlier 8-bit path disappears with the old
// pack.
tResultCode CUnixFileAssetRef::XIUnixFileAssetRef::setPathname(unsigned short* path) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetRef, IUnixFileAssetRef);
  return pThis->setPathname(static_cast<const unsigned short*>(path));
}
