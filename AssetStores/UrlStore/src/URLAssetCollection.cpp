// CURLAssetCollection (URLAssetCollection.h).

#include "URLAssetCollection.h"

#include <new>

#include "URLAssetAccess.h"
#include "UrlStackErrors.h"
#include "UrlStore.h"
#include "UrlStoreErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CURLAssetCollection, COrvanTarget)
ORVAN_INTERFACE_PART(CURLAssetCollection, IID_IAssetAccessCollection, IAssetAccessCollection)
ORVAN_END_INTERFACE_MAP()

CURLAssetCollection::CURLAssetCollection() = default;
CURLAssetCollection::~CURLAssetCollection() = default;

CURLAssetCollection* CURLAssetCollection::create(CUrlStore* store, int skipExistenceCheck, IOptions* options,
                                                 PtrReference<CURLConnector>& connector) {
  CURLAssetCollection* const collection = new (std::nothrow) CURLAssetCollection;
  if (!collection) {
    urlStoreError(kurlBaseErrOutOfMemory);
    return nullptr;
  }
  collection->m_store = store;
  if (store) store->ExternalAddRef();
  collection->m_skipExistenceCheck = skipExistenceCheck;
  collection->m_options = options;
  collection->m_connector = connector;
  return collection;
}

void CURLAssetCollection::OnFinalRelease() {
  if (m_store) m_store->ExternalRelease();
  m_store = nullptr;
  m_options = nullptr;
  m_entries.removeAll();
  COrvanTarget::OnFinalRelease();
}

tResultCode CURLAssetCollection::addURL(PtrReference<CFileInfo>& entry) {
  return m_entries.append(entry) ? kcomSuccess : urlStoreError(kurlBaseErrOutOfMemory);
}

tResultCode CURLAssetCollection::getCount(unsigned* count) {
  *count = m_entries.count;
  return kcomSuccess;
}

tResultCode CURLAssetCollection::get(unsigned index, IAssetAccess** out) {
  *out = nullptr;
  if (index >= m_entries.count || !m_entries.elements[index]) return kcomFailure;
  PtrReference<CURL> url;
  if (!m_entries.elements[index]->getURL()->dup(url)) return kcomFailure;
  PtrReference<CFileInfo> info(new (std::nothrow) CFileInfo(url));
  if (!info) return urlStoreError(kurlBaseErrOutOfMemory);
  if (!m_skipExistenceCheck && !(m_connector && m_connector->existsURL(info))) return kcomFailure;
  return CURLAssetAccess::openURL(m_store, m_options, m_connector, info, out);
}

ORVAN_IMPLEMENT_IUNKNOWN(CURLAssetCollection, IAssetAccessCollection)
tResultCode CURLAssetCollection::XIAssetAccessCollection::getCount(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CURLAssetCollection, IAssetAccessCollection);
  return pThis->getCount(count);
}
tResultCode CURLAssetCollection::XIAssetAccessCollection::get(unsigned int index, IAssetAccess** asset) {
  ORVAN_METHOD_PROLOGUE(CURLAssetCollection, IAssetAccessCollection);
  return pThis->get(index, asset);
}
