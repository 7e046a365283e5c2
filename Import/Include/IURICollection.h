// IURICollection: the item URIs of the records a document refers to,
// offered beside IAssetAccessCollection by the asset collections that
// document filters build of a document's references.

#ifndef I_URI_COLLECTION_H
#define I_URI_COLLECTION_H

#include "CXString.h"
#include "IUnknown.h"
#include "OrvanGUID.h"

// {31AF5CB6-129F-408C-847B-14F76B38763D}
inline constexpr _GUID IID_IURICollection = {
    0x31AF5CB6, 0x129F, 0x408C, {0x84, 0x7B, 0x14, 0xF7, 0x6B, 0x38, 0x76, 0x3D}};

class IURICollection : public IUnknown {
 public:
  virtual tResultCode getCountURIs(unsigned* count) = 0;
  // 0x80000008 when `index` is not below the count.
  virtual tResultCode getURI(unsigned index, CXString* uri) = 0;

 protected:
  ~IURICollection() = default;
};

#endif  // I_URI_COLLECTION_H
