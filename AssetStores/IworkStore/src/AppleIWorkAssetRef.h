// CAppleIWorkAssetRef: the reference a catalog keeps to a media file of an
// iWork package (AppleIWorkMediaAssetAccess.h), a record pack
// (IWorkPackRef.h) with four items:
//   'IWUP' UTF-16 text   the file's path inside the package
//   'IWON' UTF-16 text   the media's original name
//   'IWID' 32-bit int    the media's object ID
//   'IWMT' 32-bit int    the media type (tIWorkMediaType)
// A stored pack lacking one of them is refused. It is resolved against the
// package, or a page of it, by path.

#ifndef IWORK_STORE_APPLE_IWORK_ASSET_REF_H
#define IWORK_STORE_APPLE_IWORK_ASSET_REF_H

#include "IWorkPackRef.h"

// {16BD6F57-3800-4D6F-9C30-D76E2513F881}
inline constexpr _GUID CLSID_AppleIWorkAssetStore = {
    0x16BD6F57, 0x3800, 0x4D6F, {0x9C, 0x30, 0xD7, 0x6E, 0x25, 0x13, 0xF8, 0x81}};

class CAppleIWorkAssetRef final : public CIWorkPackRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // From a media access or a stream of reference bytes; any other source
  // gives an empty reference, on which every operation fails. 1, or 0 when
  // the access or the stream cannot be read, or no memory (error 1000).
  static int createInstance(IUnknown* source, IAssetRef** out);
  static int createInstance(IDataStream* stream, IAssetRef** out);

  CXString path() const;
  CXString name() const;
  unsigned objectID() const;
  unsigned mediaType() const;

 private:
  const _GUID& storeClassID() const override { return CLSID_AppleIWorkAssetStore; }
  bool accepts(unsigned char** pack) const override;
  // Module string 205 and the path.
  unsigned displayKind() const override { return 205; }
  CXString displayText() const override { return path(); }
  tResultCode resolve(IAssetAccess* container, IAssetAccess** out) override;
  int initializeFromAccess(IUnknown* source);
  // A new reference readied by `init`, handed out as IAssetRef.
  template <class Init>
  static int create(const Init& init, IAssetRef** out);
};

#endif  // IWORK_STORE_APPLE_IWORK_ASSET_REF_H
