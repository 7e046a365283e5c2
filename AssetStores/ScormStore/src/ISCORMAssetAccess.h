// ISCORMAssetAccess: the plug-in's own interface on an item of a SCORM
// package (ScormAssetAccess.h), by which the store, the filter and the
// references tell an item from any other asset and read its record. Only
// the plug-in's classes use it. Each operation answers 0, or 0x80000008 for
// a null out pointer (and getLocalPath when the copy cannot be made).

#ifndef I_SCORM_ASSET_ACCESS_H
#define I_SCORM_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "ScormInfo.h"

// {1D1C9310-88F5-4616-B2B0-AA9E5FEE0030}
inline constexpr _GUID IID_ISCORMAssetAccess = {
    0x1D1C9310, 0x88F5, 0x4616, {0xB2, 0xB0, 0xAA, 0x9E, 0x5F, 0xEE, 0x00, 0x30}};

class ISCORMAssetAccess : public IUnknown {
 public:
  // The item record's identifier.
  virtual tResultCode getIdentifier(CXString* identifier) = 0;
  // A new UTF-16 copy of the item's package-relative path.
  virtual tResultCode getLocalPath(unsigned short** path) = 0;
  // The item record's kind.
  virtual tResultCode getType(tSCORMType* type) = 0;
  // A copy of the item record; the first call reads the item's own file as
  // a page document and, when it is one, takes that record.
  virtual tResultCode getInfo(CSCORMInfo* info) = 0;

 protected:
  ~ISCORMAssetAccess() = default;
};

#endif  // I_SCORM_ASSET_ACCESS_H
