// CPDFImageParser: the enumerator the image store opens on a PDF page
// asset. It lists the images the page places, in the order of the page
// walk, one access (PDFImageAssetAccess.h) for each placement: an image
// used under two resource names comes twice. Every item comes with the
// relation "contains". The list is read once, when the enumerator opens,
// through the reader of the page's document that the accesses share: for
// a page of the store, the one all pages of its document share
// (CPDFWriter::imageReader), so the document is opened once for them all.
//
// An image whose dictionary cannot be read is skipped within the same
// call, so that one damaged image does not hide the images behind it: the
// answer 1 ("nothing more") comes only when no image is left. The index
// only grows; one thread walks an enumerator at a time.

#ifndef PDF_IMAGE_PARSER_H
#define PDF_IMAGE_PARSER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "TypeSpecificRec.h"

class CPDFReader;

class CPDFImageParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPDFImageParser();
  ~CPDFImageParser() override;
  CPDFImageParser(const CPDFImageParser&) = delete;
  CPDFImageParser& operator=(const CPDFImageParser&) = delete;

  // A new enumerator opened on `page`, handed out as IAssetParser with one
  // reference; false on any failure (error 1000 when the object cannot be
  // made).
  static bool createInstance(IAssetAccess* page, IAssetParser** out);

  // Opens the page's document and lists the page's images: 0, or
  // 0x80000008 for an access that is no PDF page, a page without host, a
  // document that cannot be read or whose information cannot be parsed.
  tResultCode initialize(IAssetAccess* page);

  void OnFinalRelease() override;

  // ---- IAssetParser
  // The next image: 0 with an access and the relation, or 1 at the end
  // (nothing handed out).
  tResultCode getNextRelatedAsset(IAssetAccess** access, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** access, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  u32 m_next = 0;
  CPDFReader* m_reader = nullptr;
  CPDFImageList m_images;
  CInterfacePtr<IAssetAccess> m_page;
};

#endif  // PDF_IMAGE_PARSER_H
