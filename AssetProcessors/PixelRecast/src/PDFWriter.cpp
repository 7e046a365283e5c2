// The PDF writer (PDFWriter.h) over the object classes of the PDF plug-in
// (PdfStoreUnits): rectangles, the cross-reference list and trailer, and
// the document information object.

#include "PDFWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "CInterfacePtr.h"
#include "ConversionPipeline.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JPEGWriter.h"
#include "PDFRect.h"
#include "PDFUtils.h"
#include "Parameters.h"
#include "PixmapAccess.h"
#include "ScopedHandle.h"
#include "WriterOutput.h"
#include "XRef.h"
#include "comsComponentsFactory.h"

namespace {

// Pixmaps above this many pixels, or deeper than 24 bits, get a thumbnail
// of their own, its longer side this long.
constexpr u64 kThumbnailPixels = 270000;
constexpr unsigned kThumbnailSide = 256;
// Pages wider or taller than this open fitted to the window.
constexpr double kFitInches = 8;

// A format with one placeholder simply ignores `b`. Text beyond 95 characters would be cut.
std::string formatted(const char* format, double a, double b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string reference(u32 number) { return std::to_string(number) + " 0 R"; }

// The object numbers of the file, in the order they are written.
struct tObjects {
  // Numbering starts at 1, so 0 means the file has no such object.
  u32 metadata = 0, catalog = 0, pages = 0, page = 0, image = 0, thumbnail = 0, contents = 0, info = 0, size = 0;

  // With metadata and thumbnail the numbers run metadata 1, catalog 3, pages 4, page 5, image 6,
  // thumbnail 8, contents 10, info 12, and size is 13; with neither, catalog is 1 and size 9. The
  // gaps are the length objects that CPDFFile::stream writes at number + 1.
  tObjects(bool withMetadata, bool withThumbnail) {
    u32 next = 1;
    if (withMetadata) {
      metadata = next;
      next += 2;  // and its length
    }
    catalog = next++;
    pages = next++;
    page = next++;
    image = next;
    next += 2;  // and its length
    if (withThumbnail) {
      thumbnail = next;
      next += 2;
    }
    contents = next;
    next += 2;
    info = next++;
    // One past the highest number, as the trailer's size also counts the free entry 0.
    size = next;
  }
};

class CPDFFile {
 public:
  // The list is sized up front because mark stores entries by object number, not by appending.
  explicit CPDFFile(IDataStream* stream, u32 objects) : m_stream(stream), m_output(stream) {
    m_objects.newList(objects);
  }

  int write(const std::string& text) { return m_output.write(text); }

  // Records that object `number` starts here.
  int mark(u32 number) {
    // Takes the offset from the stream itself, since rectangles, JPEG data and the information
    // object reach it without passing through m_output. Must run directly before the object's
    // first byte.
    u64 offset = 0;
    if (m_stream->getPos(&offset) != 0) return writerFailed("output stream position failed");
    if (offset > 0xFFFFFFFFu) return writerFailed("PDF files stay below 4 GB");
    m_objects[number].m_offset = u32(offset);
    m_objects[number].m_type = 'n';
    return 1;
  }

  int begin(u32 number) { return mark(number) && write(std::to_string(number) + " 0 obj\r"); }

  int object(u32 number, const std::string& body) { return begin(number) && write(body + "\rendobj\r"); }

  // A stream object `number` whose length is object number + 1; `body`
  // writes the data.
  template <typename tBody>
  int stream(u32 number, const std::string& dictionary, tBody body) {
    u64 start = 0, end = 0;
    // The length is known only after `body` has run, so the dictionary refers to a later object.
    // `start` is taken behind the line end after "stream" and `end` before the one ahead of
    // "endstream", so neither is counted.
    if (!begin(number) || !write("<<\r" + dictionary + "/Length " + reference(number + 1) + "\r>>\rstream\r\n") ||
        m_stream->getPos(&start) != 0 || !body() || m_stream->getPos(&end) != 0) {
      return writerFailed("PDF stream failed");
    }
    return write("\rendstream\rendobj\r") && object(number + 1, std::to_string(end - start));
  }

  int info(u32 number) {
    // Only the offset is marked here, without begin, as the called function receives the object ID
    // and writes the object itself.
    return mark(number) && (CPDFUtils::writeOrvanInfoObject(pdfMakeObjID(number, 0), m_stream) ||
                            writerFailed("PDF information failed"));
  }

  int finish(const tObjects& objects) {
    CXRefTrailer trailer;
    trailer.init();
    trailer.m_size = int32(objects.size);
    trailer.m_root = pdfMakeObjID(objects.catalog, 0);
    trailer.m_info = pdfMakeObjID(objects.info, 0);
    // Must come last: the table needs the offsets of all objects, which mark has collected by
    // then.
    if (!pdfWriteFileEnd(m_stream, m_objects, 0, &trailer, true)) {
      return writerFailed("PDF cross-reference table or trailer failed");
    }
    return m_output.flush();
  }

 private:
  IDataStream* m_stream;
  CWriterOutput m_output;
  CXRefList m_objects;
};

struct tPage {
  unsigned width = 0, height = 0;  // pixels
  double pointsWide = 0, pointsHigh = 0;
  bool fit = false;
};

// Width and Height reduced to the pixmap's proportions, in points.
tPage pageOf(const CParameters& parameters, unsigned width, unsigned height) {
  // The box is in pixels at the given resolution; a missing side falls back to the pixmap's own.
  double boxWidth = parameters.m_width > 0 ? parameters.m_width : width;
  double boxHeight = parameters.m_height > 0 ? parameters.m_height : height;
  // Compares the proportions by cross-multiplying and shrinks the side that is too long. An 800 x
  // 600 pixmap in a 400 x 400 box: 240000 is not above 320000, so the height becomes 300, and at
  // 72 dpi the page is 400 x 300 points.
  if (boxWidth * height > boxHeight * width) {
    boxWidth = boxHeight * width / height;
  } else {
    boxHeight = boxWidth * height / width;
  }
  const double resolution = parameters.m_resolution > 0 ? parameters.m_resolution : 72;
  tPage page;
  page.width = width;
  page.height = height;
  page.pointsWide = boxWidth * 72 / resolution;
  page.pointsHigh = boxHeight * 72 / resolution;
  // Measured in inches, so the same pixels may open fitted at 72 dpi and at actual size at 300.
  page.fit = boxWidth / resolution > kFitInches || boxHeight / resolution > kFitInches;
  return page;
}

std::string imageDictionary(unsigned width, unsigned height, const char* colorSpace) {
  // Serves image and thumbnail alike. The data must be a JPEG whose component count matches
  // `colorSpace`.
  return "/Type /XObject\r/Subtype /Image\r/Name /Img1\r/Width " + std::to_string(width) + "\r/Height " +
         std::to_string(height) + "\r/ColorSpace /" + colorSpace + "\r/BitsPerComponent 8\r/Filter /DCTDecode\r";
}

// The thumbnail's JPEG: the pipeline scales the pixmap so that its longer
// side is 256 pixels.
int thumbnailJPEG(IPixmap* pixmap, int cmykHint, bool gray, unsigned width, unsigned height, IDataStream* out,
                  unsigned* thumbWidth, unsigned* thumbHeight) {
  *thumbWidth = width;
  *thumbHeight = height;
  if (u64(width) * height > kThumbnailPixels) {
    // 2000 x 1000 pixels scale by 0.128 to 256 x 128. The lower bound of 1 matters for thin
    // images: 20000 x 20 would round to a height of 0.
    const double scale = double(kThumbnailSide) / std::max(width, height);
    *thumbWidth = std::max(1u, unsigned(std::lround(width * scale)));
    *thumbHeight = std::max(1u, unsigned(std::lround(height * scale)));
  }
  char text[160];
  // Asks for gray or RGB only, so a CMYK pixmap gets an RGB thumbnail, in line with the DeviceRGB
  // of its dictionary.
  std::snprintf(text, sizeof text, "UseICM=0 Width=%u Height=%u Resolution=72 Format=JPEG JPEGQuality=7 ColorSpace=%s",
                *thumbWidth, *thumbHeight, gray ? "GRAY" : "RGB");
  CParameters parameters;
  if (!parameters.initFromString(CXString(text))) return writerFailed("thumbnail parameters refused");
  return processPixmapToFormat(pixmap, cmykHint, parameters, nullptr, nullptr, out);
}

// All of `from` written to `to`.
int copyStream(IDataStream* from, CWriterOutput* to) {
  u64 size = 0;
  // Writing left the position at the end, so it goes back to the start before reading.
  if (from->getSize(&size) != 0 || from->setPos(0) != 0) return writerFailed("thumbnail stream failed");
  std::string bytes(size, '\0');
  if (size && from->read(bytes.data(), size) != 0) return writerFailed("thumbnail stream failed");
  return to->write(bytes);
}

}  // namespace

int writePixmapToPDF(IPixmap* pixmap, tICCColorSpace colorSpace, int cmykHint, const CParameters& parameters,
                     unsigned char** xmp, IDataStream* stream) {
  if (!pixmap || !stream) return 0;
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace pixmapSpace = 0;
  if (!getPixmapInfo(pixmap, cmykHint, &bits, &width, &height, &pixmapSpace) || width == 0 || height == 0) {
    return writerFailed("pixmap without info");
  }
  bits = deliveredBitsPerPixel(bits, pixmapSpace);
  const bool gray = colorSpace == kColorSpaceGray || bits <= 8;
  const char* deviceSpace = gray ? "DeviceGray" : colorSpace == kColorSpaceCMYK ? "DeviceCMYK" : "DeviceRGB";
  // Otherwise the page image doubles as its own thumbnail. PDF allows no CMYK thumbnails, so
  // 32-bit pixmaps need a separate one at any size.
  const bool withThumbnail = u64(width) * height > kThumbnailPixels || bits > 24;
  const u32 xmpBytes = handleBytes(xmp);
  // All numbers are fixed before writing, which lets objects refer to others that come later in
  // the file.
  const tObjects objects(xmpBytes != 0, withThumbnail);
  const tPage page = pageOf(parameters, width, height);

  // The thumbnail is made first, as its conversion takes the pixmap's rows
  // again.
  CInterfacePtr<IDataStream> thumbnail;
  unsigned thumbWidth = 0, thumbHeight = 0;
  if (withThumbnail) {
    // Done before the output is emptied, so a failing thumbnail leaves the stream's old contents
    // alone.
    if (createMemoryStreamInstance(&thumbnail) != kcomSuccess) return writerFailed("no memory stream");
    if (!thumbnailJPEG(pixmap, cmykHint, gray, width, height, thumbnail, &thumbWidth, &thumbHeight)) {
      return writerFailed("thumbnail failed");
    }
  }

  CPDFFile file(stream, objects.size);
  CWriterOutput output(stream);
  // Metadata streams came with PDF 1.4, hence the two versions. The comment line of four bytes
  // above 127 tells transfer tools that the file is binary.
  if (!output.empty() || !file.write(std::string(xmpBytes ? "%PDF-1.4" : "%PDF-1.3") + "\r%\xE2\xE3\xCF\xD3\r")) {
    return 0;
  }
  if (xmpBytes && !file.stream(objects.metadata, "/Type /Metadata\r/Subtype /XML\r",
                               [&] { return output.write(*xmp, xmpBytes); })) {
    return 0;
  }
  // PDF counts upwards from the bottom edge, so the page height as the top coordinate shows the
  // upper left corner, at zoom 1.
  const std::string openAction =
      page.fit ? "[" + reference(objects.page) + " /Fit]"
               : "[" + reference(objects.page) + formatted(" /XYZ 0 %.5g 1]", page.pointsHigh);
  const std::string metadata = xmpBytes ? "/Metadata " + reference(objects.metadata) + "\r" : "";
  if (!file.object(objects.catalog, "<<\r/Type /Catalog\r/Pages " + reference(objects.pages) +
                                        "\r/PageMode /UseNone\r" + metadata + "/OpenAction " + openAction + "\r>>") ||
      !file.object(objects.pages, "<<\r/Type /Pages\r/Count 1\r/Kids [" + reference(objects.page) + "]\r>>")) {
    return 0;
  }
  CPDFRect box(0, 0, page.pointsWide, page.pointsHigh);
  // Written in pieces rather than through object, because the boxes write their entries straight
  // to the stream between the two texts.
  if (!file.begin(objects.page) ||
      !file.write("<<\r/Type /Page\r/Parent " + reference(objects.pages) + "\r/Thumb " +
                  reference(withThumbnail ? objects.thumbnail : objects.image) + "\r") ||
      !box.writeDictEntry("MediaBox", 1, stream) || !box.writeDictEntry("CropBox", 1, stream) ||
      !file.write("/Contents " + reference(objects.contents) + "\r/Resources << /ProcSet [/PDF " +
                  (parameters.m_colorSpace == kColorSpaceGray ? "/ImageB" : "/ImageC") + "] /XObject << /Img1 " +
                  reference(objects.image) + " >> >>\r>>\rendobj\r")) {
    return writerFailed("PDF page failed");
  }
  if (!file.stream(objects.image, imageDictionary(width, height, deviceSpace), [&] {
        // Appends at the current position, as the JPEG writer does not empty the stream. The
        // handles are null because the XMP packet already has an object of its own.
        return writePixmapToJPEG(pixmap, parameters, nullptr, nullptr, nullptr, stream);
      })) {
    return 0;
  }
  if (withThumbnail && !file.stream(objects.thumbnail,
                                    imageDictionary(thumbWidth, thumbHeight, gray ? "DeviceGray" : "DeviceRGB"),
                                    [&] { return copyStream(thumbnail, &output); })) {
    return 0;
  }
  // An image fills the unit square, so the matrix stretches it to the page, in whole points: a 400
  // x 300 page gives "400 0 0 300 0 0 cm".
  const std::string contents =
      "q\r" + formatted("%.0f 0 0 %.0f 0 0 cm\r", page.pointsWide, page.pointsHigh) + "/Img1 Do\rQ";
  return file.stream(objects.contents, "", [&] { return file.write(contents); }) && file.info(objects.info) &&
         file.finish(objects);
}
