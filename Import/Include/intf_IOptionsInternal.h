// IOptionsInternal: the lists of an asset-handling set that the asset-store
// and filter managers read through an options view (intf_IOptions.h).
// The slot order is the interface's contract. Every operation returns a
// result code: 0 success, 0x80000001 not provided, 0x80000008 failure.

#ifndef I_OPTIONS_INTERNAL_H
#define I_OPTIONS_INTERNAL_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IPack;

// {7E313C5C-1827-4A6C-9DFB-1FB9444230F4}
inline constexpr _GUID IID_IOptionsInternal = {0x7E313C5C, 0x1827, 0x4A6C, {0x9D, 0xFB, 0x1F, 0xB9, 0x44, 0x42, 0x30, 0xF4}};

class IOptionsInternal : public IUnknown {
 public:
  // Each list with one reference for the caller.
  virtual tResultCode getInactiveAssetStoreList(IPack** list) = 0;
  virtual tResultCode getFileFormatList(IPack** list) = 0;
  virtual tResultCode getFilterList(IPack** list) = 0;
  virtual tResultCode getAddNewFormatsAutomatically(int* add) = 0;

 protected:
  ~IOptionsInternal() = default;
};

#endif  // I_OPTIONS_INTERNAL_H
