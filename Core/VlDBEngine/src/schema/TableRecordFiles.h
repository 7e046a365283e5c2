// The record structures of one record table: the standard record file
// ('StdR', one record pack per record ID) and the view-permission index
// ('VPrm', a string index without sort language or have-value file). The
// master table records each under its kind in the table's logical-file map;
// a third kind, the blob record file ('BlbR'), is never made or opened here,
// only removed with the table.
//
// On a read-only catalog a structure that is not recorded is held as an
// unopened object, so that the table can still hand it out; nothing is
// written. Callers hold the record table's lock. Operations return 1 on
// success and 0 with the error raised.

#ifndef TABLE_RECORD_FILES_H
#define TABLE_RECORD_FILES_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IMasterTable.h"
#include "IPhysicalFile.h"
#include "IRecordFile.h"
#include "IStringIndex.h"

class CTableRecordFiles {
 public:
  // Takes references; nothing is opened.
  CTableRecordFiles(IMasterTable* master, const CXString& table, ILogicalFileMgr* files);
  // Releases the structures; the files stay.
  virtual ~CTableRecordFiles();
  CTableRecordFiles(const CTableRecordFiles&) = delete;
  CTableRecordFiles& operator=(const CTableRecordFiles&) = delete;

  // Opens, or (unless `noCreate`) creates and records, the standard record
  // file and the view-permission index; only the objects not held yet are
  // made. A given *pending that is still 0 is set when the record file has
  // an unfinished transaction.
  int openAllFiles(int noCreate, int* pending);
  // The structure with one reference for the caller; 8010 when none is
  // held (always so for the blob record file outside deleteAllFiles).
  int getStandardRecFile(IRecordFile** file);
  int getViewPermissionIndexFile(IStringIndex** index);
  int getBlobRecFile(IRecordFile** file);
  // Removes the standard record file, the blob record file and the
  // view-permission index, in this order, with their master-table entries.
  int deleteAllFiles();

 private:
  int getRecFile(unsigned kind, IRecordFile** file, int noCreate, int* pending);
  int getStringIndexFile(unsigned kind, IStringIndex** index, int noCreate, int* pending);
  // Opens `structure` in the logical file recorded for `kind`, or creates
  // and records it; with `noCreate` an unrecorded one stays unopened.
  template <class Structure>
  int bind(Structure* structure, unsigned kind, int noCreate);
  // Removes the structure of `kind` (made and opened when not held) and its
  // entry, when recorded.
  template <class Structure>
  int deleteKind(unsigned kind, CInterfacePtr<Structure>& held);

  CInterfacePtr<IMasterTable> m_master;
  CXString m_table;
  CInterfacePtr<IRecordFile> m_standard;
  CInterfacePtr<IRecordFile> m_blob;
  CInterfacePtr<IStringIndex> m_viewPermissions;
  CInterfacePtr<ILogicalFileMgr> m_files;
  int m_allOpen = 0;
};

#endif  // TABLE_RECORD_FILES_H
