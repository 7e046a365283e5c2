// CXPVReader: the XPV preview file an OPI server keeps beside each
// QuarkXPress or InDesign document it handles: per page a JPEG or PNG
// picture, the page size, the texts of the text boxes, the placed images
// and the fonts. The reader finds the XPV file of a document, notes where
// each page's parts lie, and reads them on demand.
//
// File layout (integers big-endian, 32 bits unless said otherwise):
//
//   "XPSPREVIEW", version (16 bits, 1), header length n, n bytes
//   blocks: length L (counting the 4-byte tag), tag, L - 4 bytes; a length
//     below 4 ends a sequence. "CREA" (creator) and "PAGE" (one page) hold
//     nested sequences that end at their own end marker.
//   in "CREA": "APPL" application name, "APVE" its version (UTF-8)
//   in "PAGE": "PAG#" (L 8) page number, "JPEG" / "PNGf" the picture,
//     "PGSZ" (L 12) height and width in thousandths of an inch, "ILST"
//     image links and "FLST" fonts (NUL-terminated UTF-8 entries), "TBOX"
//     a text box: a NUL-terminated name, then sub-blocks (length counting
//     the tag, tag, data; length 0 ends) of which "CTXT" holds zlib-coded
//     UTF-8 text.
//
// Every length and position comes from the file and is checked against its
// size before use. One thread uses a reader at a time. Compiled into the
// ImageServer processor and the OPI-server filter.

#ifndef XPV_READER_H
#define XPV_READER_H

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ICodec.h"
#include "IDataStream.h"
#include "IUnknown.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IPixmap;

// Where one part of a page lies: the offset of its data in the file and
// their size (0: absent).
struct tXPVRange {
  u64 position = 0;
  u32 size = 0;
};

struct CXPVPage {
  tXPVRange jpeg;
  tXPVRange png;
  tXPVRange imageLinks;
  tXPVRange fontList;
  u32 pageNumber = 0;
  u32 pageWidth = 0;  // thousandths of an inch
  u32 pageHeight = 0;
  double resolution = 144.0;
  std::vector<tXPVRange> textBoxes;
};

class CXPVReader {
 public:
  CXPVReader() = default;
  CXPVReader(const CXPVReader&) = delete;
  CXPVReader& operator=(const CXPVReader&) = delete;

  // At least 11 bytes beginning "XPSPREVIEW".
  static bool isXPVStream(IDataStream* stream);
  // At least 8 bytes: two zero bytes, "II" or "MM", then "XPR" (a
  // QuarkXPress document).
  static bool isQXPDataStream(IDataStream* stream);
  // More than 128 bytes: 06 06 ED F5 with "DOCUMENT" at byte 16, or the
  // little-endian words at 4, 16, 20, 24, 32, 40, 48 and 56 holding V, A,
  // L, I, D, A, T, 1 with "DOCUMENT" at byte 92 (an InDesign document).
  static bool isInDesignDataStream(IDataStream* stream);
  // The same on an asset's data; false without data.
  static bool isXPVAsset(IAssetAccess* asset);
  static bool isQXPAsset(IAssetAccess* asset);
  static bool isInDesignAsset(IAssetAccess* asset);
  // The XPV file of `document`, with one reference, beside it in its
  // side-car folder: the name with ".xpv", the base name (without an
  // "indd", "qxd" or "qxp" extension) with ".xpv", ".pv" or ".v", and for
  // a QuarkXPress document the first file named the base name, "_" and
  // anything ending in ".xpv". False, recording nothing, when none is.
  static bool getXPVAssetAccess(IAssetAccess* document, IAssetAccess** xpv);
  // A pack handle written to a stream in the external (big-endian) form,
  // the stream cut to it, and read back into a new pack handle in host
  // order; the form in which the ImageServer processor's halves talk.
  // False when the pack or the stream fails (streamToPack leaves *pack
  // null then).
  static bool packToStream(unsigned char** pack, IDataStream* stream);
  static bool streamToPack(IDataStream* stream, unsigned char*** pack);
  // The pages of the XPV file as one pixmap that answers IMultiPage too
  // (CXPVPagePixmap.h), showing the first page; the reader lives as long
  // as the pixmap.
  static tResultCode getPixmap(IAssetAccess* xpv, IPixmap** pixmap);

  // Reads the page list of the XPV file; false for another file, another
  // version, a read that fails or a file without its end marker.
  bool initialize(IAssetAccess* xpv);
  unsigned getPageCount() const { return unsigned(m_pages.size()); }
  // Width and height in inches and the resolution 144; false for a page
  // that does not exist or has no size.
  bool getImageSize(unsigned page, double* width, double* height, double* resolution) const;
  // The page's JPEG picture, or its PNG picture when there is none or it
  // fails, with one reference; error 8000 for a page that does not exist
  // or a picture neither JPEG nor PNG.
  bool getPagePixmap(unsigned page, IPixmap** pixmap);
  // The texts of the page's text boxes joined with CR (empty ones left
  // out); false for a page that does not exist or when its last box cannot
  // be read. The document's: the pages' texts joined with CR.
  bool getPageText(unsigned page, CXString* text);
  bool getDocumentText(CXString* text);
  // The paths of the placed images (the text behind the second comma of an
  // entry), joined with line ends, in file order.
  bool getPageImageLinks(unsigned page, CXString* links);
  bool getImageLinks(CXString* links);
  // The font names joined with CR, each once.
  bool getPageFontNames(unsigned page, CXString* names);
  bool getFontNames(CXString* names);

  const CXString& creatorName() const { return m_creatorName; }
  const CXString& creatorVersion() const { return m_creatorVersion; }

 private:
  bool readAt(u64 position, u64 count, void* out) const;
  bool readRange(const tXPVRange& range, std::vector<u8>* bytes) const;
  // The next block's length and tag at m_position, which moves behind them.
  bool readBlockHeader(u32* length, u32* tag);
  bool skipBlockData(u32 length);
  bool readCreator();
  bool readPage();
  bool readText(u32 length, CXString* text);
  bool readTextBox(const tXPVRange& box, std::string* text);
  bool decodeText(u64 position, u32 size, std::string* text);
  bool pagePicture(const tXPVRange& range, IPixmap** pixmap);
  bool appendPageImageLinks(unsigned page, std::string* links);
  bool appendPageFontNames(unsigned page, std::string* names);
  bool appendPageText(unsigned page, std::string* text);

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  u64 m_position = 0;
  CXString m_creatorName;
  CXString m_creatorVersion;
  std::vector<CXPVPage> m_pages;
  CInterfacePtr<ICodec> m_codec;  // made on first use
};

#endif  // XPV_READER_H
