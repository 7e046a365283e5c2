// COpenDocumentAssetParser: the pictures of an OpenDocument package as the
// asset-store manager walks it. It goes through the members the ZIP
// store's package parser hands out and makes each one whose path starts
// with "Pictures" (that case exactly) a picture access, with the relation
// ID_AssetRelationContains and the next object ID (1, 2, 3 ... in the
// entry parser's order), named from the document's objects read once.

#ifndef ODF_STORE_OPEN_DOCUMENT_ASSET_PARSER_H
#define ODF_STORE_OPEN_DOCUMENT_ASSET_PARSER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IODFAssetStore.h"
#include "OpenDocumentObjects.h"

class COpenDocumentAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  COpenDocumentAssetParser();
  ~COpenDocumentAssetParser() override;
  COpenDocumentAssetParser(const COpenDocumentAssetParser&) = delete;
  COpenDocumentAssetParser& operator=(const COpenDocumentAssetParser&) = delete;
  void OnFinalRelease() override;

  // Opens the package's entry parser and reads its objects; 0x80000001
  // when the entry parser fails (the ZIP is no OpenDocument package).
  // Objects that cannot be read leave every picture unnamed.
  tResultCode initialize(IAssetAccess* host, IODFAssetStore* zip);
  // 0 with the next picture, 1 at the end or at the first entry whose path
  // cannot be read.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  CInterfacePtr<IAssetParser> m_entries;
  CODFObjectList m_objects;
  unsigned m_nextObjectID = 1;
};

#endif  // ODF_STORE_OPEN_DOCUMENT_ASSET_PARSER_H
