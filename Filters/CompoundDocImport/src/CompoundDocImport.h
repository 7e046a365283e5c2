// CCompoundDocImport: the compound-document filter (the CompoundDocImport
// plug-in). It catalogs OLE2 compound files: Office documents, FlashPix and
// Picture It images, Visio drawings, Revit families, Zeiss microscope
// images, and any other compound file as a generic compound document
// (CompoundDocFormats.h gives the rows and how a file is told).
//
// A read gives the format fields, the document properties of the standard
// property sets (DocumentProperties.h), the fields of the application's
// own reader (Word, Excel, PowerPoint, Outlook, FlashPix, Visio, Revit,
// Zeiss: ApplicationBranches.cpp, ImageBranches.cpp) with the files a
// document links to (LinkedFiles.h), and a thumbnail: the reader's, else
// the summary information's bitmap, else the icon of the asset's extension
// or Mac file type, else the built-in icon (AssociatedIcons.h). Through
// ICompoundDocumentFilter other filters get an asset's picture from the
// thumbnail cache of its folder (ThumbsDB.h). The filter keeps no state
// between calls: each opens the file anew.

#ifndef COMPOUND_DOC_IMPORT_H
#define COMPOUND_DOC_IMPORT_H

#include <functional>

#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "ICompoundDocumentFilter.h"

class IAssetAccess;
class IAssetInformation;
class IAssetStoreMgr;
class IReferencedAssets;
class CCompDocReader;
class CXString;
template <typename T>
class CListOf;
struct tCompDocSetupValues;

class CCompoundDocImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CCompoundDocImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CCompoundDocImport();

  // String 100, in language 0 when the language has none.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // Nothing to show: 0.
  tResultCode showAboutDialog() override;
  // 1 for row 20 (FlashPix), 0 for every other index; always 0.
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;

  // 0x80000008 with nothing set when the asset is not of row `formatIndex`;
  // 0 with nothing set when the settings cannot be had from the options;
  // else 0 whatever could be read.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // An IPixmap only (0x80000001 for another type, the file not opened): the
  // summary information's thumbnail; 0x80000008 without one. The size
  // asked for is not used.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // The picture the thumbnail cache "Thumbs.db" of the asset's folder
  // keeps for the asset (ThumbsDB.h): 0 with it (one reference), or
  // 0x80000008.
  virtual tResultCode getThumbnailFromThumbsDB(IAssetAccess* asset, IPixmap** thumbnail);

  ORVAN_BEGIN_INTERFACE_PART(ICompoundDocumentFilter, ICompoundDocumentFilter)
  tResultCode getThumbnailFromThumbsDB(IAssetAccess* asset, IPixmap** thumbnail) override;
  ORVAN_END_INTERFACE_PART(ICompoundDocumentFilter)

  // Adds the asset each path resolves to (getLinkedAsset) to `sink`, in
  // list order; empty and unresolved paths are passed over. False, and
  // the rest of the list left, when the sink refuses an asset.
  bool addContainedAssets(IAssetStoreMgr* manager, IAssetAccess* document, IReferencedAssets* sink,
                          CListOf<CXString>* paths);
  // The asset `path` names, as written in `document`: a relative path from
  // the document's folder; a drive, volume or UNC path as a native file,
  // else by its file name beside the document. True with one reference.
  bool getLinkedAsset(IAssetStoreMgr* manager, IAssetAccess* document, const CXString& path, IAssetAccess** asset);

 protected:
  ~CCompoundDocImport() override = default;

 private:
  // The summary, document summary and user-defined properties.
  void readProperties(CCompDocReader& reader, IAssetInformation* info);
  // The installation's icon of the asset, else the built-in one.
  static void setIcon(IAssetAccess* asset, IAssetInformation* info);

  // The branch of the application of row `formatIndex`, if it has one;
  // true when it set the thumbnail.
  bool readApplication(unsigned formatIndex, IAssetAccess* asset, CCompDocReader& reader,
                       const tCompDocSetupValues& settings, IAssetInformation* info);
  // The application branches: each fills its application's fields from
  // the reader `reader` hands out and answers 1, or 0 when there is no
  // such reader (Word answers 1 then too). Texts are set only when not
  // empty; a value that cannot be read leaves its field unset. The
  // picture branches say in *thumbnailSet whether they set the thumbnail,
  // which the summary information's must then not replace.

  // The message reader of `reader`, else one opened on the asset itself
  // (a message the compound reader could not open): text, subject,
  // sender and the To and CC addresses.
  int setOutlookMsgInfo(IAssetAccess* asset, CCompDocReader* reader, IAssetInformation* info);
  // The workbook's text within excelMaxText when excelLimitText is set; a
  // limit of 0 reads nothing.
  int setExcelInfo(CCompDocReader& reader, const tCompDocSetupValues& settings, IAssetInformation* info);
  // The drawing's text within visioMaxText when visioLimitText is set; 0
  // is no limit for this reader.
  int setVisioInfo(IAssetAccess* asset, CCompDocReader& reader, const tCompDocSetupValues& settings,
                   IAssetInformation* info);
  // Slide text and notes (the notes only when the slide text could be
  // read), font names and the linked files as contained assets.
  int setPowerPointInfo(IAssetAccess* asset, CCompDocReader& reader, const tCompDocSetupValues& settings,
                        IAssetInformation* info);
  // Main text, endnotes, footnotes, text boxes (main then header boxes
  // within one limit) and annotations, then the linked files and
  // sub-documents as contained assets.
  int setWordInfo(IAssetAccess* asset, CCompDocReader& reader, const tCompDocSetupValues& settings,
                  IAssetInformation* info);
  // Size in inches at the image's resolution, both resolutions, colour
  // mode 2, and the thumbnail; nothing without the image size.
  int setFlashPixInfo(CCompDocReader& reader, IAssetInformation* info, bool* thumbnailSet);
  // The thumbnail: the preview the family file keeps.
  int setRevitInfo(CCompDocReader& reader, IAssetInformation* info, bool* thumbnailSet);
  // The fields of the image's tags, then the thumbnail.
  int setZeissInfo(CCompDocReader& reader, IAssetInformation* info, bool* thumbnailSet);
  // Resolves `paths` and adds them to the information's referenced assets,
  // through the host's asset-store manager; false when either is missing
  // or the sink refuses one.
  bool addLinkedFiles(IAssetAccess* document, IAssetInformation* info, CListOf<CXString>* paths);
  // Sets the thumbnail when it may be set, from the first picture `read`
  // gives by the thumbnail options' source order (ThumbnailSources.h);
  // true when it did.
  bool setThumbnailBySource(IAssetInformation* info, const std::function<bool(int, int, IPixmap**)>& read);
};

#endif  // COMPOUND_DOC_IMPORT_H
