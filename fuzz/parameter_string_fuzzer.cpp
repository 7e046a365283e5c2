// Feeds arbitrary UTF-8 text to the pixel converter's parameter reader and
// writes the parsed set back. Whatever the text, reading ends in a parsed
// set (with refusals recorded), never a crash; and the written form is
// stable: reading it and writing again gives the same text, with nothing
// refused.
//
// Every parsed set then runs through the conversion pipeline on a 16 x 16
// RGB+alpha memory pixmap into a memory stream, with the working pixmap's
// limit lowered to 64 MB and its filters to 2^26 kernel steps so that a
// run stays small: each run either writes a file that its format's library
// opens, or fails with error 51012 (1000 when memory runs short). Memory pixmaps and streams are objects of
// OrvanComponents: the fuzzer registers the built module
// (PARAMETER_STRING_FUZZER_COMPONENTS_MODULE).
//
// The same bytes are also the stored option of the dialog's view settings:
// any bytes load as settings (defaults where they are no pack), with the
// switch 0 or 1, and what loaded is saved and loaded back unchanged.

#include <png.h>
#include <turbojpeg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "ConversionPipeline.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MemoryOptions.h"
#include "Parameters.h"
#include "ViewSettings.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

// Last: libtiff declares int32 and int64 of its own.
#include <tiffio.h>

namespace {

constexpr unsigned kSide = 16;

// The source pixmap, made once: a gradient with an alpha ramp.
IPixmap* source() {
  static CInterfacePtr<IPixmap> pixmap;
  static const bool made = [] {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(PARAMETER_STRING_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    fuzzCheck(createMemoryPixmapInstance(&pixmap) == kcomSuccess);
    CInterfacePtr<IPixmapOperations> operations;
    pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations));
    std::vector<u8> pixels(kSide * kSide * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8(i * 7 + i / 64);
    fuzzCheck(operations->setInfo(32, kSide, kSide) == kcomSuccess);
    fuzzCheck(operations->setPixelsInRect(32, kSide, kSide, unsigned(pixels.size()), pixels.data(), 0, 0, kSide,
                                          kSide) == kcomSuccess);
    setWorkingPixmapByteLimit(64u << 20);
    setFilterStepLimit(double(1 << 26));
    return true;
  }();
  return made ? static_cast<IPixmap*>(pixmap) : nullptr;
}

std::string streamBytes(IDataStream* stream) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == kcomSuccess && stream->setPos(0) == kcomSuccess);
  std::string bytes(size, '\0');
  fuzzCheck(size == 0 || stream->read(bytes.data(), size) == kcomSuccess);
  return bytes;
}

bool jpegOpens(const std::string& bytes) {
  tjhandle decompressor = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorSpace = 0;
  const bool opens = tjDecompressHeader3(decompressor, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         bytes.size(), &width, &height, &subsampling, &colorSpace) == 0;
  tjDestroy(decompressor);
  return opens && width > 0 && height > 0;
}

bool pngOpens(const std::string& bytes) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  const bool opens = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
  png_image_free(&image);
  return opens && image.width > 0 && image.height > 0;
}

struct tMemoryFile {
  const std::string* bytes;
  toff_t position;
};

tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* file = static_cast<tMemoryFile*>(handle);
  const toff_t available = file->position < file->bytes->size() ? file->bytes->size() - file->position : 0;
  const tsize_t count = tsize_t(std::min<toff_t>(available, toff_t(size)));
  std::memcpy(buffer, file->bytes->data() + file->position, count);
  file->position += count;
  return count;
}
tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<tMemoryFile*>(handle);
  file->position = whence == SEEK_SET   ? offset
                   : whence == SEEK_CUR ? file->position + offset
                                        : file->bytes->size() + offset;
  return file->position;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<tMemoryFile*>(handle)->bytes->size(); }
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

bool tiffOpens(const std::string& bytes) {
  tMemoryFile file = {&bytes, 0};
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* tiff =
      TIFFClientOpen("memory", "rc", &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc);
  if (!tiff) return false;
  std::vector<u8> strip(TIFFStripSize(tiff));
  const bool read = TIFFReadEncodedStrip(tiff, 0, strip.data(), tsize_t(strip.size())) == tsize_t(strip.size());
  TIFFClose(tiff);
  return read;
}

void checkConversion(const CParameters& parameters) {
  IPixmap* pixmap = source();
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  uerResetError();
  if (!bProcessPixmapToFormat(pixmap, parameters, nullptr, nullptr, stream, 72, 72)) {
    unsigned error = 0;
    uerGetError(&error);
    fuzzCheck(error == 51012 || error == 1000);
    uerResetError();
    return;
  }
  const std::string bytes = streamBytes(stream);
  switch (parameters.m_format) {
    case kFormatJPEG:
      fuzzCheck(jpegOpens(bytes));
      break;
    case kFormatPNG:
      fuzzCheck(pngOpens(bytes));
      break;
    case kFormatTIFF:
      fuzzCheck(tiffOpens(bytes));
      break;
    default:
      fuzzCheck(false);  // no other writer is offered yet
  }
}

std::vector<u32> valuesOf(const CViewSettings& settings) {
  return {settings.m_widthUnit,      settings.m_heightUnit, settings.m_cropUnit, settings.m_resolution,
          settings.m_keepProportions, settings.m_switch};
}

void checkViewSettings(const uint8_t* data, size_t size) {
  CMemoryOptions options;
  fuzzCheck(options.setOptionBinaryValue(oidPixelRecastViewSettings, const_cast<uint8_t*>(data), unsigned(size)) ==
            kcomSuccess);
  CViewSettings loaded;
  fuzzCheck(loadViewSettings(&options, &loaded) == 1);
  fuzzCheck(loaded.m_switch <= 1);
  uerResetError();
  CMemoryOptions saved;
  CViewSettings again;
  fuzzCheck(saveViewSettings(&saved, loaded) == 1 && loadViewSettings(&saved, &again) == 1);
  fuzzCheck(valuesOf(loaded) == valuesOf(again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data), u32(size), static_cast<const char*>(nullptr));
  CParameters parameters;
  parameters.initFromString(text);
  uerResetError();
  CXString written;
  fuzzCheck(parameters.getAsString(&written) == 1);

  CParameters again;
  fuzzCheck(again.initFromString(written) == 1);
  CXString rewritten;
  again.getAsString(&rewritten);
  fuzzCheck(written.getUTF8String() == rewritten.getUTF8String());

  checkConversion(parameters);
  checkViewSettings(data, size);
  return 0;
}
