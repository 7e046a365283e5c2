// The engine's database selector (IDBSelector.h): CCommonDBSelector, the
// IDBSelector part of every selector, forwarding to its abstract
// operations, and CDBSelector, which makes, opens, clones, backs up and
// copies catalog files of this engine through the catalog database object
// (VleDatabaseObject.h). It is made by class ID (CLSID_CDBSelector_vle,
// "Orvan.vle.DBSelector.1") and registers in the component category
// CATID_DBSelector.
//
// A selector holds no state: its operations may run on any thread at once.
// It shows no dialogs: the browse operations fail without an error. The
// path forms make a file reference of the path and call the file-reference
// forms (IVleDBCommandsSilent).
//
// Operations return 1 on success and 0 with the error raised: 1000 out of
// memory, 8016 a missing interface, 8040 an open of a file that is not a
// catalog, 8041 a database object that cannot be made.

#ifndef DB_SELECTOR_H
#define DB_SELECTOR_H

#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IDBSelector.h"

class IDatabasePrivate;

class CCommonDBSelector : public COrvanTarget {
 public:
  CCommonDBSelector();
  ~CCommonDBSelector() override;

  virtual int getClassID(_GUID* clsid) = 0;
  virtual int getDisplayName(CXString* name) = 0;
  virtual int browseForCreate(CXString* path, int* flag) = 0;
  virtual int create(const CXString& path, IDatabase** database) = 0;
  virtual int browseForOpen(CXString* path, int* flag) = 0;
  virtual int open(const CXString& path, int isUsersCatalog, IDatabase** database) = 0;
  virtual int clone(IDatabase* source, const CXString& path, IDatabase** database) = 0;
  virtual int backup(IDatabase* database, const CXString& path, IProgress* progress) = 0;
  virtual int copy(IDatabase* source, const CXString& path, IProgress* progress) = 0;
  virtual int canOpen(const CXString& path, int* can) = 0;

  ORVAN_BEGIN_INTERFACE_PART(IDBSelector, IDBSelector)
  tResultCode getClassID(_GUID* clsid) override;
  tResultCode getDisplayName(CXString* name) override;
  tResultCode browseForCreate(CXString* path, int* flag) override;
  tResultCode create(const CXString& path, IDatabase** database) override;
  tResultCode browseForOpen(CXString* path, int* flag) override;
  tResultCode open(const CXString& path, int isUsersCatalog, IDatabase** database) override;
  tResultCode clone(IDatabase* source, const CXString& path, IDatabase** database) override;
  tResultCode backup(IDatabase* database, const CXString& path, IProgress* progress) override;
  tResultCode copy(IDatabase* source, const CXString& path, IProgress* progress) override;
  tResultCode canOpen(const CXString& path, int* can) override;
  ORVAN_END_INTERFACE_PART(IDBSelector)
};

class CDBSelector : public CCommonDBSelector {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CDBSelector)
 public:
  int getClassID(_GUID* clsid) override;
  // The engine's text 9300.
  int getDisplayName(CXString* name) override;
  int browseForCreate(CXString* path, int* flag) override;
  int browseForOpen(CXString* path, int* flag) override;

  // ---- Path forms
  int create(const CXString& path, IDatabase** database) override;
  int open(const CXString& path, int isUsersCatalog, IDatabase** database) override;
  int clone(IDatabase* source, const CXString& path, IDatabase** database) override;
  // Writes the backup to a new file beside `path` and gives it the name
  // `path` only once it is complete, replacing a file there; a failed or
  // cancelled backup leaves the file at `path` as it was. Never replaces
  // the file of the catalog backed up (also when `path` reaches it through
  // a link or another spelling) nor a folder: error 2; nor a file that is
  // open, such as another catalog of this process: error 2010; nothing is
  // deleted then.
  int backup(IDatabase* database, const CXString& path, IProgress* progress) override;
  int copy(IDatabase* source, const CXString& path, IProgress* progress) override;
  // 1 for a catalog or a backup, 0 for anything else or a file that cannot
  // be read; leaves no error behind.
  int canOpen(const CXString& path, int* can) override;

  // ---- File-reference forms
  // A clone of the default layout.
  int create(IFileRef* file, IDatabase** database);
  // A catalog only: a backup is restored (IVleDB::initFromBackup), never
  // opened (8040).
  int open(IFileRef* file, int isUsersCatalog, IDatabase** database);
  int clone(IDatabase* source, IFileRef* file, IDatabase** database);
  int clone(IDatabasePrivate* source, IFileRef* file, IDatabase** database);
  int backup(IDatabase* database, IFileRef* file, IProgress* progress);
  // The copy is closed again; a cancelled one leaves no file.
  int copy(IDatabase* source, IFileRef* file, IProgress* progress);
  // 0 catalog, 1 backup, 4 any other file.
  int queryFileType(IFileRef* file, unsigned* type);

  ORVAN_BEGIN_INTERFACE_PART(IVleDBCommandsSilent, IVleDBCommandsSilent)
  tResultCode create(IFileRef* file, IDatabase** database) override;
  tResultCode open(IFileRef* file, int isUsersCatalog, IDatabase** database) override;
  tResultCode clone(IDatabase* source, IFileRef* file, IDatabase** database) override;
  tResultCode backup(IDatabase* database, IFileRef* file, IProgress* progress) override;
  tResultCode copy(IDatabase* source, IFileRef* file, IProgress* progress) override;
  ORVAN_END_INTERFACE_PART(IVleDBCommandsSilent)
};

#endif  // DB_SELECTOR_H
