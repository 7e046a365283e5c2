// CInDesignAssetParser: the pages of one InDesign document as the
// asset-store manager walks them, each with the relation
// ID_AssetRelationContains, in the order of the information pack's page
// list; forward only. A page whose access cannot be made ends the walk.

#ifndef INDD_PAGE_STORE_IN_DESIGN_ASSET_PARSER_H
#define INDD_PAGE_STORE_IN_DESIGN_ASSET_PARSER_H

#include "CBaseAssetParser.h"
#include "CInterfacePtr.h"
#include "IPack.h"

class CInDesignAssetParser final : public CBaseAssetParser {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new parser over the pages of `infoPack`, the information pack of
  // `document`, handed out as IAssetParser; 0x80000008 when the pack has
  // no page list (out of memory: error 1000).
  static tResultCode createAssetParser(IAssetAccess* document, IPack* infoPack, IAssetParser** out);

  void OnFinalRelease() override;
  // The next page, 0; 1 when there is none further or it cannot be made.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;

 private:
  tResultCode open(IAssetAccess* document, IPack* infoPack);

  CInterfacePtr<IPack> m_pageList;
  u32 m_pageCount = 0;
};

#endif  // INDD_PAGE_STORE_IN_DESIGN_ASSET_PARSER_H
