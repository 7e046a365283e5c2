// CLocalCatalogs: the process's entry point to catalog files that it opens
// itself, without a catalog server. It browses for, creates, opens and
// clones catalog files through the in-process local catalog manager
// (ILocalDatabases.h, CLSID_CDBManagerLocal), wraps what the manager hands
// out in catalog objects of the local session (CCatalog.h), and makes
// multi-catalog collections over local catalogs, empty or from a saved
// collection set. The command-line tool opens its catalogs here.
//
// There is one object per process (getInstance), made on first use and
// kept until the process ends. The manager is made on the first operation
// that needs it and dropped by reset; one lock guards both and is never
// held while the manager works.
//
// Counted through the object heap (type "LocalCatalogs"). Operations
// return 1 on success and 0 on failure, with the error on the calling
// thread; out-parameters get one added reference. A manager that cannot be
// made fails every operation with error 54. A catalog file that the manager
// opened is closed again when no catalog object can be made for it.

#ifndef C_LOCAL_CATALOGS_H
#define C_LOCAL_CATALOGS_H

#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CXString.h"

class CCatalog;
class CMultiCategoryItemCollection;
class CMultiItemCollection;
class CMultiRecordItemCollection;
class ILocalDatabases;

class CLocalCatalogs : public virtual CObjectHeap {
 public:
  // The process's object, made on the first call; no reference is added.
  // Null, with error 1000, when it cannot be made.
  static CLocalCatalogs* getInstance();

  ~CLocalCatalogs() override;

  // The manager, made on first use. With a null argument only the lock is
  // taken and released.
  int checkConsistency(ILocalDatabases** manager);
  // Drops the manager; the next operation makes a new one.
  void reset() override;

  // The manager's file choosers and its test of a file.
  int browseForCreate(CXString* path, int* result);
  int browseForOpen(CXString* path, int* result);
  int canOpen(const CXString& path, int* result);

  // A new catalog file at `path`.
  int create(const CXString& path, CCatalog** catalog);
  // The catalog file at `path`: the catalog object of the process whose
  // location is `path` exactly (letter case included), else the file
  // opened by the manager, brought to the current format unless
  // `noMigration` is non-zero.
  int open(const CXString& path, int noMigration, CCatalog** catalog);
  // A copy of `source` in a new file at `path`.
  int clone(CCatalog* source, const CXString& path, CCatalog** catalog);

  // Empty multi-catalog collections over local catalogs: of the records,
  // of the categories, and of `table` ("AssetRecords" and "Categories",
  // exactly, give the two typed forms). Callers add the catalogs.
  int createMultiRecordItemCollection(CMultiRecordItemCollection** collection);
  int createMultiCategoryItemCollection(CMultiCategoryItemCollection** collection);
  int createMultiItemCollection(const CXString& table, CMultiItemCollection** collection);
  // The records of the process's collection set `name`, over those of its
  // catalogs that open, are accessible and are not damaged; the others are
  // left out without failing, and `allCatalogsOpened` (may be null) tells
  // whether any was.
  int openMultiRecordItemCollection(const CXString& name, CMultiRecordItemCollection** collection,
                                    int* allCatalogsOpened);

 private:
  CLocalCatalogs();

  // The open catalog of the process whose location is `path`, or null.
  static int findOpen(const CXString& path, CCatalog** catalog);
  // Opens the catalog at `location` for `collection` and adds its empty
  // record collection when it opens, is accessible and is not damaged
  // (`added`); only a failure to read its state or to add it fails.
  int addCatalogRecords(CMultiRecordItemCollection* collection, const CXString& location, int* added);

  CInterfacePtr<ILocalDatabases> m_manager;
};

#endif  // C_LOCAL_CATALOGS_H
