// The assets inside a container asset (CAssetCollection.h).

#include <new>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCthLockGuard.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

}  // namespace

CAssetParserAssetCollection::CAssetParserAssetCollection() : CObjectHeap("AssetParserAssetCollection") {}

CAssetParserAssetCollection::~CAssetParserAssetCollection() { CAssetParserAssetCollection::reset(); }

int CAssetParserAssetCollection::newObject(CVelmoraSession* session, const CXString& setName, IAssetAccess* container,
                                           CAssetParserAssetCollection** out) {
  *out = nullptr;
  CAssetParserAssetCollection* const made = new (std::nothrow) CAssetParserAssetCollection();
  if (!made) return uerNoError(kOutOfMemory);
  made->initialize(session);
  made->m_setName = setName;
  made->m_container = container;
  *out = made;
  return 1;
}

int CAssetParserAssetCollection::iterator(CAssetCollection::CIterator** out) {
  *out = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IAssetAccess> container;
  CXString setName;
  {
    tGuard guard(m_lock);
    if (!checkConsistency(&session)) return 0;
    container = m_container;
    setName = m_setName;
  }
  CInterfacePtr<IAssetParser> parser;
  if (!session->getAppEnv(setName, CXString(), 0, 0, nullptr, &env) ||
      !succeeded(env->assetStoreMgr->openAssetParser(container, &parser)) || !parser)
    return 0;
  CInterfacePtr<CIterator> made;
  made = new (std::nothrow) CIterator();
  if (!made) return uerNoError(kOutOfMemory);
  made->Release();
  made->m_session = session;
  made->m_parser = parser;
  tGuard guard(m_lock);
  m_iterators.push_back(made);
  *out = made.detach();
  return 1;
}

int CAssetParserAssetCollection::close() {
  std::vector<CInterfacePtr<CIterator>> iterators;
  {
    tGuard guard(m_lock);
    iterators = m_iterators;
  }
  for (CIterator* iterator : iterators) iterator->reset();
  reset();
  return 1;
}

void CAssetParserAssetCollection::reset() {
  std::vector<CInterfacePtr<CIterator>> iterators;
  CInterfacePtr<IAssetAccess> container;
  {
    tGuard guard(m_lock);
    iterators.swap(m_iterators);
    container = m_container;
    m_container = nullptr;
  }
  CAssetCollection::reset();
}

CAssetParserAssetCollection::CIterator::CIterator() : CObjectHeap("AssetParserAssetCollection::CIterator") {}

CAssetParserAssetCollection::CIterator::~CIterator() { CIterator::reset(); }

int CAssetParserAssetCollection::CIterator::checkConsistency(CVelmoraSession** session, IAssetParser** parser) {
  tGuard guard(m_lock);
  if ((session && !m_session) || (parser && !m_parser)) return uerNoError(kMissingMember);
  if (session) (*session = m_session)->AddRef();
  if (parser) (*parser = m_parser)->AddRef();
  return 1;
}

int CAssetParserAssetCollection::CIterator::hasNext() {
  tGuard guard(m_lock);
  if (m_pending) return 1;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetParser> parser;
  if (!checkConsistency(&session, &parser)) return 0;
  CInterfacePtr<IAssetAccess> access;
  _GUID relation = {};
  do {
    if (parser->getNextRelatedAsset(&access, &relation) != kcomSuccess) return 0;
  } while (!(relation == ID_AssetRelationContains));
  return access && newAssetObject(session, access, &m_pending) ? 1 : 0;
}

int CAssetParserAssetCollection::CIterator::next(CAsset** asset) {
  tGuard guard(m_lock);
  *asset = nullptr;
  if (!m_session || !m_parser) return uerNoError(kMissingMember);
  if (!m_pending) return uerNoError(kNoNextAsset);
  *asset = m_pending.detach();
  return 1;
}

void CAssetParserAssetCollection::CIterator::reset() {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetParser> parser;
  CInterfacePtr<CAsset> pending;
  tGuard guard(m_lock);
  session = m_session;
  parser = m_parser;
  pending = m_pending;
  m_session = nullptr;
  m_parser = nullptr;
  m_pending = nullptr;
}
