// CRecordBrowser: the engine's IRecordBrowser (IRecordBrowser.h) over a list
// of record IDs of one table. Each record is read through the table, which
// takes its own read lock; the browser takes none. A record deleted
// between the search and the browse, or one that cannot be read, is
// skipped without an error. The walk ends with kdbeErrNotFound (8008).
//
// Class operations return 1 on success and 0 with the error raised.

#ifndef RECORD_BROWSER_H
#define RECORD_BROWSER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IIDList.h"
#include "IRecordBrowser.h"
#include "ITable.h"

class CRecordBrowser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // With one reference for the caller; browses nothing until init.
  CRecordBrowser();
  ~CRecordBrowser() override;

  // Releases the ID list, the field list and the table.
  void OnFinalRelease() override;

  // Called once by the creator: the IDs to browse, the table that reads
  // them and the fields wanted (null or empty: all fields).
  void init(IIDList* ids, ITableBrowsing* table, IIDList* fields);
  // A new browser, initialised as init does, handed out with one
  // reference; 1000 when memory runs out.
  static int newBrowser(IIDList* ids, ITableBrowsing* table, IIDList* fields, IRecordBrowser** browser);

  // The number of IDs; without an ID list the count is left as it is.
  int countRecords(int* count);
  int getFirstRecord(IRecord** record);
  int getNextRecord(IRecord** record);

#define CRECORDBROWSER_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IRecordBrowser, IRecordBrowser)
  IRECORDBROWSER_OPERATIONS(CRECORDBROWSER_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IRecordBrowser)
#undef CRECORDBROWSER_DECLARE_PART_OPERATION

 private:
  CInterfacePtr<IIDList> m_ids;
  CInterfacePtr<ITableBrowsing> m_table;
  CInterfacePtr<IIDList> m_fields;
  // The position of the last ID handed out; -1 before the first.
  int32 m_cursor = -1;
};

#endif  // RECORD_BROWSER_H
