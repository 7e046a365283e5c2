// CThmMetaBridge: the metadata bridge of the ".THM" companions that some
// cameras write beside a raw file: a small JPEG holding the shot's
// metadata, named like the raw file with the extension ".THM". When an
// asset's metadata is read, the companion goes to the filter manager,
// whose JPEG filter reads its EXIF into the asset's record
// (CFilterSideCarBridge.h). Companions are never written.
//
// A companion's name is the asset's with its last four characters replaced
// by ".THM", whatever they were (IMG_0001.CRW -> IMG_0001.THM,
// photo.jpeg -> photo..THM, IMG_0001.THM -> itself); a name of four
// characters or fewer has none. A companion is a ".THM" file (any case)
// whose data begins FF D8 FF.

#ifndef THM_META_BRIDGE_H
#define THM_META_BRIDGE_H

#include "CFilterSideCarBridge.h"
#include "COrvanObjectFactory.h"

// Overwrites the last characters of the UTF-16 `name`, as many as
// `extension` has, with the extension's (8-bit) characters, when the
// extension is shorter than the name: true; else the name stays and the
// result is false.
bool replaceExtensionUString(unsigned short* name, const char* extension);

class CThmMetaBridge : public CFilterSideCarBridge {
  ORVAN_DECLARE_CREATABLE(CThmMetaBridge)

 public:
  CThmMetaBridge();

  // Companions are read only: 0x80000001, nothing written.
  tResultCode writeAssetInformation(void* reference, unsigned length, int recordID, IAssetInformation* info,
                                    IAssetAccess* asset) override;
  using CFilterSideCarBridge::writeAssetInformation;

 protected:
  int sideCarNameOf(const CXString& name, CXString* sideCarName) override;
};

#endif  // THM_META_BRIDGE_H
