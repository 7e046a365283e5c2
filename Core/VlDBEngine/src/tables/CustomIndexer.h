// Custom indexers: the extension point through which code outside the
// engine indexes a field in its own way. A factory, identified by a GUID
// (the field's global ID), says which index types its indexes have and
// makes indexer objects, which the table's index files (TableIndexFiles.h)
// hand their indexes and every record change.
//
// Constructing a factory registers it at the head of the class-wide list
// (the last constructed is asked first); destroying it takes it out. The
// engine registers none. The list is read without a lock: factories are
// registered while their module loads, before any table is opened.
//
// Operations return 1 on success and 0 on failure.

#ifndef CUSTOM_INDEXER_H
#define CUSTOM_INDEXER_H

#include "IIntegerIndex.h"
#include "ILongIntegerIndex.h"
#include "IMasterTable.h"
#include "IRealIndex.h"
#include "IRecord.h"
#include "IStringIndex.h"
#include "OrvanGUID.h"

class CCustomIndexer;

class CCustomIndexerFactory {
 public:
  CCustomIndexerFactory();
  virtual ~CCustomIndexerFactory();
  CCustomIndexerFactory(const CCustomIndexerFactory&) = delete;
  CCustomIndexerFactory& operator=(const CCustomIndexerFactory&) = delete;

  // The factory's GUID and the index type of each of its indexes (an
  // array the factory keeps).
  virtual int getFactoryInfo(_GUID* guid, unsigned* count, const tSortIndexType** types) = 0;
  // A new indexer, which the caller deletes.
  virtual int createIndexer(CCustomIndexer** indexer) = 0;

  // The first registered factory of `guid` whose information can be read:
  // its index count and types. No such factory: 0, without an error.
  static int getIndexerInfo(const _GUID& guid, unsigned* count, const tSortIndexType** types);
  // As getIndexerInfo, then a new indexer of that factory.
  static int getIndexer(const _GUID& guid, unsigned* count, const tSortIndexType** types, CCustomIndexer** indexer);

 private:
  static CCustomIndexerFactory* find(const _GUID& guid, unsigned* count, const tSortIndexType** types);

  CCustomIndexerFactory* m_next;
};

// The head of the registered factories; null when none is registered.
extern CCustomIndexerFactory* g_pFirstIndexerFactory;

// An indexer of one field. A concrete indexer implements the data forms
// of addRecord, removeRecord and updateRecord (the base fails them with
// 0x80000001) and keeps the indexes it is given (the base accepts and drops
// them); the record forms pass the field's binary value on.
class CCustomIndexer {
 public:
  CCustomIndexer() = default;
  virtual ~CCustomIndexer();
  CCustomIndexer(const CCustomIndexer&) = delete;
  CCustomIndexer& operator=(const CCustomIndexer&) = delete;

  // The index of the indexer's `index`-th kind.
  virtual int setIndex(IRealIndex* index, unsigned kind);
  virtual int setIndex(IStringIndex* index, unsigned kind);
  virtual int setIndex(IIntegerIndex* index, unsigned kind);
  virtual int setIndex(ILongIntegerIndex* index, unsigned kind);
  virtual int addRecord(IRecord* record);
  virtual int removeRecord(IRecord* record);
  // Nothing to do when the field's data is the same in both.
  virtual int updateRecord(IRecord* previous, IRecord* updated);
  // `data`: a handle with the field's binary value.
  virtual int addRecord(int id, unsigned char** data);
  virtual int removeRecord(int id, unsigned char** data);
  virtual int updateRecord(int id, unsigned char** previous, unsigned char** updated);
  // The base finds nothing: *count 0.
  virtual int search(const void* query, unsigned size, unsigned* count);
  virtual int getPartialSearchResult(unsigned index, int* first, int* second);

  void setFieldID(unsigned id) { m_fieldID = id; }
  unsigned getFieldID() const { return m_fieldID; }

 protected:
  // The field's value as binary, size first and then its bytes, in a new
  // handle (the caller's); fails when the record cannot deliver it.
  int getRecordData(IRecord* record, unsigned char*** data);

 private:
  // Calls `pass` with the record's ID and data, freeing the data after.
  template <class Pass>
  int withRecordData(IRecord* record, Pass&& pass);

  unsigned m_fieldID = 0;
};

#endif  // CUSTOM_INDEXER_H
