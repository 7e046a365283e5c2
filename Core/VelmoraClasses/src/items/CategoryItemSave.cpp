// Saving a category item (CItem.h): a new category is created in the tree
// first; the pending tree fields (name, parent, kind and the kind's data)
// become tree operations of the category collection, which checks the
// permissions and lets the catalog decide; the remaining fields go through
// the generic save, and the written fields back into asset metadata. Each
// pending tree field is deleted before its operation runs, so a refused
// operation is not sent again by the generic save; only a new category's
// name and parent wait until the catalog has created it.

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IRecord.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int32 kUnsavedID = -1;
constexpr int kNoType = -1;

// The categories table's tree fields, under the short IDs of its standard
// fields.
constexpr u32 kNameEntry = "Name"_4cc;
constexpr u32 kParentEntry = "PrID"_4cc;
constexpr u32 kTypeEntry = "Type"_4cc;
constexpr u32 kOriginalEntry = "IrID"_4cc;
constexpr u32 kVolumeEntry = "VlID"_4cc;
constexpr u32 kDirectoryEntry = "DrID"_4cc;
constexpr u32 kURLEntry = "URLp"_4cc;
constexpr u32 kFolderPathEntry = "WPth"_4cc;

// A kind change without the pending value of its data field.
constexpr unsigned kCategoryFieldMissing = 52020;
// A kind change to a directory without both of its data fields.
constexpr unsigned kCategoryFieldsMissing = 52021;

int hasEntry(IRecord* record, u32 id, int* has) { return succeeded(record->hasFieldEntry(id, has)); }

// Take the entry `id` out of the pending record, read.
int takeInteger(IRecord* pending, u32 id, int* value) {
  return succeeded(pending->getInteger(id, value)) && succeeded(pending->deleteEntry(id));
}

int takeString(IRecord* pending, u32 id, CXString* value) {
  return succeeded(pending->getString(id, value)) && succeeded(pending->deleteEntry(id));
}

// Reads the entry with `read` from the pending record when it has one,
// else from the loaded one.
template <class T, class Read>
int pendingOrLoaded(IRecord* pending, IRecord* loaded, u32 id, Read read, T* value) {
  int has = 0;
  if (pending && !hasEntry(pending, id, &has)) return 0;
  return succeeded(((has ? pending : loaded)->*read)(id, value));
}

// Takes the entry `id`, when pending, out of the pending record and the
// modified-fields map.
int dropPending(IRecord* pending, CStdMap<unsigned, _GUID>& modified, u32 id) {
  int has = 0;
  if (!pending) return 1;
  if (!hasEntry(pending, id, &has)) return 0;
  if (!has) return 1;
  modified.remove(id, nullptr);
  return succeeded(pending->deleteEntry(id));
}

// Records the missing-field error of a kind change, naming the fields by
// their names in the collection's layout; always 0.
int uerNoModuleErrParamX_saveSpecific(CItemCollection* collection, const _GUID& fieldA, const _GUID* fieldB) {
  CInterfacePtr<CLayout> layout;
  CXString names;
  for (const _GUID* field : {&fieldA, fieldB}) {
    CInterfacePtr<CFieldDefinition> definition;
    CXString name;
    if (!field) continue;
    if (!collection->getLayout(&layout) || !layout->getFieldDefinition(*field, &definition) ||
        !definition->getName(&name))
      return 0;
    names = names.isEmpty() ? name : names + ", " + name;
  }
  return uerNoErrorParam(int(fieldB ? kCategoryFieldsMissing : kCategoryFieldMissing), &names);
}

}  // namespace

int CCategoryItem::save() {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCategoryItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CXString setName;
  if (!checkConsistency(&session, nullptr) || !getCategoryCollection(&collection)) return 0;
  Guard guard(m_lock);
  return guard.locked() && collection->getCatalog(&catalog) &&
         session->getAppEnv(CXString(), catalog, 1, 0, &setName, nullptr) && save(setName);
}

int CCategoryItem::save(const CXString& assetHandlingSet) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCategoryItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CXString setName;
  if (!checkConsistency(&session, nullptr) || !getCategoryCollection(&collection) ||
      !collection->getCatalog(&catalog) || !session->getAppEnv(assetHandlingSet, catalog, 1, 0, &setName, nullptr))
    return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  int id = kUnsavedID;
  getID(nullptr, &id);
  if (id == kUnsavedID && !createNewCategory_locked(collection)) return 0;
  if (!pendingRecord_locked()) return 1;
  CStdSet<_GUID> treeFields;
  CStdSet<_GUID> written;
  return applyPendingTreeFields_locked(collection, &treeFields) && save_locked(&written) &&
         written.addAll(treeFields) && saveMetadata_locked(written, setName);
}

// The category is made below its parent by the collection, which hands
// out its item; this item becomes that category. The pending name and
// parent are taken only once it exists, so that a refused creation keeps
// them for the next save.
int CCategoryItem::createNewCategory_locked(CCategoryItemCollection* collection) {
  IRecord* const pending = pendingRecord_locked();
  IRecord* const loaded = loadedRecord_locked();
  CStdMap<unsigned, _GUID>& modified = modifiedFields_locked();
  CXString name;
  int parentID = 0;
  CInterfacePtr<CCategoryItem> parent;
  CInterfacePtr<CCategoryItem> created;
  int id = kUnsavedID;
  if (!pendingOrLoaded(pending, loaded, kNameEntry, &IRecord::getString, &name) ||
      !pendingOrLoaded(pending, loaded, kParentEntry, &IRecord::getInteger, &parentID) ||
      !collection->getCategoryItemByID(parentID, &parent) || !parent->createCategoryItem(name, &created) ||
      !created->getID(nullptr, &id) || !dropPending(pending, modified, kNameEntry) ||
      !dropPending(pending, modified, kParentEntry))
    return 0;
  setItemID_locked(id);
  m_parentID = created->m_parentID.load();
  m_type = created->m_type.load();
  m_disabled = created->m_disabled.load();
  m_level = created->m_level.load();
  // The loaded record holds the category as the tree has it now, so that
  // the kind given to the new item is no change.
  return succeeded(loaded->putString(kNameEntry, name)) && succeeded(loaded->putInteger(kParentEntry, m_parentID.load())) &&
         succeeded(loaded->putInteger(kTypeEntry, int(m_type))) && succeeded(loaded->setID(id)) &&
         (!pending || succeeded(pending->setID(id)));
}

int CCategoryItem::applyPendingTreeFields_locked(CCategoryItemCollection* collection, CStdSet<_GUID>* written) {
  IRecord* const pending = pendingRecord_locked();
  IRecord* const loaded = loadedRecord_locked();
  CStdMap<unsigned, _GUID>& modified = modifiedFields_locked();
  int has = 0;
  if (!hasEntry(pending, kNameEntry, &has)) return 0;
  if (has) {
    CXString name;
    if (!takeString(pending, kNameEntry, &name) || !collection->setCategoryName(this, name) ||
        !succeeded(loaded->putString(kNameEntry, name)) || !written->add(g_fidCategoryName))
      return 0;
    modified.remove(kNameEntry, nullptr);
  }
  if (!hasEntry(pending, kParentEntry, &has)) return 0;
  if (has) {
    int parentID = 0;
    CInterfacePtr<CCategoryItem> parent;
    if (!takeInteger(pending, kParentEntry, &parentID) ||
        !collection->getCategoryItemByID(parentID, &parent) || !collection->setParentCategory(this, parent) ||
        !succeeded(loaded->putInteger(kParentEntry, parentID)) || !written->add(g_fidCategoryParentID))
      return 0;
    modified.remove(kParentEntry, nullptr);
  }
  if (!hasEntry(pending, kTypeEntry, &has)) return 0;
  return !has || applyPendingType_locked(collection, written);
}

// A kind equal to the loaded one makes no tree call; its field stays in the
// modified-fields map for the generic save.
int CCategoryItem::applyPendingType_locked(CCategoryItemCollection* collection, CStdSet<_GUID>* written) {
  IRecord* const loaded = loadedRecord_locked();
  int has = 0;
  int current = kNoType;
  int type = kNoType;
  if (!hasEntry(loaded, kTypeEntry, &has) || (has && !succeeded(loaded->getInteger(kTypeEntry, &current))) ||
      !takeInteger(pendingRecord_locked(), kTypeEntry, &type))
    return 0;
  if (type == current) return 1;
  if (!applyTypeData_locked(collection, tCategoryType(type), written) ||
      !succeeded(loaded->putInteger(kTypeEntry, type)) || !written->add(g_fidCategoryType))
    return 0;
  modifiedFields_locked().remove(kTypeEntry, nullptr);
  return 1;
}

int CCategoryItem::applyTypeData_locked(CCategoryItemCollection* collection, tCategoryType type,
                                        CStdSet<_GUID>* written) {
  IRecord* const pending = pendingRecord_locked();
  CStdMap<unsigned, _GUID>& modified = modifiedFields_locked();
  int has = 0;
  int second = 0;
  switch (type) {
    case kCategoryDirectory: {
      int volumeID = 0;
      int directoryID = 0;
      if (!hasEntry(pending, kVolumeEntry, &has) || !hasEntry(pending, kDirectoryEntry, &second)) return 0;
      if (!has || !second)
        return uerNoModuleErrParamX_saveSpecific(collection, g_fidCategoryMacVolumeID, &g_fidCategoryMacDirectoryID);
      if (!takeInteger(pending, kVolumeEntry, &volumeID) ||
          !takeInteger(pending, kDirectoryEntry, &directoryID) ||
          !collection->setDirectoryCategory(this, volumeID, directoryID) || !written->add(g_fidCategoryMacVolumeID) ||
          !written->add(g_fidCategoryMacDirectoryID))
        return 0;
      modified.remove(kVolumeEntry, nullptr);
      modified.remove(kDirectoryEntry, nullptr);
      return 1;
    }
    case kCategoryNormal:
      return collection->setCategoryToNormal(this);
    case kCategoryRelated: {
      int originalID = 0;
      CInterfacePtr<CCategoryItem> original;
      if (!hasEntry(pending, kOriginalEntry, &has)) return 0;
      if (!has) return uerNoModuleErrParamX_saveSpecific(collection, g_fidCategoryOriginalID, nullptr);
      if (!takeInteger(pending, kOriginalEntry, &originalID) ||
          !collection->getCategoryItemByID(originalID, &original) || !collection->setRelatedCategory(this, original) ||
          !written->add(g_fidCategoryOriginalID))
        return 0;
      modified.remove(kOriginalEntry, nullptr);
      return 1;
    }
    case kCategoryURLDirectory:
    case kCategoryPathDirectory: {
      const bool url = type == kCategoryURLDirectory;
      const u32 entry = url ? kURLEntry : kFolderPathEntry;
      const _GUID& field = url ? g_fidCategoryURLFolderPath : g_fidCategoryWinFolderPath;
      CXString path;
      if (!hasEntry(pending, entry, &has)) return 0;
      if (!has) return uerNoModuleErrParamX_saveSpecific(collection, field, nullptr);
      if (!takeString(pending, entry, &path) ||
          !(url ? collection->setURLDirectoryCategory(this, path) : collection->setPathDirectoryCategory(this, path)) ||
          !written->add(field))
        return 0;
      modified.remove(entry, nullptr);
      return 1;
    }
    case kCategoryMaster:
      return collection->setMasterCategory(this);
    default:
      return 1;
  }
}
