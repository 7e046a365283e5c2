// CInDesignAssetAccess: one page of an InDesign document as an asset
// inside the document, over the page's pack of the document's information
// pack (CInDesignUtils.h): its text, size in inches, JPEG preview and
// linked files. Its page index is the page number, counted from 1.
//
// Operations answer 0 or 0x80000008. One thread at a time.

#ifndef INDD_PAGE_STORE_IN_DESIGN_ASSET_ACCESS_H
#define INDD_PAGE_STORE_IN_DESIGN_ASSET_ACCESS_H

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "IAssetStoreMgr.h"
#include "IInDesignAssetAccess.h"
#include "IPack.h"

class CInDesignAssetAccess final : public CBaseAssetAccess {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The access of page `pageNumber` (from 1) of `document`, handed out as
  // IAssetAccess. The page is looked up in `pageList`, or without one in
  // the page list of the information pack that `manager` helps find: the
  // item at position pageNumber - 1 when its 'Pag#' + 1 is the number,
  // else the first whose is. 0x80000008 for a page number outside the
  // list or one no page has (out of memory: error 1000).
  static tResultCode createAssetAccess(IAssetStoreMgr* manager, IAssetAccess* document, unsigned pageNumber,
                                       IPack* pageList, IAssetAccess** out);

  void OnFinalRelease() override;

  // Not the same unless `other` is a page of this module with the same
  // page number and document; the comparison then is the base's.
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  // The page's 'DTxt', when present and not empty.
  tResultCode getDocumentText(unsigned short** text) override;
  // 'Wid ' and 'Hei ' in inches, each read and required only when asked
  // for; resolutions 72, colour mode 2.
  tResultCode getImageInformation(double* width, double* height, double* xResolution, double* yResolution,
                                  int* colourMode) override;
  // Kind 0 only: the page's 'JPGP' preview; the size is not used.
  tResultCode getPixmap(int kind, int size, IPixmap** pixmap) override;
  // The page's linked files, one a line, when there are any.
  tResultCode getImageLinks(unsigned short** links) override;
  virtual tResultCode getInfoPack(IPack** out);

  ORVAN_BEGIN_INTERFACE_PART(IInDesignAssetAccess, IInDesignAssetAccess)
  tResultCode getInfoPack(IPack** out) override;
  ORVAN_END_INTERFACE_PART(IInDesignAssetAccess)

 private:
  tResultCode open(IAssetStoreMgr* manager, IAssetAccess* document, unsigned pageNumber, IPack* pageList);

  CInterfacePtr<IPack> m_page;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // INDD_PAGE_STORE_IN_DESIGN_ASSET_ACCESS_H
