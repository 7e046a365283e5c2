// The asset wrappers (MultiTypeAsset.h).

#include "assetstoremgr/MultiTypeAsset.h"

#include <algorithm>

#include "AssetLeadingBytes.h"
#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "utlMacTypes.h"

namespace {

// A new sub-stream over the whole of `shared`.
tResultCode subStreamOf(IDataStream* shared, IDataStream** stream) {
  // The size is asked for on each call, so a sub-stream covers byte 0 up to the length the shared
  // stream has at that moment; data added later lies outside it.
  u64 size = 0;
  const tResultCode sized = shared->getSize(&size);
  return comFailed(sized) ? sized : createSubStreamInstance(shared, 0, size, stream);
}

// A wrapper of type tWrapper over the given values, handed out as
// IAssetAccess; error 1000 when it cannot be made.
template <class tWrapper, class... tArguments>
int newWrapper(IAssetAccess** wrapped, tArguments... arguments) {
  // A new object starts with its creator's reference. The query adds the caller's and the release
  // below gives the creator's back, so a failed query destroys the object and a good one leaves it
  // to the caller alone. `initialize` runs before the query, so nobody is handed a wrapper without
  // its asset.
  tWrapper* const made = new (std::nothrow) tWrapper;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  made->initialize(arguments...);
  const int handed = succeeded(made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(wrapped)));
  made->ExternalRelease();
  return handed;
}

// A code of a Macintosh file: four characters.
bool isMacCode(const CXString& code) { return code.length() == 4; }

}  // namespace

// The map lists only what the wrapper answers as itself; queryInterface turns to the wrapped
// access for the rest.
ORVAN_BEGIN_INTERFACE_MAP(CSingleTypeAsset, COrvanTarget)
ORVAN_INTERFACE_PART(CSingleTypeAsset, IID_IAssetAccess, IAssetAccess)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CSingleTypeAsset, IAssetAccess, queryInterface)

int CSingleTypeAsset::newObject(IAssetAccess* asset, unsigned bufferSize, IAssetAccess** wrapped) {
  return newWrapper<CSingleTypeAsset>(wrapped, asset, bufferSize);
}

CSingleTypeAsset::CSingleTypeAsset() : CGDBObject("CSingleTypeAsset") { increaseModuleUsage(__FILE__, __LINE__); }

CSingleTypeAsset::~CSingleTypeAsset() { decreaseModuleUsage(__FILE__, __LINE__); }

void CSingleTypeAsset::initialize(IAssetAccess* asset, unsigned bufferSize) {
  m_asset = asset;
  m_bufferSize = bufferSize;
}

// Lets go of the stream before the access it was opened from, and of both before the base class
// ends the object.
void CSingleTypeAsset::OnFinalRelease() {
  m_sharedStream = nullptr;
  m_asset = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CSingleTypeAsset::queryInterface(const _GUID& iid, void** out) {
  // Passing this one on would hand out the wrapped access, whose getDataStream knows nothing of
  // the shared stream.
  if (iid == IID_IAssetAccess) return ExternalQueryInterface(iid, out);
  return m_asset->QueryInterface(iid, out);
}

tResultCode CSingleTypeAsset::getDataStream(int mode, IDataStream** stream) {
  if (mode != 0) return m_asset->getDataStream(mode, stream);
  // Once opened, this stream stays open until the last release, however many sub-streams come and
  // go. Three readers in mode 0 cost one open of the wrapped access and three sub-streams.
  if (!m_sharedStream) {
    const tResultCode opened = m_asset->getDataStream(0, &m_sharedStream);
    if (comFailed(opened)) return opened;
  }
  return subStreamOf(m_sharedStream, stream);
}

// Every other operation is the wrapped access's, or the presented one's.
#define ASSET_WRAPPER_PASS(Class, member, name, parameters, arguments) \
  tResultCode Class::XIAssetAccess::name parameters {                  \
    ORVAN_METHOD_PROLOGUE(Class, IAssetAccess);                        \
    return pThis->member->name arguments;                              \
  }
// Defines the operations both wrappers treat alike. getDataStream is the one that goes to the
// wrapper's own method instead of `member`, since sharing happens there. getMacFileInfo is left
// out because the two classes differ in it: one passes it on, the other works the codes out
// itself. An operation added to the interface needs an entry here or a definition for each class.
#define ASSET_WRAPPER_PASS_ALL(Class, member)                                                            \
  ASSET_WRAPPER_PASS(Class, member, getNameInContainer, (unsigned short** name), (name))                 \
  ASSET_WRAPPER_PASS(Class, member, getFileNameExtension, (unsigned short** extension), (extension))     \
  ASSET_WRAPPER_PASS(Class, member, deleteAsset, (), ())                                                 \
  ASSET_WRAPPER_PASS(Class, member, getContainer, (IAssetAccess * *container), (container))              \
  ASSET_WRAPPER_PASS(Class, member, openAssetParser, (IAssetParser * *parser), (parser))                 \
  ASSET_WRAPPER_PASS(Class, member, createRelatedAsset,                                                  \
                     (_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** related),     \
                     (relation, interactive, model, related))                                            \
  ASSET_WRAPPER_PASS(Class, member, isSameAsset, (IAssetAccess * other, int* same), (other, same))       \
  ASSET_WRAPPER_PASS(Class, member, copyFrom, (IAssetAccess * source), (source))                         \
  ASSET_WRAPPER_PASS(Class, member, getRsrcStream, (int mode, IDataStream** stream), (mode, stream))     \
  ASSET_WRAPPER_PASS(Class, member, getAssetDates, (unsigned int* created, unsigned int* modified),      \
                     (created, modified))                                                                \
  ASSET_WRAPPER_PASS(Class, member, showInContainer, (), ())                                             \
  ASSET_WRAPPER_PASS(Class, member, findRelatedAssetByName,                                              \
                     (_GUID relation, unsigned short* name, IAssetAccess* hint, IAssetAccess** related), \
                     (relation, name, hint, related))                                                    \
  int Class::XIAssetAccess::hasDataStream() {                                                            \
    ORVAN_METHOD_PROLOGUE(Class, IAssetAccess);                                                          \
    return pThis->member->hasDataStream();                                                               \
  }                                                                                                      \
  tResultCode Class::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {                      \
    ORVAN_METHOD_PROLOGUE(Class, IAssetAccess);                                                          \
    return pThis->getDataStream(mode, stream);                                                           \
  }
ASSET_WRAPPER_PASS_ALL(CSingleTypeAsset, m_asset)
ASSET_WRAPPER_PASS(CSingleTypeAsset, m_asset, getMacFileInfo, (unsigned short** type, unsigned short** creator),
                   (type, creator))
ASSET_WRAPPER_PASS_ALL(CMultiTypeAsset, m_primary)
#undef ASSET_WRAPPER_PASS_ALL
#undef ASSET_WRAPPER_PASS

ORVAN_BEGIN_INTERFACE_MAP(CMultiTypeAsset, COrvanTarget)
ORVAN_INTERFACE_PART(CMultiTypeAsset, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CMultiTypeAsset, IID_IMultiTypeAsset, IMultiTypeAsset)
ORVAN_INTERFACE_PART(CMultiTypeAsset, IID_IAssetLeadingBytes, IAssetLeadingBytes)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiTypeAsset, IAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiTypeAsset, IMultiTypeAsset, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiTypeAsset, IAssetLeadingBytes, queryInterface)

int CMultiTypeAsset::newObject(IAssetAccess* primary, IAssetAccess* original, IAssetStoreMgr* manager,
                               IAssetAccess** out) {
  return newWrapper<CMultiTypeAsset>(out, primary, original, manager);
}

CMultiTypeAsset::CMultiTypeAsset() : CGDBObject("CMultiTypeAsset") { increaseModuleUsage(__FILE__, __LINE__); }

CMultiTypeAsset::~CMultiTypeAsset() { decreaseModuleUsage(__FILE__, __LINE__); }

// `original` may be the same access as `primary`; existingInterface tests for that so as not to
// ask one object twice.
void CMultiTypeAsset::initialize(IAssetAccess* primary, IAssetAccess* original, IAssetStoreMgr* manager) {
  m_primary = primary;
  m_original = original;
  m_manager = manager;
}

// Order matters: the shared stream is closed first, then each temporary copy is deleted while the
// wrapper still holds it, and only then are the references dropped. A path or an interface that
// came from a copy is therefore of use only as long as this wrapper lives.
void CMultiTypeAsset::OnFinalRelease() {
  m_sharedStream = nullptr;
  for (const CInterfacePtr<IAssetAccess>& copy : m_otherTypes) copy->deleteAsset();
  m_otherTypes.clear();
  m_manager = nullptr;
  m_original = nullptr;
  m_primary = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CMultiTypeAsset::queryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // These are answered from the map before the primary is asked, because the primary may offer the
  // same interfaces and its answer would lead callers past the wrapper.
  if (iid == IID_IUnknown || iid == IID_IAssetAccess || iid == IID_IMultiTypeAsset || iid == IID_IAssetLeadingBytes) {
    return ExternalQueryInterface(iid, out);
  }
  // The cheap sources come first. A question they cannot answer reaches getAsOtherType, so a plain
  // QueryInterface may make a temporary copy of the asset.
  if (succeeded(existingInterface(iid, out)) || succeeded(getAsOtherType(iid, out))) return kcomSuccess;
  return kcomNoInterface;
}

tResultCode CMultiTypeAsset::existingInterface(const _GUID& iid, void** out) {
  if (!m_primary) return kcomNoInterface;
  if (succeeded(m_primary->QueryInterface(iid, out))) {
    // The caller can now work on the primary directly, without the wrapper seeing it. Dropping the
    // stream and the kept bytes makes the next read start from the asset's present data.
    closeCachedDataStream();
    return kcomSuccess;
  }
  CInterfacePtr<INativeFileAssetAccess> native;
  CInterfacePtr<IAssetAccess> file;
  // A primary that does not answer the POSIX file interface itself may still stand on a native
  // file; the file access behind it is then asked, which saves a temporary copy.
  if (iid == IID_IUnixFileAssetAccess && interfaceOf(m_primary, IID_INativeFileAssetAccess, &native) &&
      succeeded(native->getFileAssetAccess(&file)) && file && succeeded(file->QueryInterface(iid, out))) {
    closeCachedDataStream();
    return kcomSuccess;
  }
  // The original and the copies are separate from the asset the shared stream reads, so their
  // answers leave that stream open.
  if (m_original && m_original != m_primary && succeeded(m_original->QueryInterface(iid, out))) return kcomSuccess;
  for (const CInterfacePtr<IAssetAccess>& copy : m_otherTypes) {
    if (succeeded(copy->QueryInterface(iid, out))) return kcomSuccess;
  }
  return kcomNoInterface;
}

CInterfacePtr<IMultiTypeAsset> CMultiTypeAsset::innerWrapper() const {
  CInterfacePtr<IMultiTypeAsset> inner;
  if (m_primary) interfaceOf(m_primary, IID_IMultiTypeAsset, &inner);
  return inner;
}

// Tries the sources in order: an inner wrapper, what exists already, then a new temporary copy.
// Wrappers can be nested, and asking the inner one first lets a copy be made and kept there, where
// each outer layer finds it again. An inner refusal is not final, as this wrapper has its own
// original, copies and manager. The wrapper's own interfaces are not considered: IID_IAssetAccess
// asked for here yields an access from beneath it.
tResultCode CMultiTypeAsset::getAsOtherType(const _GUID& iid, void** out) {
  if (!m_primary) return kcomFailure;
  if (const CInterfacePtr<IMultiTypeAsset> inner = innerWrapper()) {
    if (succeeded(inner->getAsOtherType(iid, out))) return kcomSuccess;
  }
  if (succeeded(existingInterface(iid, out))) return kcomSuccess;
  // A refusal is remembered for the wrapper's whole life. If ten filters ask for an interface that
  // no store makes, the first question goes to the manager and the other nine end here.
  if (!m_manager || std::find(m_typesNoStoreMakes.begin(), m_typesNoStoreMakes.end(), iid) != m_typesNoStoreMakes.end()) {
    return kcomFailure;
  }
  CInterfacePtr<IAssetAccess> copy;
  {
    // Having no store for an interface is an ordinary answer here, so the attempt runs silently
    // and the caller just gets a failure code.
    CuerSilentScope silent;
    if (comFailed(m_manager->createTempAssetAccessCopy(m_primary, iid, &copy)) || !copy) {
      m_typesNoStoreMakes.push_back(iid);
      return kcomFailure;
    }
  }
  // Kept before it is queried, so OnFinalRelease deletes the copy whatever the query says, and
  // later questions for other interfaces can be answered from it.
  m_otherTypes.push_back(copy);
  return succeeded(copy->QueryInterface(iid, out)) ? kcomSuccess : kcomFailure;
}

tResultCode CMultiTypeAsset::getAsFileType(IAssetAccess** file, osFileSpec* path) {
  if (!m_primary) return kcomFailure;
  // The inner wrapper's answer is final here, unlike in getAsOtherType.
  if (const CInterfacePtr<IMultiTypeAsset> inner = innerWrapper()) return inner->getAsFileType(file, path);
  CInterfacePtr<IUnixFileAssetAccess> unixFile;
  unsigned short* pathname = nullptr;
  // When neither the primary nor the original is a file, this makes a temporary copy that is one.
  // `path` and `file` then both describe that copy, not the primary.
  if (comFailed(getAsOtherType(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&unixFile))) ||
      comFailed(unixFile->getPathname(&pathname)) || !pathname) {
    return kcomFailure;
  }
  *path = osFileSpec(CXString(pathname));
  // The pathname was allocated for this call; `path` has been built from it, so it can go before
  // the last query.
  uStringDispose(pathname);
  return unixFile->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(file));
}

tResultCode CMultiTypeAsset::getOriginalAsset(IAssetAccess** original) {
  if (!m_original) return kcomFailure;
  // The pointer is handed out raw, so the caller gets a reference of its own and must release it.
  m_original->AddRef();
  *original = m_original;
  return kcomSuccess;
}

tResultCode CMultiTypeAsset::getDataStream(int mode, IDataStream** stream) {
  // A writer may change the first bytes, so they are read again the next time they are wanted.
  if (mode != 0) m_leadingRead = false;
  // One stream is kept for one mode. Calls with modes 0, 0, 1, 0 open the primary three times:
  // only the second call finds a stream it can share. The old stream is let go before the new one
  // is opened, so the wrapper does not itself hold the asset open in two modes.
  if (!m_sharedStream || m_sharedMode != mode) {
    m_sharedStream = nullptr;
    m_sharedMode = mode;
    const tResultCode opened = m_primary->getDataStream(mode, &m_sharedStream);
    if (comFailed(opened)) return opened;
  }
  return subStreamOf(m_sharedStream, stream);
}

tResultCode CMultiTypeAsset::readLeadingBytes(void* buffer, u64 size, u64* got) {
  *got = 0;
  // A run longer than the kept part goes straight from the stream to the caller's buffer and
  // leaves the kept bytes as they are.
  if (size > kAssetLeadingBytesKept || !m_leadingRead) {
    CInterfacePtr<IDataStream> stream;
    const tResultCode opened = getDataStream(0, &stream);
    if (comFailed(opened)) return opened;
    if (size > kAssetLeadingBytesKept) return readStreamLeadingBytes(stream, buffer, size, got);
    m_leading.resize(kAssetLeadingBytesKept);
    u64 kept = 0;
    if (comFailed(readStreamLeadingBytes(stream, m_leading.data(), m_leading.size(), &kept))) return kcomFailure;
    // A short asset gives fewer bytes than asked for, and the vector shrinks to what came. With 10
    // bytes of data and a request for 16 within the kept limit, `got` is 10 and the call succeeds,
    // so callers must look at `got`. The flag is set last: after a failed read the next call tries
    // again.
    m_leading.resize(kept);
    m_leadingRead = true;
  }
  *got = std::min(size, u64(m_leading.size()));
  std::copy_n(m_leading.begin(), *got, static_cast<u8*>(buffer));
  return kcomSuccess;
}

// Drops the wrapper's own hold on the stream. The flag must fall with it, or the format tests
// would go on seeing the earlier bytes.
void CMultiTypeAsset::closeCachedDataStream() {
  m_sharedStream = nullptr;
  m_leadingRead = false;
}

tResultCode CMultiTypeAsset::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  // Type and creator are settled separately, each kept once it has four characters. If the primary
  // gives the type "TIFF" and no creator, the type stands and only the creator is looked up by
  // extension below.
  if (!isMacCode(m_macType) || !isMacCode(m_macCreator)) {
    unsigned short* primaryType = nullptr;
    unsigned short* primaryCreator = nullptr;
    if (succeeded(m_primary->getMacFileInfo(&primaryType, &primaryCreator))) {
      if (primaryType && isMacCode(CXString(primaryType))) m_macType = CXString(primaryType);
      if (primaryCreator && isMacCode(CXString(primaryCreator))) m_macCreator = CXString(primaryCreator);
    }
    uStringDispose(primaryType);
    uStringDispose(primaryCreator);
  }
  if (!isMacCode(m_macType) || !isMacCode(m_macCreator)) {
    unsigned short* extension = nullptr;
    CXString mappedType;
    CXString mappedCreator;
    if (succeeded(m_primary->getFileNameExtension(&extension)) && extension &&
        utlGetMacTypeAndCreator(CXString(), CXString(extension), &mappedType, &mappedCreator)) {
      // Fills only the code still missing, so a code from the primary outranks one derived from
      // the extension.
      if (!isMacCode(m_macType) && isMacCode(mappedType)) m_macType = mappedType;
      if (!isMacCode(m_macCreator) && isMacCode(mappedCreator)) m_macCreator = mappedCreator;
    }
    uStringDispose(extension);
  }
  // The placeholder is not stored in the members: it has four characters itself and would pass for
  // a known code, ending the search on later calls.
  const CXString unknown("????");
  const CXString& giveType = isMacCode(m_macType) ? m_macType : unknown;
  const CXString& giveCreator = isMacCode(m_macCreator) ? m_macCreator : unknown;
  if (!giveType.getNewUString(type)) return kcomFailure;
  // The caller gets both strings or neither; the first is freed when the second cannot be made.
  if (!giveCreator.getNewUString(creator)) {
    uStringDispose(*type);
    *type = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CMultiTypeAsset::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  ORVAN_METHOD_PROLOGUE(CMultiTypeAsset, IAssetAccess);
  return pThis->getMacFileInfo(type, creator);
}

// The methods of the interface parts find the object they belong to and call its method of the
// same name, so the behaviour is defined once, above.
tResultCode CMultiTypeAsset::XIMultiTypeAsset::getOriginalAsset(IAssetAccess** original) {
  ORVAN_METHOD_PROLOGUE(CMultiTypeAsset, IMultiTypeAsset);
  return pThis->getOriginalAsset(original);
}
tResultCode CMultiTypeAsset::XIMultiTypeAsset::getAsFileType(IAssetAccess** file, osFileSpec* path) {
  ORVAN_METHOD_PROLOGUE(CMultiTypeAsset, IMultiTypeAsset);
  return pThis->getAsFileType(file, path);
}
tResultCode CMultiTypeAsset::XIMultiTypeAsset::getAsOtherType(const _GUID& iid, void** out) {
  ORVAN_METHOD_PROLOGUE(CMultiTypeAsset, IMultiTypeAsset);
  return pThis->getAsOtherType(iid, out);
}
tResultCode CMultiTypeAsset::XIMultiTypeAsset::closeCachedDataStream() {
  ORVAN_METHOD_PROLOGUE(CMultiTypeAsset, IMultiTypeAsset);
  pThis->closeCachedDataStream();
  return kcomSuccess;
}
tResultCode CMultiTypeAsset::XIAssetLeadingBytes::readLeadingBytes(void* buffer, u64 size, u64* got) {
  ORVAN_METHOD_PROLOGUE(CMultiTypeAsset, IAssetLeadingBytes);
  return pThis->readLeadingBytes(buffer, size, got);
}
