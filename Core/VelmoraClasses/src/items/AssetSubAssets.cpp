// Assets (CAsset.h): copying into an asset, the assets inside a container
// (made from another asset or from loose data, found by name, enumerated)
// and the side-cars of an asset.

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetBundles.h"
#include "CAssetCollection.h"
#include "CAssetHelper.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "VelmoraClasses/CDataStream.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "updProductInfo.h"

using velmoraclasses::CDataStream;

namespace {

// Whether a new asset made from `source` takes its contents: anything with
// a data stream and the folder packages; a plain folder is made empty.
bool copiesContents(IAssetAccess* source) {
  return source->hasDataStream() == 0 || CMacBundle::isMacBundle(source) || CSCORMBundle::isSCORMBundle(source);
}

// An optional text as the manager takes it: the address of a UTF-16 copy,
// or null when the text is absent.
class COptionalText {
 public:
  explicit COptionalText(const CXString* text) : m_given(text != nullptr) {
    if (text && !text->getNewUString(&m_units)) m_units = nullptr;
  }
  ~COptionalText() {
    if (m_units) uStringDispose(m_units);
  }
  COptionalText(const COptionalText&) = delete;
  COptionalText& operator=(const COptionalText&) = delete;

  bool failed() const { return m_given && !m_units; }
  unsigned short** address() { return m_given ? &m_units : nullptr; }

 private:
  bool m_given;
  unsigned short* m_units = nullptr;
};

int streamOf(CDataStream* stream, CInterfacePtr<IDataStream>& out) { return !stream || stream->getIDataStream(&out); }

}  // namespace

int CAsset::copyFrom(CAsset* source) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccess> sourceAccess;
  if (!checkConsistency(nullptr, &access) || !source->checkConsistency(nullptr, &sourceAccess) ||
      !succeeded(access->copyFrom(sourceAccess)))
    return 0;
  return source->logUsage(kAssetUsageCopied, nullptr);
}

int CAsset::createSubAsset(CAsset* source, int interactive, CAsset** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> container;
  CInterfacePtr<IAssetAccess> sourceAccess;
  CInterfacePtr<IAssetAccess> created;
  if (!checkConsistency(nullptr, &container) || !source->checkConsistency(nullptr, &sourceAccess)) return 0;
  const int asksUser = interactive && updGetProductHasUI();
  if (!succeeded(container->createRelatedAsset(ID_AssetRelationContains, asksUser, sourceAccess, &created)) || !created)
    return 0;
  if (copiesContents(sourceAccess)) {
    if (!succeeded(created->copyFrom(sourceAccess))) {
      created->deleteAsset();
      return 0;
    }
    source->logUsage(kAssetUsageCopied, nullptr);
  }
  return newDerived(created, 1, out);
}

int CAsset::createSubAsset(const CXString* name, const CXString* extension, const CXString* macType,
                           const CXString* macCreator, const unsigned int* created, const unsigned int* modified,
                           CDataStream* data, CDataStream* resource, int isContainer, CAsset** out) {
  *out = nullptr;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IDataStream> dataStream;
  CInterfacePtr<IDataStream> resourceStream;
  COptionalText nameText(name), extensionText(extension), typeText(macType), creatorText(macCreator);
  if (nameText.failed() || extensionText.failed() || typeText.failed() || creatorText.failed() ||
      !streamOf(data, dataStream) || !streamOf(resource, resourceStream) || !getAppEnv(&env))
    return 0;
  unsigned int createdDate = created ? *created : 0;
  unsigned int modifiedDate = modified ? *modified : 0;
  unsigned int* const createdArgument = created ? &createdDate : nullptr;
  unsigned int* const modifiedArgument = modified ? &modifiedDate : nullptr;
  CInterfacePtr<IAssetAccess> temporary;
  const tResultCode result =
      isContainer ? env->assetStoreMgr->createTempContainerAssetAccess(nameText.address(), createdArgument,
                                                                       modifiedArgument, &temporary)
                  : env->assetStoreMgr->createTempAssetAccessFromData(
                        nameText.address(), dataStream, resourceStream, typeText.address(), creatorText.address(),
                        extensionText.address(), createdArgument, modifiedArgument, &temporary);
  CInterfacePtr<CAsset> temporaryAsset;
  if (!succeeded(result) || !temporary || !newDerived(temporary, 1, &temporaryAsset)) return 0;
  return createSubAsset(temporaryAsset, 0, out);
}

int CAsset::createSubAsset(const CXString* name, const CXString* extension, const CXString* macType,
                           const CXString* macCreator, const unsigned int* created, const unsigned int* modified,
                           CDataStream* data, CDataStream* resource, CAsset** out) {
  return createSubAsset(name, extension, macType, macCreator, created, modified, data, resource, 0, out);
}

int CAsset::createSubContainerAsset(const CXString* name, const unsigned int* created, const unsigned int* modified,
                                    CAsset** out) {
  return createSubAsset(name, nullptr, nullptr, nullptr, created, modified, nullptr, nullptr, 1, out);
}

int CAsset::hasSubAssets(int* has) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAppEnv> env;
  return checkConsistency(nullptr, &access) && getAppEnv(&env) &&
         succeeded(env->assetStoreMgr->hasAssetParser(access, has));
}

int CAsset::getSubAssets(CAssetCollection** out) {
  *out = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAssetParserAssetCollection> collection;
  CInterfacePtr<CAssetCollection::CIterator> iterator;
  CXString setName;
  if (!checkConsistency(&session, &access)) return 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    setName = m_assetHandlingSetName;
  }
  if (!CAssetParserAssetCollection::newObject(session, setName, access, &collection) ||
      !collection->iterator(&iterator))
    return 0;
  *out = collection.detach();
  return 1;
}

int CAsset::getSubAssetByName(const CXString& name, CAsset** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccess> found;
  const CUTF16Text text(name);
  return checkConsistency(nullptr, &access) &&
         succeeded(access->findRelatedAssetByName(ID_AssetRelationContains, text.get(), nullptr, &found)) && found &&
         newDerived(found, out);
}

int CAsset::getSideCarAssets(CStdPtrVector<CAsset*>* out) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAppEnv> env;
  CStdPtrVector<IAssetAccess*> sideCars;
  if (!out->clear() || !checkConsistency(nullptr, &access) || !getAppEnv(&env) ||
      !CAssetHelper::getAllSideCars(env, access, &sideCars))
    return 0;
  for (unsigned index = 0; index < sideCars.size(); ++index) {
    CInterfacePtr<IAssetAccess> sideCar;
    CInterfacePtr<CAsset> asset;
    if (!sideCars.get(index, &sideCar) || !newDerived(sideCar, &asset) || !out->add(asset)) return 0;
  }
  return 1;
}
