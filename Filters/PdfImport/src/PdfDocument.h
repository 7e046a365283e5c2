// CPdfDocument: one PDF file as poppler reads it: its document
// information, pages, page sizes and text, and its pages drawn into
// pixmaps of a size asked for.
//
// A file of at most kPdfMostFileBytes is read whole into memory, shared
// with the other documents open on it (PdfFileBytes.h); poppler opens a
// larger one by its path and reads it as it needs (the file stays open as
// long as the document lives, so a temporary copy may be deleted
// meanwhile); data that are no file may be read into memory, up to
// kPdfMaxDataInMemory bytes, and kept with the document. What poppler says while a call runs goes to the
// CPopplerMessages of the calling thread (PopplerMessages.h); the caller
// makes one around its calls. One thread uses a document at a time.
//
// Memory and time follow the request, not the file: a page is drawn at
// the resolution that fits it into the size asked for, which is bounded
// by kPdfMaxPictureSide on either side, whatever size the file gives the
// page.
//
// One document of poppler serves everything: its information and pages
// are read as poppler's C++ interface reads them (the same entries, text
// strings, dates, boxes and rotations), without a document of that
// interface beside it, which would parse the file's cross-references and
// page tree a second time. Pages are drawn by poppler's Splash output
// device over the document, made on the first drawing (or text read) and
// kept with it: the fonts and glyphs of one page serve the next, where the
// C++ interface's page renderer makes a new device, and so loads every
// font again, for every picture. The pictures are the renderer's, pixel for
// pixel (the same device, colour mode, hints and page slice). The device
// hands each picture over, so a document kept between records holds its
// fonts and glyphs but no picture.
//
// The pages' text is read from that same document, by the text device and
// call of the C++ interface's page text, so that the embedded font streams
// both read are decoded once for the document (PdfDecodedFonts.h) rather
// than for every page's text and again for its picture.

#ifndef PDF_IMPORT_PDF_DOCUMENT_H
#define PDF_IMPORT_PDF_DOCUMENT_H

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CXString.h"
#include "IUnknown.h"
#include "OrvanTypes.h"
#include "PdfFileBytes.h"

class CPdfDecodedFonts;
class IDataStream;
class IPixmap;
class PDFDoc;
class osFileSpec;

// The longest side of a picture drawn, in pixels.
inline constexpr unsigned kPdfMaxPictureSide = 4096;
// The most bytes of data that are no file read into memory; larger ones
// are read from a copy on disk.
inline constexpr u64 kPdfMaxDataInMemory = u64(1) << 26;

class CPdfDocument {
 public:
  // Poppler's document of the file at `path`; null when poppler cannot
  // open it (what it said is in the thread's messages).
  static std::shared_ptr<CPdfDocument> open(const osFileSpec& path);
  // The same for the data of `stream`; null also for data larger than
  // kPdfMaxDataInMemory or that cannot be read (error 1000 when memory
  // runs out).
  static std::shared_ptr<CPdfDocument> open(IDataStream* stream);
  ~CPdfDocument();
  CPdfDocument(const CPdfDocument&) = delete;
  CPdfDocument& operator=(const CPdfDocument&) = delete;

  // The document needs a password that was not given: nothing else of it
  // can be read, and every operation below but these two answers nothing.
  bool locked() const;
  // The document is encrypted (and opened without a password).
  bool encrypted() const;

  // The text of the document information's entry `key` ("Title",
  // "Author", ...); empty when it has none.
  CXString info(const char* key) const;
  // The date of the entry `key` ("CreationDate", "ModDate") in seconds
  // since 1970 UTC: false when it has none that reads, or one outside the
  // unsigned 32-bit seconds the catalog keeps.
  bool infoDate(const char* key, u32* seconds) const;
  // The version of its header, as "1.7".
  CXString version() const;

  unsigned pageCount() const;
  // The visible box (the crop box) of page `index` as shown, turned by the
  // page's rotation, in points: false for a page that does not read.
  bool pageSize(unsigned index, double* width, double* height) const;
  // The text of page `index` in reading order, as pdftotext gives it;
  // empty for a page that does not read.
  CXString pageText(unsigned index) const;
  // Page `index` drawn on white into a new 24-bit pixmap that fits into
  // `width` x `height` pixels (both at least 1; larger sides are taken as
  // kPdfMaxPictureSide) keeping its proportions: 0 with one reference in
  // *out, or 0x80000008 for a page that does not read or draw.
  tResultCode drawPage(unsigned index, unsigned width, unsigned height, IPixmap** out) const;

 private:
  struct tDrawing;

  CPdfDocument(std::unique_ptr<PDFDoc> document, tPdfFileBytes data);
  // The document poppler opened, or null when it did not open for another
  // reason than a password.
  static std::shared_ptr<CPdfDocument> made(std::unique_ptr<PDFDoc> document, tPdfFileBytes data);
  // Poppler's document of `data`, kept with it.
  static std::shared_ptr<CPdfDocument> openData(tPdfFileBytes data);
  // The drawing device over the document, made on first use with the
  // decoded fonts; null when they cannot be made.
  tDrawing* drawing() const;
  // The drawing device with the fonts of page `index` decoded; null for a
  // page the document does not have.
  tDrawing* readyToRead(unsigned index) const;

  // The data poppler reads, when they are held in memory, and the decoded
  // font streams; declared first, so that they outlive the document.
  tPdfFileBytes m_data;
  mutable std::unique_ptr<CPdfDecodedFonts> m_fonts;
  std::unique_ptr<PDFDoc> m_document;
  const bool m_locked;
  // Declared after the document it draws.
  mutable std::unique_ptr<tDrawing> m_drawing;
};

// The number of words of `text`: its runs of characters between white
// space, as wc -w counts them.
u64 countWords(const CXString& text);

#endif  // PDF_IMPORT_PDF_DOCUMENT_H
