// CPdfDecodedFonts: the embedded font files of a poppler document held
// decoded, so that its pages' text and pictures do not inflate them again.
//
// Poppler makes a page's fonts anew each time it interprets the page: for
// every page's text and again for its picture it reads each font's
// embedded file (to identify it, then whole for its encoding), its
// ToUnicode map and a composite font's embedded CMap and glyph map, and so
// inflates the same streams twice a page, a third of the work of
// cataloging a document's pages. Each stream a page's fonts
// name is decoded here once for the document instead, on the first page
// that uses it, and put in the document's cross-references as a plain
// stream of the same dictionary without its filters, so that every later
// reading copies the bytes. The bytes poppler reads are the same as
// before, and so are the text and pictures.
//
// A stream that poppler reports on while it is decoded (a damaged one) is
// left as it is, so that each reading reports it as before; so is
// everything of an encrypted document. The decoded bytes are bounded, by
// kPdfMostDecodedFontBytes for one document and by
// kPdfMostHeldDecodedFontBytes for all the documents open at once across
// the cataloging threads; streams beyond that are read as before. One
// thread uses an object at a time, as it does the document.

#ifndef PDF_IMPORT_PDF_DECODED_FONTS_H
#define PDF_IMPORT_PDF_DECODED_FONTS_H

#include <poppler/Object.h>

#include <memory>
#include <set>
#include <vector>

#include "OrvanTypes.h"

class Dict;
class PDFDoc;

// The most decoded bytes held for one document, and for all at once.
inline constexpr u64 kPdfMostDecodedFontBytes = u64(2) << 20;
inline constexpr u64 kPdfMostHeldDecodedFontBytes = u64(8) << 20;

class CPdfDecodedFonts {
 public:
  CPdfDecodedFonts() = default;
  ~CPdfDecodedFonts();
  CPdfDecodedFonts(const CPdfDecodedFonts&) = delete;
  CPdfDecodedFonts& operator=(const CPdfDecodedFonts&) = delete;

  // Decodes the font streams that page `number` (from 1) of `document`
  // and its forms name, and that are not decoded yet, into `document`'s
  // cross-references. REQUIRES: this object outlives `document`, whose
  // streams read its bytes.
  void decodePage(PDFDoc& document, int number);

  // The decoded bytes held by this object, and by all of them.
  u64 bytes() const { return m_bytes; }
  static u64 heldBytes();

 private:
  // The fonts of a resource dictionary, and those of its forms down to
  // `depth` levels.
  void decodeResources(Dict* resources, int depth);
  // The streams of the font dictionary `font`, and of its descendant.
  void decodeFont(const Object& font, int depth);
  // Stream `ref`, decoded in place unless it is done, damaged, or over
  // the budget.
  void decodeStream(const Object& ref);
  // Takes `size` more bytes from the budgets: false, taking none, when
  // they would go past either.
  bool reserve(u64 size);
  // Whether the object `ref` is seen for the first time (direct objects
  // always are).
  bool firstSight(const Object& ref);

  PDFDoc* m_document = nullptr;
  std::set<Ref> m_seen;
  std::vector<std::unique_ptr<char[]>> m_decoded;
  u64 m_bytes = 0;
};

#endif  // PDF_IMPORT_PDF_DECODED_FONTS_H
