// The assets a caller adds, or those a collection text names
// (CAssetCollection.h).

#include <new>

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CVelmoraSession.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IPack.h"
#include "assetrefs/AssetReferenceDocuments.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "xmlDOMUtils.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// The end of the first line of `text` from `start`: its first CR when it
// has one anywhere, else its first LF, else its end. (Texts made from bytes
// hold CR only; texts that came as UTF-16 may hold either.)
u32 lineEnd(const CXString& text, u32 start) {
  const CXString rest = text.substring(start, text.length() - start);
  int32 end = rest.indexOf('\r');
  if (end < 0) end = rest.indexOf('\n');
  return end < 0 ? text.length() : start + u32(end);
}

}  // namespace

CCustomAssetCollection::CCustomAssetCollection() : CObjectHeap("CustomAssetCollection") {}

CCustomAssetCollection::~CCustomAssetCollection() { CCustomAssetCollection::reset(); }

int CCustomAssetCollection::newObject(CVelmoraSession* session, CCustomAssetCollection** out) {
  *out = nullptr;
  CCustomAssetCollection* const made = new (std::nothrow) CCustomAssetCollection();
  if (!made) return uerNoError(kOutOfMemory);
  made->CAssetCollection::initialize(session);
  *out = made;
  return 1;
}

int CCustomAssetCollection::newObject(CVelmoraSession* session, const CXString& setName, const CXString& text,
                                      CCustomAssetCollection** out) {
  *out = nullptr;
  CInterfacePtr<CCustomAssetCollection> made;
  if (!newObject(session, &made) || !made->initialize(session, setName, text)) return 0;
  *out = made.detach();
  return 1;
}

int CCustomAssetCollection::initialize(CVelmoraSession* session, const CXString& setName, const CXString& text) {
  return isReferenceDocumentText(text) ? readReferenceList(session, setName, text)
                                       : readPathList(session, setName, text);
}

int CCustomAssetCollection::readPathList(CVelmoraSession* session, const CXString& setName, const CXString& text) {
  int read = 1;
  for (u32 start = 0; start < text.length();) {
    const u32 end = lineEnd(text, start);
    // After a failure the rest is still cut into lines, but no asset is
    // made of them.
    if (read) {
      CInterfacePtr<CAsset> asset;
      read = newAssetObject(session, text.substring(start, end - start), setName, &asset) && add(asset);
    }
    start = end + 1;
  }
  return read;
}

int CCustomAssetCollection::readReferenceList(CVelmoraSession* session, const CXString& setName,
                                              const CXString& text) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root, element;
  if (!parseReferenceDocument(text, &document) || !succeeded(document->getDocumentElement(&root)) || !root) return 0;
  // Both lookups answer 0 when no element follows.
  if (!xmlGetFirstElement(root, &element)) element = nullptr;
  while (element) {
    CInterfacePtr<IDOMElement> following;
    if (!addReferencedAsset(session, setName, element)) return 0;
    if (!xmlGetNextElement(element, &following)) following = nullptr;
    element = following;
  }
  return 1;
}

int CCustomAssetCollection::addReferencedAsset(CVelmoraSession* session, const CXString& setName,
                                               IDOMElement* element) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  return packOfElement(element, &pack) && CAssetReference::newObject(session, pack, setName, &reference) &&
         reference->getAsset(1, &asset) && add(asset);
}

int CCustomAssetCollection::add(CAsset* asset) {
  tGuard guard(m_lock);
  m_assets.emplace_back(asset);
  return 1;
}

int CCustomAssetCollection::iterator(CAssetCollection::CIterator** out) {
  *out = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  if (!checkConsistency(&session)) return 0;
  CIterator* const made = new (std::nothrow) CIterator();
  if (!made) return uerNoError(kOutOfMemory);
  made->m_session = session;
  {
    tGuard guard(m_lock);
    made->m_assets = m_assets;
  }
  *out = made;
  return 1;
}

int CCustomAssetCollection::close() {
  reset();
  return 1;
}

void CCustomAssetCollection::reset() {
  std::vector<CInterfacePtr<CAsset>> dropped;
  {
    tGuard guard(m_lock);
    dropped.swap(m_assets);
  }
  CAssetCollection::reset();
}

CCustomAssetCollection::CIterator::CIterator() : CObjectHeap("CustomAssetCollection::CIterator") {}

CCustomAssetCollection::CIterator::~CIterator() { CIterator::reset(); }

int CCustomAssetCollection::CIterator::hasNext() {
  tGuard guard(m_lock);
  return m_position < m_assets.size() ? 1 : 0;
}

int CCustomAssetCollection::CIterator::next(CAsset** asset) {
  tGuard guard(m_lock);
  *asset = nullptr;
  if (!m_session) return uerNoError(kMissingMember);
  if (m_position >= m_assets.size()) return uerNoError(kNoNextAsset);
  (*asset = m_assets[m_position++])->AddRef();
  return 1;
}

void CCustomAssetCollection::CIterator::reset() {
  std::vector<CInterfacePtr<CAsset>> dropped;
  CInterfacePtr<CVelmoraSession> session;
  tGuard guard(m_lock);
  dropped.swap(m_assets);
  session = m_session;
  m_session = nullptr;
}
