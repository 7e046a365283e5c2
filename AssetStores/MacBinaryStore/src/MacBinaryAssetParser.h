// CMacBinaryAssetParser: what a MacBinary container holds, as the asset
// store manager walks it: the one contained file (MacBinaryAssetAccess.h),
// with the relation ID_AssetRelationContains, on the first call only.

#ifndef MAC_BINARY_ASSET_PARSER_H
#define MAC_BINARY_ASSET_PARSER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"

class CMacBinaryAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CMacBinaryAssetParser();
  ~CMacBinaryAssetParser() override;
  CMacBinaryAssetParser(const CMacBinaryAssetParser&) = delete;
  CMacBinaryAssetParser& operator=(const CMacBinaryAssetParser&) = delete;

  // 0x80000008, raising nothing, for a host that is no container.
  tResultCode initialize(IAssetAccess* host);
  // The contained file on the first call (or the failure of making it);
  // 1 on every later call.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  CInterfacePtr<IAssetAccess> m_host;
  u32 m_calls = 0;
};

#endif  // MAC_BINARY_ASSET_PARSER_H
