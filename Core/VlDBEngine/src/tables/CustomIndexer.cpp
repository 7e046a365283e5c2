// Custom-indexer factories and the indexer base (CustomIndexer.h). Relies
// on the record's binary values (IRecord.h) and memory handles
// (ommMemory.h).

#include "tables/CustomIndexer.h"

#include <cstring>

#include "common/ResultFlags.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "ommMemory.h"
#include "uerErrors.h"

CCustomIndexerFactory* g_pFirstIndexerFactory = nullptr;

namespace {

int bytesEqual(unsigned char** first, unsigned char** second) {
  const u32 size = ommGetHdlSize(first);
  return size == ommGetHdlSize(second) && (size == 0 || std::memcmp(*first, *second, size) == 0);
}

// Frees a handle at the end of a scope.
struct tHandleRelease {
  unsigned char** handle = nullptr;
  ~tHandleRelease() {
    if (handle) ommDisposeHdl(handle);
  }
};

}  // namespace

// ---- Factories

CCustomIndexerFactory::CCustomIndexerFactory() : m_next(g_pFirstIndexerFactory) { g_pFirstIndexerFactory = this; }

CCustomIndexerFactory::~CCustomIndexerFactory() {
  for (CCustomIndexerFactory** link = &g_pFirstIndexerFactory; *link; link = &(*link)->m_next) {
    if (*link == this) {
      *link = m_next;
      break;
    }
  }
}

CCustomIndexerFactory* CCustomIndexerFactory::find(const _GUID& guid, unsigned* count, const tSortIndexType** types) {
  const CuerSilentScope silent;
  for (CCustomIndexerFactory* factory = g_pFirstIndexerFactory; factory; factory = factory->m_next) {
    _GUID own = {};
    if (factory->getFactoryInfo(&own, count, types) && own == guid) return factory;
  }
  return nullptr;
}

int CCustomIndexerFactory::getIndexerInfo(const _GUID& guid, unsigned* count, const tSortIndexType** types) {
  return find(guid, count, types) ? 1 : 0;
}

int CCustomIndexerFactory::getIndexer(const _GUID& guid, unsigned* count, const tSortIndexType** types,
                                      CCustomIndexer** indexer) {
  CCustomIndexerFactory* const factory = find(guid, count, types);
  return factory && factory->createIndexer(indexer);
}

// ---- The indexer base

CCustomIndexer::~CCustomIndexer() = default;

int CCustomIndexer::setIndex(IRealIndex*, unsigned) { return 1; }
int CCustomIndexer::setIndex(IStringIndex*, unsigned) { return 1; }
int CCustomIndexer::setIndex(IIntegerIndex*, unsigned) { return 1; }
int CCustomIndexer::setIndex(ILongIntegerIndex*, unsigned) { return 1; }

int CCustomIndexer::getRecordData(IRecord* record, unsigned char*** data) {
  int size = 0;
  unsigned char** handle = nullptr;
  if (!ok(record->getBinary(m_fieldID, nullptr, &size))) return 0;
  if (size < 0) return uerNoError(kdbeErrOutOfRange);
  if (!ommNewHdl(u32(size), 0, &handle)) return 0;
  int read = size;
  if (!ok(record->getBinary(m_fieldID, *handle, &read)) || read != size) {
    ommDisposeHdl(handle);
    return 0;
  }
  *data = handle;
  return 1;
}

template <class Pass>
int CCustomIndexer::withRecordData(IRecord* record, Pass&& pass) {
  tHandleRelease data;
  int id = 0;
  return getRecordData(record, &data.handle) && ok(record->getID(&id)) && pass(id, data.handle);
}

int CCustomIndexer::addRecord(IRecord* record) {
  return withRecordData(record, [&](int id, unsigned char** data) { return addRecord(id, data); });
}

int CCustomIndexer::removeRecord(IRecord* record) {
  return withRecordData(record, [&](int id, unsigned char** data) { return removeRecord(id, data); });
}

int CCustomIndexer::updateRecord(IRecord* previous, IRecord* updated) {
  tHandleRelease before;
  tHandleRelease after;
  int id = 0;
  if (!getRecordData(previous, &before.handle) || !getRecordData(updated, &after.handle)) return 0;
  if (bytesEqual(before.handle, after.handle)) return 1;
  return ok(previous->getID(&id)) && updateRecord(id, before.handle, after.handle);
}

int CCustomIndexer::addRecord(int, unsigned char**) { return uerNoError(int(kcomNotImplemented)); }

int CCustomIndexer::removeRecord(int, unsigned char**) { return uerNoError(int(kcomNotImplemented)); }

int CCustomIndexer::updateRecord(int, unsigned char**, unsigned char**) { return uerNoError(int(kcomNotImplemented)); }

int CCustomIndexer::search(const void*, unsigned, unsigned* count) {
  *count = 0;
  return 1;
}

int CCustomIndexer::getPartialSearchResult(unsigned, int*, int*) { return 1; }
