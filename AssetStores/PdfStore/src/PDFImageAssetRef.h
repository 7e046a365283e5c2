// CPDFImageAssetRef: the stored reference of an image placed on a PDF
// page, a record pack (upkPack.h) holding the image object's identity
// (object number in the upper 32 bits, generation in the lower) under one
// of two keys, as "Lo64":
//
//   'HIID'  the identity in the PDF document that hosts the page
//   'IOID'  the identity in the PDF data of the container itself
//
// Images listed by the enumerator are recorded as 'HIID'; an image read
// from a page's one-page document as 'IOID'. Reading takes 'IOID' when
// both are present, and also an old "Long" 32-bit key (object number in
// its upper 16 bits, taken signed; generation in its lower 16). The stored
// bytes are exactly the pack in its stream byte order, from offset 0.
//
// Operations answer 0 or 0x80000008 (0x80000001 for comparing
// references). One thread at a time.

#ifndef PDF_IMAGE_ASSET_REF_H
#define PDF_IMAGE_ASSET_REF_H

#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IDataStream.h"

class CPDFImageAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPDFImageAssetRef();
  ~CPDFImageAssetRef() override;
  CPDFImageAssetRef(const CPDFImageAssetRef&) = delete;
  CPDFImageAssetRef& operator=(const CPDFImageAssetRef&) = delete;

  // A new reference of `source` handed out as IAssetRef with one
  // reference: of an image access, or loaded from a data stream of stored
  // bytes. Anything else records error 51012; error 1000 when the object
  // cannot be made.
  static bool createInstance(IUnknown* source, IAssetRef** out);

  void OnFinalRelease() override;

  // The record of an image access; kcomNoInterface for anything else.
  tResultCode recordAccess(IUnknown* source);

  // ---- IAssetRef, IAssetRef4
  tResultCode getAssetStoreCLSID(_GUID* classID);
  // The record's bytes as the stream's whole contents.
  tResultCode saveToStream(IDataStream* stream);
  // Replaces the record by the stream's whole contents when they pass the
  // pack check and hold either key; otherwise the old record stays.
  tResultCode loadFromStream(IDataStream* stream);
  // String 105 and string 509 with the 32-bit object key.
  tResultCode getDisplayString(unsigned short** storeText, unsigned short** itemText);
  // The image in `container`: a PDF page (an 'HIID' identity is looked
  // up in the page's document) or a PDF file.
  tResultCode getAccess(IAssetAccess* container, IAssetAccess** access);
  // guidAssetTypeEmbeddedMedia.
  tResultCode getAssetType(_GUID* type);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef4, IAssetRef4)
  tResultCode getAssetType(_GUID* type) override;
  ORVAN_END_INTERFACE_PART(IAssetRef4)

 private:
  unsigned char** m_record = nullptr;
};

#endif  // PDF_IMAGE_ASSET_REF_H
