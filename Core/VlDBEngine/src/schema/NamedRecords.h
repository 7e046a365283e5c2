// CNamedRecords: a named-record store (CommonNamedRecords.h) bound to one
// record file (IRecordFile.h) of a catalog file. Each catalog file has two:
// the master table's in logical file 1 and the miscellaneous table's in
// logical file 4.
//
// Loading reads every record and keeps the first one of each name. A
// record that cannot be read, has no name, repeats a name already loaded or
// fails the pack check is deleted from the file and, outside repair, the
// catalog is reported damaged. Loads are serialised process-wide, and each
// holds its store's lock so that no other thread sees a store half loaded.
//
// The record file is written without a lock of its own: callers hold the
// catalog's write lock (IPhysicalFile::writeLock) around every change.
// Operations return 1 on success and 0 with the error raised: 8016 for a
// physical file without ILogicalFileMgr, 1000 when memory runs out, and the
// record file's own errors.

#ifndef NAMED_RECORDS_H
#define NAMED_RECORDS_H

#include "schema/CommonNamedRecords.h"
#include "IPhysicalFile.h"
#include "IRecordFile.h"

class CNamedRecords : public CCommonNamedRecords {
 public:
  CNamedRecords() = default;
  ~CNamedRecords() override;

  // A new record file in the next logical file of `physicalFile`, loaded
  // (empty). The unused integer and the file's number are not kept.
  int create(int unused, IPhysicalFile* physicalFile);
  // Opens the record file in logical file `lf` and loads it, unless
  // `deferLoad` points to a non-zero value.
  int load(int lf, IPhysicalFile* physicalFile, int* deferLoad);
  // Under the store's lock: unloads, repairs the record file and loads it
  // again without reporting damage.
  int repair();

  int loadRecords(int repairing) override;
  int addRecordToTable_func(IPack* pack, int* id) override;
  int deleteRecordFromTable_func(int id) override;
  int updateRecordInTable_func(int id, IPack* pack) override;
  int getRecordFromTable_func(int id, IPack** out) override;
  // Through the physical file; succeeds at once without one.
  int notifyDBDamaged(const char* sourceFile, int line) override;

 private:
  // Binds a new record file object to `physicalFile` through `bind`.
  template <class Bind>
  int bindFile(IPhysicalFile* physicalFile, Bind&& bind);
  // 1 when a record file is bound, else 0 after error 8020.
  int hasFile() const;
  // Loads the record `id` into the maps; 0 when it must go.
  int loadRecord(int id);

  CInterfacePtr<IRecordFile> m_file;
  CInterfacePtr<IPhysicalFile> m_physicalFile;
};

#endif  // NAMED_RECORDS_H
