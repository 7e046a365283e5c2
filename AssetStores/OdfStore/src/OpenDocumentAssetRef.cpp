// COpenDocumentAssetRef (OpenDocumentAssetRef.h): the reference pack
// through the base library's packs and their stream form (CPackUtils),
// resolved through the ZIP store's package interface.

#include "OpenDocumentAssetRef.h"

#include <new>
#include <string>
#include <vector>

#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IOpenDocumentAssetAccess.h"
#include "IZipAssetAccess.h"
#include "ModuleIdentity.h"
#include "OdfModuleStrings.h"
#include "OpenDocumentAssetAccess.h"
#include "OpenDocumentAssetStore.h"
#include "OpenDocumentObjects.h"
#include "OpenDocumentUtils.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr u32 kPathKey = "ODUP"_4cc;
constexpr u32 kObjectIDKey = "ODID"_4cc;
constexpr u32 kNameKey = "ODPN"_4cc;
constexpr u32 kUTF8PathKey = "ZIPC"_4cc;
constexpr u32 kBytesType = "Byte"_4cc;
constexpr int kNoReferenceSource = 51012;
constexpr u16 kNoName[] = {0};

// A null pack has no keys, so the getters can be called on a reference that has not been filled
// yet.
bool hasKey(unsigned char** pack, u32 key) {
  unsigned char has = 0;
  return pack && upkRecHasKey(pack, key, &has) && has;
}

bool isReference(unsigned char** pack) { return hasKey(pack, kPathKey) || hasKey(pack, kUTF8PathKey); }

// The bytes decoded as UTF-8, only when they are UTF-8: the decoder takes
// any bytes, so a path is accepted when it encodes back to the same bytes.
bool decodeUTF8(const std::string& bytes, CXString* text) {
  // A lone byte 0xFF shows the check at work: it never occurs in UTF-8, so whatever the decoder
  // makes of it cannot encode back to 0xFF, and the path is refused. The caller's text is written
  // only after the comparison, so a refusal leaves it alone.
  CXString decoded;
  decoded.setChars(bytes.data(), u32(bytes.size()), "UTF-8");
  if (decoded.getUTF8String() != bytes) return false;
  *text = decoded;
  return true;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COpenDocumentAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(COpenDocumentAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COpenDocumentAssetRef, IAssetRef)

COpenDocumentAssetRef::COpenDocumentAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

COpenDocumentAssetRef::~COpenDocumentAssetRef() { decreaseModuleUsage(__FILE__, __LINE__); }

// The pack is owned by this object and freed here, together with its hold on the ZIP store, before
// the base class finishes the release.
void COpenDocumentAssetRef::OnFinalRelease() {
  upkDispose(m_pack);
  m_pack = nullptr;
  m_zip = nullptr;
  COrvanTarget::OnFinalRelease();
}

// ---- Making a reference

template <class Init>
int COpenDocumentAssetRef::create(IODFAssetStore* zip, const Init& init, IAssetRef** out) {
  // The result is cleared before anything can fail, so a caller that gets 0 finds null there. A
  // null result pointer is refused before an object is made.
  if (!out) return 0;
  *out = nullptr;
  COpenDocumentAssetRef* const ref = new (std::nothrow) COpenDocumentAssetRef;
  if (!ref) {
    odfOutOfMemory();
    return 0;
  }
  // The new object starts with one reference held by this function. A successful query adds the
  // caller's, and the release below drops the first. When init or the query fails, that same
  // release ends the object, so there is no separate clean-up path.
  bool made = init(ref);
  if (made) {
    ref->m_zip = zip;
    made = ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  }
  ref->ExternalRelease();
  return made ? 1 : 0;
}

// A picture is looked for before a stream, so a source that offers both interfaces is recorded as
// a picture and its stream is not read.
int COpenDocumentAssetRef::createAssetRef(IODFAssetStore* zip, IUnknown* source, IAssetRef** out) {
  CInterfacePtr<IOpenDocumentAssetAccess> picture;
  CInterfacePtr<IDataStream> stream;
  if (zip && source &&
      source->QueryInterface(IID_IOpenDocumentAssetAccess, reinterpret_cast<void**>(&picture)) == kcomSuccess) {
    return create(zip, [&](COpenDocumentAssetRef* ref) { return ref->initializeFromPicture(source); }, out);
  }
  if (zip && source && source->QueryInterface(IID_IDataStream, reinterpret_cast<void**>(&stream)) == kcomSuccess) {
    // The cast selects the overload that takes a stream instead of this one.
    return createAssetRef(zip, static_cast<IDataStream*>(stream), out);
  }
  if (out) *out = nullptr;
  uerNoError(kNoReferenceSource);
  return 0;
}

int COpenDocumentAssetRef::createAssetRef(IODFAssetStore* zip, IDataStream* stream, IAssetRef** out) {
  if (!zip || !stream) {
    if (out) *out = nullptr;
    uerNoError(kNoReferenceSource);
    return 0;
  }
  return create(zip, [&](COpenDocumentAssetRef* ref) { return ref->loadFromStream(stream) == kcomSuccess; }, out);
}

// The pack is built in a local variable and replaces m_pack only when every item has been written,
// so a failure halfway leaves the reference with what it had. Source must not be null;
// createAssetRef has checked that.
int COpenDocumentAssetRef::initializeFromPicture(IUnknown* source) {
  CInterfacePtr<IOpenDocumentAssetAccess> picture;
  CInterfacePtr<IAssetAccess2> named;
  CInterfacePtr<IZipAssetAccess> entry;
  unsigned objectID = 0;
  unsigned short* name = nullptr;
  unsigned short* path = nullptr;
  // The chain stops at the first failure, and the variables after that point keep their null or
  // zero start values. A path is required, whereas a null name is accepted and stored as an empty
  // text further down.
  bool read = source->QueryInterface(IID_IOpenDocumentAssetAccess, reinterpret_cast<void**>(&picture)) ==
                  kcomSuccess &&
              source->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) == kcomSuccess &&
              picture->getObjectID(&objectID) == kcomSuccess && picture->getZipAssetAccess(&entry) == kcomSuccess &&
              picture->getNameInDocument(&name) == kcomSuccess && entry->getPathname(&path) == kcomSuccess && path;
  unsigned char** pack = nullptr;
  if (read) {
    const std::string utf8 = CXString(path).getUTF8String();
    // The path is written twice, as UTF-16 and as UTF-8, so that a reader of either key finds it.
    // The object ID goes in as a signed 32-bit value and getID casts it back, which keeps all its
    // bits.
    read = upkNewRec(&pack) && upkRecPutUString(pack, kPathKey, path) &&
           upkRecPutLong(pack, kObjectIDKey, int32(objectID)) &&
           upkRecPutUString(pack, kNameKey, name ? name : kNoName) &&
           upkRecPutPtr(pack, kUTF8PathKey, kBytesType, utf8.data(), u32(utf8.size()));
  }
  // Both texts are released on success and failure alike; the pack holds what it needs by now, or
  // is about to be thrown away.
  uStringDispose(name);
  uStringDispose(path);
  if (!read) {
    upkDispose(pack);
    return 0;
  }
  upkDispose(m_pack);
  m_pack = pack;
  return 1;
}

// ---- Stored form

tResultCode COpenDocumentAssetRef::saveToStream(IDataStream* stream) {
  return m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode COpenDocumentAssetRef::loadFromStream(IDataStream* stream) {
  // The check is passed in as a function, so that a pack without a path key is turned down before
  // it can replace m_pack.
  return CPackUtils::replacePackFromDataStream(stream, isReference, &m_pack) ? kcomSuccess : kcomFailure;
}

// The presence of the UTF-16 key decides: when it is there, its result is final and the UTF-8
// bytes are not tried. They serve packs that lack it.
int COpenDocumentAssetRef::getPathname(CXString* path) const {
  if (hasKey(m_pack, kPathKey)) return upkRecGetCXString(m_pack, kPathKey, path) ? 1 : 0;
  u32 type = 0, size = 0;
  if (!hasKey(m_pack, kUTF8PathKey) || !upkRecGetItemInfo(m_pack, kUTF8PathKey, &type, &size) ||
      type != kBytesType) {
    return 0;
  }
  // The extra byte keeps the buffer non-empty for an item of size 0. The size is widened before 1
  // is added, so where size_t has 64 bits a size of 0xFFFFFFFF does not wrap round to 0.
  std::vector<char> buffer(size_t(size) + 1, 0);
  if (!upkRecGetPtr(m_pack, kUTF8PathKey, &type, buffer.data(), &size)) return 0;
  return decodeUTF8(std::string(buffer.data(), size), path) ? 1 : 0;
}

int COpenDocumentAssetRef::getName(CXString* name) const {
  return hasKey(m_pack, kNameKey) && upkRecGetCXString(m_pack, kNameKey, name) ? 1 : 0;
}

// The parser numbers pictures from 1, so 0 is no ID of its making. It stands both for a missing
// key and for one that cannot be read.
unsigned COpenDocumentAssetRef::getID() const {
  int32 id = 0;
  if (!hasKey(m_pack, kObjectIDKey) || !upkRecGetLong(m_pack, kObjectIDKey, &id)) return 0;
  return unsigned(id);
}

tResultCode COpenDocumentAssetRef::getDisplayString(unsigned short** kind, unsigned short** text) {
  if (!kind || !text) return kcomFailure;
  *kind = nullptr;
  *text = nullptr;
  CXString path;
  // The caller gets both texts or neither: if the path cannot be copied after the label was, the
  // label is released again and its pointer cleared.
  if (!getPathname(&path) || !odfDocumentLabel().getNewUString(kind)) return kcomFailure;
  if (path.getNewUString(text)) return kcomSuccess;
  uStringDispose(*kind);
  *kind = nullptr;
  return kcomFailure;
}

// ---- Resolving

tResultCode COpenDocumentAssetRef::getAccess(IAssetAccess* host, IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CXString path;
  if (!m_pack || !m_zip || !host || !getPathname(&path)) return kcomFailure;
  CInterfacePtr<IAssetAccess> entry;
  unsigned short* units = nullptr;
  // The member is searched by path alone; the stored object ID takes no part in finding it and is
  // only handed on to the new access.
  const bool found = path.getNewUString(&units) && m_zip->getContainedAsset(host, units, &entry) == kcomSuccess && entry;
  uStringDispose(units);
  if (!found) return kcomFailure;
  CXString name;
  // With a stored name the document's objects need not be read, which keeps resolving short. The
  // access then reports that it needs an update, and the store's createAssetRef does that before
  // it makes a new reference.
  if (getName(&name)) {
    return COpenDocumentAssetAccess::createOpenDocumentAssetAccess(entry, name.getUCharPtrReadOnlyTerminated(),
                                                                   getID(), out)
               ? kcomSuccess
               : kcomFailure;
  }
  // Without a stored name the objects are the only source of one, so failing to read them fails
  // the whole call. The parser differs here: it goes on and leaves its pictures unnamed.
  CODFObjectList objects;
  return getObjects(host, m_zip, &objects) &&
                 COpenDocumentAssetAccess::createOpenDocumentAssetAccess(entry, objects, getID(), out)
             ? kcomSuccess
             : kcomFailure;
}

// ---- The interface part

tResultCode COpenDocumentAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode COpenDocumentAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  // This names the store whose createAssetRefFromStream reads back what saveToStream writes.
  if (!classID) return kcomFailure;
  *classID = CLSID_OpenDocumentAssetStore;
  return kcomSuccess;
}
tResultCode COpenDocumentAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(COpenDocumentAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode COpenDocumentAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(COpenDocumentAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode COpenDocumentAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(COpenDocumentAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
tResultCode COpenDocumentAssetRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(COpenDocumentAssetRef, IAssetRef);
  return pThis->getAccess(hint, access);
}
