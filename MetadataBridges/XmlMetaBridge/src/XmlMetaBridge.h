// CXmlMetaBridge: the metadata bridge that keeps an asset's catalog values
// in an XML side-car beside it (photo.jpg -> photo.jpg.xmd, in the asset's
// side-car container) and a category's in " VelmoraXMLMetadata.xmd" in a
// folder the caller names. Each side-car holds one metadata pack
// (CMetadataPackUtils.h) in the XML form of packs, after a style-sheet
// processing instruction (XmdSideCarFormat.h). The asset-store manager loads
// it by category, initialises it with itself as host and forwards every
// metadata read and write of a handling set that lists it; what it does
// with side-cars is its frame's (CPackSideCarBridge.h).

#ifndef XML_META_BRIDGE_H
#define XML_META_BRIDGE_H

#include "COrvanObjectFactory.h"
#include "CPackSideCarBridge.h"
#include "CXString.h"

// {8A631A61-0248-11D5-B509-0050BAEBA6C7}: 0 write only into side-cars that
// exist, 1 also create missing ones, 2 never write, change or remove.
inline constexpr _GUID OID_WriteXMLMetadata = {
    0x8A631A61, 0x0248, 0x11D5, {0xB5, 0x09, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {81D84CEB-241D-4B74-87CE-748360300AF5}: a string, the path of the style
// sheet that written side-cars name; without it, the viewer beside the
// module.
inline constexpr _GUID OID_StyleSheetLocation = {
    0x81D84CEB, 0x241D, 0x4B74, {0x87, 0xCE, 0x74, 0x83, 0x60, 0x30, 0x0A, 0xF5}};

// The name of a folder's category side-car; the leading blank is part of it.
inline constexpr char g_szMetadataXMDFileName[] = " VelmoraXMLMetadata.xmd";

class CXmlMetaBridge : public CPackSideCarBridge {
  ORVAN_DECLARE_CREATABLE(CXmlMetaBridge)

 public:
  CXmlMetaBridge();

  // Loads the settings and answers 0x80000001.
  tResultCode showSetupDialog(int* changed) override;

 protected:
  // The XML document of XmdSideCarFormat.h, naming the style sheet the
  // settings give.
  int readSideCarPack(IAssetAccess* sideCar, IPack** pack) override;
  int writeSideCarPack(IPack* pack, IAssetAccess* sideCar) override;
  // Loads the settings; a missing or unreadable option is stored back as 0.
  int writeOption() override;

 private:
  void loadSettings();

  int m_writeOption = kWriteExisting;
  CXString m_styleSheetPath;
};

#endif  // XML_META_BRIDGE_H
