// IInternalStorage: what the storages, streams and directory of one
// compound file ask each other. A sub-storage forwards every call to its
// parent, so each reaches the root, which owns the tables and the
// directory. Each call answers 0, or 0x80000008 when there is nothing to
// hand out.

#ifndef I_INTERNAL_STORAGE_H
#define I_INTERNAL_STORAGE_H

#include "IUnknown.h"

class CBAT;
class CStructDirectory;

// {B5EFDBD5-E782-422E-BF72-7EBF1C82E435}
inline constexpr _GUID IID_IInternalStorage = {
    0xB5EFDBD5, 0xE782, 0x422E, {0xBF, 0x72, 0x7E, 0xBF, 0x1C, 0x82, 0xE4, 0x35}};

class IInternalStorage : public IUnknown {
 public:
  // The table that holds a stream of `size` bytes: the mini table below the
  // file's cut-off (null when the file has no mini stream), else the main
  // table.
  virtual tResultCode getBat(unsigned size, CBAT** table) = 0;
  virtual tResultCode getMainBat(CBAT** table) = 0;
  // May hand out null: a file whose root is empty has no mini table.
  virtual tResultCode getSmallBat(CBAT** table) = 0;
  virtual tResultCode getDirectory(CStructDirectory** directory) = 0;

 protected:
  ~IInternalStorage() = default;
};

#endif  // I_INTERNAL_STORAGE_H
