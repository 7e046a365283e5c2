// ILocalDatabases: the catalog manager of a process that opens catalog
// files of its own disk without a catalog server (CLSID_CDBManagerLocal).
// The catalogs it hands out answer IDatabaseClient as served catalogs do;
// their class is CLSID_CDatabaseLocal.
//
// Every operation returns 0 on success and 0x80000008 on failure, with the
// error on the calling thread; on failure no out-parameter is set.

#ifndef I_LOCAL_DATABASES_H
#define I_LOCAL_DATABASES_H

#include "IUnknown.h"

class CXString;
class IDatabaseClient;
class ISuperCollectionClient;

// {44274489-4D9D-4560-9D5E-415A311BF226}
inline constexpr _GUID CLSID_CDBManagerLocal = {
    0x44274489, 0x4D9D, 0x4560, {0x9D, 0x5E, 0x41, 0x5A, 0x31, 0x1B, 0xF2, 0x26}};
// {44274488-4D9D-4560-9D5E-415A311BF226}
inline constexpr _GUID CLSID_CDatabaseLocal = {
    0x44274488, 0x4D9D, 0x4560, {0x9D, 0x5E, 0x41, 0x5A, 0x31, 0x1B, 0xF2, 0x26}};
// {8D096C01-1B29-4024-A61B-0ED6A3E445FA}
inline constexpr _GUID IID_ILocalDatabases = {
    0x8D096C01, 0x1B29, 0x4024, {0xA6, 0x1B, 0x0E, 0xD6, 0xA3, 0xE4, 0x45, 0xFA}};

class ILocalDatabases : public IUnknown {
 public:
  // The engine's selector fills both (it shows no dialog).
  virtual tResultCode browseForCreateCatalog(CXString* path, int* flag) = 0;
  // A new catalog file, opened and brought to the current schema.
  virtual tResultCode createCatalog(const CXString& path, IDatabaseClient** catalog) = 0;
  virtual tResultCode browseForOpenCatalog(CXString* path, int* flag) = 0;
  // Whether the file is a catalog that can be opened.
  virtual tResultCode canOpenCatalog(const CXString& path, int* canOpen) = 0;
  // An existing catalog file; unless `skipMigration` is non-zero its schema
  // is brought up to date first.
  virtual tResultCode openCatalog(const CXString& path, int skipMigration, IDatabaseClient** catalog) = 0;
  // A new catalog file made from a catalog of this process, opened.
  virtual tResultCode cloneCatalog(IDatabaseClient* source, const CXString& path, IDatabaseClient** catalog) = 0;
  // A new collection over several catalogs of this process.
  virtual tResultCode createSuperCollection(const CXString& name, ISuperCollectionClient** collection) = 0;

 protected:
  ~ILocalDatabases() = default;
};

#endif  // I_LOCAL_DATABASES_H
