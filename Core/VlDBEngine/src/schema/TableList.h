// CTableList: the table list of a catalog file (CommonTableList.h), which
// makes the table object of each stored table type:
//
//   1  record table        CVleTable (VleTable.h)
//   2  string-list table   CStringListTable (StringListTable.h)
//   3  relation table      CVleIDPairTable (VleIDPairTable.h)
//
// Any other type is a damaged master-table entry: 8003, and nothing is
// opened.

#ifndef TABLE_LIST_H
#define TABLE_LIST_H

#include "schema/CommonTableList.h"
#include "IPhysicalFile.h"
#include "ITempFile.h"
#include "database/VleDatabase.h"

class CTableList : public CCommonTableList {
 public:
  // Keeps the database and the master table without a reference and takes
  // references to the two files.
  CTableList(CVleDatabase* database, IMasterTable* masterTable, ILogicalFileMgr* files, ITempFile* tempFile);
  ~CTableList() override;

  // A type other than 1, 2 and 3 is 8003; an object that cannot be made is
  // 1000; one whose setName or load fails is released.
  int newTableInstance(const CXString& name, unsigned char type, ITablePrivate** table, int* damaged) override;

 private:
  CInterfacePtr<ITempFile> m_tempFile;
  CVleDatabase* const m_database;
  CInterfacePtr<ILogicalFileMgr> m_files;
};

#endif  // TABLE_LIST_H
