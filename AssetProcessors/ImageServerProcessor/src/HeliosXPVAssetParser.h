// CHeliosXPVAssetParser: the pages of one page-layout document as the
// asset-store manager walks them, each with the relation
// ID_AssetRelationContains, in the order of the XPV file's pages; forward
// only. The pages share the parser's reader. A page whose access cannot be
// made ends the walk.

#ifndef IMAGE_SERVER_HELIOS_XPV_ASSET_PARSER_H
#define IMAGE_SERVER_HELIOS_XPV_ASSET_PARSER_H

#include <memory>

#include "CBaseAssetParser.h"

class CXPVReader;

class CHeliosXPVAssetParser final : public CBaseAssetParser {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new parser over the pages of `xpv`, the XPV file of `document`,
  // handed out as IAssetParser; 0x80000008 when the file cannot be read
  // (out of memory: error 1000).
  static tResultCode createAssetParser(IAssetAccess* document, IAssetAccess* xpv, IAssetParser** out);

  void OnFinalRelease() override;
  // The next page, 0; 1 when there is none further or it cannot be made.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;

 private:
  tResultCode open(IAssetAccess* document, IAssetAccess* xpv);

  std::shared_ptr<CXPVReader> m_reader;
  u32 m_pageCount = 0;
};

#endif  // IMAGE_SERVER_HELIOS_XPV_ASSET_PARSER_H
