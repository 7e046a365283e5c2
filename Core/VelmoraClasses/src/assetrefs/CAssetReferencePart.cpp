// One part of an asset reference (CAssetReference.h).

#include <cstring>
#include <new>

#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "IAssetRef.h"
#include "IDataStream.h"
#include "assetrefs/AddressHash.h"
#include "assetrefs/AssetAccessSupport.h"
#include "comsComponentsFactory.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

template <class Member>
void handOut(const CInterfacePtr<Member>& member, Member** out) {
  if (out) (*out = member)->AddRef();
}

}  // namespace

CAssetReferencePart::CAssetReferencePart() : CObjectHeap("AssetReferencePart") {}

CAssetReferencePart::~CAssetReferencePart() { reset(); }

int CAssetReferencePart::newObject(CVelmoraSession* session, IAssetRef* ref, CAssetReference* owner, unsigned level,
                                   CAssetReferencePart** out) {
  *out = nullptr;
  CAssetReferencePart* const made = new (std::nothrow) CAssetReferencePart();
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(session, ref, owner, level)) {
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

int CAssetReferencePart::initialize(CVelmoraSession* session, IAssetRef* ref, CAssetReference* owner, unsigned level) {
  tGuard guard(m_lock);
  m_session = session;
  m_ref = ref;
  m_level = level;
  if (owner) owner->AddChildRef();
  m_owner = owner;
  return 1;
}

void CAssetReferencePart::reset() {
  tGuard guard(m_lock);
  CAssetReference* const owner = m_owner;
  m_owner = nullptr;
  IAssetRef* const ref = m_ref.detach();
  CVelmoraSession* const session = m_session.detach();
  guard.unlock();
  // Outside the lock: the owner's last child release may destroy it, and
  // with it the levels that hold this part.
  if (ref) ref->Release();
  if (session) session->Release();
  if (owner) owner->ReleaseChild();
}

int CAssetReferencePart::checkConsistency(CVelmoraSession** session, IAssetRef** ref, CAssetReference** owner) {
  tGuard guard(m_lock);
  if ((session && !m_session) || (ref && !m_ref) || (owner && !m_owner)) return uerNoError(kMissingMember);
  handOut(m_session, session);
  handOut(m_ref, ref);
  if (owner) (*owner = m_owner)->AddRef();
  return 1;
}

int CAssetReferencePart::getVelmoraSession(CVelmoraSession** session) {
  return checkConsistency(session, nullptr, nullptr);
}

int CAssetReferencePart::getParent(CAssetReference** owner) { return checkConsistency(nullptr, nullptr, owner); }

int CAssetReferencePart::getLevel(unsigned* level) {
  tGuard guard(m_lock);
  *level = m_level;
  return 1;
}

int CAssetReferencePart::getAssetStorageUID(_GUID* storeID) {
  tGuard guard(m_lock);
  CInterfacePtr<IAssetRef> ref;
  return checkConsistency(nullptr, &ref, nullptr) && succeeded(ref->getAssetStoreCLSID(storeID));
}

int CAssetReferencePart::displayTexts(CXString* name, CXString* text) {
  tGuard guard(m_lock);
  CInterfacePtr<IAssetRef> ref;
  if (!checkConsistency(nullptr, &ref, nullptr)) return 0;
  unsigned short* first = nullptr;
  unsigned short* second = nullptr;
  const tResultCode result = ref->getDisplayString(&first, &second);
  const int named = takeStoreText(result, &first, name);
  return takeStoreText(result, &second, text) && named;
}

int CAssetReferencePart::getName(CXString* name) { return displayTexts(name, nullptr); }

int CAssetReferencePart::getDisplayString(CXString* text) { return displayTexts(nullptr, text); }

int CAssetReferencePart::getAssetType(_GUID* type) {
  tGuard guard(m_lock);
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IAssetRef4> typed;
  return checkConsistency(nullptr, &ref, nullptr) && queryAccess(ref, IID_IAssetRef4, typed) &&
         succeeded(typed->getAssetType(type));
}

int CAssetReferencePart::getAsDataStream(IDataStream** stream) {
  tGuard guard(m_lock);
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IDataStream> made;
  if (!checkConsistency(nullptr, &ref, nullptr) || !succeeded(createMemoryStreamInstance(&made)) ||
      !succeeded(ref->saveToStream(made)) || !succeeded(made->setPos(0)))
    return 0;
  *stream = made.detach();
  return 1;
}

int CAssetReferencePart::getBinaryData(CStdArray<unsigned char>* bytes) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!getAsDataStream(&stream) || !succeeded(stream->getSize(&size))) return 0;
  if (size > 0xFFFFFFFFu) return uerNoError(kOutOfMemory);
  if (!bytes->initialize(u32(size))) return uerNoError(kOutOfMemory);
  return !size || succeeded(stream->read(bytes->elements, size));
}

int CAssetReferencePart::getData(void** data, unsigned* size) {
  CStdArray<unsigned char> bytes;
  *data = nullptr;
  *size = 0;
  void* block = nullptr;
  if (!getBinaryData(&bytes) || !CVelmora::VelmoraAlloc(&block, bytes.count)) return 0;
  if (bytes.count) std::memcpy(block, bytes.elements, bytes.count);
  *data = block;
  *size = bytes.count;
  return 1;
}

int CAssetReferencePart::setBinaryData(const void* data, unsigned size) {
  tGuard guard(m_lock);
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IDataStream> stream;
  return checkConsistency(nullptr, &ref, nullptr) && succeeded(createMemoryStreamInstance(&stream)) &&
         succeeded(stream->setSize(size)) && succeeded(stream->setPos(0)) &&
         (!size || succeeded(stream->write(data, size))) && succeeded(stream->setPos(0)) &&
         succeeded(ref->loadFromStream(stream));
}

int CAssetReferencePart::getEmbeddedPart(const _GUID& storeID, CAssetReferencePart** out) {
  tGuard guard(m_lock);
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetRef> ref, embedded;
  CInterfacePtr<IAssetReferenceParts> parts;
  *out = nullptr;
  return checkConsistency(&session, &ref, nullptr) && queryAccess(ref, IID_IAssetReferenceParts, parts) &&
         succeeded(parts->getEmbeddedAssetRef(storeID, &embedded)) && embedded &&
         newObject(session, embedded, m_owner, m_level, out);
}

int CAssetReferencePart::equals(CAssetReferencePart* other) {
  if (!other) return 0;
  if (other == this) return 1;
  CInterfacePtr<IAssetRef> mine, theirs;
  {
    tGuard guard(m_lock);
    mine = m_ref;
  }
  {
    tGuard guard(other->m_lock);
    theirs = other->m_ref;
  }
  return mine && mine == theirs;
}

unsigned CAssetReferencePart::hashCode() { return addressHashCode(this); }
