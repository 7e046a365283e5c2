// The base of every table kind of the catalog engine (record, relation and
// string-list tables): the table's name, which keys it in the master table,
// the master table itself, and the closed state. Closing is final: it
// tells the closing listeners once (sendCloseMessage) and lets go of the
// master table, and every later operation reports kdbeErrTableClosed with
// the table's name.
//
// The lock operations here do nothing and succeed; a table kind that
// shares its catalog's lock overrides them. Operations return 1 on success
// and 0 with the error raised.

#ifndef ABSTRACT_TABLE_H
#define ABSTRACT_TABLE_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IMasterTable.h"

class IProgress;
class ITablePrivate;

class CAbstractTable : public COrvanTarget {
 public:
  // Holds a reference to `master`; the name is empty until setName.
  explicit CAbstractTable(IMasterTable* master);
  ~CAbstractTable() override;

  // Sets the closed state, tells the closing listeners and releases the
  // master table.
  virtual int close();
  // Under the read lock.
  virtual int getName(CXString* name);
  virtual int getName_alreadyLocked(CXString* name);
  // The table type that the master table records.
  virtual int getType_alreadyLocked(unsigned char* type);
  // Under the write lock: removes the table's master-table entry, then
  // closes the table.
  virtual int remove();
  virtual int cloneFrom_alreadyLocked(ITablePrivate* source) = 0;
  virtual int copyFrom_alreadyLocked(ITablePrivate* source, IProgress* progress, int* canceled) = 0;
  virtual int sendCloseMessage() = 0;
  virtual int setName(const CXString& name);
  virtual int load(int* flag) = 0;
  virtual int readLock();
  virtual int readUnlock();
  virtual int writeLock();
  // `success` tells whether the guarded work succeeded; the place names
  // the work in the log when it did not.
  virtual int writeUnlock(int success, const char* sourceFile, int line);

  // Marks the catalog damaged through the database (IDBMisc, else 8016);
  // nothing to do once the master table is released.
  int notifyDBDamaged(const char* sourceFile, int line);

 protected:
  // 1 while the table is open, else 0 with kdbeErrTableClosed raised.
  int checkOpen();
  int isClosed() const { return m_closed; }
  IMasterTable* masterTable() const { return m_master; }
  const CXString& tableName() const { return m_name; }
  // Raises kdbeErrNotOffered: for the operations that a table kind does not
  // have.
  static int notOffered();

 private:
  CXString m_name;
  CInterfacePtr<IMasterTable> m_master;
  int m_closed = 0;
};

#endif  // ABSTRACT_TABLE_H
