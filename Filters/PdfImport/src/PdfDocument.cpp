// A PDF file through poppler (PdfDocument.h).

#include "PdfDocument.h"

#include <fontconfig/fontconfig.h>
#include <poppler-document.h>
#include <poppler-page.h>
// Poppler's own headers by their folder: the PDF store's reader, beside
// the filter, has a PDFDoc.h of its own.
#include <poppler/PDFDoc.h>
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
CXString textOf(const poppler::ustring& units, int compose) {
  CXString text;
  if (!units.empty()) text.setUChars(units.data(), u32(std::min<size_t>(units.size(), 0x7FFFFFFF)), compose);
  return text;
}

bool turnedSideways(const poppler::page& page) {
  const poppler::page::orientation_enum orientation = page.orientation();
  return orientation == poppler::page::landscape || orientation == poppler::page::seascape;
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

// Poppler's document that reads the pages' text and draws them, the
// device that draws them, set up as the C++ interface's page renderer sets
// up its own for 24-bit RGB on white with antialiased shapes and text and
// no hinting, and the document's font streams decoded once for both.
struct CPdfDocument::tRenderer {
  explicit tRenderer(std::unique_ptr<PDFDoc> drawn) : document(std::move(drawn)) {
    device->setFontAntialias(true);
    device->setFreeTypeHinting(false, false);
    device->setVectorAntialias(true);
    device->startDoc(document.get());
  }
  static SplashColorPtr paper() {
    static SplashColor white = {0xFF, 0xFF, 0xFF};
    return white;
  }
  // Declared first: the document's decoded streams read its bytes.
  CPdfDecodedFonts fonts;
  std::unique_ptr<PDFDoc> document;
  std::unique_ptr<SplashOutputDev> device =
      std::make_unique<SplashOutputDev>(splashModeRGB8, 4, false, paper(), true, splashThinLineDefault);
};

std::shared_ptr<CPdfDocument> CPdfDocument::made(poppler::document* document, tPdfFileBytes data,
                                                 std::string path) {
  std::unique_ptr<poppler::document> owned(document);
  if (!owned) return nullptr;
  try {
    return std::shared_ptr<CPdfDocument>(new CPdfDocument(std::move(owned), std::move(data), std::move(path)));
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return nullptr;
  }
}

std::shared_ptr<CPdfDocument> CPdfDocument::open(const osFileSpec& path) {
  std::string name = path.getUTF8String();
  if (tPdfFileBytes bytes = pdfFileBytes(name)) return openData(std::move(bytes));
  return made(poppler::document::load_from_file(name), {}, name);
}

std::shared_ptr<CPdfDocument> CPdfDocument::openData(tPdfFileBytes data) {
  poppler::document* const document = poppler::document::load_from_raw_data(data->data(), int(data->size()));
  return made(document, std::move(data), {});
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

CPdfDocument::CPdfDocument(std::unique_ptr<poppler::document> document, tPdfFileBytes data, std::string path)
    : m_data(std::move(data)), m_path(std::move(path)), m_document(std::move(document)) {
  ++g_openDocuments;
  g_documentsOpened = true;
}

CPdfDocument::~CPdfDocument() {
  m_renderer.reset();
  --g_openDocuments;
}

CPdfDocument::tRenderer* CPdfDocument::renderer() const {
  if (m_renderer) return m_renderer.get();
  // What poppler says opening the same data again repeats what it said
  // opening the C++ interface's document, which the caller has told.
  CPopplerMessages repeated;
  try {
    std::unique_ptr<PDFDoc> drawn;
    if (m_path.empty()) {
      drawn = std::make_unique<PDFDoc>(new MemStream(m_data->data(), 0, Goffset(m_data->size()), Object(objNull)));
    } else {
      drawn = std::make_unique<PDFDoc>(std::make_unique<GooString>(m_path));
    }
    if (!drawn->isOk()) return nullptr;
    m_renderer = std::make_unique<tRenderer>(std::move(drawn));
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return nullptr;
  }
  return m_renderer.get();
}

bool CPdfDocument::locked() const { return m_document->is_locked(); }

bool CPdfDocument::encrypted() const { return !locked() && m_document->is_encrypted(); }

CXString CPdfDocument::info(const char* key) const {
  if (locked()) return CXString();
  return textOf(m_document->info_key(key), 0);
}

bool CPdfDocument::infoDate(const char* key, u32* seconds) const {
  if (locked()) return false;
  const time_t date = m_document->info_date_t(key);
  if (date < 0 || u64(date) > 0xFFFFFFFFu) return false;
  *seconds = u32(date);
  return true;
}

CXString CPdfDocument::version() const {
  if (locked()) return CXString();
  int major = 0, minor = 0;
  m_document->get_pdf_version(&major, &minor);
  return CXString((std::to_string(major) + "." + std::to_string(minor)).c_str());
}

unsigned CPdfDocument::pageCount() const {
  if (locked()) return 0;
  const int pages = m_document->pages();
  return pages > 0 ? unsigned(pages) : 0;
}

bool CPdfDocument::pageSize(unsigned index, double* width, double* height) const {
  if (index >= pageCount()) return false;
  const std::unique_ptr<poppler::page> page(m_document->create_page(int(index)));
  if (!page) return false;
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  *width = std::abs(box.width());
  *height = std::abs(box.height());
  if (turnedSideways(*page)) std::swap(*width, *height);
  return std::isfinite(*width) && std::isfinite(*height);
}

CPdfDocument::tRenderer* CPdfDocument::readyToRead(unsigned index) const {
  if (index >= pageCount()) return nullptr;
  tRenderer* const poppler = renderer();
  if (!poppler || int(index) >= poppler->document->getNumPages()) return nullptr;
  poppler->fonts.decodePage(*poppler->document, int(index) + 1);
  return poppler;
}

CXString CPdfDocument::pageText(unsigned index) const {
  tRenderer* const poppler = readyToRead(index);
  if (!poppler) return CXString();
  // The text device and call of the C++ interface's page text in reading
  // order, over the document that also draws the page.
  GooString text;
  TextOutputDev device(&appendText, &text, false, 0, false, false);
  poppler->document->displayPage(&device, int(index) + 1, kPointsPerInch, kPointsPerInch, 0, false, true, false);
  return textOf(poppler::ustring::from_utf8(text.c_str()), 1);
}

tResultCode CPdfDocument::drawPage(unsigned index, unsigned width, unsigned height, IPixmap** out) const {
  *out = nullptr;
  double pageWidth = 0, pageHeight = 0;
  if (!pageSize(index, &pageWidth, &pageHeight) || pageWidth <= 0 || pageHeight <= 0) return kcomFailure;
  const double boxWidth = std::clamp(width, 1u, kPdfMaxPictureSide);
  const double boxHeight = std::clamp(height, 1u, kPdfMaxPictureSide);
  const double scale = std::min(boxWidth / pageWidth, boxHeight / pageHeight);
  const unsigned pixelsWide = fitted(pageWidth * scale), pixelsHigh = fitted(pageHeight * scale);
  tRenderer* const drawing = readyToRead(index);
  if (!drawing) return kcomFailure;
  // The page drawn at the resolution of the fit, cut to the fitted size
  // (poppler rounds the sides up), so that nothing beyond it is drawn.
  // The page renderer copies the cross-references for every drawing, for
  // documents several threads draw from; one thread draws from this one.
  const double resolution = scale * kPointsPerInch;
  drawing->document->displayPageSlice(drawing->device.get(), int(index) + 1, resolution, resolution, 0, false, true,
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
