// What the image pixmap's tests share: a one-page document around image
// objects, a pixmap of one of them, its whole picture, and the part of a
// whole picture a rectangle covers.

#ifndef PDF_STORE_TESTS_PDF_PIXMAP_FIXTURE_H
#define PDF_STORE_TESTS_PDF_PIXMAP_FIXTURE_H

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "PDFImagePixmap.h"
#include "PdfReaderFixture.h"

// An image XObject's stream body: `dict` after the type entries.
inline std::string imageObject(const std::string& dict, const std::string& samples) {
  return PdfFileWriter::stream("/Type /XObject /Subtype /Image " + dict, samples);
}

// A document whose page places object 4 as /Im1; `objects` are 4 and up.
inline std::string imageDocument(const std::vector<std::string>& objects) {
  return onePageDocument("/Resources << /XObject << /Im1 4 0 R >> >>", objects).bytes(1);
}

// The pixmap's facts and every pixel of it.
struct tWholePixmap {
  bool made = false;
  unsigned depth = 0, width = 0, height = 0;
  std::string pixels;
};

inline tWholePixmap wholePixmap(IPixmap* pixmap) {
  tWholePixmap whole;
  if (!pixmap || pixmap->getInfo(&whole.depth, &whole.width, &whole.height) != kcomSuccess) return whole;
  whole.made = true;
  whole.pixels.assign(pixmapRowBytes(whole.width, whole.depth) * whole.height, '\0');
  if (pixmap->getPixelsInRect(0, 0, whole.width, whole.height, unsigned(whole.pixels.size()), whole.pixels.data()) !=
      kcomSuccess)
    whole.made = false;
  return whole;
}

// The pixmap of object `id` of a document, read whole.
inline tWholePixmap pixmapOfDocument(const std::string& bytes, u32 id = 4) {
  ReaderOfBytes reader(bytes);
  if (!reader.opened()) return {};
  CInterfacePtr<IPixmap> pixmap;
  if (reader->getPixmap(pdfMakeObjID(id, 0), &pixmap) != kcomSuccess) return {};
  return wholePixmap(pixmap);
}

// The bytes rectangle (left, top, right, bottom) covers in `whole`, rows
// packed to whole bytes with the padding bits of 1-bit rows 0.
inline std::string partOf(const tWholePixmap& whole, unsigned left, unsigned top, unsigned right, unsigned bottom) {
  const u64 inRow = pixmapRowBytes(whole.width, whole.depth), outRow = pixmapRowBytes(right - left, whole.depth);
  std::string part(outRow * (bottom - top), '\0');
  for (unsigned y = top; y < bottom; ++y) {
    const char* in = whole.pixels.data() + y * inRow;
    char* out = part.data() + (y - top) * outRow;
    if (whole.depth % 8 == 0) {
      std::copy(in + left * (whole.depth / 8), in + right * (whole.depth / 8), out);
      continue;
    }
    for (unsigned x = left; x < right; ++x) {
      const bool set = (u8(in[x / 8]) >> (7 - x % 8)) & 1;
      if (set) out[(x - left) / 8] = char(u8(out[(x - left) / 8]) | (0x80 >> ((x - left) % 8)));
    }
  }
  return part;
}

#endif  // PDF_STORE_TESTS_PDF_PIXMAP_FIXTURE_H
