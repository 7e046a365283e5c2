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
//
// Batches that follow one another may hand on the changes of records that
// are still changing (tHeld): a batch opened with them flushes only the
// records that got no change of its own (flushSettled) and hands on the
// others, so that a container whose members come in over several batches
// is saved once, after the batch of its last members. Whoever holds them
// flushes them in the end (flushHeld).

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
  // Changes handed on from one batch to the next.
  class tHeld;

  // Opens the batch on the calling thread.
  CReverseLinkBatch();
  // Opens the batch on the calling thread with the changes `held` hands
  // on, which it takes; `held` gets back those the batch hands on.
  explicit CReverseLinkBatch(tHeld* held);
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
  // Hands on the records that got a change since the batch opened and
  // flushes the others, as flush() does.
  int flushSettled();
  // Saves what `held` hands on, as flush() does.
  static int flushHeld(tHeld* held);

 private:
  // The changes of one record; `recent` while the batch changed it.
  struct tLinked {
    CInterfacePtr<CCatalog> catalog;
    CXString table;
    CXString setName;
    _GUID reverse;
    int other;
    CStdVector<CItem::tReverseLinkChange> changes;
    bool recent = true;
  };
  // The collection of `linked`'s table among those made by this flush.
  struct tTable {
    CInterfacePtr<CCatalog> catalog;
    CXString table;
    CInterfacePtr<CItemCollection> collection;
  };
  static int save(tLinked* linked, std::vector<tTable>* tables);

  // Saves each of `linked`. 0 when a save failed.
  static int saveAll(std::vector<tLinked>* linked);

  std::vector<tLinked> m_linked;
  CReverseLinkBatch* const m_outer;
  tHeld* const m_held = nullptr;
};

class CReverseLinkBatch::tHeld {
 public:
  bool isEmpty() const { return m_linked.empty(); }

 private:
  friend class CReverseLinkBatch;
  std::vector<tLinked> m_linked;
};

#endif  // REVERSE_LINK_BATCH_H
