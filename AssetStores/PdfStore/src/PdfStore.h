// The PDF plug-in: its store, CPdfStore, and its own identifiers: the
// store's class and the interfaces of its page accesses (PDFAssetAccess.h),
// through which two page accesses recognise each other and a reference
// learns what to record. No other deliverable asks for the interfaces, so
// they live with the plug-in.
//
// CPdfStore ("Orvan.AssetStore.PDF.1", of CATID_AssetStoreModule) makes the
// pages of a PDF file, and the PDF files embedded in a collection, assets
// contained in that file: it opens the enumerator (PDFAssetParser.h) on a
// host, makes and rebuilds their references (PDFAssetRef.h), and fills the
// record fields of a page, a member or a whole PDF file, with the category
// it is filed under ("<store name>:<file>[:<member>]"). Its plug-in
// answers are those of the stores that keep their host's manager
// (CHostedAssetStore.h), over the asset-store base classes.
// No browsing, relations, write-back or setup. Several cataloging threads
// may call it at once; only the find-or-add of a category is serialised.

#ifndef PDF_STORE_H
#define PDF_STORE_H

#include "CHostedAssetStore.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IAssetInformation;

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

// The image store's class; the asset-type table (ModuleAssetTypes.h) maps
// it to guidAssetTypeEmbeddedMedia.
// {84645CCC-4F85-457F-A4AC-072F60A931F9}
inline constexpr _GUID CLSID_PDFImageAssetStore = {
    0x84645CCC, 0x4F85, 0x457F, {0xB7, 0x41, 0x07, 0x2F, 0x60, 0xA9, 0x31, 0xF9}};

// {65893687-2750-426E-B741-5F2F5AACEA2C}
inline constexpr _GUID IID_IPDFImageAssetAccess = {
    0x65893687, 0x2750, 0x426E, {0xB7, 0x41, 0x5F, 0x2F, 0x5A, 0xAC, 0xEA, 0x2C}};

// {822E453E-114B-48CC-808F-F95AA48FFCDD}
inline constexpr _GUID IID_IPDFImageAssetAccess2 = {
    0x822E453E, 0x114B, 0x48CC, {0x80, 0x8F, 0xF9, 0x5A, 0xA4, 0x8F, 0xFC, 0xDD}};

// {0245B93B-F9C5-40D2-845A-AD10C8685F95}
inline constexpr _GUID IID_IPDFImageAssetAccess3 = {
    0x0245B93B, 0xF9C5, 0x40D2, {0x84, 0x5A, 0xAD, 0x10, 0xC8, 0x68, 0x5F, 0x95}};

class IPixmap;

// One image placed on a PDF page, as an asset inside the page.
class IPDFImageAssetAccess : public IUnknown {
 public:
  // The 32-bit object key: object number shifted left by 16 plus the
  // generation, cut to 32 bits. Always 0.
  virtual tResultCode getImageObjID(unsigned* key) = 0;
  // 24 bits per pixel, the dictionary's width and height, 72 by 72; any
  // argument may be null. 0x80000008 without image.
  virtual tResultCode getImageInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, double* xResolution,
                                   double* yResolution) = 0;
  // A new pixmap of the image with one reference; 0x80000008 when none can
  // be made.
  virtual tResultCode getImagePixmap(IPixmap** pixmap) = 0;
  // Always 0x80000001.
  virtual tResultCode getOPIHiResInfo(unsigned short** info) = 0;
  // The image's XMP packet in a new memory stream positioned at its end;
  // 0x80000008 without one or for an empty one.
  virtual tResultCode getXMPDataStream(IDataStream** stream) = 0;

 protected:
  ~IPDFImageAssetAccess() = default;
};

class IPDFImageAssetAccess2 : public IUnknown {
 public:
  // The image object's identity (object number high, generation low) and,
  // when `onPage` is given, 1 when the image was read from a page's
  // one-page document rather than from a PDF file.
  virtual tResultCode getImageObjID(unsigned long long* identity, int* onPage) = 0;

 protected:
  ~IPDFImageAssetAccess2() = default;
};

class IPDFImageAssetAccess3 : public IUnknown {
 public:
  // A new memory handle with a copy of the image's ICC profile; 0x80000008
  // without one.
  virtual tResultCode getICCProfile(unsigned char*** profile) = 0;
  // The profile's description; 0x80000008 without a readable profile.
  virtual tResultCode getICCProfileName(unsigned short** name) = 0;

 protected:
  ~IPDFImageAssetAccess3() = default;
};

class CPdfStore final : public CHostedAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPdfStore)

 public:
  CPdfStore();

  // ---- IAssetStore
  // The fields of a page or member (name, sizes, dates, identifiers, page
  // number, document name, category), or of a whole PDF file (page number
  // 0 and its category); nothing for anything else. Fields `information`
  // refuses are not set; always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // The reference of stored bytes; 0x80000008 when they are none.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // ---- IAssetStoreInAsset
  // The reference of a page or member and its host; 0x80000001 for any
  // other access or when either cannot be had.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The enumerator of a PDF host's pages or members; 0x80000001 for a page,
  // a file that is no PDF or one that cannot be read.
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** parser) override;

  // Appends to `path` the names of the PDF hosts `access` lies in,
  // outermost first, joined by ":"; nothing for an access that lies in no
  // PDF. Fails when a host or its name cannot be had.
  static bool buildAssetCategoryPath(IAssetAccess* access, CXString* path);
  // Files `access` under "<string 103>:<path>" (its own name when the path
  // is empty), found or added once, when `information` takes categories;
  // records no error.
  void addAssetToCategory(IAssetAccess* access, IAssetInformation* information);

 private:
  // The fields of a page (`page` set) or member.
  void readPartInformation(IAssetAccess* access, bool page, IAssetInformation* information);
};

#endif  // PDF_STORE_H
