// The accesses of an IAssetAccessCollection as assets (CAssetCollection.h).

#include <new>

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCthLockGuard.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

}  // namespace

CIAssetAccessCollectionAssetCollection::CIAssetAccessCollectionAssetCollection()
    : CObjectHeap("IAssetAccessCollectionAssetCollection") {}

CIAssetAccessCollectionAssetCollection::~CIAssetAccessCollectionAssetCollection() {
  CIAssetAccessCollectionAssetCollection::reset();
}

int CIAssetAccessCollectionAssetCollection::newObject(CVelmoraSession* session, const CXString& setName,
                                                      IAssetAccessCollection* source,
                                                      CIAssetAccessCollectionAssetCollection** out) {
  *out = nullptr;
  CIAssetAccessCollectionAssetCollection* const made = new (std::nothrow) CIAssetAccessCollectionAssetCollection();
  if (!made) return uerNoError(kOutOfMemory);
  made->initialize(session);
  made->m_setName = setName;
  made->m_source = source;
  *out = made;
  return 1;
}

int CIAssetAccessCollectionAssetCollection::iterator(CAssetCollection::CIterator** out) {
  *out = nullptr;
  tGuard guard(m_lock);
  CInterfacePtr<CVelmoraSession> session;
  if (!checkConsistency(&session)) return 0;
  if (!m_source) return uerNoError(kMissingMember);
  unsigned count = 0;
  if (!succeeded(m_source->getCount(&count))) return 0;
  CIterator* const made = new (std::nothrow) CIterator();
  if (!made) return uerNoError(kOutOfMemory);
  made->m_session = session;
  made->m_source = m_source;
  made->m_count = count;
  *out = made;
  return 1;
}

int CIAssetAccessCollectionAssetCollection::close() {
  reset();
  return 1;
}

void CIAssetAccessCollectionAssetCollection::reset() {
  CInterfacePtr<IAssetAccessCollection> source;
  {
    tGuard guard(m_lock);
    source = m_source;
    m_source = nullptr;
  }
  CAssetCollection::reset();
}

CIAssetAccessCollectionAssetCollection::CIterator::CIterator()
    : CObjectHeap("IAssetAccessCollectionAssetCollection::CIterator") {}

CIAssetAccessCollectionAssetCollection::CIterator::~CIterator() { CIterator::reset(); }

int CIAssetAccessCollectionAssetCollection::CIterator::hasNext() {
  tGuard guard(m_lock);
  if (m_next >= m_count) return 0;
  m_asked = true;
  return 1;
}

int CIAssetAccessCollectionAssetCollection::CIterator::next(CAsset** asset) {
  tGuard guard(m_lock);
  *asset = nullptr;
  if (!m_session || !m_source) return uerNoError(kMissingMember);
  if (!m_asked) return uerNoError(kNoNextAsset);
  CInterfacePtr<IAssetAccess> access;
  if (!succeeded(m_source->get(m_next, &access)) || !access || !newAssetObject(m_session, access, asset)) return 0;
  ++m_next;
  return 1;
}

void CIAssetAccessCollectionAssetCollection::CIterator::reset() {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccessCollection> source;
  tGuard guard(m_lock);
  session = m_session;
  source = m_source;
  m_session = nullptr;
  m_source = nullptr;
}
