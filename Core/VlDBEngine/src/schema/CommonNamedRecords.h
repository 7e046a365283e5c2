// CCommonNamedRecords: the memory side of a named-record store, a small set
// of record packs each kept under a unique name and served from memory.
// Every record pack carries its name as the String 'RcNm'; the caller puts
// it there before adding or updating. The store binds to its stored form
// through the `_func` operations, which a derived class implements
// (CNamedRecords: one record file of a catalog, NamedRecords.h).
//
// One recursive lock guards the maps. `getRecordAndLock` hands it to the
// caller, who writes the record back and calls `releaseLock`, so that a
// read-modify-write is atomic against other threads; `lockRecords` takes
// it for a caller that must see the loaded state and the records stay as
// they are across several calls.
//
// Operations return 1 on success and 0 with the error raised. An unknown
// name where a record is expected (and an existing one for `addRecord`) is
// damage: 8003 and a report through `notifyDBDamaged`, except that reads
// in the thread's silent error mode fail quietly.

#ifndef COMMON_NAMED_RECORDS_H
#define COMMON_NAMED_RECORDS_H

#include <map>

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CXString.h"
#include "storage/CommonLocks.h"
#include "FourCharCode.h"
#include "IPack.h"

// The item of a record pack that holds its name.
constexpr u32 kNamedRecordNameKey = "RcNm"_4cc;

class CCommonNamedRecords {
 public:
  CCommonNamedRecords() = default;
  CCommonNamedRecords(const CCommonNamedRecords&) = delete;
  CCommonNamedRecords& operator=(const CCommonNamedRecords&) = delete;

  // Reads every record of the stored form into memory; `repairing` keeps
  // damage found on the way from being reported.
  virtual int loadRecords(int repairing) = 0;
  // Forgets the records and clears the loaded flag.
  virtual int unloadRecords();
  virtual int countRecords(int* count);
  virtual int getAllRecordNames(CStdSet<CXString>* names);
  virtual ~CCommonNamedRecords();
  // Caches a copy of `pack` under `name` and `id`; writes nothing.
  virtual int putRecord(const CXString& name, int id, IPack* pack);
  // A copy of the record; on success the lock stays held until
  // `releaseLock`.
  virtual int getRecordAndLock(const CXString& name, IPack** out);
  virtual int releaseLock();
  virtual int getRecordCopy(const CXString& name, IPack** out);
  // 1 when the name exists; 0 also when the lock cannot be taken.
  virtual int hasEntry(const CXString& name);
  virtual int isLoaded();
  // A new record: a new ID from the stored form, the pack written, then
  // entered in the maps.
  virtual int addRecord(const CXString& name, IPack* pack);
  // Removes the name from memory, then the record from the stored form
  // (the name is gone also when that fails).
  virtual int deleteRecord(const CXString& name);
  virtual int updateRecord(const CXString& name, IPack* pack);
  virtual int getIndName(int position, CXString* name);
  // A name made of the letters A to Z from `base` ("Table" when empty), at
  // most 31 units, that no record has yet, a number appended when needed.
  virtual int makeUniqueName(const CXString& base, CXString* out);
  virtual int addRecordToTable_func(IPack* pack, int* id) = 0;
  virtual int deleteRecordFromTable_func(int id) = 0;
  virtual int updateRecordInTable_func(int id, IPack* pack) = 0;
  virtual int getRecordFromTable_func(int id, IPack** out) = 0;
  // Reports the catalog damaged at `sourceFile` (`line`).
  virtual int notifyDBDamaged(const char* sourceFile, int line) = 0;

  // Takes the store's lock; released by `releaseLock`.
  int lockRecords() { return m_lock.lock(); }

 protected:
  void setLoaded(int loaded) { m_loaded = loaded; }
  // 8003 and a damage report at `line`.
  int damaged(int line);

 private:
  // The cached copy of a record, and its ID.
  int findRecord(const CXString& name, int* id, IPack** pack);

  std::map<CXString, int> m_ids;
  std::map<int, CInterfacePtr<IPack>> m_packs;
  int m_loaded = 0;
  CCommonRecursiveLock m_lock;
};

#endif  // COMMON_NAMED_RECORDS_H
