// IOpenDocumentAssetAccess: the store's own interface of a picture inside
// an OpenDocument package (OpenDocumentAssetAccess.h), by which the store
// tells a picture from any other asset, reaches its ZIP entry and brings
// its name up to date from the document's objects. Answered only by
// accesses of this module. Operations answer 0, or 0x80000008 for a null
// out pointer or a failure.

#ifndef I_OPEN_DOCUMENT_ASSET_ACCESS_H
#define I_OPEN_DOCUMENT_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CODFObjectList;
class IZipAssetAccess;

// {EE98C472-43A4-4654-B375-7779AD539B02}
inline constexpr _GUID IID_IOpenDocumentAssetAccess = {
    0xEE98C472, 0x43A4, 0x4654, {0xB3, 0x75, 0x77, 0x79, 0xAD, 0x53, 0x9B, 0x02}};

class IOpenDocumentAssetAccess : public IUnknown {
 public:
  // The picture's number among the package's pictures, counted from 1.
  virtual tResultCode getObjectID(unsigned* id) = 0;
  // The name the document gives the picture (a new text, maybe empty).
  virtual tResultCode getNameInDocument(unsigned short** name) = 0;
  // The package's name in its container (a new text).
  virtual tResultCode getHostName(unsigned short** name) = 0;
  // The picture's ZIP entry, with one reference for the caller.
  virtual tResultCode getZipAssetAccess(IZipAssetAccess** entry) = 0;
  // 1 while the name was not yet looked up in the document's objects.
  virtual tResultCode needsUpdate(int* needs) = 0;
  // Looks the name up in `objects`; 0 when the access is up to date after.
  virtual tResultCode update(const CODFObjectList& objects) = 0;

 protected:
  ~IOpenDocumentAssetAccess() = default;
};

#endif  // I_OPEN_DOCUMENT_ASSET_ACCESS_H
