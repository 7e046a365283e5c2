// The saved content of a multi-catalog collection (CCollectionSpec.h): its
// pack form, written and read with the pack component (IPack.h). Every
// byte of a loaded pack is untrusted: item lengths that are no multiple of
// the entry size lose their tail, and catalog references that the vector
// cannot resolve drop their entries.

#include "CCollectionSpec.h"

#include <climits>
#include <new>

#include "session/ClassLibraryErrors.h"
#include "CPackUtils.h"
#include "CStdArray.h"
#include "FourCharCode.h"
#include "ItemIdentifier.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kFirstLayoutKey = "ReLa"_4cc;
constexpr u32 kSecondLayoutKey = "PaLa"_4cc;
constexpr u32 kItemSetsKey = "EXCT"_4cc;
constexpr u32 kItemListsKey = "CTCL"_4cc;
constexpr u32 kLongType = "Long"_4cc;

// Item ID 0 is stored as this value.
constexpr int32 kStoredItemZero = -1;
constexpr int kNoCatalog = -1;

int succeeded(tResultCode result) { return comFailed(result) ? 0 : 1; }

// The catalog's first position in the vector, kNoCatalog when absent.
int referenceOf(const CStdVector<int>& catalogIDs, int catalogID) {
  int position = kNoCatalog;
  return catalogIDs.indexOf(catalogID, &position) ? position : kNoCatalog;
}

// The item identifiers of all sets, grouped by ascending catalog ID, each
// catalog's items ascending; 0 with error 1000 when memory runs out.
int collectIdentifiers(const CCollectionSpec::tItemSets& sets, CStdArray<tItemIdentifier>* entries) {
  u64 total = 0;
  CCollectionSpec::tItemSets::CIterator catalogs;
  sets.iterator(&catalogs);
  CStdSet<int>* items = nullptr;
  while (catalogs.next(nullptr, &items)) total += items->size();
  if (total > UINT_MAX / sizeof(tItemIdentifier) || !entries->initialize(u32(total)))
    return uerNoError(kOutOfMemory);
  u32 filled = 0;
  int catalogID = 0;
  sets.iterator(&catalogs);
  while (catalogs.next(&catalogID, &items)) {
    CStdSet<int>::CIterator itemIDs;
    items->iterator(&itemIDs);
    int itemID = 0;
    while (itemIDs.next(&itemID))
      entries->elements[filled++] = {catalogID, itemID == 0 ? kStoredItemZero : itemID};
  }
  return 1;
}

// Turns catalog references back into catalog IDs in place and returns how
// many leading entries survive (the survivors are moved to the front).
// References of -1 before any other are dropped, as are those whose vector
// element is -1; any other reference the vector does not hold ends the
// conversion.
u32 resolveReferences(tItemIdentifier* entries, u32 count, const CStdVector<int>& catalogIDs) {
  u32 kept = 0;
  bool referenceSeen = false;
  for (u32 i = 0; i < count; ++i) {
    const int reference = entries[i].catalogID;
    if (reference == kNoCatalog && !referenceSeen) continue;
    int catalogID = kNoCatalog;
    if (reference < 0 || unsigned(reference) >= catalogIDs.size() || !catalogIDs.get(unsigned(reference), &catalogID))
      break;
    referenceSeen = true;
    if (catalogID == kNoCatalog) continue;
    entries[kept++] = {catalogID, entries[i].recordID};
  }
  return kept;
}

// The set of `catalogID`, made and inserted when there is none.
CStdSet<int>* setOf(CCollectionSpec::tItemSets& sets, int catalogID) {
  CStdSet<int>* items = nullptr;
  if (sets.get(catalogID, &items)) return items;
  items = new (std::nothrow) CStdSet<int>;
  if (!items) return uerNoError(kOutOfMemory), nullptr;
  if (!sets.put(catalogID, items)) {
    delete items;
    return nullptr;
  }
  return items;
}

// The list item's IDs appended to `list`.
int readListItem(IPack* lists, unsigned index, CStdVector<int>* list) {
  unsigned type = 0, size = 0;
  if (!succeeded(lists->getIndPtr(index, &type, nullptr, &size))) return 0;
  if (size == 0) return 1;
  CStdArray<int32> itemIDs;
  if (!itemIDs.initialize((size + 3) / 4)) return uerNoError(kOutOfMemory);
  unsigned capacity = itemIDs.count * 4;
  if (!succeeded(lists->getIndPtr(index, &type, reinterpret_cast<unsigned char*>(itemIDs.elements), &capacity)))
    return 0;
  return list->addAll(itemIDs.elements, size / 4);
}

// Deletes every value of an owning map and clears it.
template <class Values>
int freeValues(CStdMap<int, Values*>& map) {
  typename CStdMap<int, Values*>::CIterator entries;
  map.iterator(&entries);
  Values* values = nullptr;
  while (entries.next(nullptr, &values)) delete values;
  return map.clear();
}

}  // namespace

CCollectionSpec::~CCollectionSpec() {
  freeThisList(m_itemSets);
  freeThisList(m_itemLists);
}

int CCollectionSpec::freeThisList(tItemSets& sets) { return freeValues(sets); }

int CCollectionSpec::freeThisList(tItemLists& lists) { return freeValues(lists); }

int CCollectionSpec::SaveToPack(IPack* record, const CStdVector<int>* catalogIDs, int withContent) {
  if (!saveLayouts(record)) return 0;
  if (!withContent) return 1;
  return saveSets(record, catalogIDs) && saveLists(record, catalogIDs);
}

int CCollectionSpec::saveLayouts(IPack* record) {
  return (!m_firstLayout || succeeded(record->putPack(kFirstLayoutKey, m_firstLayout))) &&
         (!m_secondLayout || succeeded(record->putPack(kSecondLayoutKey, m_secondLayout)));
}

int CCollectionSpec::saveSets(IPack* record, const CStdVector<int>* catalogIDs) {
  if (m_itemSets.isEmpty()) return 1;
  CStdArray<tItemIdentifier> entries;
  if (!collectIdentifiers(m_itemSets, &entries)) return 0;
  if (catalogIDs)
    for (u32 i = 0; i < entries.count; ++i)
      entries.elements[i].catalogID = referenceOf(*catalogIDs, entries.elements[i].catalogID);
  return succeeded(record->putItemPtr(kItemSetsKey, kLongType, reinterpret_cast<const unsigned char*>(entries.elements),
                                      entries.count * u32(sizeof(tItemIdentifier))));
}

int CCollectionSpec::saveLists(IPack* record, const CStdVector<int>* catalogIDs) {
  if (m_itemLists.isEmpty()) return 1;
  // Lists are named only by their position in the vector.
  if (!catalogIDs) return uerNoError(kNotAllowed);
  CInterfacePtr<IPack> lists;
  if (!succeeded(createListPackInstance(&lists))) return 0;
  for (unsigned position = 0; position < catalogIDs->size(); ++position) {
    int catalogID = 0;
    CStdVector<int>* items = nullptr;
    catalogIDs->get(position, &catalogID);
    if (!m_itemLists.get(catalogID, &items)) return uerNoError(kNotAllowed);
    CStdArray<int> itemIDs;
    if (!items->toArray(&itemIDs)) return 0;
    // A leading item ID 0 is not written.
    const u32 skipped = itemIDs.count && itemIDs.elements[0] == 0 ? 1 : 0;
    if (!succeeded(lists->appendPtr(kLongType, reinterpret_cast<const unsigned char*>(itemIDs.elements + skipped),
                                    (itemIDs.count - skipped) * u32(sizeof(int32)))))
      return 0;
  }
  return succeeded(record->putPack(kItemListsKey, lists));
}

int CCollectionSpec::LoadFromPack(IPack* record, const CStdVector<int>* catalogIDs, int withContent) {
  if (!loadLayouts(record)) return 0;
  if (!withContent) return 1;
  return loadSets(record, catalogIDs) && loadLists(record, catalogIDs);
}

int CCollectionSpec::loadLayouts(IPack* record) {
  m_firstLayout = nullptr;
  if (packHasKey(record, kFirstLayoutKey) && !succeeded(record->getPack(kFirstLayoutKey, &m_firstLayout))) return 0;
  m_secondLayout = nullptr;
  return !packHasKey(record, kSecondLayoutKey) || succeeded(record->getPack(kSecondLayoutKey, &m_secondLayout));
}

int CCollectionSpec::loadSets(IPack* record, const CStdVector<int>* catalogIDs) {
  if (!freeThisList(m_itemSets)) return 0;
  if (!packHasKey(record, kItemSetsKey)) return 1;
  unsigned type = 0, size = 0;
  if (!succeeded(record->getItemInfo(kItemSetsKey, &type, &size))) return 0;
  CStdArray<tItemIdentifier> entries;
  if (!entries.initialize(size / u32(sizeof(tItemIdentifier)))) return uerNoError(kOutOfMemory);
  unsigned capacity = entries.count * u32(sizeof(tItemIdentifier));
  if (entries.count &&
      !succeeded(record->getItemPtr(kItemSetsKey, &type, reinterpret_cast<unsigned char*>(entries.elements), &capacity)))
    return 0;
  const u32 count = catalogIDs ? resolveReferences(entries.elements, entries.count, *catalogIDs) : entries.count;
  for (u32 i = 0; i < count; ++i) {
    CStdSet<int>* items = setOf(m_itemSets, entries.elements[i].catalogID);
    const int32 itemID = entries.elements[i].recordID;
    if (!items || !items->add(itemID == kStoredItemZero ? 0 : itemID)) return 0;
  }
  return 1;
}

int CCollectionSpec::replaceList(int catalogID, CStdVector<int>* items) {
  // A catalog named twice by the vector keeps its later list.
  CStdVector<int>* replaced = nullptr;
  if (m_itemLists.remove(catalogID, &replaced)) delete replaced;
  return m_itemLists.put(catalogID, items);
}

int CCollectionSpec::loadLists(IPack* record, const CStdVector<int>* catalogIDs) {
  if (!freeThisList(m_itemLists)) return 0;
  if (!packHasKey(record, kItemListsKey)) return 1;
  CInterfacePtr<IPack> lists;
  unsigned count = 0;
  if (!succeeded(record->getPack(kItemListsKey, &lists)) || !succeeded(lists->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    int catalogID = kNoCatalog;
    // Without a vector no item can be named.
    if (!catalogIDs || index >= catalogIDs->size()) return uerNoError(kNotAllowed);
    if (!catalogIDs->get(index, &catalogID)) return 0;
    if (catalogID == kNoCatalog) continue;
    CStdVector<int>* items = new (std::nothrow) CStdVector<int>;
    if (!items) return uerNoError(kOutOfMemory);
    if (!readListItem(lists, index, items) || !replaceList(catalogID, items)) {
      delete items;
      return 0;
    }
  }
  return 1;
}
