// The catalog database as the storage layer sees it: IDBMisc receives the
// damage reports of the catalog's physical file, IDatabase names the
// catalog. Only the leading operations that the storage layer calls are
// declared so far; the catalog database object declares the rest in slot
// order behind them. Results: 0, or kcomFailure with the error recorded.

#ifndef I_DATABASE_H
#define I_DATABASE_H

#include "IUnknown.h"

class CXString;
class IFileRef;

// {498FEF41-F33F-11D2-A773-0000C000CDD3}
inline constexpr _GUID IID_IDBMisc = {0x498FEF41, 0xF33F, 0x11D2, {0xA7, 0x73, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {44594660-4172-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IDatabase = {0x44594660, 0x4172, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class IDBMisc : public IUnknown {
 public:
  // The catalog got damaged at `sourceFile` (`line`): it is marked damaged.
  virtual tResultCode notifyDBDamaged(const char* sourceFile, int line) = 0;
  virtual tResultCode openBackupAsDatabase(IFileRef* backup) = 0;

 protected:
  ~IDBMisc() = default;
};

class IDatabase : public IUnknown {
 public:
  virtual tResultCode setID(int id) = 0;
  virtual tResultCode getID(int* id) = 0;
  virtual tResultCode isReadOnly(int* readOnly) = 0;
  virtual tResultCode isDamaged(int* damaged) = 0;
  virtual tResultCode isBrowseable(int* browseable) = 0;
  virtual tResultCode getSelectorClassID(_GUID* clsid) = 0;
  // The catalog's name.
  virtual tResultCode getName(CXString* name) = 0;

 protected:
  ~IDatabase() = default;
};

#endif  // I_DATABASE_H
