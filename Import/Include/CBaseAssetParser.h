// CBaseAssetParser: the base of the enumerator of the pages inside a host
// asset. It keeps the host and a counter that a derived parser uses as the
// index of the next page to hand out; a derived parser lists the nested
// part in its own interface map (the base declares none) and answers
// getNextRelatedAsset: one page access after the other under
// ID_AssetRelationContains, then 1 when no page is left.
//
// Compiled into each deriving plug-in. Used by one thread at a time.

#ifndef C_BASE_ASSET_PARSER_H
#define C_BASE_ASSET_PARSER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"

class CBaseAssetParser : public COrvanTarget {
 public:
  CBaseAssetParser();
  ~CBaseAssetParser() override;
  CBaseAssetParser(const CBaseAssetParser&) = delete;
  CBaseAssetParser& operator=(const CBaseAssetParser&) = delete;
  // Lets go of the host.
  void OnFinalRelease() override;

  // Keeps `host` (one reference). 0.
  virtual tResultCode initialize(IAssetAccess* host);
  // 0x80000001 in the base.
  virtual tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 protected:
  IAssetAccess* host() const { return m_host; }
  // The index of the next page to hand out, 0 at construction.
  u32 m_counter = 0;

 private:
  CInterfacePtr<IAssetAccess> m_host;
};

#endif  // C_BASE_ASSET_PARSER_H
