// A category's information and the metadata bridges (CItem.h): read when
// the category was created, written back after a save that wrote a field
// linked for saving, forgotten when the category is deleted. Each
// exchange hands the asset-store manager of the set's environment the
// catalog's reference pack in the file byte order, the category's ID and
// the cataloger's category tag, with the thread's errors silenced: a
// bridge's failure leaves no error behind, and only the write-back
// reports it.

#include "CAppEnv.h"
#include "CAssetHandlingSet.h"
#include "CAssetHandlingSets.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "IAssetStoreMgr.h"
#include "ICategoryInformation.h"
#include "IPack.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// One of the asset-store manager's three category calls.
typedef tResultCode (IAssetStoreMgr::*tCategoryBridgeCall)(void*, unsigned int, int, ICategoryInformation*);

// Makes the category tag of `purpose` under the set `setName` and lets the
// manager of `env` run `call` for category `id` of `catalog`; 0 when a step
// or the call fails. The caller silences the thread.
int callCategoryBridges(CCatalog* catalog, CAppEnv* env, const CXString& setName, int id,
                        tCatalogerAssetTagPurpose purpose, tCategoryBridgeCall call) {
  CInterfacePtr<ICategoryInformation> tag;
  CInterfacePtr<IPack> reference;
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (!env->assetStoreMgr ||
      !CCatalogerAssetTag::newObject(setName, CXString(), catalog, nullptr, -1, purpose, nullptr, nullptr,
                                     IID_ICategoryInformation, reinterpret_cast<void**>(&tag)) ||
      !catalog->getCatalogReference(&reference) || !succeeded(reference->swap(1)) ||
      !succeeded(reference->getSize(&size)) || !succeeded(reference->getPtr(&bytes)))
    return 0;
  const tResultCode result = (env->assetStoreMgr->*call)(const_cast<unsigned char*>(bytes), size, id, tag);
  reference->releasePtr();
  return succeeded(result);
}

// The write-metadata mode of the session's set `setName`.
int writeMetadataModeOf(CVelmoraSession* session, const CXString& setName, tWriteMetadataMode* mode) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetHandlingSets> sets;
  CInterfacePtr<CAssetHandlingSet> set;
  if (!session->getPreferences(&preferences) || !preferences->getAssetHandlingSets(&sets)) return 0;
  return sets->getSet(setName, &set) && set->getWriteMetadata(mode);
}

// Whether a field of `fields` links for saving, walked in ascending GUID
// order; a field the layout lacks fails.
int linksForSaving(CLayout* layout, const CStdSet<_GUID>& fields, int* links) {
  CStdSet<_GUID>::CIterator it;
  _GUID field = {};
  *links = 0;
  if (!fields.iterator(&it)) return 0;
  while (!*links && it.next(&field)) {
    CInterfacePtr<CFieldDefinition> definition;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getFieldLinkingModeForSaving(links)) return 0;
  }
  return 1;
}

// Runs `call` for `category` with the set `assetHandlingSet`, silently: 1
// once the item's members are there, whatever the bridges do.
int exchangeSilently(CCategoryItem* category, const CXString& assetHandlingSet, tCatalogerAssetTagPurpose purpose,
                     tCategoryBridgeCall call) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCategoryItemCollection> collection;
  if (!category->checkConsistency(&session, nullptr) || !category->getCategoryCollection(&collection)) return 0;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CXString setName;
  int id = 0;
  category->getID(nullptr, &id);
  CuerSilentScope silent;
  if (collection->getCatalog(&catalog) && session->getAppEnv(assetHandlingSet, catalog, 0, 0, &setName, &env))
    callCategoryBridges(catalog, env, setName, id, purpose, call);
  return 1;
}

}  // namespace

// Reading and removal are side steps: also the set's environment is looked
// for in the silent section, so that a session without an asset-handling
// set creates and deletes categories all the same.
int CCategoryItem::readMetadata(const CXString& assetHandlingSet) {
  Guard guard(m_lock);
  return guard.locked() && exchangeSilently(this, assetHandlingSet, kCatalogerAssetTagAdding,
                                            &IAssetStoreMgr::readCategoryInformationFromMetadata);
}

int CCategoryItem::saveMetadata_locked(const CStdSet<_GUID>& writtenFields, const CXString& setName) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCategoryItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  tWriteMetadataMode mode = kWriteMetadataNever;
  int links = 0;
  if (!checkConsistency(&session, nullptr) || !getCategoryCollection(&collection) ||
      !writeMetadataModeOf(session, setName, &mode))
    return 0;
  if (mode == kWriteMetadataNever) return 1;
  if (!collection->getLayout(&layout) || !linksForSaving(layout, writtenFields, &links)) return 0;
  if (!links) return 1;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  int id = 0;
  getID(nullptr, &id);
  if (!collection->getCatalog(&catalog) || !session->getAppEnv(setName, catalog, 0, 0, nullptr, &env)) return 0;
  CuerSilentScope silent;
  return callCategoryBridges(catalog, env, setName, id, kCatalogerAssetTagSavingMetadata,
                             &IAssetStoreMgr::writeCategoryInformationToMetadata);
}

int CCategoryItem::removeMetadata_locked() {
  return exchangeSilently(this, CXString(), kCatalogerAssetTagSavingMetadata, &IAssetStoreMgr::removeCategoryReference);
}
