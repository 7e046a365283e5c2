// The cataloger object of one run (CCataloger.h): making and initializing
// it for one catalog or for the catalogs of a multi-catalog item list, its
// entries, and the small questions the pipeline asks of an asset.

#include <new>
#include <utility>

#include "CAppEnv.h"
#include "CAssetHandlingSet.h"
#include "CAssetHandlingSets.h"
#include "CAssetHelper.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCatalogerServer.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "CatalogerFieldSupport.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "intf_IOptions.h"
#include "cataloging/CatalogerPreferences.h"
#include "cataloging/SaveBatch.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The most filled records waiting to be stored: each holds a thumbnail.
constexpr unsigned kItemQueueSize = 20;

// Non-zero: the assets are counted before the run.
constexpr _GUID kCountAssetsOption = {0xC50D5C35, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// The item's text of `field` when it has a non-empty one.
bool nonEmptyText(CItem* item, const _GUID& field, CXString* text) {
  int has = 0;
  return item->hasValue(field, &has) && has && item->getStringValue(field, text) && !text->isEmpty();
}

}  // namespace

CCataloger::CCataloger() : CObjectHeap("CCataloger") {
  m_itemQueue.notifyAddedTo(&m_runActivity);
  m_workManager.notifyIdleTo(&m_runActivity);
}

CCataloger::~CCataloger() { reset(); }

void CCataloger::reset() {
  m_entries.clear();
  m_categoryIDs.clear();
}

template <class... Args>
int CCataloger::create(CCataloger** out, Args&&... args) {
  *out = nullptr;
  CCataloger* const made = new (std::nothrow) CCataloger;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(std::forward<Args>(args)...)) {
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

int CCataloger::newObject(const _GUID& runID, tCatalogingPurpose purpose, CCatalog* catalog, const CXString& tableName,
                          const CXString& assetHandlingSetName, const CXString& permissionTemplateName, u32 flags,
                          const CStdSet<int>& categoryIDs, const CStdSet<_GUID>* fieldsToUpdate, CCataloger** out) {
  return create(out, runID, purpose, catalog, tableName, assetHandlingSetName, permissionTemplateName, flags,
                categoryIDs, fieldsToUpdate);
}

int CCataloger::newObject(const _GUID& runID, tCatalogingPurpose purpose, CMultiItemCollection* collection,
                          const CStdVector<tItemIdentifier>& items, const CXString& assetHandlingSetName,
                          const CXString& permissionTemplateName, u32 flags, const CStdSet<int>& categoryIDs,
                          CCataloger** out) {
  return create(out, runID, purpose, collection, items, assetHandlingSetName, permissionTemplateName, flags,
                categoryIDs);
}

int CCataloger::initializeCommon(const _GUID& runID, tCatalogingPurpose purpose, u32 flags,
                                 const CStdSet<int>& categoryIDs) {
  m_runID = runID;
  m_purpose = purpose;
  m_flags = flags;
  m_logCatalogingAsset = catalogerPreferenceOn("LogCatalogingAsset");
  return m_categoryIDs.clear() && m_categoryIDs.addAll(categoryIDs);
}

int CCataloger::addEntry(tCatalogingPurpose purpose, CCatalog* catalog, const CXString& tableName,
                         const CXString& assetHandlingSetName, const CXString& permissionTemplateName,
                         CCatalogEntry* entry) {
  return entry->initialize(purpose, catalog, tableName, assetHandlingSetName, permissionTemplateName) &&
         m_entries.put(entry->catalogID, *entry);
}

int CCataloger::initialize(const _GUID& runID, tCatalogingPurpose purpose, CCatalog* catalog,
                           const CXString& tableName, const CXString& assetHandlingSetName,
                           const CXString& permissionTemplateName, u32 flags, const CStdSet<int>& categoryIDs,
                           const CStdSet<_GUID>* fieldsToUpdate) {
  CInterfacePtr<CVelmoraSession> session;
  CCatalogEntry entry;
  if (!initializeCommon(runID, purpose, flags, categoryIDs) ||
      (fieldsToUpdate && !m_fieldsToUpdate.addAll(*fieldsToUpdate)) || !catalog->getVelmoraSession(&session)) {
    return 0;
  }
  m_session = session;
  if (!addEntry(purpose, catalog, tableName, assetHandlingSetName, permissionTemplateName, &entry)) return 0;
  if (purpose != kCatalogingLookup && !loadProgressHooks(entry)) return 0;
  return m_itemQueue.setMaximumQueueSize(kItemQueueSize) && dropMissingCategories(catalog);
}

int CCataloger::initialize(const _GUID& runID, tCatalogingPurpose purpose, CMultiItemCollection* collection,
                           const CStdVector<tItemIdentifier>& items, const CXString& assetHandlingSetName,
                           const CXString& permissionTemplateName, u32 flags, const CStdSet<int>& categoryIDs) {
  CInterfacePtr<CVelmoraSession> session;
  CXString tableName;
  CStdSet<int> catalogIDs;
  CStdSet<int>::CIterator it;
  if (!initializeCommon(runID, purpose, flags, categoryIDs) || !collection->getVelmoraSession(&session) ||
      !collection->getTableName(&tableName) || !CCatalogerServer::addAllCatalogIDsToSet(items, &catalogIDs) ||
      !catalogIDs.iterator(&it)) {
    return 0;
  }
  m_session = session;
  int catalogID = 0;
  while (it.next(&catalogID)) {
    CInterfacePtr<CItemCollection> catalogCollection;
    CInterfacePtr<CCatalog> catalog;
    CCatalogEntry entry;
    if (!collection->getItemCollection(catalogID, &catalogCollection) || !catalogCollection->getCatalog(&catalog) ||
        !addEntry(purpose, catalog, tableName, assetHandlingSetName, permissionTemplateName, &entry)) {
      return 0;
    }
  }
  // The hooks do not depend on a set here: the editor switch is not asked.
  if (purpose != kCatalogingLookup && !m_progress.initialize()) return 0;
  return m_itemQueue.setMaximumQueueSize(kItemQueueSize);
}

int CCataloger::loadProgressHooks(const CCatalogEntry& entry) {
  if (m_flags & kCatalogingHooksWithEditor) {
    CInterfacePtr<CPreferences> preferences;
    CInterfacePtr<CAssetHandlingSets> sets;
    CInterfacePtr<CAssetHandlingSet> set;
    int useEditor = 0;
    if (!m_session->getPreferences(&preferences) || !preferences->getAssetHandlingSets(&sets) ||
        !sets->getSet(entry.assetHandlingSetName, &set) || !set->getUseMetadataEditor(&useEditor, nullptr)) {
      return 0;
    }
    if (!useEditor) return 1;
  }
  return m_progress.initialize();
}

// Only categories that exist when the run starts are assigned later.
int CCataloger::dropMissingCategories(CCatalog* catalog) {
  if (m_categoryIDs.isEmpty()) return 1;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  if (!catalog->getAllCategoriesItemCollection(&categories)) return 0;
  CStdSet<int> missing;
  CStdSet<int>::CIterator it;
  int id = 0;
  if (!m_categoryIDs.iterator(&it)) return 0;
  while (it.next(&id)) {
    int has = 0;
    if (!categories->hasItem(id, &has) || (!has && !missing.add(id))) return 0;
  }
  return m_categoryIDs.removeAll(missing);
}

// ---- Entries

int CCataloger::getCatalogEntryFromCollection(CItemCollection* collection, CCatalogEntry* entry) {
  CInterfacePtr<CCatalog> catalog;
  int catalogID = -1;
  if (!collection->getCatalog(&catalog) || !catalog->getID(&catalogID)) return 0;
  return m_entries.get(catalogID, entry) || uerNoError(kMissingMember);
}

int CCataloger::getCatalogEntryCollection(int catalogID, CItemCollection** collection) {
  *collection = nullptr;
  CCatalogEntry entry;
  return (m_entries.get(catalogID, &entry) || uerNoError(kMissingMember)) && entry.getItemCollection(collection);
}

int CCataloger::getFieldSupport(tLayoutTable table, IFieldSupport** support) {
  return CCatalogerFieldSupport::newObject(1, table, IID_IFieldSupport, reinterpret_cast<void**>(support));
}

int CCataloger::getCategoryIDs(CStdSet<int>* ids) { return ids->clear() && ids->addAll(m_categoryIDs); }



// ---- Questions about an asset

int isFileAsset(IAssetAccess* access) {
  CInterfacePtr<IUnknown> part;
  return !comFailed(access->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&part))) ||
                 !comFailed(access->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&part)))
             ? 1
             : 0;
}

int getAssetName(IAssetAccess* access, CItem* item, CXString* name) {
  if (access) return CAssetHelper::getIAssetAccessName(access, name);
  if (item && (nonEmptyText(item, g_fidAssetName, name) || nonEmptyText(item, g_fidRecordName, name))) return 1;
  return uerNoError(kNoValue);
}

int shouldCountAssets(u32 flags, IOptions* options) {
  int count = 0;
  return !(flags & kCatalogingNoCounting) && options &&
                 !comFailed(options->getOptionIntegerValue(kCountAssetsOption, &count)) && count != 0
             ? 1
             : 0;
}
