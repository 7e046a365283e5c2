// Carrying an item's values out to its asset's metadata (CItem.h): the
// write into the metadata bridges and, when asked, into the asset file;
// the decisions to write, after a save or on request; on a delete, asking
// the metadata bridges to forget the record. What the save and the delete
// reach of the plug-ins runs silenced: it never fails them. A write asked
// for reports its failure.

#include "CItem.h"

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHandlingSet.h"
#include "CAssetHandlingSets.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetMetadata.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "items/CatalogReferenceBytes.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The set `setName` of the session's preferences (empty: the default set)
// and its write-metadata mode.
int writeMetadataMode(CVelmoraSession* session, const CXString& setName, CAssetHandlingSet** set,
                      tWriteMetadataMode* mode) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetHandlingSets> sets;
  return session->getPreferences(&preferences) && preferences->getAssetHandlingSets(&sets) &&
         sets->getSet(setName, set) && (*set)->getWriteMetadata(mode);
}

// Whether an active metadata bridge of the manager can remove record
// references. A module that cannot be asked counts as none.
bool hasRecordReferenceRemover(IAssetStoreMgr* manager) {
  unsigned count = 0;
  if (!succeeded(manager->countModules(&count))) return false;
  for (unsigned index = 0; index < count; ++index) {
    _GUID id = {};
    int active = 0;
    CInterfacePtr<IPlugInModule> module;
    CInterfacePtr<IUnknown> bridge;
    if (succeeded(manager->getIndModuleClassID(index, &id)) &&
        succeeded(manager->isModuleActive(id, kASMMetadataBridge, &active)) && active &&
        succeeded(manager->getModule(id, &module)) &&
        succeeded(module->QueryInterface(IID_IAssetMetadata2, reinterpret_cast<void**>(&bridge))))
      return true;
  }
  return false;
}

// Has the manager's bridges remove the reference to the item's record from
// its asset's metadata, the catalog named by its reference pack in the file
// byte order. The first failure ends it; the bridges' answer is not used.
void removeRecordReference(CCatalog* catalog, CItem* item, IAssetStoreMgr* manager, const CXString& setName,
                           int interactive) {
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetInformation> tag;
  int itemID = -1;
  if (!item->getAssetReferenceValue(g_fidAssetReference, setName, &reference) ||
      !reference->getAsset(0, interactive, 0, &asset) || !asset->checkConsistency(nullptr, &access) ||
      !CCatalogerAssetTag::newObject(setName, CXString(), catalog, item, -1, kCatalogerAssetTagSavingMetadata, nullptr,
                                     nullptr, IID_IAssetInformation, reinterpret_cast<void**>(&tag)) ||
      !item->getID(nullptr, &itemID))
    return;
  withCatalogReferenceBytes(catalog, [&](unsigned char* bytes, unsigned size) {
    return manager->removeRecordReference(bytes, size, itemID, tag, access);
  });
}

}  // namespace

int CItem::saveMetadata_locked(const CStdSet<_GUID>& modifiedFields, const CXString& setName) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CAssetHandlingSet> set;
  CInterfacePtr<CLayout> layout;
  tWriteMetadataMode mode = kWriteMetadataNever;
  int has = 0;
  if (!checkConsistency(&session, &collection) || !writeMetadataMode(session, setName, &set, &mode)) return 0;
  if (mode == kWriteMetadataNever) return 1;
  if (!hasValue(g_fidAssetReference, &has) || !has || !collection->getLayout(&layout)) return !has;
  CStdSet<_GUID>::CIterator it;
  _GUID field = {};
  int linked = 0;
  if (!modifiedFields.iterator(&it)) return 0;
  while (!linked && it.next(&field)) {
    CInterfacePtr<CFieldDefinition> definition;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getFieldLinkingModeForSaving(&linked)) return 0;
  }
  if (!linked || !hasValue(g_fidAssetReference, &has) || !has) return 1;
  tWriteMetadataDestination destination = kWriteMetadataDefaultDestination;
  CuerSilentScope silent;
  if (set->getWriteMetadataDestination(&destination))
    updateAsset_locked(setName, destination == kWriteMetadataDefaultDestination, nullptr);
  return 1;
}

int CItem::removeMetadata_locked() {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CAssetHandlingSet> set;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CXString setName;
  tWriteMetadataMode mode = kWriteMetadataNever;
  int has = 0;
  if (!checkConsistency(&session, &collection) || !writeMetadataMode(session, CXString(), &set, &mode)) return 0;
  if (mode == kWriteMetadataNever) return 1;
  if (!collection->getCatalog(&catalog) || !session->getAppEnv(CXString(), catalog, 0, 0, &setName, &env)) return 0;
  if (!env->assetStoreMgr || !hasRecordReferenceRemover(env->assetStoreMgr)) return 1;
  if (!hasValue(g_fidAssetReference, &has) || !has) return 1;
  CuerSilentScope silent;
  removeRecordReference(catalog, this, env->assetStoreMgr, setName, mode == kWriteMetadataInteractive);
  return 1;
}

namespace {

// Whether the layout defines one of `fields` with a linking mode for
// saving; fields it lacks are passed over.
int linksOneForSaving(CLayout* layout, const CStdSet<_GUID>& fields, int* links) {
  *links = 0;
  CStdSet<_GUID>::CIterator it;
  _GUID field = {};
  if (!fields.iterator(&it)) return 0;
  while (!*links && it.next(&field)) {
    int defined = 0;
    CInterfacePtr<CFieldDefinition> definition;
    if (!layout->hasFieldDefinition(field, &defined)) return 0;
    if (defined && (!layout->getFieldDefinition(field, &definition) || !definition->getFieldLinkingModeForSaving(links)))
      return 0;
  }
  return 1;
}

}  // namespace

int CItem::updateAsset(const CXString& setName, const CStdSet<_GUID>* fields) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CAssetHandlingSet> set;
  CInterfacePtr<CLayout> layout;
  tWriteMetadataMode mode = kWriteMetadataNever;
  tWriteMetadataDestination destination = kWriteMetadataDefaultDestination;
  int has = 0;
  int links = 1;
  if (!checkConsistency(&session, &collection)) return 0;
  Guard guard(m_lock);
  if (!guard.locked() || !writeMetadataMode(session, setName, &set, &mode)) return 0;
  if (mode == kWriteMetadataNever) return 1;
  if (!hasValue(g_fidAssetReference, &has)) return 0;
  if (!has) return 1;
  if (fields && !fields->isEmpty() &&
      (!collection->getLayout(&layout) || !linksOneForSaving(layout, *fields, &links)))
    return 0;
  return !links || (set->getWriteMetadataDestination(&destination) &&
                    updateAsset_locked(setName, destination == kWriteMetadataDefaultDestination, nullptr));
}

int CItem::updateAsset_locked(const CXString& setName, int writeIntoAsset, const CStdSet<_GUID>* fields) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetInformation> tag;
  CXString resolved;
  int itemID = -1;
  if (!checkConsistency(&session, &collection) || !collection->getCatalog(&catalog) ||
      !session->getAppEnv(setName, catalog, 0, 0, &resolved, &env) ||
      !CAssetReference::newObject(session, this, g_fidAssetReference, resolved, &reference) ||
      !reference->getAsset(0, 0, &asset) || !asset->checkConsistency(nullptr, &access) ||
      !CCatalogerAssetTag::newObject(resolved, CXString(), catalog, this, -1, kCatalogerAssetTagSavingMetadata,
                                     nullptr, fields, IID_IAssetInformation, reinterpret_cast<void**>(&tag)) ||
      !getID(nullptr, &itemID) ||
      !withCatalogReferenceBytes(catalog, [&](unsigned char* bytes, unsigned size) {
        return env->assetStoreMgr->writeAssetInformationToMetadata(bytes, size, itemID, tag, access);
      }))
    return 0;
  if (writeIntoAsset && !writeIntoAssetFile(collection, env, tag, access)) return 0;
  logUsage(kAssetUsageMetadataWritten, nullptr);
  return 1;
}

// The store keeps its part, the filters write the rest into the file; the
// file's new digest then goes to the record with the pending changes.
int CItem::writeIntoAssetFile(CItemCollection* collection, CAppEnv* env, IAssetInformation* tag,
                              IAssetAccess* access) {
  CInterfacePtr<CLayout> layout;
  CXString digest;
  int keepsDigest = 0;
  return succeeded(env->assetStoreMgr->writeAssetInformation(tag, access)) &&
         succeeded(env->filterMgr->writeAssetInformation(tag, access)) && collection->getLayout(&layout) &&
         layout->hasFieldDefinition(g_fidAssetContentID, &keepsDigest) &&
         (!keepsDigest || (CAssetHelper::buildIAssetAccessContentMD5(access, &digest) &&
                           setStringValue(g_fidAssetContentID, digest))) &&
         save_locked(nullptr);
}
