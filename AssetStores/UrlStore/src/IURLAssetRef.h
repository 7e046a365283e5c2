// IURLAssetRef: the URL of a URL store reference, for the store's own
// objects. Like the file information, a URL is an object of the client
// stack this plug-in compiles in, so the interface stays inside the
// plug-in.

#ifndef URL_STORE_I_URL_ASSET_REF_H
#define URL_STORE_I_URL_ASSET_REF_H

#include "CURL.h"
#include "IUnknown.h"
#include "OrvanGUID.h"

// {CACCD6D6-62C3-4ACE-9D41-F4FFDA68A70F}
inline constexpr _GUID IID_IURLAssetRef = {
    0xCACCD6D6, 0x62C3, 0x4ACE, {0x9D, 0x41, 0xF4, 0xFF, 0xDA, 0x68, 0xA7, 0x0F}};

class IURLAssetRef : public IUnknown {
 public:
  // Makes the reference name `url`, without its password. 0 or 0x80000008.
  virtual tResultCode setURL(CURL* url) = 0;
  // Parses the stored URL into `out` with the stored name encoding. 0, or
  // 0x80000008 with error 51012 when there is none.
  virtual tResultCode getURL(CURL* out) = 0;

 protected:
  ~IURLAssetRef() = default;
};

#endif  // URL_STORE_I_URL_ASSET_REF_H
