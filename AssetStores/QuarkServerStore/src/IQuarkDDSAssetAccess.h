// IQuarkDDSAssetAccess: the store's own interface of a layout or a page of
// a QuarkXPress project on a document server (QuarkDDSAssetAccess.h), by
// which the store, its parser and its references tell them from any other
// asset and reach the server document they share. Answered only by
// accesses of this module, so the document pointer never crosses modules.

#ifndef QUARK_SERVER_STORE_I_QUARK_DDS_ASSET_ACCESS_H
#define QUARK_SERVER_STORE_I_QUARK_DDS_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CQuarkDDSDocument;
class CXString;
class IPack;

// {0DF26EA6-1919-487E-8724-4863DCF4A874}
inline constexpr _GUID IID_IQuarkDDSAssetAccess = {
    0x0DF26EA6, 0x1919, 0x487E, {0x87, 0x24, 0x48, 0x63, 0xDC, 0xF4, 0xA8, 0x74}};

class IQuarkDDSAssetAccess : public IUnknown {
 public:
  // The server document with one reference added.
  virtual tResultCode getQuarkDDSDocument(CQuarkDDSDocument** out) = 0;
  // The whole project's information pack with one reference added.
  virtual tResultCode getInformation(IPack** out) = 0;
  virtual tResultCode getLayoutName(CXString* out) = 0;
  // The layout number, from 1.
  virtual tResultCode getLayoutIndex(unsigned* out) = 0;

 protected:
  ~IQuarkDDSAssetAccess() = default;
};

#endif  // QUARK_SERVER_STORE_I_QUARK_DDS_ASSET_ACCESS_H
