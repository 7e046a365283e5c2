// The PNG pixmap (CPNGPixmap.h), decoded through libpng, which is loaded
// when the first image is decoded (platform/imaging/libpngLibrary.h), and
// converted to sRGB through Little CMS, which is loaded when the first image
// that describes its colours is decoded
// (platform/imaging/littleCmsLibrary.h).
//
// libpng is created with the version string of the installed library. Its
// error function jumps (longjmp) back into runGuarded, past the decoding
// step, libpng's own frames and the callbacks: plain functions that hold no
// object with a destructor and throw nothing (noexcept). Everything with a
// destructor (interface pointers, error scopes) lives in initPixmap, above
// runGuarded, and the decoding is split into two guarded steps around the
// allocation of the pixels.

#include "CPNGPixmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "CBaseDL.h"
#include "CCthThread.h"
#include "CPictureDecodeBound.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IFileRef.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "platform/imaging/libpngLibrary.h"
#include "platform/imaging/littleCmsLibrary.h"
#include "pngUtils.h"
#include "uerErrors.h"
#include "upmPictureMemory.h"

namespace {

constexpr int kErrCancelled = 1;
constexpr int kErrOutOfMemory = 1000;
constexpr int kErrInvalidArgument = 1003;
constexpr int kErrImageLibrary = 2020;

constexpr unsigned kLoaderBufferSize = 32768;
// The rows decoded at a time into the temporary file of a large image that
// is not held whole.
constexpr u64 kFileBandBytes = u64(1) << 20;
// All bits set: white in every channel.
constexpr u32 kWhiteBackground = 0xFFFFFFFFu;
// The type of the final chunk, as libpng reports chunk types.
constexpr png_uint_32 kEndChunkType = 0x49454E44;  // "IEND"

// What libpng's callbacks report back: the library's last error message,
// the thread whose stop request ends decoding, and whether it did.
struct tErrorRefCon {
  char message[256];
  CCthThread* thread;
  bool stopped;
};

// The state of one decoding.
struct tDecoding {
  const tPngCalls* libpng;
  png_structp png;
  png_infop info;
  CPNGPixmap::tReadProc read;
  void* context;
  tErrorRefCon error;
  u32 width;
  u32 height;
  u32 bitsPerPixel;
  u32 rowBytes;
  int passes;
  bool hasAlpha;
  bool isGray;
  // red << 24 | green << 16 | blue << 8 | gray brightness
  u32 background;
  const tLittleCmsCalls* cms;  // set with toSRGB
  cmsHTRANSFORM toSRGB;        // null: the colours stay as they are
  // Where the rows go: `rows` rows of rowBytes at `pixels`; when they are
  // fewer than the image's, bands of them pass through `file`.
  u8* pixels;
  u32 rows;
  IDataStream* file;
};

void failWithMessage(png_structp png, png_const_charp message) {
  const tPngCalls& libpng = pngLoadedCalls();
  auto* error = static_cast<tErrorRefCon*>(libpng.png_get_error_ptr(png));
  std::snprintf(error->message, sizeof(error->message), "%s", message ? message : "");
  libpng.png_longjmp(png, 1);
}

void dropWarning(png_structp, png_const_charp) {}

void stopWhenAsked(png_structp png, png_uint_32, int) noexcept {
  const tPngCalls& libpng = pngLoadedCalls();
  auto* error = static_cast<tErrorRefCon*>(libpng.png_get_error_ptr(png));
  if (error->thread && error->thread->shouldStop()) {
    error->stopped = true;
    libpng.png_error(png, "Thread was stopped");
  }
}

// libpng's read callback. The one shortfall accepted is the CRC of the
// final "IEND" chunk, which the data may lack.
void readData(png_structp png, png_bytep out, size_t count) noexcept {
  const tPngCalls& libpng = pngLoadedCalls();
  auto* decoding = static_cast<tDecoding*>(libpng.png_get_io_ptr(png));
  const long long got = decoding->read(decoding->context, out, count);
  if (got < 0) libpng.png_error(png, "The PNG data cannot be read.");
  if (size_t(got) >= count) return;
  if (count == sizeof(kpngEndChunkCRC) && (libpng.png_get_io_state(png) & PNG_IO_CHUNK_CRC) &&
      libpng.png_get_io_chunk_type(png) == kEndChunkType) {
    std::memcpy(out + got, kpngEndChunkCRC + got, count - size_t(got));
    return;
  }
  libpng.png_error(png, "Unexpected end of data reached.");
}

// Runs step(decoding): 1 when it returned, 0 when libpng's error function
// ended it.
int runGuarded(tDecoding* decoding, void (*step)(tDecoding*)) {
  if (setjmp(*decoding->libpng->png_set_longjmp_fn(decoding->png, longjmp, sizeof(jmp_buf)))) return 0;
  step(decoding);
  return 1;
}

// ---- Header

// A sample of `depth` bits widened to 8.
u8 sampleTo8(png_uint_16 value, int depth) {
  if (depth == 16) return u8(value >> 8);
  if (depth < 8) return u8(value * 255 / ((1u << depth) - 1));
  return u8(value);
}

u32 backgroundOf(const tDecoding* decoding) {
  const tPngCalls* libpng = decoding->libpng;
  png_color_16p color = nullptr;
  if (!libpng->png_get_bKGD(decoding->png, decoding->info, &color)) return kWhiteBackground;
  // libpng gives a palette image's background as its palette colour, and a
  // gray image's gray in red, green and blue as well.
  const bool palette = libpng->png_get_color_type(decoding->png, decoding->info) == PNG_COLOR_TYPE_PALETTE;
  const int depth = palette ? 8 : libpng->png_get_bit_depth(decoding->png, decoding->info);
  return u32(sampleTo8(color->red, depth)) << 24 | u32(sampleTo8(color->green, depth)) << 16 |
         u32(sampleTo8(color->blue, depth)) << 8 | sampleTo8(color->gray, depth);
}

cmsHPROFILE rgbProfile(const tLittleCmsCalls* cms, const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                       double fileGamma) {
  if (!(fileGamma > 0)) return nullptr;
  cmsToneCurve* curve = cms->cmsBuildGamma(nullptr, 1.0 / fileGamma);
  if (!curve) return nullptr;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cms->cmsCreateRGBProfile(&white, &primaries, curves);
  cms->cmsFreeToneCurve(curve);
  return profile;
}

// The profile that the file's chunks describe, or null; *intent is the
// rendering intent to use with it.
cmsHPROFILE sourceProfile(const tDecoding* decoding, int* intent) {
  const tPngCalls* libpng = decoding->libpng;
  const tLittleCmsCalls* cms = decoding->cms;
  png_structp png = decoding->png;
  png_infop info = decoding->info;
  *intent = INTENT_PERCEPTUAL;
  if (libpng->png_get_valid(png, info, PNG_INFO_iCCP)) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 length = 0;
    libpng->png_get_iCCP(png, info, &name, &compression, &data, &length);
    cmsHPROFILE profile = cms->cmsOpenProfileFromMem(data, length);
    if (profile && cms->cmsGetColorSpace(profile) == cmsSigRgbData) return profile;
    if (profile) cms->cmsCloseProfile(profile);
    return nullptr;
  }
  if (libpng->png_get_valid(png, info, PNG_INFO_sRGB)) {
    libpng->png_get_sRGB(png, info, intent);
    return cms->cmsCreate_sRGBProfile();
  }
  double fileGamma = 0;
  if (!libpng->png_get_gAMA(png, info, &fileGamma)) return nullptr;
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  if (libpng->png_get_valid(png, info, PNG_INFO_cHRM)) {
    libpng->png_get_cHRM(png, info, &white.x, &white.y, &primaries.Red.x, &primaries.Red.y, &primaries.Green.x,
                         &primaries.Green.y, &primaries.Blue.x, &primaries.Blue.y);
  }
  return rgbProfile(cms, white, primaries, fileGamma);
}

// The conversion of the image's colours to sRGB, or null when no profile
// can be made of what the file says of them.
cmsHTRANSFORM transformToSRGB(const tDecoding* decoding) {
  const tLittleCmsCalls* cms = decoding->cms;
  int intent = INTENT_PERCEPTUAL;
  cmsHPROFILE source = sourceProfile(decoding, &intent);
  if (!source) return nullptr;
  cmsHPROFILE sRGB = cms->cmsCreate_sRGBProfile();
  const cmsUInt32Number format = decoding->hasAlpha ? TYPE_RGBA_8 : TYPE_RGB_8;
  cmsHTRANSFORM transform = sRGB ? cms->cmsCreateTransform(source, format, sRGB, format, cmsUInt32Number(intent),
                                                           decoding->hasAlpha ? cmsFLAGS_COPY_ALPHA : 0)
                                 : nullptr;
  if (sRGB) cms->cmsCloseProfile(sRGB);
  cms->cmsCloseProfile(source);
  return transform;
}

// Sets up the conversion of a colour image's colours to sRGB when the file
// describes them, loading the colour library then; 0, with the library's
// reason in *missing, when it cannot be loaded. Outside the guarded steps:
// nothing here fails through libpng.
int prepareColourConversion(tDecoding* decoding, CXString* missing) {
  if (decoding->isGray ||
      !decoding->libpng->png_get_valid(decoding->png, decoding->info, PNG_INFO_iCCP | PNG_INFO_sRGB | PNG_INFO_gAMA)) {
    return 1;
  }
  decoding->cms = littleCmsCalls(missing);
  if (!decoding->cms) return 0;
  decoding->toSRGB = transformToSRGB(decoding);
  return 1;
}

// Reads the header and asks libpng for rows of 8-bit samples.
void readHeader(tDecoding* decoding) noexcept {
  const tPngCalls* libpng = decoding->libpng;
  png_structp png = decoding->png;
  png_infop info = decoding->info;
  libpng->png_set_read_fn(png, decoding, readData);
  libpng->png_set_read_status_fn(png, stopWhenAsked);
  libpng->png_read_info(png, info);
  const int colorType = libpng->png_get_color_type(png, info);
  const int depth = libpng->png_get_bit_depth(png, info);
  if (depth == 16) libpng->png_set_scale_16(png);
  if (depth < 8) libpng->png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) libpng->png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) libpng->png_set_expand_gray_1_2_4_to_8(png);
  if (libpng->png_get_valid(png, info, PNG_INFO_tRNS)) libpng->png_set_tRNS_to_alpha(png);
  decoding->isGray = !(colorType & PNG_COLOR_MASK_COLOR);
  if (decoding->isGray) libpng->png_set_invert_mono(png);
  decoding->passes = libpng->png_set_interlace_handling(png);
  decoding->background = backgroundOf(decoding);
  libpng->png_read_update_info(png, info);

  const u32 channels = libpng->png_get_channels(png, info);
  decoding->width = libpng->png_get_image_width(png, info);
  decoding->height = libpng->png_get_image_height(png, info);
  decoding->bitsPerPixel = 8 * channels;
  decoding->hasAlpha = channels == 2 || channels == 4;
  const u64 rowBytes = std::max<u64>(u64(decoding->width) * channels, libpng->png_get_rowbytes(png, info));
  if (rowBytes > 0xFFFFFFFFu) libpng->png_error(png, "The PNG image is too wide.");
  decoding->rowBytes = u32(rowBytes);
}

// ---- Rows

// A decoded row as the pixmap keeps it: in sRGB, and with the background
// colour in the colour bytes of every pixel whose alpha is 0.
void finishRow(const tDecoding* decoding, u8* row) {
  if (decoding->toSRGB) decoding->cms->cmsDoTransform(decoding->toSRGB, row, row, decoding->width);
  if (!decoding->hasAlpha) return;
  const u32 background = decoding->background;
  if (decoding->isGray) {
    const u8 grayIndex = u8(255 - (background & 0xFF));
    for (u8* pixel = row; pixel < row + u64(decoding->width) * 2; pixel += 2) {
      if (pixel[1] == 0) pixel[0] = grayIndex;
    }
    return;
  }
  for (u8* pixel = row; pixel < row + u64(decoding->width) * 4; pixel += 4) {
    if (pixel[3] == 0) pixel[0] = u8(background >> 24), pixel[1] = u8(background >> 16), pixel[2] = u8(background >> 8);
  }
}

// Every pass into the whole image in memory.
void readImage(tDecoding* decoding) {
  const tPngCalls* libpng = decoding->libpng;
  const u64 rowBytes = decoding->rowBytes;
  for (int pass = 0; pass < decoding->passes; ++pass) {
    for (u32 y = 0; y < decoding->height; ++y) {
      libpng->png_read_row(decoding->png, decoding->pixels + y * rowBytes, nullptr);
    }
  }
  for (u32 y = 0; y < decoding->height; ++y) finishRow(decoding, decoding->pixels + y * rowBytes);
}

// Band by band through the file. An interlaced image's later passes add to
// the rows of the earlier ones, so each band is read back from the file
// before a later pass continues it.
void readImageInBands(tDecoding* decoding) {
  const tPngCalls* libpng = decoding->libpng;
  const u64 rowBytes = decoding->rowBytes;
  IDataStream* file = decoding->file;
  for (int pass = 0; pass < decoding->passes; ++pass) {
    const bool last = pass == decoding->passes - 1;
    for (u32 top = 0; top < decoding->height; top += decoding->rows) {
      const u32 count = std::min(decoding->rows, decoding->height - top);
      const u64 bytes = count * rowBytes;
      if (file->setPos(top * rowBytes) != 0 || (pass > 0 && file->read(decoding->pixels, bytes) != 0)) {
        libpng->png_error(decoding->png, "The temporary file cannot be read.");
      }
      for (u32 y = 0; y < count; ++y) libpng->png_read_row(decoding->png, decoding->pixels + y * rowBytes, nullptr);
      if (last) {
        for (u32 y = 0; y < count; ++y) finishRow(decoding, decoding->pixels + y * rowBytes);
      }
      if (file->setPos(top * rowBytes) != 0 || file->write(decoding->pixels, bytes) != 0) {
        libpng->png_error(decoding->png, "The temporary file cannot be written.");
      }
    }
  }
}

void readRows(tDecoding* decoding) noexcept {
  if (decoding->rows == decoding->height) {
    readImage(decoding);
  } else {
    readImageInBands(decoding);
  }
  decoding->libpng->png_read_end(decoding->png, nullptr);
}

// A handle for as many rows as fit, halving the count from the whole image
// down to one row; errors are silenced until then. Null after error 1000
// when not even one row fits.
unsigned char** allocateRows(u32 rowBytes, u32* rows) {
  {
    CuerSilentScope silent;
    for (;; *rows /= 2) {
      unsigned char** handle = nullptr;
      const u64 size = u64(*rows) * rowBytes;
      if (size <= kommMaxHandleSize && ommNewHdl(u32(size), 0, &handle)) return handle;
      if (*rows == 1) break;
    }
  }
  uerNoError(kErrOutOfMemory);
  return nullptr;
}

// ---- Read functions

struct tMemoryData {
  const u8* data;
  size_t size;
  size_t position;
};

long long readFromMemory(void* context, void* out, size_t count) {
  auto* memory = static_cast<tMemoryData*>(context);
  const size_t n = std::min(count, memory->size - memory->position);
  std::memcpy(out, memory->data + memory->position, n);
  memory->position += n;
  return (long long)n;
}

// Through a data loader. Its own errors are silenced: a failing read is
// the PNG library's error.
long long readFromLoader(void* context, void* out, size_t count) {
  CuerSilentScope silent;
  auto* loader = static_cast<CBaseDL*>(context);
  unsigned long long size = 0;
  if (!loader->getSize(&size)) return -1;
  const unsigned long long position = loader->getPos();
  const unsigned long long n = std::min<unsigned long long>(count, size - std::min(size, position));
  if (n > 0 && !loader->read(out, n)) return -1;
  return (long long)n;
}

// Decodes through `loader` when it `opened`, then closes it.
int createThroughLoader(CBaseDL* loader, int opened, IPixmap** out) {
  if (!opened) return uerNoError(kErrImageLibrary);
  const int created = CPNGPixmap::createPixmap(readFromLoader, loader, out);
  loader->closeStream();
  return created;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPNGPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CPNGPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CPNGPixmap, IPixmap)

CPNGPixmap::CPNGPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CPNGPixmap::~CPNGPixmap() {
  releasePixels();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CPNGPixmap::createPixmap(tReadProc read, void* context, IPixmap** out) {
  *out = nullptr;
  CPNGPixmap* const pixmap = new (std::nothrow) CPNGPixmap;
  if (!pixmap) return uerNoError(kErrOutOfMemory);
  if (pixmap->initPixmap(read, context)) pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  pixmap->ExternalRelease();
  return *out != nullptr;
}

int CPNGPixmap::createPixmap(const void* data, unsigned size, IPixmap** out) {
  *out = nullptr;
  if (!data) return 0;
  tMemoryData memory = {static_cast<const u8*>(data), size, 0};
  return createPixmap(readFromMemory, &memory, out);
}

int CPNGPixmap::createPixmap(unsigned char** handle, IPixmap** out) {
  *out = nullptr;
  if (!handle) return 0;
  const int wasLocked = ommSetHdlLock(handle, 1);
  const int created = createPixmap(*handle, ommGetHdlSize(handle), out);
  ommSetHdlLock(handle, wasLocked);
  return created;
}

int CPNGPixmap::createPixmap(IDataStream* stream, IPixmap** out) {
  *out = nullptr;
  if (!stream) return 0;
  CBaseDL loader;
  return createThroughLoader(&loader, loader.setStream(stream, 0, kLoaderBufferSize), out);
}

int CPNGPixmap::createPixmap(IAssetAccess* access, IPixmap** out) {
  *out = nullptr;
  if (!access) return 0;
  CBaseDL loader;
  return createThroughLoader(&loader, loader.openStream(access, 0, kLoaderBufferSize), out);
}

int CPNGPixmap::initPixmap(tReadProc read, void* context) {
  tDecoding decoding{};
  decoding.read = read;
  decoding.context = context;
  decoding.error.thread = cthGetCurrentThread();
  CXString missing;  // why libpng or the colour library could not be loaded
  decoding.libpng = pngCalls(&missing);
  if (!decoding.libpng) return uerNoErrorParam(2000, &missing);
  decoding.png =
      decoding.libpng->png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoding.error, failWithMessage, dropWarning);
  if (!decoding.png) return uerNoError(kErrOutOfMemory);
  decoding.info = decoding.libpng->png_create_info_struct(decoding.png);
  int decoded = decoding.info && runGuarded(&decoding, readHeader) && prepareColourConversion(&decoding, &missing);
  // The pixels being decoded count in the process's decode bound.
  std::optional<CPictureDecodeBound::CShare> share;
  if (decoded) {
    const u64 whole = u64(decoding.height) * decoding.rowBytes;
    decoding.rows = decoding.height;
    if (!upmMayHoldPicture(whole)) {
      decoding.rows = u32(std::clamp<u64>(kFileBandBytes / decoding.rowBytes, 1, decoding.height));
    } else if (whole >= kupmPictureCountedFrom) {
      m_countedBytes = whole;
    }
    share.emplace(CPictureDecodeBound::process(), size_t(u64(decoding.rows) * decoding.rowBytes));
    m_pixels = allocateRows(decoding.rowBytes, &decoding.rows);
    decoded =
        m_pixels && (decoding.rows == decoding.height || createTemporaryFile(u64(decoding.height) * decoding.rowBytes));
  }
  if (decoded) {
    ommSetHdlLock(m_pixels, 1);
    decoding.pixels = *m_pixels;
    decoding.file = m_file;
    decoded = runGuarded(&decoding, readRows);
    ommSetHdlLock(m_pixels, 0);
  }
  if (decoding.toSRGB) decoding.cms->cmsDeleteTransform(decoding.toSRGB);
  decoding.libpng->png_destroy_read_struct(&decoding.png, &decoding.info, nullptr);

  if (!decoded) {
    releasePixels();
    if (!missing.isEmpty()) return uerNoErrorParam(2000, &missing);
    if (decoding.error.stopped) return uerNoError(kErrCancelled);
    if (!decoding.error.message[0]) return uerNoError(kErrImageLibrary);
    CXString message(decoding.error.message);
    return uerNoErrorParam(kErrImageLibrary, &message);
  }
  // Rows kept in the file need no band any more.
  if (m_file) {
    ommDisposeHdl(m_pixels);
    m_pixels = nullptr;
    giveBackCounted();
  }
  m_bitsPerPixel = decoding.bitsPerPixel;
  m_width = decoding.width;
  m_height = decoding.height;
  m_rowBytes = decoding.rowBytes;
  m_initialized = true;
  return 1;
}

int CPNGPixmap::createTemporaryFile(unsigned long long size) {
  CInterfacePtr<IFileRef> file;
  const CXString prefix("PNGPixmap");
  return !comFailed(createFileRefInstance(&file)) && !comFailed(file->createAsTempFile(&prefix)) &&
         !comFailed(file->openFile(kFileAccessReadWrite, &m_file)) && !comFailed(m_file->setSize(size)) &&
         !comFailed(m_file->setPos(0));
}

void CPNGPixmap::giveBackCounted() {
  if (m_countedBytes) upmGiveBackPicture(m_countedBytes);
  m_countedBytes = 0;
}

void CPNGPixmap::releasePixels() {
  if (m_pixels) ommDisposeHdl(m_pixels);
  m_pixels = nullptr;
  giveBackCounted();
  m_file = nullptr;
  m_initialized = false;
}

void CPNGPixmap::OnFinalRelease() {
  releasePixels();
  COrvanTarget::OnFinalRelease();
}

int CPNGPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!m_initialized) return 0;
  *bitsPerPixel = m_bitsPerPixel;
  *width = m_width;
  *height = m_height;
  return 1;
}

int CPNGPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                void* buffer) {
  if (!m_initialized) return 0;
  if (!buffer || left > right || top > bottom || right > m_width || bottom > m_height) {
    return uerNoError(kErrInvalidArgument);
  }
  const u64 offset = u64(left) * (m_bitsPerPixel / 8);
  const u64 rowSize = u64(right - left) * (m_bitsPerPixel / 8);
  if (rowSize * (bottom - top) > bufferSize) return uerNoError(kErrInvalidArgument);
  u8* out = static_cast<u8*>(buffer);
  if (m_pixels) {
    for (u32 y = top; y < bottom; ++y, out += rowSize)
      std::memcpy(out, *m_pixels + u64(y) * m_rowBytes + offset, rowSize);
    return 1;
  }
  for (u32 y = top; y < bottom; ++y, out += rowSize) {
    if (comFailed(m_file->setPos(u64(y) * m_rowBytes + offset)) || comFailed(m_file->read(out, rowSize))) return 0;
  }
  return 1;
}

tResultCode CPNGPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CPNGPixmap, IPixmap);
  return comResultOf(pThis->getInfo(bitsPerPixel, width, height));
}

tResultCode CPNGPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                  unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CPNGPixmap, IPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}

tResultCode CPNGPixmap::XIPixmap::getQuality(int* quality) {
  ORVAN_METHOD_PROLOGUE(CPNGPixmap, IPixmap);
  *quality = pThis->m_quality;
  return kcomSuccess;
}

tResultCode CPNGPixmap::XIPixmap::setQuality(int quality) {
  ORVAN_METHOD_PROLOGUE(CPNGPixmap, IPixmap);
  pThis->m_quality = quality;
  return kcomSuccess;
}
