// The category collection's tree copy (CCategoryItemCollection.h): loading
// it from the record set's tree pack, ordering siblings by the collection's
// sort, and every lookup answered from it.

#include <mutex>
#include <new>
#include <utility>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "CLayout.h"
#include "CPackUtils.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDBCategories.h"
#include "IPack.h"
#include "IQuery.h"
#include "QueryUtils.h"
#include "catalogs/CategoryTreeAccess.h"
#include "dkwCategoryTree.h"
#include "items/CategoryPath.h"
#include "ommMemory.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uisString.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int32 kRootID = 0;
// getSorting's kind of a collection sorted by its sort fields.
constexpr int kSortedByFields = 1;
// The resort reads the ordering source's IDs in blocks of this size.
constexpr unsigned kResortBlock = 4096;
// The filter under which a resort's source also holds the read-only
// ancestors.
constexpr char kResortFilterName[] = "{44DFFC68-23F7-4c72-A485-9B5585D1B8DD}";
constexpr u32 kDisplayNamesKey = "DiNm"_4cc;
constexpr u32 kUnicodeTextType = "UChr"_4cc;
constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kKindBits = 0x7C;

// The ordering IDs from the last, for dkwBuildHierarchy, which puts each in
// front of its siblings, so that siblings end up in the source's order.
struct OrderFromEnd {
  const CStdVector<int>* ids;
  unsigned remaining;

  static int32 next(void* refCon) {
    auto* const order = static_cast<OrderFromEnd*>(refCon);
    int id = -1;
    if (order->remaining == 0 || !order->ids->get(--order->remaining, &id)) return -1;
    return id;
  }
};

int applySiblingOrder(unsigned char** tree, const CStdVector<int>& order) {
  OrderFromEnd from = {&order, unsigned(order.size())};
  return dkwBuildHierarchy(tree, &OrderFromEnd::next, &from);
}

// A private copy of the record set's tree pack.
int readCategoryTree(IDBCategories* categories, unsigned char*** tree) {
  CInterfacePtr<IPack> pack;
  unsigned size = 0;
  unsigned char** handle = nullptr;
  if (!categories) return uerNoError(kMissingMember);
  if (!succeeded(categories->getCategoryTreePack(&pack)) || !succeeded(pack->getSize(&size)) ||
      !ommNewHdl(size, 0, &handle))
    return 0;
  int built = 0;
  {
    CommHdlLock locked(handle);
    built = succeeded(pack->copyToBuffer(*handle, &size)) && dkwPackToList(handle, tree);
  }
  ommDisposeHdl(handle);
  return built;
}

// The tree store answers 0 without an error for an unknown category.
int knownOr8009(int found) { return found ? 1 : uerNoError(kdkwUnknownCategory); }

int collectDescendants(int32 id, u32 flags, const uisString255*, void* refCon, int*) {
  auto* const context = static_cast<std::pair<u32, CStdSet<int>*>*>(refCon);
  return context->first && !(flags & context->first) ? 1 : context->second->add(id);
}

}  // namespace

// ---- Loading and ordering

int CCategoryItemCollection::refreshCategoryTree(const TreeSnapshot& snapshot) {
  return snapshot.loaded ? resortCategoryTree(snapshot) : loadCategoryTree(snapshot);
}

// The snapshot counted this load, so announcements are kept from its start.
int CCategoryItemCollection::loadCategoryTree(const TreeSnapshot& snapshot) {
  CInterfacePtr<IDBCategories> categories;
  {
    Guard guard(m_lock);
    if (guard.locked()) categories = m_dbCategories;
  }
  unsigned char** fresh = nullptr;
  CStdSet<int> extra;
  bool sorted = false;
  CStdVector<int> order;
  int read = 0;
  {
    // The record set keeps state of its last tree pack: loads take turns.
    // Announcements never take this lock, so no announcer waits on it.
    std::lock_guard<std::mutex> turn(m_loadTurn);
    read = readCategoryTree(categories, &fresh) && siblingOrderExtras(fresh, &extra) &&
           readSiblingOrder(extra, &sorted, &order);
  }
  Guard guard(m_lock);
  if (!guard.locked()) {
    dkwDispose(fresh);
    return 0;
  }
  if (!read || !installCategoryTree_locked(snapshot.seen, fresh, sorted, order)) dkwDispose(fresh);
  if (--m_treeLoads == 0) m_changesWhileLoading.clear();
  return read;
}

// The announcements since `seen` may be in the pack already; applied again
// the tree store refuses them, so replaying them all is safe. After a reset
// the pack may be older than the catalog's new tree, and so it is when it
// cannot take an announcement.
bool CCategoryItemCollection::installCategoryTree_locked(unsigned long long seen, unsigned char** fresh, bool sorted,
                                                         const CStdVector<int>& order) {
  if (m_categoryTree) return false;
  bool reordered = false;
  for (const TreeChange& each : m_changesWhileLoading) {
    if (each.number <= seen) continue;
    if (!each.change) return false;
    CuerSilentScope silent;
    if (!each.change(fresh)) return false;
    reordered = reordered || each.reordered;
  }
  if (sorted && !reordered && !applySiblingOrder(fresh, order)) return false;
  m_categoryTree = fresh;
  m_treeNeedsResort = sorted && reordered ? 1 : 0;
  return true;
}

// An order read while announcements arrived may lack a new category, which
// dkwBuildHierarchy would leave out: it is read again.
int CCategoryItemCollection::resortCategoryTree(const TreeSnapshot& snapshot) {
  bool sorted = false;
  CStdVector<int> order;
  if (!readSiblingOrder(snapshot.orderExtras, &sorted, &order)) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_categoryTree || m_treeChanges != snapshot.seen) return 1;
  if (sorted && !applySiblingOrder(m_categoryTree, order)) return 0;
  m_treeNeedsResort = 0;
  return 1;
}

int CCategoryItemCollection::siblingOrderExtras(unsigned char** tree, CStdSet<int>* extra) const {
  int32 master = -1;
  return dkwGetAllReadOnlyKeywords(tree, extra) &&
         (m_masterCategoryName.isEmpty() || !dkwGetFirstChild(tree, kRootID, &master) || master == -1 ||
          extra->add(master));
}

// Read-only ancestors and the master category are not among the found
// categories; a copy of the collection that also holds them gives them
// their place.
int CCategoryItemCollection::readSiblingOrder(const CStdSet<int>& extra, bool* sorted, CStdVector<int>* order) {
  int kind = 0;
  int direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  *sorted = false;
  if (!getSorting(&kind, &direction, &fields)) return 0;
  if (kind != kSortedByFields) return 1;
  CInterfacePtr<CItemCollection> source;
  if (extra.isEmpty()) {
    source = static_cast<CItemCollection*>(this);
  } else {
    CXString table;
    CInterfacePtr<IQuery> all;
    if (!clone(&source) || !getTableName(&table) || !quCreateFindAllQuery(table, &all) ||
        !source->addFilter(CXString(kResortFilterName), all) || !source->addItemsByID(extra, nullptr, nullptr))
      return 0;
  }
  int count = 0;
  if (!source->countItems(&count, nullptr)) return 0;
  order->clear();
  for (int start = 0; start < count; start += int(kResortBlock)) {
    CStdVector<int> block;
    const int wanted = count - start < int(kResortBlock) ? count - start : int(kResortBlock);
    if (!source->CItemCollection::getItemIDs(start, wanted, &block) || block.isEmpty() || !order->addAll(block))
      return 0;
  }
  *sorted = true;
  return 1;
}

// The tree store's refusals are expected here (an announcement and the
// edit it reports both apply the change) and silenced.
void CCategoryItemCollection::changeTree_locked(const AnnouncedChange& change, bool resort) {
  if (!m_categoryTree) return;
  bool matches = false;
  {
    CuerSilentScope silent;
    matches = change(m_categoryTree);
  }
  if (!matches) {
    dkwDispose(m_categoryTree);
    m_categoryTree = nullptr;
  } else if (resort) {
    m_treeNeedsResort = 1;
  }
}

void CCategoryItemCollection::noteTreeChange_locked(AnnouncedChange change, bool reordered) {
  ++m_treeChanges;
  if (reordered) m_treeNeedsResort = 1;
  if (m_treeLoads > 0) m_changesWhileLoading.push_back({m_treeChanges, std::move(change), reordered});
}

void CCategoryItemCollection::noteSiblingOrderChanged() {
  Guard guard(m_lock);
  if (guard.locked()) noteTreeChange_locked([](unsigned char**) { return true; }, true);
}

unsigned long long CCategoryItemCollection::treeChanges() {
  Guard guard(m_lock);
  return m_treeChanges;
}

unsigned long long CCategoryItemCollection::treeDeletions() {
  Guard guard(m_lock);
  return m_treeDeletions;
}

void CCategoryItemCollection::noteDeletion() {
  Guard guard(m_lock);
  if (guard.locked()) ++m_treeDeletions;
}

// ---- Items

int CCategoryItemCollection::getCategoryItemByID(int id, CCategoryItem** category) {
  if (id == kRootID) return rootItem(category);
  CInterfacePtr<CVelmoraSession> session;
  int32 parent = 0;
  u32 flags = 0;
  int32 level = 0;
  int32 original = -1;
  uisString255 name = {};
  if (!getVelmoraSession(&session) || !withTree([&](unsigned char** tree) {
        if (!knownOr8009(dkwGetKeyword(tree, 0, id, nullptr, &parent, &flags, &name, &level))) return 0;
        if ((flags & kKindBits) == kCategoryRelated) dkwGetAliasOriginal(tree, id, &original);
        return 1;
      }))
    return 0;
  CXString text;
  text.setIsoString(&name);
  return CCategoryItem::newObject(session, this, id, parent, text, flags & kKindBits, original,
                                  (flags & kdkwReadOnly) ? 1 : 0, unsigned(level), category);
}

int CCategoryItemCollection::getCategoryTreeCatalogRootCategory(CCategoryItem** root) { return rootItem(root); }

int CCategoryItemCollection::rootItem(CCategoryItem** root) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCatalog> catalog;
  CXString name;
  CInterfacePtr<CCategoryItem> made;
  if (!checkConsistency(&session, &catalog, nullptr, nullptr, nullptr, nullptr) || !catalog->getName(&name) ||
      !CCategoryItem::newObject(session, this, kRootID, -1, name, kCategoryRoot, -1, 0, 0, &made) ||
      !applyDisplayNames(catalog, made))
    return 0;
  *root = made.detach();
  return 1;
}

// The catalog's display names by language become the root's localised
// names for the languages the layout defines.
int CCategoryItemCollection::applyDisplayNames(CCatalog* catalog, CCategoryItem* root) {
  CInterfacePtr<IPack> settings;
  CInterfacePtr<IPack> names;
  CInterfacePtr<CLayout> layout;
  unsigned type = 0;
  unsigned size = 0;
  unsigned count = 0;
  if (!catalog->getPropertiesWithoutFieldDefinitions(&settings)) return 0;
  if (!packHasKey(settings, kDisplayNamesKey)) return 1;
  if (!succeeded(settings->getItemInfo(kDisplayNamesKey, &type, &size)) || type != kRecordType)
    return uerNoError(kBadArgument);
  if (!succeeded(settings->getPack(kDisplayNamesKey, &names)) || !succeeded(names->countItems(&count)) ||
      !getLayout(&layout))
    return 0;
  for (unsigned i = 0; i < count; ++i) {
    unsigned language = 0;
    _GUID field = {};
    int has = 0;
    CXString text;
    if (!succeeded(names->getIndKey(i, &language)) || !succeeded(names->getItemInfo(language, &type, &size)))
      return 0;
    if (type != kUnicodeTextType) return uerNoError(kBadArgument);
    if (!CGUIDUtils::createLanguageFieldUID(g_fidCategoryName, language, &field) ||
        !layout->hasFieldDefinition(field, &has))
      return 0;
    if (has && (!succeeded(names->getString(language, &text)) || !root->setStringValue(field, text))) return 0;
  }
  return 1;
}

int CCategoryItemCollection::getFirstChildCategoryItem(int id, CCategoryItem** child) {
  int32 found = -1;
  *child = nullptr;
  if (!withTree([&](unsigned char** tree) { return knownOr8009(dkwGetFirstChild(tree, id, &found)); })) return 0;
  return found == -1 || getCategoryItemByID(found, child);
}

int CCategoryItemCollection::getNextSiblingCategoryItem(int id, CCategoryItem** sibling) {
  int32 found = -1;
  *sibling = nullptr;
  if (!withTree([&](unsigned char** tree) { return knownOr8009(dkwGetNextSibling(tree, id, &found)); })) return 0;
  return found == -1 || getCategoryItemByID(found, sibling);
}

int CCategoryItemCollection::getOriginalCategory(int id, CCategoryItem** original) {
  int32 found = -1;
  return withTree([&](unsigned char** tree) {
           return dkwGetAliasOriginal(tree, id, &found) ? 1 : uerNoError(kNotAllowed);
         }) &&
         getCategoryItemByID(found, original);
}

// ---- Questions about the tree

int CCategoryItemCollection::hasCategoryTreeItem(int id, int* has) {
  if (id == kRootID) {
    *has = 1;
    return 1;
  }
  return withTree([&](unsigned char** tree) {
    *has = dkwIDExists(tree, id);
    return 1;
  });
}

int CCategoryItemCollection::hasSubCategories(int id, int* has) {
  return withTree([&](unsigned char** tree) {
    if (id == kRootID) {
      *has = dkwCountKids(tree, kRootID) > 0;
      return 1;
    }
    u32 flags = 0;
    if (!knownOr8009(dkwGetType(tree, id, &flags))) return 0;
    *has = (flags & kdkwHasChildren) ? 1 : 0;
    return 1;
  });
}

int CCategoryItemCollection::getSubCategories(int id, CStdVector<int>* ids) {
  return withTree([&](unsigned char** tree) {
    ids->clear();
    int32 child = -1;
    if (!knownOr8009(dkwGetFirstChild(tree, id, &child))) return 0;
    for (; child != -1; dkwGetNextSibling(tree, child, &child))
      if (!ids->add(child)) return 0;
    return 1;
  });
}

int CCategoryItemCollection::getSubCategories(int id, unsigned flagMask, CStdSet<int>* ids) {
  return withTree([&](unsigned char** tree) {
    std::pair<u32, CStdSet<int>*> context(flagMask, ids);
    return dkwTraverse2(tree, id, &collectDescendants, &context);
  });
}

int CCategoryItemCollection::getRelatedCategories(int id, CStdSet<int>* ids) {
  return withTree([&](unsigned char** tree) { return dkwGetAllAliasKeywords(tree, id, ids); });
}

int CCategoryItemCollection::categoryItemCanBeChildOf(int id, int parentID, int* allowed) {
  return withTree([&](unsigned char** tree) {
    *allowed = dkwIsAllowedParent(tree, id, parentID);
    return 1;
  });
}

// ---- Paths

int CCategoryItemCollection::getCategoryTreePathIDs(int id, CStdVector<int>* ids) {
  ids->clear();
  if (id == kRootID) return 1;
  return withTree([&](unsigned char** tree) {
    CStdVector<int> above;
    if (!knownOr8009(dkwAddAllAbove(tree, id, &above))) return 0;
    above.reverse();
    return ids->addAll(above) && ids->add(id) ? 1 : 0;
  });
}

int CCategoryItemCollection::getCategoryTreePath(int id, CXString* path) {
  *path = CXString();
  if (id == kRootID) return 1;
  return withTree([&](unsigned char** tree) {
    CXString built;
    int32 current = id;
    for (u32 steps = dkwCountKeywords(tree, 0); current != kRootID; --steps) {
      uisString255 name = {};
      int32 parent = 0;
      if (!knownOr8009(steps > 0 && dkwGetKeyword(tree, 0, current, nullptr, &parent, nullptr, &name, nullptr)))
        return 0;
      CXString text;
      text.setIsoString(&name);
      built = built.isEmpty() ? categoryPathPart(text) : categoryPathPart(text) + ":" + built;
      current = parent;
    }
    *path = built;
    return 1;
  });
}

int CCategoryItemCollection::getCategoryTreeItemIDByPath(const CXString& path, int* id) {
  return getCategoryTreeItemIDByPath(nullptr, path, id);
}

int CCategoryItemCollection::getCategoryTreeItemIDByPath(CCategoryItem* start, const CXString& path, int* id) {
  int32 current = kRootID;
  if (start) start->getID(nullptr, &current);
  return withTree([&](unsigned char** tree) {
    CXString rest = path;
    while (!rest.isEmpty()) {
      CXString part = takeCategoryNamePart(&rest);
      if (!dkwGetNamedKid(tree, current, part, &current)) return uerNoErrorParam(kNotAllowed, &part);
    }
    *id = current;
    return 1;
  });
}
