// Field statistics of multi-catalog collections (CMultiItemCollection.h):
// the component forms the ranges of ordinary fields; the Categories field's
// come from the member catalogs' category trees, a range per catalog, then
// per sub-category. The members are walked from a snapshot taken under the
// lock, so no catalog is called while it is held.

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CFieldValueRange.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CMultiItemCollection.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "QueryUtils.h"
#include "session/ComponentResult.h"

namespace {

constexpr int32 kRootCategory = 0;
constexpr int32 kWholeField = -1;

// Wraps each of the component's packs, in order, in a range of `ranges`.
int wrapPacks(const CStdPtrVector<IPack*>& packs, CStdPtrVector<CFieldValueRange*>* ranges) {
  CStdPtrVector<IPack*>::CIterator it;
  packs.iterator(&it);
  CInterfacePtr<IPack> pack;
  while (it.next(&pack)) {
    CInterfacePtr<CFieldValueRange> range;
    if (!CFieldValueRange::newObject(pack, &range) || !ranges->add(range)) return 0;
  }
  return 1;
}

// Appends a copy of `range` for `item` with its text, count and whether it
// can be expanded.
int appendCopy(CFieldValueRange* range, const tItemIdentifier& item, const CXString& text, unsigned count,
               int expandable, CStdPtrVector<CFieldValueRange*>* ranges) {
  CInterfacePtr<CFieldValueRange> copy;
  return CFieldValueRange::newObject(range, &copy) && copy->setItemIdentifier(item) &&
         copy->setDisplayString(text) && copy->setItemCount(count) && copy->setExpandable(expandable) &&
         ranges->add(copy);
}

int collect(const CStdVector<int>& ids, CStdSet<int>* set) {
  CStdVector<int>::CIterator it;
  ids.iterator(&it);
  int id = 0;
  while (it.next(&id))
    if (!set->add(id)) return 0;
  return 1;
}

}  // namespace

int CMultiItemCollection::getItemFieldsWithStatistics(const CStdSet<_GUID>& fields, const CXString& locale,
                                                      CStdPtrVector<CFieldValueRange*>* ranges) {
  CInterfacePtr<ISuperCollectionClient> client;
  CStdPtrVector<IPack*> packs;
  if (!checkConsistency(nullptr, &client) || !ranges->clear() ||
      !succeeded(client->getItemFieldsWithStatistics(fields, locale, &packs)) || !wrapPacks(packs, ranges))
    return 0;
  CStdVector<int> ids;
  CStdPtrVector<CItemCollection*> members;
  CInterfacePtr<CItemCollection> first;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> categories;
  CInterfacePtr<CFieldValueRange> range;
  return membersInOrder(&ids, &members) && members.get(0, &first) && first->getLayout(&layout) &&
         layout->getFieldDefinition(g_fidCategories, &categories) &&
         CFieldValueRange::newObject(categories, locale, &range) && range->setItemCount(ids.size()) &&
         range->setExpandable(1) && ranges->add(range);
}

int CMultiItemCollection::getItemFieldStatistics(CFieldValueRange* range, CStdPtrVector<CFieldValueRange*>* ranges) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ISuperCollectionClient> client;
  _GUID field = {};
  if (!checkConsistency(&session, &client) || !ranges->clear() || !range->getFieldUID(&field)) return 0;
  if (field != g_fidCategories) {
    CInterfacePtr<IPack> pack;
    CStdPtrVector<IPack*> packs;
    return range->assureTimeZoneOffset() && range->getPack(&pack) &&
           succeeded(client->getItemFieldStatistics(pack, &packs)) && wrapPacks(packs, ranges);
  }
  int top = 0;
  tItemIdentifier item = {};
  if (!range->getTopItems(&top, nullptr) || !range->getItemIdentifier(&item)) return 0;
  if (top) return 1;
  return item.recordID == kWholeField ? catalogRanges(range, ranges) : subCategoryRanges(session, range, item, ranges);
}

int CMultiItemCollection::catalogRanges(CFieldValueRange* range, CStdPtrVector<CFieldValueRange*>* ranges) {
  CStdVector<int> ids;
  CStdPtrVector<CItemCollection*> members;
  if (!membersInOrder(&ids, &members)) return 0;
  for (unsigned position = 0; position < ids.size(); ++position) {
    int id = 0;
    int count = 0;
    unsigned records = 0;
    CInterfacePtr<CItemCollection> member;
    CInterfacePtr<CCatalog> catalog;
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    CInterfacePtr<CCategoryItem> root;
    CStdVector<int> top;
    CXString name;
    if (!ids.get(position, &id) || !members.get(position, &member) || !member->countItems(&count, &records) ||
        !member->getCatalog(&catalog) || !catalog->getName(&name) ||
        !catalog->getAllCategoriesItemCollection(&categories) ||
        !categories->getCategoryTreeCatalogRootCategory(&root) || !root->getSubCategories(&top) ||
        !appendCopy(range, {id, kRootCategory}, name, records, top.size() > 0, ranges))
      return 0;
  }
  return 1;
}

int CMultiItemCollection::subCategoryRanges(CVelmoraSession* session, CFieldValueRange* range,
                                            const tItemIdentifier& category,
                                            CStdPtrVector<CFieldValueRange*>* ranges) {
  CInterfacePtr<CItemCollection> member;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> parent;
  CStdVector<int> children;
  CStdSet<int> asked;
  CStdMap<int, unsigned> counts;
  unsigned flags = 0;
  if (!getItemCollection(category.catalogID, &member) || !member->getCatalog(&catalog) ||
      !catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryItemByID(category.recordID, &parent) || !parent->getSubCategories(&children) ||
      !collect(children, &asked) || !quGetCategorySearchUserSearchFlags(session, &flags) || !categories->getCategoryStatistics(asked, flags, &counts))
    return 0;
  for (unsigned position = 0; position < children.size(); ++position) {
    int id = 0;
    int expandable = 0;
    unsigned count = 0;
    CInterfacePtr<CCategoryItem> child;
    CXString name;
    if (!children.get(position, &id) || !categories->getCategoryItemByID(id, &child) ||
        !child->getStringValue(g_fidCategoryName, &name) || !child->hasSubCategories(&expandable))
      return 0;
    counts.get(id, &count);
    if (!appendCopy(range, {category.catalogID, id}, name, count, expandable, ranges)) return 0;
  }
  return 1;
}
