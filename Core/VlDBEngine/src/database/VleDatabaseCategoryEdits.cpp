// Editing the category tree of the catalog database object
// (VleDatabaseObject.h): the five adds, the kind changes, rename, parent
// change and delete. Each edit writes the category records of the
// "Categories" table and changes the in-memory tree in step, marks the
// stored tree stale, and tells the category listeners once every lock is
// released. Relies on the record tables (ITable.h), the tree
// (CategoryTree.h) and the permissions of VleDatabasePermissions.cpp.

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "schema/CategoryTree.h"
#include "database/CommonCollection.h"
#include "IIDList.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "common/UncheckedChangeScope.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "dkwCategoryTree.h"
#include "ofiFiles.h"
#include "uerErrors.h"

namespace {

// The table whose records carry category assignments; deleteCategory hands it to the walk so that
// the assignments of each deleted category go as well.
constexpr const char* kAssetRecordsTable = "AssetRecords";
constexpr const char* kCreatePermission = "$CreateItem";
constexpr const char* kModifyPermission = "$ModifyItem";
constexpr const char* kDeletePermission = "$DeleteItem";
// Category names are kept unique (catalog properties).
constexpr unsigned kUniqueNamesKey = "UKWN"_4cc;

}  // namespace

// ---- The frame

int CVleDatabaseObject::checkInCollection(CCommonCollection* coll, tCollectionCheck kind, int id) {
  // Each kind goes to one check of the collection, and the collection sets its own error on
  // refusal. A value outside the three cases falls out of the switch and fails as a bad argument.
  switch (kind) {
    case kCollectionParentCheck:
      return coll->checkParentAllowed(id);
    case kCollectionModifyCheck:
      return coll->checkModifyAllowed(id);
    case kCollectionDeleteCheck:
      return coll->checkDeleteAllowed(id);
  }
  return uerNoError(kdbeErrBadArgument);
}

// The frame for the edits below: `edit` runs under the write lock, and its result tells
// writeUnlock whether the edit succeeded. Callers notify listeners after this returns, so `edit`
// must not do so itself; it leaves IDs and flags in captured variables instead.
int CVleDatabaseObject::editCategories(const std::function<int()>& edit) {
  if (!checkAccessible()) return 0;
  if (!m_categoryTree) return uerNoError(kdbeErrCategoryTreeMissing);
  if (!writeLock()) return 0;
  // The tree is tested a second time because the catalog can be closed while this thread waits for
  // the write lock.
  const int done = (m_categoryTree || closedError()) && edit();
  // writeUnlock comes first in the expression so that the lock is released after a failed edit
  // too. A failing unlock turns a successful edit into a failure.
  return writeUnlock(done, __FILE__, __LINE__) && done;
}

// Takes the innermost lock of an edit: the write lock and the object lock come before it. Anything
// that needs the object lock, such as reading catalog properties or initial permissions, has to be
// done before `work` starts. Returns 0 without running `work` when the lock cannot be had.
int CVleDatabaseObject::underCategoryTreeLock(const std::function<int()>& work) {
  const CCthLockGuard<CCommonSimpleLock> guard(m_categoryTreeLock);
  return guard.locked() && work();
}

// ID 0 passes without a lookup, as it does in checkParentAllowed, where it stands for no parent
// category. A lookup that fails returns 0 without setting the unknown-category error.
int CVleDatabaseObject::checkCategoryExists(int id) {
  int exists = 0;
  return id == 0 || (m_categoryTree->categoryByIDExists(id, &exists) && (exists || uerNoError(kdbeErrUnknownCategory)));
}

// The right to create was checked on the parent category by the caller, so the table's own change
// checks are lifted until this returns. The new record's ID comes back in *id.
int CVleDatabaseObject::addCategoryRecord(IRecord* record, int* id) {
  const CUncheckedChangeScope checkedOnTheCategory;
  return ok(m_categoryTable->addRecord(record, id, nullptr));
}

// As with adding, the caller has already checked the right to modify, so this must not be called
// ahead of that check.
int CVleDatabaseObject::updateCategoryRecord(int id, IRecord* changes) {
  const CUncheckedChangeScope checkedOnTheCategory;
  return ok(m_categoryTable->updateRecord(id, changes, nullptr));
}

// ---- Checks

int CVleDatabaseObject::categoryNamesUnique() {
  // Every failure here, from unreadable properties to a missing key, counts as "not unique", and
  // the silent scope keeps it from being reported as an error. Reading the properties takes the
  // object lock, so call this before underCategoryTreeLock.
  CInterfacePtr<IPack> properties;
  int has = 0, unique = 0;
  const CuerSilentScope silent;
  return getCatalogProperties(&properties) && ok(properties->hasKey(kUniqueNamesKey, &has)) && has &&
         ok(properties->getBool(kUniqueNamesKey, &unique)) && unique;
}

// Returns 1 when the name may be used. The tree is asked about the name alone, without a parent,
// so the rule is not limited to the children of one category.
int CVleDatabaseObject::checkCategoryName(const CXString& name) {
  int exists = 0;
  if (!categoryNamesUnique()) return 1;
  if (!m_categoryTree->nameExists(name, &exists)) return 0;
  if (!exists) return 1;
  CXString parameter = name;
  return uerNoErrorParam(kdbeErrCategoryNameExists, &parameter);
}

// This rule holds whether or not the catalog asks for unique names. It is applied when a category
// becomes a master and when a master is renamed.
int CVleDatabaseObject::checkMasterCategoryName(int id, const CXString& name) {
  int exists = 0;
  return m_categoryTree->masterCategoryExists(name, id, &exists) &&
         (!exists || uerNoError(kdbeErrMasterCategoryNameTaken));
}

// The parent check for an add without a collection; a collection's checkParentAllowed takes its
// place otherwise. Parent 0 is accepted before the tree is looked at.
int CVleDatabaseObject::checkParentAllowed(int parent) {
  if (parent == 0) return 1;
  if (!m_categoryTree) return closedError();
  unsigned flags = 0;
  CXString name;
  if (!checkCategoryExists(parent) ||
      !m_categoryTree->getCategory(0, parent, nullptr, nullptr, &flags, &name, nullptr)) {
    return 0;
  }
  // An alias cannot have children of its own; the error carries the alias's name, read together
  // with its flags.
  return !(flags & kdkwAlias) || uerNoErrorParam(kdbeErrParentNotAllowed, &name);
}

// ---- Records

CVleDatabaseObject::tCategoryKind CVleDatabaseObject::pathDirectoryKind(const CXString& path) {
  // A path that has no URI form still makes a valid kind. The failed conversion is silenced and
  // the URL emptied, and putKindFields then leaves the URL field unwritten, or undefines it on a
  // kind change.
  tCategoryKind kind;
  kind.type = kPathDirectoryCategory;
  kind.path = path;
  const CuerSilentScope silent;
  if (!ufiGetURIfromWindowsPath(path, &kind.url)) kind.url = CXString();
  return kind;
}

// Writes the Type and the fields that belong to the kind. Adds pass 0 for undefineOthers, as a new
// record holds no earlier values; kind changes pass 1, so that nothing of the former kind stays.
// Turning a URL directory into a kDirectoryCategory, for example, writes volume and directory and
// undefines original, folder path and URL.
int CVleDatabaseObject::putKindFields(IRecord* record, const tCategoryKind& kind, int undefineOthers) {
  const unsigned* const fields = m_categoryFields;
  // A path directory's URL is the URI form of its path: without one, an
  // earlier URL must not stay.
  const bool hasURL = kind.type == kURLDirectoryCategory || kind.type == kPathDirectoryCategory;
  const struct {
    // The `put` functions capture by reference and run in the loop below, so a value that the kind
    // does not use is never written.
    tCategoryField field;
    bool written;
    std::function<tResultCode()> put;
  } kindFields[] = {
      {kCategoryOriginal, kind.type == kRelatedCategory,
       [&]() -> int { return record->putInteger(fields[kCategoryOriginal], kind.original); }},
      {kCategoryFolderPath, kind.type == kPathDirectoryCategory,
       [&]() -> int { return record->putString(fields[kCategoryFolderPath], kind.path); }},
      {kCategoryURL, hasURL && !kind.url.isEmpty(),
       [&]() -> int { return record->putString(fields[kCategoryURL], kind.url); }},
      {kCategoryVolume, kind.type == kDirectoryCategory,
       [&]() -> int { return record->putInteger(fields[kCategoryVolume], kind.volumeID); }},
      {kCategoryDirectory, kind.type == kDirectoryCategory,
       [&]() -> int { return record->putInteger(fields[kCategoryDirectory], kind.directoryID); }},
  };
  if (!ok(record->putInteger(fields[kCategoryType], int(kind.type)))) return 0;
  for (const auto& kindField : kindFields) {
    // For a field the kind does not write, undefineOthers 0 makes the whole condition false and
    // the record's entry stays as it is.
    if (kindField.written ? !ok(kindField.put())
                          : undefineOthers && !ok(record->setEntryUndefined(fields[kindField.field]))) {
      return 0;
    }
  }
  return 1;
}

// ---- Adds

int CVleDatabaseObject::addCategoryOfKind(int parent, const tCategoryKind& kind, const CXString& name, int* newID,
                                          CCommonCollection* coll) {
  // The common body of the five adds. Name, permission and parent are checked before anything is
  // written, so a refused add leaves table and tree as they were. `id` lives outside the edit
  // because the notification after the unlock needs it.
  int id = 0;
  // The record is made before the category-tree lock is taken: the initial
  // permissions are read under the object lock, which comes first.
  const int added = editCategories([&]() -> int {
    CInterfacePtr<IRecord> record;
    return checkCategoryName(name) && checkCategoryPermission(kCreatePermission, parent) &&
           (coll ? checkInCollection(coll, kCollectionParentCheck, parent) : checkParentAllowed(parent)) &&
           ok(createRecordInstance(&record)) && ok(record->putString(m_categoryFields[kCategoryName], name)) &&
           ok(record->putInteger(m_categoryFields[kCategoryParent], parent)) && putKindFields(record, kind, 0) &&
           addInitialCategoryPermissions(parent, record) && underCategoryTreeLock([&]() -> int {
             // The table comes first because it assigns the ID under which the tree enters the
             // category. The stored copy is marked stale last, once both have the new category.
             return addCategoryRecord(record, &id) &&
                    (kind.type == kRelatedCategory ? m_categoryTree->addRelatedCategory(parent, kind.original, id, name)
                                                   : m_categoryTree->addCategory(parent, id, name, kind.type)) &&
                    setCategoryTreeDirty();
           });
  });
  // A failed add tells no listener and leaves *newID untouched.
  if (!added) return 0;
  if (newID) *newID = id;
  if (kind.type == kRelatedCategory) {
    m_categoriesSource.notifyRelatedCategoryAdded(this, m_id, parent, kind.original, id, name);
  } else {
    m_categoriesSource.notifyCategoryAdded(this, m_id, parent, id, kind.type, name);
  }
  return 1;
}

// A default tCategoryKind is the normal kind, the same one that setCategoryToNormal passes.
int CVleDatabaseObject::addCategory(int parent, const CXString& name, int* newID, CCommonCollection* coll) {
  return addCategoryOfKind(parent, tCategoryKind(), name, newID, coll);
}

int CVleDatabaseObject::addRelatedCategory(int parent, int original, const CXString& name, int* newID,
                                           CCommonCollection* coll) {
  // Only the members that putKindFields writes for the chosen type need a value; this holds for
  // each of the kinds filled in below.
  tCategoryKind kind;
  kind.type = kRelatedCategory;
  kind.original = original;
  return addCategoryOfKind(parent, kind, name, newID, coll);
}

int CVleDatabaseObject::addDirectoryCategory(int parent, int volumeID, int directoryID, const CXString& name,
                                             int* newID, CCommonCollection* coll) {
  tCategoryKind kind;
  kind.type = kDirectoryCategory;
  kind.volumeID = volumeID;
  kind.directoryID = directoryID;
  return addCategoryOfKind(parent, kind, name, newID, coll);
}

int CVleDatabaseObject::addPathDirectoryCategory(int parent, const CXString& path, const CXString& name, int* newID,
                                                 CCommonCollection* coll) {
  return addCategoryOfKind(parent, pathDirectoryKind(path), name, newID, coll);
}

int CVleDatabaseObject::addURLDirectoryCategory(int parent, const CXString& url, const CXString& name, int* newID,
                                                CCommonCollection* coll) {
  tCategoryKind kind;
  kind.type = kURLDirectoryCategory;
  kind.url = url;
  return addCategoryOfKind(parent, kind, name, newID, coll);
}

// ---- Kind changes

int CVleDatabaseObject::changeCategoryKind(int id, const tCategoryKind& kind, CCommonCollection* coll) {
  // The common body of the kind changes. The present kind is not compared with the new one, so
  // setting the same kind again writes the record and notifies once more.
  const int changed = editCategories([&]() -> int {
    return checkCategoryPermission(kModifyPermission, id) &&
           (!coll || checkInCollection(coll, kCollectionModifyCheck, id)) && underCategoryTreeLock([&]() -> int {
             CXString name;
             CInterfacePtr<IRecord> record;
             // The existence check is made under the tree lock, before the record is built. For a
             // change to master, the category's current name is read from the tree and must not be
             // taken by another master. The record is updated before the tree, so a refused update
             // leaves the tree's kind unchanged.
             return checkCategoryExists(id) &&
                    (kind.type != kMasterCategory ||
                     (m_categoryTree->getCategory(0, id, nullptr, nullptr, nullptr, &name, nullptr) &&
                      checkMasterCategoryName(id, name))) &&
                    ok(createRecordInstance(&record)) && putKindFields(record, kind, 1) &&
                    updateCategoryRecord(id, record) &&
                    (kind.type == kRelatedCategory ? m_categoryTree->setRelatedCategory(id, kind.original)
                                                   : m_categoryTree->setCategoryType(id, kind.type)) &&
                    setCategoryTreeDirty();
           });
  });
  if (!changed) return 0;
  if (kind.type == kRelatedCategory) {
    m_categoriesSource.notifyCategoryChangedToRelated(this, m_id, id, kind.original);
  } else {
    m_categoriesSource.notifyCategoryChangedType(this, m_id, id, kind.type);
  }
  return 1;
}

int CVleDatabaseObject::setCategoryToNormal(int id, CCommonCollection* coll) {
  return changeCategoryKind(id, tCategoryKind(), coll);
}

int CVleDatabaseObject::setRelatedCategory(int id, int original, CCommonCollection* coll) {
  tCategoryKind kind;
  kind.type = kRelatedCategory;
  kind.original = original;
  return changeCategoryKind(id, kind, coll);
}

int CVleDatabaseObject::setDirectoryCategory(int id, int volumeID, int directoryID, CCommonCollection* coll) {
  tCategoryKind kind;
  kind.type = kDirectoryCategory;
  kind.volumeID = volumeID;
  kind.directoryID = directoryID;
  return changeCategoryKind(id, kind, coll);
}

int CVleDatabaseObject::setPathDirectoryCategory(int id, const CXString& path, CCommonCollection* coll) {
  return changeCategoryKind(id, pathDirectoryKind(path), coll);
}

int CVleDatabaseObject::setURLDirectoryCategory(int id, const CXString& url, CCommonCollection* coll) {
  // An empty URL is not written: putKindFields undefines the field instead, while the Type still
  // changes.
  tCategoryKind kind;
  kind.type = kURLDirectoryCategory;
  kind.url = url;
  return changeCategoryKind(id, kind, coll);
}

int CVleDatabaseObject::setMasterCategory(int id, CCommonCollection* coll) {
  // Of the kinds, this is the one whose change also depends on the category's name. It has no
  // field beside the Type, so all other kind fields are undefined.
  tCategoryKind kind;
  kind.type = kMasterCategory;
  return changeCategoryKind(id, kind, coll);
}

// ---- Rename

int CVleDatabaseObject::setCategoryName(int id, const CXString& name, CCommonCollection* coll) {
  // Tells a real change from a success that changed nothing: renaming to the present name returns
  // 1 but must not reach the listeners.
  int renamed = 0;
  const int done = editCategories([&]() -> int {
    if (!checkCategoryPermission(kModifyPermission, id) ||
        (coll && !checkInCollection(coll, kCollectionModifyCheck, id))) {
      return 0;
    }
    // Read before the category-tree lock, which comes after the object
    // lock of the catalog properties.
    const int unique = categoryNamesUnique();
    return underCategoryTreeLock([&]() -> int {
      unsigned flags = 0;
      int exists = 0;
      CXString current;
      CInterfacePtr<IRecord> record;
      // The master rule is applied to categories that carry the master flag, the uniqueness rule
      // when the catalog asks for it. Without the latter, `exists` keeps its 0 and the test below
      // passes.
      if (!checkCategoryExists(id) ||
          !m_categoryTree->getCategory(0, id, nullptr, nullptr, &flags, &current, nullptr) ||
          ((flags & kdkwMaster) && !checkMasterCategoryName(id, name)) ||
          (unique && !m_categoryTree->nameExists(name, &exists))) {
        return 0;
      }
      CXString parameter = name;
      if (exists) return uerNoErrorParam(kdbeErrCategoryNameExists, &parameter);
      if (current.equals(name, kStringCompareExact)) return 1;
      // `renamed` becomes 1 only when record, tree and stale mark have all succeeded.
      renamed = ok(createRecordInstance(&record)) && ok(record->putString(m_categoryFields[kCategoryName], name)) &&
                updateCategoryRecord(id, record) &&
                m_categoryTree->setCategoryName(id, name) && setCategoryTreeDirty();
      return renamed;
    });
  });
  if (done && renamed) m_categoriesSource.notifyCategoryRenamed(this, m_id, id, name);
  return done;
}

// ---- Parent change

int CVleDatabaseObject::setParentCategory(int id, int newParent, CCommonCollection* coll) {
  // Set once the move has been carried out in full. A category that already has the new parent
  // leaves it 0, and the call succeeds without a notification.
  int moved = 0;
  const int done = editCategories([&]() -> int {
    int parent = 0;
    // A move puts the category below its new parent as an add would: it
    // needs the right to create there. The write lock keeps the parent.
    return checkCategoryPermission(kModifyPermission, id) && checkCategoryExists(id) &&
           m_categoryTree->getParent(id, &parent) &&
           (parent == newParent || checkCategoryPermission(kCreatePermission, newParent)) &&
           underCategoryTreeLock([&]() -> int {
             int allowed = 0, current = 0;
             CXString parentName;
             if (!checkCategoryExists(id)) return 0;
             if (coll) {
               // With a collection, its two checks replace the tree's isParentAllowed; the right
               // to modify the category and the new parent are asked for separately.
               if (!checkInCollection(coll, kCollectionModifyCheck, id) ||
                   !checkInCollection(coll, kCollectionParentCheck, newParent)) {
                 return 0;
               }
             } else if (!m_categoryTree->isParentAllowed(id, newParent, &allowed)) {
               return 0;
             } else if (!allowed) {
               // The name serves the error's parameter alone, so the result of reading it is not
               // tested.
               m_categoryTree->getCategory(0, newParent, nullptr, nullptr, nullptr, &parentName, nullptr);
               return uerNoErrorParam(kdbeErrParentNotAllowed, &parentName);
             }
             if (!m_categoryTree->getParent(id, &current)) return 0;
             if (current == newParent) return 1;
             // The tree moves first: it refuses what the table would take.
             CInterfacePtr<IRecord> record;
             // The record is made and filled before the tree moves, so a failure in those steps
             // changes nothing. The stale mark precedes the table update, so the stored copy is
             // already marked if that update fails.
             moved = ok(createRecordInstance(&record)) &&
                     ok(record->putInteger(m_categoryFields[kCategoryParent], newParent)) &&
                     m_categoryTree->setParent(id, newParent) && setCategoryTreeDirty() &&
                     updateCategoryRecord(id, record);
             return moved;
           });
  });
  if (done && moved) m_categoriesSource.notifyCategoryChangedParent(this, m_id, id, newParent);
  return done;
}

// ---- Delete

int CVleDatabaseObject::deleteCategory(int id, CCommonCollection* coll) {
  // Collects the categories that the walk really deleted, related ones and descendants included,
  // for the notifications after the unlock.
  CInterfacePtr<IUnsortedIDList> deleted;
  int count = 0;
  const int done = editCategories([&]() -> int {
    CInterfacePtr<ITable> records;
    // The permission and the collection are asked about the starting category. For the categories
    // below it, the table's own refusal in deleteCategoryRecord decides, as no
    // CUncheckedChangeScope is open there.
    if (!checkCategoryPermission(kDeletePermission, id) ||
        (coll && !checkInCollection(coll, kCollectionDeleteCheck, id)) ||
        !ok(createUnsortedMemIDListInstance(&deleted)) || !getTable(kAssetRecordsTable, &records)) {
      return 0;
    }
    // The result is kept rather than returned at once. If the walk deletes 3 categories and then
    // fails, count is 3, the stored tree is marked stale, and the edit still returns 0.
    const int walked = deleteThisAndAllSubCategories(id, m_categoryTable, records, deleted);
    // A walk that stopped part-way changed the tree as well: the stored
    // copy must not outlive it unmarked.
    return ok(deleted->countIDs(&count)) && (count == 0 || setCategoryTreeDirty()) && walked;
  });
  if (!done) return 0;
  std::vector<int> ids(size_t(count), 0);
  int got = 0;
  // An empty list is not read at all, as there is nothing to copy out; `got` then stays 0 and the
  // loop below does not run.
  if (count > 0 && !ok(deleted->getIDs(0, count, ids.data(), &got))) return 0;
  for (int index = 0; index < got; ++index) m_categoriesSource.notifyCategoryDeleted(this, m_id, ids[size_t(index)]);
  return 1;
}

namespace {

// Deletes the category's record. One the user may not see the table keeps,
// refusing it as it refuses a read (8008): the category cannot go without
// it, for want of the right to (3006, "$DeleteItem").
int deleteCategoryRecord(ITable* categories, int category) {
  // The table's ID list is fetched before the delete, so that a refusal can be told from a record
  // that is really absent.
  CInterfacePtr<IIDList> ids;
  int present = 0, position = 0;
  if (!ok(categories->QueryInterface(IID_IIDList, reinterpret_cast<void**>(&ids))) || !ids) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (ok(categories->deleteRecord(category))) return 1;
  unsigned error = 0;
  uerGetError(&error);
  // Only a not-found error for an ID that the table still lists means a hidden record. Any other
  // failure returns 0 with the error it already set.
  if (error != unsigned(kdbeErrNotFound) || !ok(ids->hasID(category, &present, &position)) || !present) return 0;
  // Clears the not-found error so that the permission error set next is the one the caller sees.
  uerResetError();
  CXString parameter(kDeletePermission);
  return uerNoErrorParam(kdbeErrPermissionDenied, &parameter);
}

// One category of a delete walk whose deletion has begun: its related
// categories (taken when the walk reached it) are deleted from the last to
// the first, then its children one by one, then the category itself.
struct tDeleteStep {
  int category;
  // A snapshot: categories in it may be deleted by other steps before their turn, so each is
  // looked up again when it is reached.
  std::vector<int> related;
  size_t relatedDone = 0;
};

}  // namespace

// The walk keeps its own stack, so that the depth of a tree (a chain of
// any length, from any catalog file) never reaches the thread's stack.
int CVleDatabaseObject::deleteThisAndAllSubCategories(int id, ITable* categories, ITable* records,
                                                      IUnsortedIDList* deleted) {
  // Used to take deleted categories off the asset records. It is fetched before the walk starts,
  // so a missing interface fails before anything is deleted.
  CInterfacePtr<ITableServer> server;
  if (!ok(records->QueryInterface(IID_ITableServer, reinterpret_cast<void**>(&server))) || !server) {
    return uerNoError(kdbeErrNoInterface);
  }
  std::vector<tDeleteStep> walk;
  // How often each category is on the walk. A category met again on the
  // way (a related category that stands for one of its own ancestors in
  // the walk) is left to the step that began it.
  std::unordered_map<int, int> pending;
  // Pushes a step for `category` with its related categories. The push can move the stack's
  // elements, so any reference into `walk` is invalid after this returns.
  auto begin = [&](int category) -> int {
    unsigned relatedCount = 0;
    if (!checkCategoryExists(category) || !m_categoryTree->countRelatedCategories(category, &relatedCount)) return 0;
    tDeleteStep step{category, std::vector<int>(relatedCount, 0)};
    for (unsigned index = 0; index < relatedCount; ++index) {
      if (!m_categoryTree->getRelatedCategoryByIndex(category, index, &step.related[index])) return 0;
    }
    walk.push_back(std::move(step));
    ++pending[category];
    return 1;
  };
  if (!begin(id)) return 0;
  while (!walk.empty()) {
    // Valid until the next begin() or pop_back(). That is why each branch that calls begin() goes
    // straight back to the top of the loop.
    tDeleteStep& step = walk.back();
    if (step.relatedDone < step.related.size()) {
      // Counts up while reading from the end: with 3 related categories, relatedDone goes 1, 2, 3
      // and the indexes are 2, 1, 0.
      const int related = step.related[step.related.size() - ++step.relatedDone];
      int exists = 0;
      // Looking up an ID that was never on the walk adds it with count 0, which reads as not
      // pending.
      if (related == step.category || pending[related] > 0) continue;
      if (!m_categoryTree->categoryByIDExists(related, &exists) || (exists && !begin(related))) return 0;
      continue;
    }
    int kids = 0, kid = 0;
    if (!m_categoryTree->countKids(step.category, &kids)) return 0;
    if (kids > 0) {
      // Child 0 is right each time: a finished child has left the tree, so the next one has moved
      // to the front. The loop ends because every child is deleted before its parent is looked at
      // again.
      if (!m_categoryTree->getIndKid(step.category, 0, &kid) || !begin(kid)) return 0;
      continue;
    }
    // The ID is copied out because `step` refers to the element that pop_back removes.
    int category = step.category, stillThere = 0;
    walk.pop_back();
    --pending[category];
    // Say 8 has the related category 5, and 8 is also a child of 5. Deleting 8 begins 5, which
    // begins 8 a second time, so pending[8] is 2. The inner step skips 5 as pending and deletes 8,
    // then 5 goes, and the outer step for 8 finds it gone here.
    if (!m_categoryTree->categoryByIDExists(category, &stillThere)) return 0;
    // Gone already when a step that it began itself came back to it.
    if (!stillThere) continue;
    // The record goes first because the table can refuse it; this category's assignments and tree
    // entry are then still in place. The ID is listed last, so `deleted` never names a category
    // whose deletion stopped half-way.
    if (!deleteCategoryRecord(categories, category) ||
        !ok(server->removeCategoryAssignments(category)) || !m_categoryTree->deleteCategory(category) ||
        !ok(deleted->appendIDs(&category, 1))) {
      return 0;
    }
  }
  return 1;
}

// ---- Reset

int CVleDatabaseObject::resetCategoryTree() {
  // Tells the listeners that the tree was reset; the tree itself is neither rebuilt nor changed
  // here. Without a tree the call succeeds and nobody is told.
  if (!checkNotClosed()) return 0;
  if (m_categoryTree) m_categoriesSource.notifyCategoryTreeReset(this, m_id);
  return 1;
}
