// COfficeOpenXMLAssetParser: the assets inside an Office Open XML or XPS
// document as the asset-store manager walks it, each with the relation
// ID_AssetRelationContains:
// - pages: every sheet, slide or XPS page of a document (not of a
//   word-processing document, which has no pages), as page accesses
//   (OfficeOpenXMLPageAssetAccess.h);
// - media: the pictures, videos and sounds stored in the package that a
//   word-processing document or one page uses, as media accesses
//   (OfficeOpenXMLMediaAssetAccess.h); linked (external) ones are passed
//   over.

#ifndef OOXML_STORE_OFFICE_OPEN_XML_ASSET_PARSER_H
#define OOXML_STORE_OFFICE_OPEN_XML_ASSET_PARSER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "OfficeOpenXMLProperties.h"

enum tOXMLParserType : int {
  kOXMLParserMedia = 0,
  kOXMLParserPages = 1,
};

class COfficeOpenXMLAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  COfficeOpenXMLAssetParser();
  ~COfficeOpenXMLAssetParser() override;
  COfficeOpenXMLAssetParser(const COfficeOpenXMLAssetParser&) = delete;
  COfficeOpenXMLAssetParser& operator=(const COfficeOpenXMLAssetParser&) = delete;
  void OnFinalRelease() override;

  // A parser of that type for `access`, handed out as IAssetParser. Pages:
  // the access is a document other than a word-processing one. Media: the
  // access is a document, or a page access whose document is read. 1, or
  // 0 when the document does not read as such (or memory runs short,
  // error 1000). A type of no parser makes a parser that yields nothing.
  static int createInstance(IAssetStoreMgr* manager, IArchiveAssetStore* zip, IAssetAccess* access,
                            tOXMLParserType type, IAssetParser** parser);

  // 0 with the next asset, 1 when none is left, 0x80000008 for a type of
  // no parser.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  int initialize(IAssetStoreMgr* manager, IArchiveAssetStore* zip, IAssetAccess* access, tOXMLParserType type);
  int readMediaHost(IAssetAccess* access);
  tResultCode nextPage(IAssetAccess** asset);
  tResultCode nextMedia(IAssetAccess** asset);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IArchiveAssetStore> m_zip;
  CInterfacePtr<IAssetAccess> m_package;
  CInterfacePtr<IAssetAccess> m_host;
  tOXMLParserType m_type = kOXMLParserMedia;
  COpenXMLProperties m_properties;
  unsigned m_position = 0;
};

#endif  // OOXML_STORE_OFFICE_OPEN_XML_ASSET_PARSER_H
