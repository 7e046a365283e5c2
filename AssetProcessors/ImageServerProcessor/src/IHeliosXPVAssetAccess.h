// IHeliosXPVAssetAccess: the XPV page store's own interface of one page of
// a page-layout document (HeliosXPVAssetAccess.h), by which the store and
// its references tell its pages from any other asset and reach the XPV
// reader the page reads from. Answered only by accesses of this module;
// the reader is shared between the pages and the parser that made them.

#ifndef IMAGE_SERVER_I_HELIOS_XPV_ASSET_ACCESS_H
#define IMAGE_SERVER_I_HELIOS_XPV_ASSET_ACCESS_H

#include <memory>

#include "IUnknown.h"

class CXPVReader;

// {8D8D33CE-B969-4738-9581-68D5A8021470}
inline constexpr _GUID IID_IHeliosXPVAssetAccess = {
    0x8D8D33CE, 0xB969, 0x4738, {0x95, 0x81, 0x68, 0xD5, 0xA8, 0x02, 0x14, 0x70}};

class IHeliosXPVAssetAccess : public IUnknown {
 public:
  // The page's reader, shared with the caller.
  virtual tResultCode getXPVReader(std::shared_ptr<CXPVReader>* reader) = 0;

 protected:
  ~IHeliosXPVAssetAccess() = default;
};

#endif  // IMAGE_SERVER_I_HELIOS_XPV_ASSET_ACCESS_H
