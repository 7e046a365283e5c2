// CCommonTableList: the open table objects of one catalog, by name. The
// database object fills it when it opens the catalog (load), adds the
// tables it creates later (openTable, put), takes removed ones out
// (getAndRemove) and closes them all when the catalog closes
// (closeAllTables). Names are compared exactly, letter case included.
//
// The list keeps the order in which names were added; removing a name
// closes the gap, so positions run from 0 to count - 1. It holds one
// reference per table. Which class a stored table type makes is left to the
// derived list (newTableInstance).
//
// One simple lock guards the list; each operation holds it from start to
// end, except load, which takes it per step, so the list's lock is always
// outside the locks of the master table and of the tables. A lock that
// fails fails the operation without an error number of its own.
// Operations return 1 on success and 0 with the error raised.

#ifndef COMMON_TABLE_LIST_H
#define COMMON_TABLE_LIST_H

#include <utility>
#include <vector>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IMasterTable.h"
#include "ITable.h"

class CCommonTableList {
 public:
  // Keeps the master table without a reference.
  explicit CCommonTableList(IMasterTable* masterTable);
  // Empties the list under its lock.
  virtual ~CCommonTableList();
  CCommonTableList(const CCommonTableList&) = delete;
  CCommonTableList& operator=(const CCommonTableList&) = delete;

  // Makes, names and loads the object of a table of stored `type`, handed
  // out through ITablePrivate with one reference. Runs under the list's
  // lock (openTable).
  virtual int newTableInstance(const CXString& name, unsigned char type, ITablePrivate** table, int* damaged) = 0;

  // Opens every table of the master table, in its order. A set *damaged
  // opens nothing; a list that holds tables already is left alone. The
  // first table that fails ends the load; those opened before it stay.
  int load(int* damaged);
  // Makes, loads and adds the table `name` of the master table; 8023 when
  // it is open already (the open one is left untouched).
  int openTable(const CXString& name, int* damaged);
  // The number of open tables; 0 also when the lock fails.
  int getCount();
  // The name and the table (with a reference) at `index`; either out
  // argument may be null. 8010 outside 0 to count - 1.
  int getIndEntry(int index, CXString* name, ITablePrivate** table);
  // 1 when `name` is open, else 0 (no error).
  int hasEntry(const CXString& name);
  // The table, with a reference; 8024 with the name when it is not open.
  int get(const CXString& name, ITablePrivate** table);
  // Adds `table` under `name`, or replaces the table of that name.
  int put(const CXString& name, ITablePrivate* table);
  // Hands the table out with a reference and takes it off the list; 8024
  // with the name when it is not open.
  int getAndRemove(const CXString& name, ITablePrivate** table);
  // Closes every table in order (their results do not count), then empties
  // the list.
  int closeAllTables();

 protected:
  IMasterTable* masterTable() const { return m_master; }

 private:
  typedef std::pair<CXString, CInterfacePtr<ITablePrivate>> tEntry;

  // The entry of `name`, or the end.
  std::vector<tEntry>::iterator find(const CXString& name);
  // 8024 with `name` as the parameter.
  static int noSuchTable(const CXString& name);

  CCthSimpleLock m_lock;
  IMasterTable* const m_master;
  std::vector<tEntry> m_tables;
};

#endif  // COMMON_TABLE_LIST_H
