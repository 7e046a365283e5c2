// A database selector: the component through which the rest of the system
// creates, opens, clones, backs up and copies catalogs of one storage kind
// without knowing its classes. Selectors register in the component
// category CATID_DBSelector (ComponentCategories.h); every catalog names
// the class ID of its selector (IDatabase::getSelectorClassID).
// IDBSelector works on paths, IVleDBCommandsSilent on file references and
// without dialogs. The slot order below is the interfaces' contract.
// Results: 0, or kcomFailure with the error recorded.

#ifndef I_DB_SELECTOR_H
#define I_DB_SELECTOR_H

#include "IUnknown.h"

class CXString;
class IDatabase;
class IFileRef;
class IProgress;

// {AE43E8E0-4260-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IDBSelector = {0xAE43E8E0, 0x4260, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {DE25AD50-4323-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IVleDBCommandsSilent = {
    0xDE25AD50, 0x4323, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class IDBSelector : public IUnknown {
 public:
  virtual tResultCode getClassID(_GUID* clsid) = 0;
  virtual tResultCode getDisplayName(CXString* name) = 0;
  // Asks the user for the place of a new catalog.
  virtual tResultCode browseForCreate(CXString* path, int* flag) = 0;
  // A new catalog at `path` with the default layout, open.
  virtual tResultCode create(const CXString& path, IDatabase** database) = 0;
  // Asks the user for a catalog to open.
  virtual tResultCode browseForOpen(CXString* path, int* flag) = 0;
  virtual tResultCode open(const CXString& path, int isUsersCatalog, IDatabase** database) = 0;
  // A new catalog at `path` with the tables of `source`, open.
  virtual tResultCode clone(IDatabase* source, const CXString& path, IDatabase** database) = 0;
  virtual tResultCode backup(IDatabase* database, const CXString& path, IProgress* progress) = 0;
  // A new catalog at `path` with the tables and records of `source`,
  // closed again.
  virtual tResultCode copy(IDatabase* source, const CXString& path, IProgress* progress) = 0;
  // *can 1 when the file is a catalog or a backup of one; never fails.
  virtual tResultCode canOpen(const CXString& path, int* can) = 0;

 protected:
  ~IDBSelector() = default;
};

class IVleDBCommandsSilent : public IUnknown {
 public:
  virtual tResultCode create(IFileRef* file, IDatabase** database) = 0;
  virtual tResultCode open(IFileRef* file, int isUsersCatalog, IDatabase** database) = 0;
  virtual tResultCode clone(IDatabase* source, IFileRef* file, IDatabase** database) = 0;
  virtual tResultCode backup(IDatabase* database, IFileRef* file, IProgress* progress) = 0;
  virtual tResultCode copy(IDatabase* source, IFileRef* file, IProgress* progress) = 0;

 protected:
  ~IVleDBCommandsSilent() = default;
};

#endif  // I_DB_SELECTOR_H
