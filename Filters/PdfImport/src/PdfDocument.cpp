// A PDF file through poppler (PdfDocument.h).

#include "PdfDocument.h"

#include <fontconfig/fontconfig.h>
#include <poppler-global.h>
// Poppler's own headers by their folder: the PDF store's reader, beside
// the filter, has a PDFDoc.h of its own.
#include <poppler/DateInfo.h>
#include <poppler/PDFDoc.h>
#include <poppler/PDFDocEncoding.h>
#include <poppler/SplashOutputDev.h>
#include <poppler/Stream.h>
#include <poppler/TextOutputDev.h>
#include <poppler/goo/GooString.h>
#include <poppler/splash/SplashBitmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "IDataStream.h"
#include "IPixmap.h"
#include "MemoryPixmaps.h"
#include "PdfDecodedFonts.h"
#include "PopplerMessages.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kRGBBits = 24;

// Poppler finds the fonts that a document names without embedding them
// through fontconfig's default configuration, which then stays loaded for
// the process; fontconfig holds that memory through offsets into its
// mapped caches, which a leak checker cannot follow. It is given back
// when the plug-in goes, once no document is open any more.
std::atomic<unsigned> g_openDocuments{0};
std::atomic<bool> g_documentsOpened{false};
struct CFontconfigRelease {
  ~CFontconfigRelease() {
    if (g_documentsOpened && g_openDocuments == 0) FcFini();
  }
} g_fontconfigRelease;
constexpr int kErrNoMemory = 1000;
constexpr double kPointsPerInch = 72.0;

// With `compose` set the text is composed (NFC) and its line ends become
// CR, the catalog's own.
CXString textOf(const unsigned short* units, size_t count, int compose) {
  CXString text;
  if (count != 0) text.setUChars(units, u32(std::min<size_t>(count, 0x7FFFFFFF)), compose);
  return text;
}

// A text string of the document (its information's entries) as UTF-16
// units: big- or little-endian after their byte order mark, else one
// unit a byte through PDFDocEncoding; an odd last byte is dropped.
std::vector<unsigned short> unitsOf(const GooString& string) {
  const std::string& bytes = string.toStr();
  std::vector<unsigned short> units;
  const bool little = GooString::hasUnicodeMarkerLE(bytes);
  if (little || GooString::hasUnicodeMarker(bytes)) {
    units.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const unsigned first = u8(bytes[i]), second = u8(bytes[i + 1]);
      units.push_back(static_cast<unsigned short>(little ? second << 8 | first : first << 8 | second));
    }
  } else {
    units.reserve(bytes.size());
    for (const char byte : bytes) units.push_back(static_cast<unsigned short>(pdfDocEncoding[u8(byte)]));
  }
  return units;
}

// The side of `size` pixels or points fitted with the other side: at least
// one pixel.
unsigned fitted(double side) { return unsigned(std::clamp(std::lround(side), 1L, long(kPdfMaxPictureSide))); }

// Collects the text device's output, as the C++ interface's page text does.
void appendText(void* text, const char* bytes, int length) { static_cast<GooString*>(text)->append(bytes, length); }

// The Splash bitmap's RGB rows (three bytes a pixel, each row padded to
// four-byte words) as packed rows.
bool rgbOf(SplashBitmap& bitmap, std::vector<u8>* rgb) {
  const size_t width = size_t(bitmap.getWidth()), height = size_t(bitmap.getHeight());
  const size_t rowBytes = width * 3;
  if (bitmap.getRowSize() < 0 || size_t(bitmap.getRowSize()) < rowBytes) return false;
  // Appended row by row rather than sized first, which would clear every
  // byte before it is written.
  const u8* const data = bitmap.getDataPtr();
  try {
    rgb->clear();
    rgb->reserve(rowBytes * height);
    for (size_t y = 0; y < height; ++y) {
      const u8* const row = data + y * size_t(bitmap.getRowSize());
      rgb->insert(rgb->end(), row, row + rowBytes);
    }
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return false;
  }
  return true;
}

}  // namespace

// The device that draws the pages, set up as the C++ interface's page
// renderer sets up its own for 24-bit RGB on white with antialiased shapes
// and text and no hinting.
struct CPdfDocument::tDrawing {
  explicit tDrawing(PDFDoc* document) {
    device->setFontAntialias(true);
    device->setFreeTypeHinting(false, false);
    device->setVectorAntialias(true);
    device->startDoc(document);
  }
  static SplashColorPtr paper() {
    static SplashColor white = {0xFF, 0xFF, 0xFF};
    return white;
  }
  std::unique_ptr<SplashOutputDev> device =
      std::make_unique<SplashOutputDev>(splashModeRGB8, 4, false, paper(), true, splashThinLineDefault);
};

std::shared_ptr<CPdfDocument> CPdfDocument::made(std::unique_ptr<PDFDoc> document, tPdfFileBytes data) {
  // A document that needs a password is kept, locked; any other that does
  // not open is none.
  if (!document || (!document->isOk() && document->getErrorCode() != errEncrypted)) {
    // Closed while the data it read are still held.
    document.reset();
    return nullptr;
  }
  try {
    return std::shared_ptr<CPdfDocument>(new CPdfDocument(std::move(document), std::move(data)));
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return nullptr;
  }
}

std::shared_ptr<CPdfDocument> CPdfDocument::open(const osFileSpec& path) {
  std::string name = path.getUTF8String();
  if (tPdfFileBytes bytes = pdfFileBytes(name)) return openData(std::move(bytes));
  CPopplerMessages::hearPoppler();
  try {
    return made(std::make_unique<PDFDoc>(std::make_unique<GooString>(name)), {});
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return nullptr;
  }
}

std::shared_ptr<CPdfDocument> CPdfDocument::openData(tPdfFileBytes data) {
  CPopplerMessages::hearPoppler();
  try {
    // Made before the data are handed on with it.
    auto document = std::make_unique<PDFDoc>(new MemStream(data->data(), 0, Goffset(data->size()), Object(objNull)));
    return made(std::move(document), std::move(data));
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return nullptr;
  }
}

std::shared_ptr<CPdfDocument> CPdfDocument::open(IDataStream* stream) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size == 0 || size > kPdfMaxDataInMemory ||
      stream->setPos(0) != kcomSuccess) {
    return nullptr;
  }
  std::shared_ptr<std::vector<char>> data;
  try {
    data = std::make_shared<std::vector<char>>(size_t(size));
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return nullptr;
  }
  if (stream->read(data->data(), size) != kcomSuccess) return nullptr;
  return openData(std::move(data));
}

CPdfDocument::CPdfDocument(std::unique_ptr<PDFDoc> document, tPdfFileBytes data)
    : m_data(std::move(data)), m_document(std::move(document)), m_locked(!m_document->isOk()) {
  ++g_openDocuments;
  g_documentsOpened = true;
}

CPdfDocument::~CPdfDocument() {
  m_drawing.reset();
  // Before the decoded fonts, whose bytes its streams read.
  m_document.reset();
  --g_openDocuments;
}

CPdfDocument::tDrawing* CPdfDocument::drawing() const {
  if (m_drawing) return m_drawing.get();
  try {
    m_fonts = std::make_unique<CPdfDecodedFonts>();
    m_drawing = std::make_unique<tDrawing>(m_document.get());
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return nullptr;
  }
  return m_drawing.get();
}

bool CPdfDocument::locked() const { return m_locked; }

bool CPdfDocument::encrypted() const { return !locked() && m_document->isEncrypted(); }

CXString CPdfDocument::info(const char* key) const {
  if (locked()) return CXString();
  const std::unique_ptr<GooString> value = m_document->getDocInfoStringEntry(key);
  if (!value) return CXString();
  const std::vector<unsigned short> units = unitsOf(*value);
  return textOf(units.data(), units.size(), 0);
}

bool CPdfDocument::infoDate(const char* key, u32* seconds) const {
  if (locked()) return false;
  const std::unique_ptr<GooString> value = m_document->getDocInfoStringEntry(key);
  if (!value) return false;
  const time_t date = dateStringToTime(value.get());
  if (date < 0 || u64(date) > 0xFFFFFFFFu) return false;
  *seconds = u32(date);
  return true;
}

CXString CPdfDocument::version() const {
  if (locked()) return CXString();
  const int major = m_document->getPDFMajorVersion(), minor = m_document->getPDFMinorVersion();
  return CXString((std::to_string(major) + "." + std::to_string(minor)).c_str());
}

unsigned CPdfDocument::pageCount() const {
  if (locked()) return 0;
  const int pages = m_document->getNumPages();
  return pages > 0 ? unsigned(pages) : 0;
}

bool CPdfDocument::pageSize(unsigned index, double* width, double* height) const {
  if (index >= pageCount()) return false;
  Page* const page = m_document->getPage(int(index) + 1);
  if (!page) return false;
  const PDFRectangle* const box = page->getCropBox();
  *width = std::abs(box->x2 - box->x1);
  *height = std::abs(box->y2 - box->y1);
  // Turned a quarter either way, the page shows its sides swapped.
  if (page->getRotate() == 90 || page->getRotate() == 270) std::swap(*width, *height);
  return std::isfinite(*width) && std::isfinite(*height);
}

CPdfDocument::tDrawing* CPdfDocument::readyToRead(unsigned index) const {
  if (index >= pageCount()) return nullptr;
  tDrawing* const drawn = drawing();
  if (!drawn) return nullptr;
  m_fonts->decodePage(*m_document, int(index) + 1);
  return drawn;
}

CXString CPdfDocument::pageText(unsigned index) const {
  if (!readyToRead(index)) return CXString();
  // The text device and call of the C++ interface's page text in reading
  // order, over the document that also draws the page.
  GooString text;
  TextOutputDev device(&appendText, &text, false, 0, false, false);
  m_document->displayPage(&device, int(index) + 1, kPointsPerInch, kPointsPerInch, 0, false, true, false);
  const poppler::ustring units = poppler::ustring::from_utf8(text.c_str());
  return textOf(units.data(), units.size(), 1);
}

tResultCode CPdfDocument::drawPage(unsigned index, unsigned width, unsigned height, IPixmap** out) const {
  *out = nullptr;
  double pageWidth = 0, pageHeight = 0;
  if (!pageSize(index, &pageWidth, &pageHeight) || pageWidth <= 0 || pageHeight <= 0) return kcomFailure;
  const double boxWidth = std::clamp(width, 1u, kPdfMaxPictureSide);
  const double boxHeight = std::clamp(height, 1u, kPdfMaxPictureSide);
  const double scale = std::min(boxWidth / pageWidth, boxHeight / pageHeight);
  const unsigned pixelsWide = fitted(pageWidth * scale), pixelsHigh = fitted(pageHeight * scale);
  tDrawing* const drawing = readyToRead(index);
  if (!drawing) return kcomFailure;
  // The page drawn at the resolution of the fit, cut to the fitted size
  // (poppler rounds the sides up), so that nothing beyond it is drawn.
  // The page renderer copies the cross-references for every drawing, for
  // documents several threads draw from; one thread draws from this one.
  const double resolution = scale * kPointsPerInch;
  m_document->displayPageSlice(drawing->device.get(), int(index) + 1, resolution, resolution, 0, false, true,
                                      false, 0, 0, int(pixelsWide), int(pixelsHigh), nullptr, nullptr, nullptr,
                                      nullptr, false);
  // Taken from the device, which keeps a bitmap of one pixel in its
  // place: a kept document holds no picture of its last page.
  const std::unique_ptr<SplashBitmap> bitmap(drawing->device->takeBitmap());
  if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0 || bitmap->getMode() != splashModeRGB8) {
    return kcomFailure;
  }
  std::vector<u8> rgb;
  if (!rgbOf(*bitmap, &rgb)) return kcomFailure;
  return newMemoryPixmap(kRGBBits, unsigned(bitmap->getWidth()), unsigned(bitmap->getHeight()), rgb, out);
}

u64 countWords(const CXString& text) {
  u64 words = 0;
  bool inWord = false;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    const bool space = unit == ' ' || (unit >= '\t' && unit <= '\r');
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}
