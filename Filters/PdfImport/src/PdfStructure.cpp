// A PDF file's structure through the PDF store's reader (PdfStructure.h).

#include "PdfStructure.h"

#include <new>

#include "PDFReader.h"
#include "uerErrors.h"

tPdfStructure readPdfStructure(IAssetAccess* asset) {
  tPdfStructure structure;
  CPDFReader* const reader = new (std::nothrow) CPDFReader;
  if (!reader) return structure;
  CuerSilentScope silent;
  if (reader->initialize(asset, 0)) {
    structure.opened = true;
    reader->getNumPages(&structure.pages);
    CPDFRect box;
    if (structure.pages > 0 && reader->getMediaBox(0, &box, 1, nullptr)) {
      structure.pageWidth = box.getWidthF();
      structure.pageHeight = box.getHeightF();
    }
    structure.majorVersion = reader->m_majorVersion;
    structure.minorVersion = reader->m_minorVersion;
  } else {
    structure.damage = reader->damage();
    structure.damagedAt = reader->damagedAt();
  }
  reader->ExternalRelease();
  return structure;
}
