// Assets (CAsset.h): the read-only queries answered from the store (names,
// dates, path, streams, container, host), location texts, usage logging and
// the preview.

#include <sys/stat.h>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "VelmoraClasses/CDataStream.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "updProductInfo.h"

using velmoraclasses::CDataStream;

namespace {

constexpr int kNotAFileAsset = 259;

bool exists(const CXString& path) {
  struct stat info;
  return path.getCharBuf() && ::stat(path.getCharBuf(), &info) == 0;
}

// The spelling under which `path` exists: as given, else decomposed (files
// named on file systems that store names decomposed), else as given.
CXString existingSpelling(const CXString& path) {
  if (exists(path)) return path;
  CuerSilentScope silent;
  CXString decomposed;
  return path.getDecomposed(&decomposed) && exists(decomposed) ? decomposed : path;
}

}  // namespace

int CAsset::isOfType(const _GUID& iid, int* result) {
  CInterfacePtr<IAssetAccess> access;
  *result = 0;
  if (!checkConsistency(nullptr, &access)) return 0;
  *result = answers(access, iid);
  return 1;
}

int CAsset::isSameAsset(CAsset* other, int* same) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccess> otherAccess;
  return checkConsistency(nullptr, &access) && other->checkConsistency(nullptr, &otherAccess) &&
         succeeded(access->isSameAsset(otherAccess, same));
}

int CAsset::getFilePath(CXString* path) {
  *path = CXString();
  CInterfacePtr<IAssetAccess> access;
  if (!checkConsistency(nullptr, &access)) return 0;
  CInterfacePtr<INativeFileAssetAccess> native;
  if (queryAccess(access, IID_INativeFileAssetAccess, native)) {
    CInterfacePtr<IAssetAccess> file;
    if (!succeeded(native->getFileAssetAccess(&file)) || !file) return 0;
    access = file;
  }
  CInterfacePtr<IUnixFileAssetAccess> unixFile;
  if (!queryAccess(access, IID_IUnixFileAssetAccess, unixFile)) return uerNoError(kNotAFileAsset);
  unsigned short* units = nullptr;
  CXString stored;
  if (!takeStoreText(unixFile->getPathname(&units), &units, &stored)) return 0;
  *path = existingSpelling(stored);
  return 1;
}

int CAsset::getNameInContainer(CXString* name) {
  CInterfacePtr<IAssetAccess> access;
  unsigned short* units = nullptr;
  return checkConsistency(nullptr, &access) && takeStoreText(access->getNameInContainer(&units), &units, name);
}

int CAsset::getFileNameExtension(CXString* extension) {
  CInterfacePtr<IAssetAccess> access;
  unsigned short* units = nullptr;
  return checkConsistency(nullptr, &access) && takeStoreText(access->getFileNameExtension(&units), &units, extension);
}

int CAsset::getMacFileInfo(CXString* type, CXString* creator) {
  CInterfacePtr<IAssetAccess> access;
  if (!checkConsistency(nullptr, &access)) return 0;
  unsigned short* typeUnits = nullptr;
  unsigned short* creatorUnits = nullptr;
  const tResultCode result = access->getMacFileInfo(&typeUnits, &creatorUnits);
  return takeStoreText(result, &typeUnits, type) & takeStoreText(result, &creatorUnits, creator);
}

int CAsset::getAssetDates(unsigned int* created, unsigned int* modified) {
  CInterfacePtr<IAssetAccess> access;
  return checkConsistency(nullptr, &access) && succeeded(access->getAssetDates(created, modified));
}

int CAsset::getOriginalName(CXString* name) {
  CInterfacePtr<IAssetAccess> access;
  return checkConsistency(nullptr, &access) && CAssetHelper::getOriginalName(access, name);
}

int CAsset::hasDataStream(int* has) {
  CInterfacePtr<IAssetAccess> access;
  if (!checkConsistency(nullptr, &access)) return 0;
  const int answer = access->hasDataStream();
  if (answer < 0) return 0;
  *has = answer == 0;
  return 1;
}

int CAsset::openStream(int dataFork, int write, CDataStream** out) {
  *out = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IDataStream> stream;
  if (!checkConsistency(&session, &access)) return 0;
  const tResultCode result = dataFork ? access->getDataStream(write, &stream) : access->getRsrcStream(write, &stream);
  return succeeded(result) && stream && CDataStream::newObject(session, stream, out);
}

int CAsset::getContainer(CAsset** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccess> container;
  if (!checkConsistency(nullptr, &access)) return 0;
  const tResultCode result = access->getContainer(&container);
  if (comFailed(result)) return 0;
  if (result != kcomSuccess || !container) return 1;
  return newDerived(container, out);
}

int CAsset::getHostAsset(CAsset** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> host;
  return checkConsistency(nullptr, &access) && queryAccess(access, IID_IAssetAccessInAsset, inAsset) &&
         succeeded(inAsset->getHostAssetAccess(&host)) && host && newDerived(host, out);
}

int CAsset::newAssetReference(const CXString& setName, CAssetReference** out) {
  *out = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  return checkConsistency(&session, nullptr) && CAssetReference::newObject(session, this, 1, setName, out);
}

int CAsset::getAsPathOrXMLAssetReference(CXString* out) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCustomAssetCollection> collection;
  if (!checkConsistency(&session, nullptr) || !CCustomAssetCollection::newObject(session, &collection) ||
      !collection->add(this))
    return 0;
  CXString setName;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    setName = m_assetHandlingSetName;
  }
  return collection->getAsPathOrXMLAssetReferences(setName, out);
}

int CAsset::showInContainer() {
  if (!updGetProductHasUI()) return 1;
  CInterfacePtr<IAssetAccess> access;
  if (!checkConsistency(nullptr, &access) || !succeeded(access->showInContainer())) return 0;
  return logUsage(kAssetUsageShownInContainer, nullptr);
}

int CAsset::logUsage(tAssetUsage kind, CXString* text) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (CRecordItem* const record = dynamic_cast<CRecordItem*>(m_item)) {
    CInterfacePtr<CItem> held(record);
    held->logUsage(kind, text);
  }
  return 1;
}

unsigned int CAsset::hashCode() {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return unsigned(reinterpret_cast<uintptr_t>(m_access)) * 17u + 13u;
}

int CAsset::getPreview(const CXString& setName, const _GUID& iid, unsigned int width, unsigned int height, void** out) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  *out = nullptr;
  if (!m_session || !m_access) return uerNoError(kMissingMember);
  CInterfacePtr<CAppEnv> env;
  if (!m_session->getAppEnv(setName.isEmpty() ? m_assetHandlingSetName : setName, CXString(), 0, 0, nullptr, &env))
    return 0;
  CInterfacePtr<IAssetAccess> source;
  if (!succeeded(env->filterMgr->getPreview(m_access, iid, width, height, out, &source))) return 0;
  if (m_previewAccess) m_previewAccess->Release();
  m_previewAccess = source.detach();
  return 1;
}
