// CPDFAssetParser: the enumerator the store opens on a host PDF. A PDF
// that embeds documents (a collection) yields an access of each member
// (PDFDocAssetAccess.h) and none of its own pages; any other PDF yields
// one page access (PDFAssetAccess.h) per page, numbered from 1. Every
// item comes with the relation "contains".
//
// An item that cannot be made (a damaged page or member; a page whose
// one-page document could not be written) is skipped
// within the same call, so that one broken page does not end the
// enumeration of the pages behind it: the answer 1 ("nothing more") comes
// only when no item is left. The index only grows; an enumerator is used
// once. The accesses share the enumerator's document.

#ifndef PDF_ASSET_PARSER_H
#define PDF_ASSET_PARSER_H

#include "COrvanTarget.h"
#include "IAssetAccess.h"

class CPDFWriter;

class CPDFAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPDFAssetParser();
  ~CPDFAssetParser() override;
  CPDFAssetParser(const CPDFAssetParser&) = delete;
  CPDFAssetParser& operator=(const CPDFAssetParser&) = delete;

  // A new enumerator initialised on `host`, handed out as IAssetParser
  // with one reference; the initialisation's failure otherwise.
  static tResultCode createInstance(IAssetAccess* host, IAssetParser** out);

  // Opens the host read only: 0, or 0x80000008 when it is no readable PDF
  // (error 1000 when the document object cannot be made).
  virtual tResultCode initialize(IAssetAccess* host);

  void OnFinalRelease() override;

  // ---- IAssetParser
  // The next member or page: 0 with an access and the relation, or 1 at
  // the end (nothing handed out).
  tResultCode getNextRelatedAsset(IAssetAccess** access, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** access, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  // The access of item `index`: a member or a page.
  tResultCode makeItem(unsigned index, IAssetAccess** access);

  unsigned m_next = 0;
  unsigned m_count = 0;
  CPDFWriter* m_document = nullptr;
};

#endif  // PDF_ASSET_PARSER_H
