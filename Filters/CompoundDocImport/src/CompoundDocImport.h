// CCompoundDocImport: the compound-document filter (the CompoundDocImport
// plug-in). It catalogs OLE2 compound files: Office documents, FlashPix and
// Picture It images, Visio drawings, Revit families, Zeiss microscope
// images, and any other compound file as a generic compound document
// (CompoundDocFormats.h gives the rows and how a file is told).
//
// A read gives the format fields, the document properties of the standard
// property sets (DocumentProperties.h) and a thumbnail: the summary
// information's bitmap, else the icon of the asset's extension or Mac
// file type, else the built-in icon (AssociatedIcons.h). The filter keeps
// no state between calls: each opens the file anew. The application
// readers (Word, Excel, PowerPoint, Outlook, FlashPix, Visio, Revit, Zeiss)
// and the folder thumbnail cache are not part of it yet: their steps are
// passed over, and ICompoundDocumentFilter answers 0x80000001.

#ifndef COMPOUND_DOC_IMPORT_H
#define COMPOUND_DOC_IMPORT_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "ICompoundDocumentFilter.h"

class IAssetAccess;
class IAssetInformation;
class CCompDocReader;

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

  ORVAN_BEGIN_INTERFACE_PART(ICompoundDocumentFilter, ICompoundDocumentFilter)
  tResultCode getThumbnailFromThumbsDB(IAssetAccess* folder, IPixmap** thumbnail) override;
  ORVAN_END_INTERFACE_PART(ICompoundDocumentFilter)

 protected:
  ~CCompoundDocImport() override = default;

 private:
  // The summary, document summary and user-defined properties.
  void readProperties(CCompDocReader& reader, IAssetInformation* info);
  // The installation's icon of the asset, else the built-in one.
  static void setIcon(IAssetAccess* asset, IAssetInformation* info);
};

#endif  // COMPOUND_DOC_IMPORT_H
