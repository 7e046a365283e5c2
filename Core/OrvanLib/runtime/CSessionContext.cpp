// The session context object (CSessionContext.h).

#include "CSessionContext.h"

#include "CCthLockGuard.h"
#include "ICollection.h"
#include "IUserContext.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CSessionContext, COrvanTarget)
ORVAN_INTERFACE_PART(CSessionContext, IID_ISessionContext, ISessionContext)
ORVAN_END_INTERFACE_MAP()

CSessionContext::CSessionContext() = default;

CSessionContext::~CSessionContext() {
  m_tempFile = nullptr;
  closeCollections();
  m_userInfo = nullptr;
  m_dbManagerServer = nullptr;
}

void CSessionContext::closeCollections() {
  CStdPtrMap<int, IUnknown*>::CIterator it;
  if (m_collections.iterator(&it)) {
    int key = 0;
    IUnknown* held = nullptr;
    while (it.next(&key, &held)) {
      ICollection* collection = nullptr;
      if (held->QueryInterface(IID_ICollection, reinterpret_cast<void**>(&collection)) == kcomSuccess) {
        collection->close();  // the collection reports its own failures
        collection->Release();
      }
      held->Release();  // the iterator's reference
    }
  }
  m_collections.clear();
}

int CSessionContext::init(IUserInfo* user) {
  m_userInfo = user;
  return 1;
}

int CSessionContext::getUserInfo(IUserInfo** out) {
  if (!m_userInfo) return uerNoError(kErrNoUserInfo);
  *out = m_userInfo;
  (*out)->AddRef();
  return 1;
}

int CSessionContext::getUserContext(IUserContext** out) {
  if (!m_userInfo) return uerNoError(kErrNoUserInfo);
  return m_userInfo->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(out)) == kcomSuccess;
}

int CSessionContext::getTempFile(int (*create)(IUnknown**), IUnknown** out) {
  if (!out) return 1;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_tempFile) {
    IUnknown* made = nullptr;
    const int created = create(&made);
    if (made) {
      m_tempFile = made;
      made->Release();  // the field now holds the only reference
    }
    if (!created) return 0;
  }
  *out = m_tempFile;
  if (*out) (*out)->AddRef();
  return *out != nullptr;
}

int CSessionContext::putAllAccessibleCategoriesCollection(int key, IUnknown* collection) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!collection) {
    m_collections.remove(key, nullptr);
    return 1;
  }
  if (!m_collections.put(key, collection)) return 0;
  collection->Release();  // the map's own reference replaces the caller's
  return 1;
}

int CSessionContext::getAllAccessibleCategoriesCollection(int key, IUnknown** out) {
  *out = nullptr;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (m_collections.get(key, out)) (*out)->Release();  // the context keeps ownership
  return 1;
}

int CSessionContext::setDBManagerServer(IUnknown* server) {
  m_dbManagerServer = server;
  return 1;
}

int CSessionContext::getDBManagerServer(IUnknown** out) {
  if (!out) return 1;
  *out = m_dbManagerServer;
  if (*out) (*out)->AddRef();
  return 1;
}

ORVAN_IMPLEMENT_IUNKNOWN(CSessionContext, ISessionContext)

tResultCode CSessionContext::XISessionContext::getUserInfo(IUserInfo** out) {
  ORVAN_METHOD_PROLOGUE(CSessionContext, ISessionContext);
  return comResultOf(pThis->getUserInfo(out));
}

tResultCode CSessionContext::XISessionContext::getUserContext(IUserContext** out) {
  ORVAN_METHOD_PROLOGUE(CSessionContext, ISessionContext);
  return comResultOf(pThis->getUserContext(out));
}

tResultCode CSessionContext::XISessionContext::getTempFile(int (*create)(IUnknown**), IUnknown** out) {
  ORVAN_METHOD_PROLOGUE(CSessionContext, ISessionContext);
  return comResultOf(pThis->getTempFile(create, out));
}

tResultCode CSessionContext::XISessionContext::putAllAccessibleCategoriesCollection(int key, IUnknown* collection) {
  ORVAN_METHOD_PROLOGUE(CSessionContext, ISessionContext);
  return comResultOf(pThis->putAllAccessibleCategoriesCollection(key, collection));
}

tResultCode CSessionContext::XISessionContext::getAllAccessibleCategoriesCollection(int key, IUnknown** out) {
  ORVAN_METHOD_PROLOGUE(CSessionContext, ISessionContext);
  return comResultOf(pThis->getAllAccessibleCategoriesCollection(key, out));
}

tResultCode CSessionContext::XISessionContext::setDBManagerServer(IUnknown* server) {
  ORVAN_METHOD_PROLOGUE(CSessionContext, ISessionContext);
  return comResultOf(pThis->setDBManagerServer(server));
}

tResultCode CSessionContext::XISessionContext::getDBManagerServer(IUnknown** out) {
  ORVAN_METHOD_PROLOGUE(CSessionContext, ISessionContext);
  return comResultOf(pThis->getDBManagerServer(out));
}
