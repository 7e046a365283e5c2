// CHeliosXPVAssetAccess: one page of a QuarkXPress or InDesign document as
// an asset inside the document, as the document's XPV preview file
// describes it (XPVReader.h): its picture, size in inches, text, placed
// images and fonts. Its page index counts from 1.
//
// Operations answer 0 or 0x80000008. One thread at a time.

#ifndef IMAGE_SERVER_HELIOS_XPV_ASSET_ACCESS_H
#define IMAGE_SERVER_HELIOS_XPV_ASSET_ACCESS_H

#include <memory>

#include "CBaseAssetAccess.h"
#include "IHeliosXPVAssetAccess.h"

class CXPVReader;

class CHeliosXPVAssetAccess final : public CBaseAssetAccess {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The access of page `pageIndex` (from 1) of `document`, handed out as
  // IAssetAccess, reading through `reader`, or without one through a
  // reader of its own on the document's XPV file. 0x80000008 when there is
  // no XPV file or it cannot be read (out of memory: error 1000). A page
  // the file does not have still makes an access, whose queries fail.
  static tResultCode createAssetAccess(IAssetAccess* document, unsigned pageIndex,
                                       const std::shared_ptr<CXPVReader>& reader, IAssetAccess** out);

  void OnFinalRelease() override;

  // Not the same unless `other` is a page of this module; the comparison
  // then is the base's.
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  // The page's texts, image links and font names, when not empty.
  tResultCode getDocumentText(unsigned short** text) override;
  tResultCode getImageLinks(unsigned short** links) override;
  tResultCode getFontNames(unsigned short** fonts) override;
  // The page size in inches, both resolutions the page's, colour type 2;
  // each output may be null.
  tResultCode getImageInformation(double* width, double* height, double* xResolution, double* yResolution,
                                  int* colourType) override;
  // Kind 0 only: the page's picture.
  tResultCode getPixmap(int kind, int size, IPixmap** pixmap) override;
  virtual tResultCode getXPVReader(std::shared_ptr<CXPVReader>* reader);

  ORVAN_BEGIN_INTERFACE_PART(IHeliosXPVAssetAccess, IHeliosXPVAssetAccess)
  tResultCode getXPVReader(std::shared_ptr<CXPVReader>* reader) override;
  ORVAN_END_INTERFACE_PART(IHeliosXPVAssetAccess)

 private:
  tResultCode open(IAssetAccess* document, unsigned pageIndex, const std::shared_ptr<CXPVReader>& reader);
  // The reader's page of this access, 0-based; false without a page.
  bool readerPage(unsigned* page) const;

  std::shared_ptr<CXPVReader> m_reader;
};

#endif  // IMAGE_SERVER_HELIOS_XPV_ASSET_ACCESS_H
