// CTextImport: the filter plug-in of plain text files (TextImport). It
// knows a text by its name extension ("txt", "log") or Macintosh file type
// ("TEXT", "ttro") and by a look at its first kilobyte, tells its encoding
// by the byte-order mark (TextEncoding.h), stores the text or its
// beginning in the document text field (CPlainTextOptions.h says how
// much), and draws its first lines into a square gray thumbnail
// (CTextPixmap.h). It never writes into files.

#ifndef TEXT_IMPORT_H
#define TEXT_IMPORT_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"

class CPlainTextOptions;
class IAssetAccess;
class IAssetInformation;
class IPixmap;

class CTextImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CTextImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {E61BAAC2-978F-47E3-A09B-0DBCA2366F21}
  static constexpr _GUID guid = {0xE61BAAC2, 0x978F, 0x47E3, {0xA0, 0x9B, 0x0D, 0xBC, 0xA2, 0x36, 0x6F, 0x21}};

  CTextImport();

  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // The format, size and resolution of the thumbnail, the colour mode, the
  // text and the thumbnail: 0, or 0x80000008 for an asset that is not
  // plain text (the format index is not consulted). A text or thumbnail
  // that cannot be had is left out; when memory runs short for the text,
  // error 1000 stays recorded and no thumbnail is tried.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // The thumbnail's picture, at the rendering size whatever `width` and
  // `height` ask: 0, 0x80000001 for a type other than IID_IPixmap,
  // 0x80000008 for an asset that is not plain text or without a picture.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the asset is plain text: its name or type, then not XML, and
  // either a byte-order mark or a first kilobyte of printable bytes, tabs
  // and line breaks that does not begin as PostScript, PDF or PJTF. Asks
  // with the thread's errors silenced.
  static bool quickTest(IAssetAccess* asset);
  // Sets the document text as the options say; 1, or 0 when it could not
  // be read, *outOfMemory telling whether memory ran short.
  int getDocumentText(IAssetAccess* asset, const CPlainTextOptions& options, IAssetInformation* info,
                      bool* outOfMemory);
  // The first 16000 units drawn in gray 16 on white at 12 pixels into an
  // 8-bit square of the rendering size: 1 with one reference in *out, or 0
  // (no font, no text, no pixels). A `maxSide` (1 or more) at most half the
  // rendering size draws that square reduced by the whole factor that
  // keeps the side at `maxSide` or more (CTextPixmap.h): the same layout,
  // each pixel the mean of a block of the large square's, without drawing
  // the large one.
  static int getPixmap(IAssetAccess* asset, const CPlainTextOptions& options, unsigned maxSide, IPixmap** out);
  // The thumbnail field, when the information takes it: the picture at
  // most as large as the thumbnail size of the filter's options asks
  // (which the cataloger reduces it to), else at the rendering size.
  void getThumbnail(IAssetAccess* asset, const CPlainTextOptions& options, IAssetInformation* info);

 protected:
  ~CTextImport() override = default;
};

#endif  // TEXT_IMPORT_H
