// The reverse link changes kept for later on a thread (ReverseLinkBatch.h).

#include "items/ReverseLinkBatch.h"

#include "CCatalog.h"
#include "CCthLocalStorage.h"
#include "CItemCollection.h"
#include "items/LinkRecursionScope.h"

namespace {

CCthLocalStorage<CReverseLinkBatch*>& openBatch() {
  static CCthLocalStorage<CReverseLinkBatch*> batch(nullptr);
  return batch;
}

}  // namespace

CReverseLinkBatch::CReverseLinkBatch() : m_outer(openBatch()) { openBatch() = this; }

CReverseLinkBatch::CReverseLinkBatch(tHeld* held) : m_outer(openBatch()), m_held(held) {
  m_linked.swap(held->m_linked);
  for (tLinked& linked : m_linked) linked.recent = false;
  openBatch() = this;
}

CReverseLinkBatch::~CReverseLinkBatch() {
  flush();
  openBatch() = m_outer;
}

CReverseLinkBatch* CReverseLinkBatch::current() { return openBatch(); }

void CReverseLinkBatch::keep(CCatalog* catalog, const CXString& table, const CXString& setName, const _GUID& reverse,
                             int other, const CItem::tReverseLinkChange& change) {
  for (tLinked& linked : m_linked) {
    if (linked.other == other && linked.reverse == reverse && linked.catalog == catalog &&
        linked.table == table && linked.setName == setName) {
      linked.changes.add(change);
      linked.recent = true;
      return;
    }
  }
  tLinked linked{CInterfacePtr<CCatalog>(catalog), table, setName, reverse, other, {}};
  linked.changes.add(change);
  m_linked.push_back(std::move(linked));
}

int CReverseLinkBatch::flush() {
  // Taken first: the saves below may keep changes of their own, for the
  // next flush.
  std::vector<tLinked> linked;
  linked.swap(m_linked);
  return saveAll(&linked);
}

int CReverseLinkBatch::flushSettled() {
  std::vector<tLinked> settled;
  for (tLinked& linked : m_linked) {
    std::vector<tLinked>& to = linked.recent && m_held ? m_held->m_linked : settled;
    to.push_back(std::move(linked));
  }
  m_linked.clear();
  return saveAll(&settled);
}

int CReverseLinkBatch::flushHeld(tHeld* held) {
  CReverseLinkBatch batch;
  batch.m_linked.swap(held->m_linked);
  return batch.flush();
}

int CReverseLinkBatch::saveAll(std::vector<tLinked>* linked) {
  std::vector<tTable> tables;
  int all = 1;
  for (tLinked& one : *linked) {
    if (!save(&one, &tables)) all = 0;
  }
  return all;
}

int CReverseLinkBatch::save(tLinked* linked, std::vector<tTable>* tables) {
  CItemCollection* collection = nullptr;
  for (const tTable& made : *tables) {
    if (made.catalog == linked->catalog && made.table == linked->table) collection = made.collection;
  }
  if (!collection) {
    tTable made{linked->catalog, linked->table, {}};
    if (!linked->catalog->newItemCollection(linked->table, 0, &made.collection)) return 0;
    collection = made.collection;
    tables->push_back(std::move(made));
  }
  // The record's save must not send the field back to the records it
  // lists.
  CLinkRecursionScope scope(&linked->reverse);
  return CItem::relinkReverse(linked->setName, collection, linked->other, linked->reverse, linked->changes);
}
