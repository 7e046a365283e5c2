// IQuarkDDSAssetAccess: answered by the accesses of a QuarkXPress document
// server's store, one for each layout of a project (page index
// 0xFFFFFFFF through IMultiPageAssetAccess) and one for each page of a
// layout; the QuarkXPress filter reads their information packs
// (QXPUtils.h).
//
// The interface ID was assigned by this system when the interface was
// introduced here; no earlier identifier exists for it.
//
// The slot order is the contract with plug-ins built apart. Results are
// the system's result codes (IUnknown.h).

#ifndef I_QUARK_DDS_ASSET_ACCESS_H
#define I_QUARK_DDS_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CQuarkDDSDocument;
class CXString;
class IPack;

// {0F5E9A47-8C2B-4B61-A3D9-5E7C14B2F086}
inline constexpr _GUID IID_IQuarkDDSAssetAccess = {
    0x0F5E9A47, 0x8C2B, 0x4B61, {0xA3, 0xD9, 0x5E, 0x7C, 0x14, 0xB2, 0xF0, 0x86}};

class IQuarkDDSAssetAccess : public IUnknown {
 public:
  // The server document the access reads, with one reference.
  virtual tResultCode getQuarkDDSDocument(CQuarkDDSDocument** document) = 0;
  // The information pack of the layout or page, with one reference.
  virtual tResultCode getInformation(IPack** pack) = 0;
  virtual tResultCode getLayoutName(CXString* name) = 0;
  // The layout's number, from 1.
  virtual tResultCode getLayoutIndex(unsigned* layout) = 0;

 protected:
  ~IQuarkDDSAssetAccess() = default;
};

#endif  // I_QUARK_DDS_ASSET_ACCESS_H
