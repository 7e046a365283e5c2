// CCollectionSpec: the saved content of a collection that spans catalogs,
// kept in a record pack that collection files embed. For each catalog it
// holds the set of item IDs and the ordered list of item IDs of the
// collection, and it keeps two layout packs whole (their content belongs to
// the collection-file layer).
//
// Inside the pack catalogs are named by their position in a catalog-ID
// vector that the caller supplies (the collection's catalogs when saving,
// the IDs those catalogs have now, in the same order, when loading), so a
// file does not depend on one connection's catalog IDs.
//
// Pack form (record pack):
//   'ReLa' pack    the first layout pack, when held
//   'PaLa' pack    the second layout pack, when held
//   'EXCT' 'Long'  with content and sets: one tItemIdentifier per item
//                  (catalog reference, item ID; 8 bytes), grouped by
//                  ascending catalog ID, items ascending; the reference is
//                  the catalog's first position in the vector (-1 when
//                  absent), or the catalog ID itself without a vector; item
//                  ID 0 is written as -1 and read back as 0
//   'CTCL' list    with content and lists: one 'Long' item per vector
//                  position, that catalog's item IDs in list order (4 bytes
//                  each); a leading item ID 0 is not written
//
// The members are filled and read directly by the users of a saved
// content. The object owns the sets, the lists and one reference of each
// layout pack. Not thread-safe.

#ifndef C_COLLECTION_SPEC_H
#define C_COLLECTION_SPEC_H

#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "IPack.h"

class CCollectionSpec {
 public:
  typedef CStdMap<int, CStdSet<int>*> tItemSets;
  typedef CStdMap<int, CStdVector<int>*> tItemLists;

  CCollectionSpec() = default;
  CCollectionSpec(const CCollectionSpec&) = delete;
  CCollectionSpec& operator=(const CCollectionSpec&) = delete;
  virtual ~CCollectionSpec();

  // Adds the layout packs and, with `withContent`, the sets and lists to
  // `record`. Fails at the first pack operation that fails (the keys
  // written so far stay), and without writing 'CTCL' when a catalog of the
  // vector has no list. Lists are named only through the vector: without
  // one, a non-empty lists map fails.
  int SaveToPack(IPack* record, const CStdVector<int>* catalogIDs, int withContent);
  // Replaces the layout packs and, with `withContent`, the sets and lists
  // from `record` (maps whose keys are absent end empty). Entries whose
  // catalog cannot be resolved through the vector are dropped; a 'CTCL'
  // with more items than the vector has elements fails, keeping the lists
  // loaded so far.
  int LoadFromPack(IPack* record, const CStdVector<int>* catalogIDs, int withContent);

  // Deletes every set or list of the map and clears it.
  static int freeThisList(tItemSets& sets);
  static int freeThisList(tItemLists& lists);

  tItemSets m_itemSets;
  tItemLists m_itemLists;
  CInterfacePtr<IPack> m_firstLayout;   // 'ReLa'
  CInterfacePtr<IPack> m_secondLayout;  // 'PaLa'

 private:
  int saveLayouts(IPack* record);
  int saveSets(IPack* record, const CStdVector<int>* catalogIDs);
  int saveLists(IPack* record, const CStdVector<int>* catalogIDs);
  int loadLayouts(IPack* record);
  int loadSets(IPack* record, const CStdVector<int>* catalogIDs);
  int loadLists(IPack* record, const CStdVector<int>* catalogIDs);
  // Puts `items` under `catalogID`, deleting the list it replaces.
  int replaceList(int catalogID, CStdVector<int>* items);
};

#endif  // C_COLLECTION_SPEC_H
