// ILFileBase: what a structure kept in its own logical file (an index or a
// record-ID list of the catalog engine) offers for making that file.
// Results: 0, or kcomFailure with the error recorded.

#ifndef I_LFILE_BASE_H
#define I_LFILE_BASE_H

#include "IUnknown.h"

class ILogicalFileMgr;

// {AB248B60-6FF6-11D2-A738-0000C000CDD3}
inline constexpr _GUID IID_ILFileBase = {
    0xAB248B60, 0x6FF6, 0x11D2, {0xA7, 0x38, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class ILFileBase : public IUnknown {
 public:
  // Binds the structure to the existing logical file `lf` of `manager` and
  // reads it.
  virtual tResultCode open(ILogicalFileMgr* manager, int lf) = 0;
  // Creates the structure's logical file through `manager`; *lf its number.
  virtual tResultCode create(ILogicalFileMgr* manager, int* lf) = 0;
  // Empties the structure.
  virtual tResultCode resetFile() = 0;
  // Removes the structure's logical file from its manager.
  virtual tResultCode remove() = 0;
  // The logical file goes when the structure is destroyed.
  virtual tResultCode removeOnRelease() = 0;

 protected:
  ~ILFileBase() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define ILFILEBASE_OPERATIONS(X)                                 \
  X(open, (ILogicalFileMgr* manager, int lf), (manager, lf))     \
  X(create, (ILogicalFileMgr* manager, int* lf), (manager, lf))  \
  X(resetFile, (), ())                                           \
  X(remove, (), ())                                              \
  X(removeOnRelease, (), ())
// clang-format on

#endif  // I_LFILE_BASE_H
