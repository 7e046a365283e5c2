// Category assignments of a record (CCategoriesFieldValue.h): a set of
// category IDs resolved through the catalog's category collection.

#include "CCategoriesFieldValue.h"

#include <new>

#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "items/HeldMember.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The ID that stands for the category `id`: its original's when it is a
// related category, else its own.
int resolvedID(CCategoryItemCollection* categories, int id, int* resolved) {
  CInterfacePtr<CCategoryItem> category;
  tCategoryType type = kCategoryNormal;
  if (!categories->getCategoryItemByID(id, &category) || !category->getType(&type)) return 0;
  if (type != kCategoryRelated) {
    *resolved = id;
    return 1;
  }
  CInterfacePtr<CCategoryItem> original;
  return categories->getOriginalCategory(id, &original) && original->getID(nullptr, resolved);
}

// The position in `keys` (ascending, ignoring case) at which `key` belongs,
// and whether a key there equals it.
unsigned insertionPoint(const CStdVector<CXString>& keys, const CXString& key, bool* taken) {
  *taken = false;
  for (unsigned index = 0; index < keys.size(); ++index) {
    CXString present;
    keys.get(index, &present);
    const int order = present.compareTo(key, kStringCompareIgnoreCase);
    if (order < 0) continue;
    *taken = order == 0;
    return index;
  }
  return keys.size();
}

}  // namespace

CCategoriesFieldValue::CCategoriesFieldValue() : CFieldValue("CategoriesFieldValue") {}

CCategoriesFieldValue::~CCategoriesFieldValue() { reset(); }

int CCategoriesFieldValue::newObject(CCategoryItemCollection* categories, const CStdArray<int>& ids,
                                     CCategoriesFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CCategoriesFieldValue,
      [categories, &ids](CCategoriesFieldValue* made) { return made->initialize(categories, ids); }, out);
}

int CCategoriesFieldValue::initialize(CCategoryItemCollection* categories, const CStdArray<int>& ids) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  m_categories = categories;
  return m_ids.clear() && m_ids.addAll(ids.elements, ids.count);
}

void CCategoriesFieldValue::reset() { dropHeldMember(m_lock, m_categories); }

int CCategoriesFieldValue::checkConsistency(CCategoryItemCollection** categories) {
  return handOutHeldMember(m_lock, m_categories, categories);
}

int CCategoriesFieldValue::hasValue(int* has) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *has = m_ids.isEmpty() ? 0 : 1;
  return 1;
}

int CCategoriesFieldValue::clearValue() {
  Guard guard(m_lock);
  return guard.locked() && m_ids.clear();
}

int CCategoriesFieldValue::getIDs(CStdSet<int>* ids) {
  Guard guard(m_lock);
  return guard.locked() && ids->clear() && ids->addAll(m_ids);
}

int CCategoriesFieldValue::getCoreValue(CStdArray<int>* ids) {
  Guard guard(m_lock);
  return guard.locked() && m_ids.toArray(ids);
}

int CCategoriesFieldValue::isEqualCoreValue(CCategoriesFieldValue* other, int* equal) {
  Guard guard(m_lock);
  Guard otherGuard(other->m_lock);
  if (!guard.locked() || !otherGuard.locked()) return 0;
  CStdArray<int> mine, theirs;
  if (!m_ids.toArray(&mine) || !other->m_ids.toArray(&theirs)) return 0;
  *equal = mine.count == theirs.count ? 1 : 0;
  for (u32 index = 0; *equal && index < mine.count; ++index) *equal = mine.elements[index] == theirs.elements[index];
  return 1;
}

int CCategoriesFieldValue::resolve_locked(const CStdSet<int>& ids, int mustExist, CStdSet<int>* resolved) {
  CInterfacePtr<CCategoryItemCollection> categories;
  if (!checkConsistency(&categories)) return 0;
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  int id = 0;
  while (it.next(&id)) {
    int has = 0;
    int stored = 0;
    if (mustExist && !categories->hasItem(id, &has)) return 0;
    if (mustExist && !has) return uerNoError(kNotAllowed);
    if (!resolvedID(categories, id, &stored) || !resolved->add(stored)) return 0;
  }
  return 1;
}

// Without a collection the IDs stay.
int CCategoriesFieldValue::setIDs(const CStdSet<int>& ids) {
  CInterfacePtr<CCategoryItemCollection> categories;
  if (!checkConsistency(&categories)) return 0;
  Guard guard(m_lock);
  return guard.locked() && m_ids.clear() && addIDs(ids);
}

int CCategoriesFieldValue::addID(int id) { return changeID(id, 1); }

int CCategoriesFieldValue::addIDs(const CStdSet<int>& ids) { return changeIDs(ids, 1); }

int CCategoriesFieldValue::removeID(int id) { return changeID(id, 0); }

int CCategoriesFieldValue::removeIDs(const CStdSet<int>& ids) { return changeIDs(ids, 0); }

int CCategoriesFieldValue::changeID(int id, int adding) {
  CStdSet<int> ids;
  return ids.add(id) && changeIDs(ids, adding);
}

// Only IDs the collection has are added; any ID may be removed.
int CCategoriesFieldValue::changeIDs(const CStdSet<int>& ids, int adding) {
  Guard guard(m_lock);
  CStdSet<int> resolved;
  if (!guard.locked() || !resolve_locked(ids, adding, &resolved)) return 0;
  return adding ? m_ids.addAll(resolved) : m_ids.removeAll(resolved);
}

int CCategoriesFieldValue::nameOf_locked(CCategoryItemCollection* categories, int id, CXString* name) {
  CInterfacePtr<CCategoryItem> category;
  return categories->getCategoryItemByID(id, &category) && category->getStringValue(g_fidCategoryName, name);
}

template <class Visit>
int CCategoriesFieldValue::eachName(Visit visit) {
  CInterfacePtr<CCategoryItemCollection> categories;
  if (!checkConsistency(&categories)) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CStdSet<int>::CIterator it;
  m_ids.iterator(&it);
  int id = 0;
  while (it.next(&id)) {
    CXString name;
    if (!nameOf_locked(categories, id, &name) || !visit(id, name)) return 0;
  }
  return 1;
}

// A name met again gets the first of the numbers 1, 2, ... that makes its
// key new, so that equal names keep ascending ID order.
int CCategoriesFieldValue::getSortedIDs(CStdVector<int>* ids) {
  CStdVector<CXString> keys;
  if (!ids->clear()) return 0;
  return eachName([&](int id, const CXString& name) {
    CXString key = name;
    bool taken = false;
    unsigned position = insertionPoint(keys, key, &taken);
    for (int suffix = 1; taken; ++suffix) {
      key = name;
      key.append(CXString(suffix));
      position = insertionPoint(keys, key, &taken);
    }
    return keys.add(position, key) && ids->add(position, id);
  });
}

int CCategoriesFieldValue::getDisplayString(CLocaleDescriptor*, CXString* out) {
  *out = CXString();
  return eachName([out](int, const CXString& name) {
    if (!out->isEmpty()) out->append(CXString(", "));
    out->append(name);
    return 1;
  });
}

int CCategoriesFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString&) { return 0; }
