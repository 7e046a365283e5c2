// CReverseLinkBatch: the reverse cross-reference changes that the saves on
// one thread leave for later while the batch is open there, written with
// one save of each linked record when it flushes.
//
// A saved item keeps the reverse field of every item it links to in line
// (CItem::save): a record added inside a container adds itself to the
// container's list of contained records, which costs a collection made
// for the call, a load and a save of the container. A thread that stores
// many records of one container in a row (the members of an archive, the
// pages of a document) opens a batch around them: the container's list
// then changes once for all of them, in the order the saves made the
// changes.
//
// The batch belongs to the thread that opened it; batches nest, the inner
// one keeping its own changes.

#ifndef REVERSE_LINK_BATCH_H
#define REVERSE_LINK_BATCH_H

#include <vector>

#include "CInterfacePtr.h"
#include "CItem.h"
#include "CStdVector.h"
#include "CXString.h"

class CCatalog;

class CReverseLinkBatch {
 public:
  // Opens the batch on the calling thread.
  CReverseLinkBatch();
  // Flushes what is kept and closes the batch.
  ~CReverseLinkBatch();
  CReverseLinkBatch(const CReverseLinkBatch&) = delete;
  CReverseLinkBatch& operator=(const CReverseLinkBatch&) = delete;

  // The batch open on the calling thread, or null.
  static CReverseLinkBatch* current();

  // A change to the `reverse` field of record `other` of `table` in
  // `catalog`, saved with the asset-handling set `setName`.
  void keep(CCatalog* catalog, const CXString& table, const CXString& setName, const _GUID& reverse, int other,
            const CItem::tReverseLinkChange& change);
  // Saves each record changed, with all its changes, through a collection
  // made for each table; records gone meanwhile are skipped. 0 when a save
  // failed (its error is the thread's); every record is still tried, and
  // nothing is kept afterwards.
  int flush();

 private:
  // The changes of one record.
  struct tLinked {
    CInterfacePtr<CCatalog> catalog;
    CXString table;
    CXString setName;
    _GUID reverse;
    int other;
    CStdVector<CItem::tReverseLinkChange> changes;
  };
  // The collection of `linked`'s table among those made by this flush.
  struct tTable {
    CInterfacePtr<CCatalog> catalog;
    CXString table;
    CInterfacePtr<CItemCollection> collection;
  };
  int save(tLinked* linked, std::vector<tTable>* tables);

  std::vector<tLinked> m_linked;
  CReverseLinkBatch* const m_outer;
};

#endif  // REVERSE_LINK_BATCH_H
