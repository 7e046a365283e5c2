// CPP_Filter: the filter of the PowerPoint plug-in, for binary PowerPoint
// presentations, shows and templates, and for the slides the plug-in's
// store makes assets. A presentation gets its file format and format
// identifier (the one row of the format table its names give) and its
// number of slides from its own slide list; everything else (thumbnail,
// slide text and notes, size and resolution, font names, linked files)
// comes from the presentation document (PowerPointDocument.h) through the
// presentation application, and stays unset, without an error left
// behind, where there is none.
// Previews are the slide pixmaps (PowerPointPixmap.h), also of the pages
// of Office Open XML presentations, taken as the same slides of their
// host.
//
// No lock of its own: each call works on its own document, which
// serialises its work.

#ifndef PPT_STORE_POWER_POINT_FILTER_H
#define PPT_STORE_POWER_POINT_FILTER_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CSlide.h"
#include "CXString.h"
#include "FilterModule.h"
#include "IAssetStoreMgr.h"
#include "PtrReference.h"

class CPowerPointDocument;
class IAssetAccess;
class IPowerPointAssetAccess;
class IAssetInformation;

// {ACEB752B-9A19-457F-879B-47237A1CC076}
inline constexpr _GUID CLSID_PowerPointFilter = {
    0xACEB752B, 0x9A19, 0x457F, {0x87, 0x9B, 0x47, 0x23, 0x7A, 0x1C, 0xC0, 0x76}};

class CPP_Filter : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CPP_Filter)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The format index of the older presentations ("SLD3"), taken only
  // after the others.
  static constexpr unsigned kFormatOldPresentation = 3;
  // A format index that makes getPreview skip the quick test, for callers
  // that know the asset already.
  static constexpr unsigned kFormatKnown = 0xFFFFFFFE;

  CPP_Filter();
  // Lets go of the manager, then the base's final release.
  void OnFinalRelease() override;

  // The base's initialize, then the host's asset-store manager kept: 0, or
  // 0x80000008 when either fails.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // 0 for the older presentations, 1 for every other index (past the table
  // too); 0.
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;
  // The format fields, then, with errors silenced, what the document gives
  // for the slide (or the whole presentation): 0, or 0x80000008 when the
  // asset fails the quick test.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // The slide pixmap of the asset (IID_IPixmap only, else 0x80000001): 0,
  // or 0x80000008 when the asset fails the quick test (unless the index is
  // kFormatKnown) or no document or pixmap can be made. The size asked for
  // is not used.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the asset is a file of row `formatIndex`'s format: a slide or
  // presentation of the plug-in's store (IPowerPointAssetAccess), or a
  // binary presentation by its class and signature
  // (CPowerPoint::isPowerPoint, with errors silenced: most assets asked
  // about are none), and in both cases one that its names give that row
  // (formatRowOf). One row answers for each asset, so that the filter
  // manager, which asks every row in turn, names it once and rightly.
  int quickTest(IAssetAccess* asset, unsigned formatIndex);
  // Hands the linked files of `links` (one per line) to the information's
  // IReferencedAssets: 1 when they were handed over (or there are none), 0
  // when the information takes none or the collection fails.
  int setReferencedAssets(IAssetAccess* asset, IAssetInformation* info, const CXString& links);

 protected:
  ~CPP_Filter() override = default;

 private:
  // The document and slide `asset` stands for: a slide or presentation of
  // the plug-in's store gives its host document and slide (the whole
  // presentation when the slide cannot be had, or no document when
  // `slideNeeded` is set), any other asset a new document of its own with
  // the whole presentation. 1, or 0 without a document.
  int documentOf(IAssetAccess* asset, bool slideNeeded, PtrReference<CPowerPointDocument>* document, CSlide* slide);
  // The document and slide of a page of an Office Open XML presentation:
  // the slide of the page's ID at its position in the host. 1, or 0 when
  // the asset is no such page or a step fails.
  int pageDocumentOf(IAssetAccess* asset, PtrReference<CPowerPointDocument>* document, CSlide* slide);
  // The row of the format table that the names of `asset` give (of its
  // host presentation for a slide of the store, `slide` its part): the row
  // of its Macintosh file type where it has one of the table's, else the
  // show or template row of its extension, else the presentation row,
  // also for a file named otherwise, whose content alone says what it is.
  static unsigned formatRowOf(IAssetAccess* asset, IPowerPointAssetAccess* slide);
  // Steps of readAssetInformation, each only when its fields may be set.
  void readThumbnail(CPowerPointDocument* document, const CSlide& slide, IAssetInformation* info);
  void readTexts(CPowerPointDocument* document, int slideID, IAssetInformation* info);
  void readSize(CPowerPointDocument* document, int slideID, IAssetInformation* info);
  void readFontNames(CPowerPointDocument* document, int slideID, IAssetInformation* info);
  // The number of slides of the whole presentation, from its slide list:
  // the file's own, which the document summary need not hold.
  void readSlideCount(CPowerPointDocument* document, IAssetInformation* info);
  void readLinks(IAssetAccess* asset, CPowerPointDocument* document, int slideID, IAssetInformation* info);

  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // PPT_STORE_POWER_POINT_FILTER_H
