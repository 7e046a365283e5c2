// CXmpSidecarBridge: the metadata bridge of XMP side-cars. For an asset such
// as IMG_0001.CRW it finds IMG_0001.xmp beside it and hands that file to the
// filter manager, whose XMP filter reads the packet into the asset's record
// or writes the record's values back into it (CFilterSideCarBridge.h).
//
// A side-car's name is the asset's with its last extension replaced by
// ".xmp" (IMG_0001.CRW -> IMG_0001.xmp, archive.tar.gz -> archive.tar.xmp,
// README -> README.xmp); an asset whose own name ends with ".xmp" has none.
// A side-car is a ".xmp" file (any case) of at least 11 bytes starting
// with "<x:xmpmeta" or "<?xpacket".

#ifndef XMP_SIDECAR_BRIDGE_H
#define XMP_SIDECAR_BRIDGE_H

#include "CFilterSideCarBridge.h"
#include "COrvanObjectFactory.h"

class CXmpSidecarBridge : public CFilterSideCarBridge {
  ORVAN_DECLARE_CREATABLE(CXmpSidecarBridge)

 public:
  CXmpSidecarBridge();

 protected:
  int sideCarNameOf(const CXString& name, CXString* sideCarName) override;
};

#endif  // XMP_SIDECAR_BRIDGE_H
