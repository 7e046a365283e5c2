// CInddImport: the filter of InDesign documents and of single pages of
// them (the InddImport plug-in). It does not read InDesign's page
// database: the document reader (CInDesignUtils.h) finds the document's
// XMP packet and the information pack inside it or in the side-car
// metadata; the filter turns the pack into page sizes, counts, fonts,
// text and links, hands the packet to the XMP sub-filter, draws the
// thumbnail from the pack's JPEG previews or the resource fork's 'PICT',
// and writes the record's metadata back into the packet of a new form of
// the document that replaces it whole (InddXMPWriteBack.cpp). A page, as the InDesign page store hands it out,
// is read through its IMultiPageAssetAccess instead.
//
// Each call works on its own packs, streams and pixmaps; the filter keeps
// only the base class's host and options.

#ifndef INDD_IMPORT_CINDD_IMPORT_H
#define INDD_IMPORT_CINDD_IMPORT_H

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "FilterModule.h"

class IAssetAccess;
class IAssetInformation;
class IMultiPageAssetAccess;
class IPack;
class IPixmap;

// The rows of the format table.
enum : unsigned { kinddFormatDocument = 0, kinddFormatPage = 1 };

// The thumbnail's sources: the pack's previews, any 'PICT' of the resource
// fork, or a 'PICT' at least as large as the thumbnail.
enum : int { kinddSourcePack = 0, kinddSourceAnyPict = 1, kinddSourceLargePict = 2 };

class CInddImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CInddImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {3353E900-AE42-11D3-8FD6-0080AD80C556}
  static constexpr _GUID guid = {0x3353E900, 0xAE42, 0x11D3, {0x8F, 0xD6, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

  CInddImport();

  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;
  using CFilterModule::hasSetup;
  using CFilterModule::showSetupDialog;
  // 1: no setup dialog can be shown.
  tResultCode hasSetup(unsigned formatIndex) override;
  // 0x80000001.
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  // 0 for every row.
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;

  // The format fields and, for a document, the pack's fields, thumbnail
  // and XMP fields; for a page its sizes, text, fonts, links and
  // thumbnail. 0, or 0x80000008 for an asset of neither row.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap only (else 0x80000001): the pack's or page's preview, else
  // any 'PICT'; 0x80000008 without one. The sizes are not used.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  using CFilterModule::writeAssetInformation;
  // The record's metadata into the document's XMP packet, the packet's
  // object replaced (InddXMPWriteBack.cpp). Row 0 only; any failure leaves
  // the document as it was, byte for byte: 0x80000008.
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;

  // Whether `asset` is of row `formatIndex`: an InDesign document's data
  // stream `streamFlags` (row 0), or a page whose host is one (row 1).
  static bool quickTest(IAssetAccess* asset, unsigned formatIndex, int streamFlags);

 private:
  // The fields the information pack gives a whole document.
  void setFields(IAssetAccess* asset, IPack* pack, IAssetInformation* info);
  // The fields a page gives through its access.
  void setPageFields(IAssetAccess* asset, IMultiPageAssetAccess* page, IAssetInformation* info);
  // The linked paths (one a line) as the information's contained assets.
  void setLinkedAssets(IAssetAccess* asset, const CXString& links, IAssetInformation* info);
  void setDocumentText(IAssetInformation* info, CXString text, bool setEmpty);
  void getThumbnail(IAssetAccess* asset, IPack* pack, IAssetInformation* info);
  // A picture of `source` (the enum above) in `size` pixels.
  bool getPixmap(IAssetAccess* asset, IPack* pack, int source, int size, IPixmap** out);
};

// The 32-bit integer under `key` of the pack, else of its first page
// pack. Runs silently.
bool getLongValueFromINDDPack(IPack* pack, unsigned key, int* out);
// The first 'PICT' of the resource fork as a pixmap; with `width` and
// `height` both given, only a picture whose larger side reaches the
// smaller of the two.
bool getMyMacThumbnail(IAssetAccess* asset, int width, int height, IPixmap** out);

#endif  // INDD_IMPORT_CINDD_IMPORT_H
