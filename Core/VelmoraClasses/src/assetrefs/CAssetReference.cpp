// Asset references: their levels, parts, texts and identity
// (CAssetReference.h).

#include "CAssetReference.h"

#include <utility>

#include "CAsset.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "IAssetStore.h"
#include "assetrefs/AddressHash.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

_GUID g_nativePlatformAssetStoreID = CLSID_PosixFileStore;

namespace {

constexpr int kNoSuchPart = 219;

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

}  // namespace

CAssetReference::CAssetReference() : CFieldValue("AssetReference") {}

CAssetReference::~CAssetReference() { reset(); }

int CAssetReference::initialize(CVelmoraSession* session, CObjectHeap* parent, const CXString& setName) {
  tGuard guard(m_lock);
  m_session = session;
  m_setName = setName;
  if (parent) parent->AddRef();
  m_parent = parent;
  return 1;
}

void CAssetReference::dropLevels() {
  std::vector<tLevel> dropped;
  {
    tGuard guard(m_lock);
    dropped.swap(m_levels);
  }
  // The parts release their child reference on this object outside its
  // lock.
}

void CAssetReference::reset() {
  dropLevels();
  tGuard guard(m_lock);
  CVelmoraSession* const session = m_session.detach();
  CAsset* const asset = m_asset.detach();
  CCatalog* const catalog = m_catalog.detach();
  CItem* const item = m_item.detach();
  CItem* const ownerItem = m_ownerItem.detach();
  CObjectHeap* const parent = m_parent;
  m_parent = nullptr;
  guard.unlock();
  if (asset) asset->Release();
  if (catalog) catalog->Release();
  if (item) item->Release();
  if (ownerItem) ownerItem->Release();
  if (parent) parent->Release();
  if (session) session->Release();
}

void CAssetReference::clearChildren() {
  dropLevels();
  tGuard guard(m_lock);
  CAsset* const asset = m_asset.detach();
  guard.unlock();
  if (asset) asset->Release();
}

int CAssetReference::hasValue(int* has) {
  tGuard guard(m_lock);
  *has = m_levels.empty() ? 0 : 1;
  return 1;
}

int CAssetReference::clearValue() {
  dropLevels();
  return 1;
}

int CAssetReference::getDisplayString(CLocaleDescriptor*, CXString* out) {
  tGuard guard(m_lock);
  *out = CXString();
  if (!checkConsistency(nullptr)) return 0;
  for (const tLevel& level : m_levels)
    for (CAssetReferencePart* part : level) {
      CXString name, location;
      if (!part->getName(&name) || !part->getDisplayString(&location)) return 0;
      if (!out->isEmpty()) out->append(CXString(", "));
      out->append(name);
      out->append(CXString(": "));
      out->append(location);
    }
  return 1;
}

int CAssetReference::setFromDisplayString(CLocaleDescriptor*, const CXString&) { return 0; }

int CAssetReference::countLevels(unsigned* levels) {
  tGuard guard(m_lock);
  *levels = unsigned(m_levels.size());
  return 1;
}

int CAssetReference::countParts(unsigned* parts) {
  tGuard guard(m_lock);
  *parts = 0;
  for (const tLevel& level : m_levels) *parts += unsigned(level.size());
  return 1;
}

int CAssetReference::getPart(unsigned index, CAssetReferencePart** part) {
  tGuard guard(m_lock);
  *part = nullptr;
  for (const tLevel& level : m_levels) {
    if (index < level.size()) {
      (*part = level[index])->AddRef();
      return 1;
    }
    index -= unsigned(level.size());
  }
  return uerNoError(kNoSuchPart);
}

int CAssetReference::getPart(const _GUID& storeID, CAssetReferencePart** part) {
  tGuard guard(m_lock);
  *part = nullptr;
  for (const tLevel& level : m_levels)
    for (CAssetReferencePart* held : level) {
      _GUID heldID = {};
      if (!held->getAssetStorageUID(&heldID)) return 0;
      if (heldID == storeID) {
        (*part = held)->AddRef();
        return 1;
      }
      CuerSilentScope silent;
      if (held->getEmbeddedPart(storeID, part)) return 1;
    }
  return uerNoError(kNoSuchPart);
}

int CAssetReference::equals(CAssetReference* other) { return other == this ? 1 : 0; }

unsigned CAssetReference::hashCode() { return addressHashCode(this); }

int CAssetReference::checkConsistency(CVelmoraSession** session) {
  tGuard guard(m_lock);
  if (!m_session) return uerNoError(kMissingMember);
  if (session) (*session = m_session)->AddRef();
  return 1;
}

int CAssetReference::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session); }

int CAssetReference::getParent(CObjectHeap** parent) {
  tGuard guard(m_lock);
  if (m_parent) m_parent->AddRef();
  *parent = m_parent;
  return 1;
}
