// Carrying an item's values out to its asset's metadata (CItem.h): after a
// save, the decision to rewrite the asset, which comes with the
// re-cataloging of assets and fails as not implemented (error 0x80000001)
// until then; on a delete, asking the metadata bridges to forget the
// record. What reaches the plug-ins runs silenced: it never fails the save
// or the delete.

#include "CItem.h"

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHandlingSet.h"
#include "CAssetHandlingSets.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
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
#include "IPack.h"
#include "IPlugInModule.h"
#include "uerErrors.h"

namespace {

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
  CInterfacePtr<IPack> catalogReference;
  int itemID = -1;
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (!item->getAssetReferenceValue(g_fidAssetReference, setName, &reference) ||
      !reference->getAsset(0, interactive, 0, &asset) || !asset->checkConsistency(nullptr, &access) ||
      !CCatalogerAssetTag::newObject(setName, CXString(), catalog, item, -1, kCatalogerAssetTagSavingMetadata, nullptr,
                                     nullptr, IID_IAssetInformation, reinterpret_cast<void**>(&tag)) ||
      !catalog->getCatalogReference(&catalogReference) || !succeeded(catalogReference->swap(1)) ||
      !item->getID(nullptr, &itemID) || !succeeded(catalogReference->getSize(&size)) ||
      !succeeded(catalogReference->getPtr(&bytes)))
    return;
  manager->removeRecordReference(const_cast<unsigned char*>(bytes), size, itemID, tag, access);
  catalogReference->releasePtr();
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

int CItem::updateAsset_locked(const CXString&, int, const CStdSet<_GUID>*) {
  return uerNoError(int(kcomNotImplemented));
}
