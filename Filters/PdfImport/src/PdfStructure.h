// The structure of a PDF file as the PDF store's document reader reads it
// (PDFReader.h): strictly, so that a file whose cross-reference sections
// or page tree are damaged is told apart even where poppler rebuilds them
// without a word, and far enough to give the page count, the first page's
// size and the version of a document that poppler cannot open without
// its password (its structure is not encrypted).

#ifndef PDF_IMPORT_PDF_STRUCTURE_H
#define PDF_IMPORT_PDF_STRUCTURE_H

#include "OrvanTypes.h"
#include "PDFDoc.h"

class IAssetAccess;

struct tPdfStructure {
  // What kept the reader from opening the file, and where (PDFDoc.h).
  CPDFDoc::tDamage damage = CPDFDoc::tDamage::kNone;
  u64 damagedAt = 0;
  // The reader opened the file: the values below are its.
  bool opened = false;
  unsigned pages = 0;
  // The first page's visible box (its crop box, else its media box) as
  // shown, turned by its rotation, in points; 0 without pages.
  double pageWidth = 0;
  double pageHeight = 0;
  u32 majorVersion = 0;
  u32 minorVersion = 0;
};

// The structure of the asset's data. Records no error.
tPdfStructure readPdfStructure(IAssetAccess* asset);

#endif  // PDF_IMPORT_PDF_STRUCTURE_H
