// The PDF plug-in's own identifiers: the store's class and the interfaces
// of its page accesses (PDFAssetAccess.h), through which two page accesses
// recognise each other and a reference learns what to record. No other
// deliverable asks for them, so they live with the plug-in.

#ifndef PDF_STORE_H
#define PDF_STORE_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IAssetAccess;

// The store's class; the asset-type table (ModuleAssetTypes.h) maps it to
// guidAssetTypePage.
// {91EC2C31-7112-11D5-B576-0050BAEBA6C7}
inline constexpr _GUID CLSID_PdfStore = {0x91EC2C31, 0x7112, 0x11D5, {0xB5, 0x76, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// {D28F72A1-7110-11D5-B576-0050BAEBA6C7}
inline constexpr _GUID IID_IPDFAssetAccess = {
    0xD28F72A1, 0x7110, 0x11D5, {0xB5, 0x76, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// {54DB29CF-C9C3-4B81-A3D1-E6995E0484AB}
inline constexpr _GUID IID_IPDFAssetAccess2 = {
    0x54DB29CF, 0xC9C3, 0x4B81, {0xA3, 0xD1, 0xE6, 0x99, 0x5E, 0x04, 0x84, 0xAB}};

// One page of a PDF document as an asset.
class IPDFAssetAccess : public IUnknown {
 public:
  // The page's number, from 1 in document order. Always 0.
  virtual tResultCode getPage(unsigned* page) = 0;
  // The asset the page's document was opened on (the PDF file, or the
  // collection member whose pages these are), with one reference; 0x80000008
  // when there is none.
  virtual tResultCode getHostAsset(IAssetAccess** host) = 0;
  // The 32-bit page key: object number shifted left by 16, ORed with the
  // generation, cut to 32 bits. Always 0.
  virtual tResultCode getPageObjID(unsigned* key) = 0;

 protected:
  ~IPDFAssetAccess() = default;
};

class IPDFAssetAccess2 : public IUnknown {
 public:
  // The page object's identity: object number in the upper 32 bits,
  // generation in the lower. Always 0.
  virtual tResultCode getPageObjID(unsigned long long* identity) = 0;

 protected:
  ~IPDFAssetAccess2() = default;
};

#endif  // PDF_STORE_H
