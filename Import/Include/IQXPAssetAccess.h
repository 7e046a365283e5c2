// IQXPAssetAccess: answered by the access of one page of a QuarkXPress
// document that a store exposes as an asset of its own (not by the
// document file): the page's layout and page numbers (from 1) and the
// document object it belongs to.
//
// The interface ID was assigned by this system when the interface was
// introduced here; no earlier identifier exists for it.
//
// The slot order is the contract with plug-ins built apart. Results are
// the system's result codes (IUnknown.h).

#ifndef I_QXP_ASSET_ACCESS_H
#define I_QXP_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IQXPDocument;

// {6E0B7C2A-3F41-4D8E-9B57-2C1A8F4D7E30}
inline constexpr _GUID IID_IQXPAssetAccess = {
    0x6E0B7C2A, 0x3F41, 0x4D8E, {0x9B, 0x57, 0x2C, 0x1A, 0x8F, 0x4D, 0x7E, 0x30}};

class IQXPAssetAccess : public IUnknown {
 public:
  virtual tResultCode getLayoutIndex(unsigned* layout) = 0;
  virtual tResultCode getPageIndex(unsigned* page) = 0;
  // The document with one reference.
  virtual tResultCode getQXPDocument(IQXPDocument** document) = 0;

 protected:
  ~IQXPAssetAccess() = default;
};

#endif  // I_QXP_ASSET_ACCESS_H
