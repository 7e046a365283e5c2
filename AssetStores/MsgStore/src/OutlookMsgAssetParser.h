// COutlookMsgAssetParser: the attachments of an Outlook e-mail message as
// the asset-store manager walks them: attachment 0, 1, ... in order, each
// a new COutlookMsgAssetAccess (OutlookMsgAssetAccess.h) with the relation
// ID_AssetRelationContains, until the first missing attachment. A parser
// walks forward only; the accesses it hands out outlive it.

#ifndef OUTLOOK_MSG_ASSET_PARSER_H
#define OUTLOOK_MSG_ASSET_PARSER_H

#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "OrvanTypes.h"

class CMSOutlookMsgReader;

class COutlookMsgAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  COutlookMsgAssetParser();
  ~COutlookMsgAssetParser() override;
  COutlookMsgAssetParser(const COutlookMsgAssetParser&) = delete;
  COutlookMsgAssetParser& operator=(const COutlookMsgAssetParser&) = delete;

  // A new parser over `message`, with one reference: 0, or 0x80000008 when
  // the message is no e-mail message or none can be allocated (error
  // 1000).
  static tResultCode createAssetParser(IAssetAccess* message, IAssetParser** parser);

  // The next attachment: 0, or 1 when there is none more (or it cannot be
  // opened), leaving the walk where it was. `relation` may be null.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  CMSOutlookMsgReader* m_reader = nullptr;
  u32 m_next = 0;
};

#endif  // OUTLOOK_MSG_ASSET_PARSER_H
