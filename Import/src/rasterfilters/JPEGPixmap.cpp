// The JPEG pixmaps (JPEGPixmap.h): layout by scale and orientation, the row
// placement, the memory map or temporary file behind the pixels, the sRGB
// conversion through Little CMS, and the three classes' operations.
//
// Relies on the JPEG reader core for scanning and decoding, on the
// Photoshop image resources for a profile kept there, and on the
// components factory for temporary files.

#include "JPEGPixmap.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "CCthThread.h"
#include "CDataLoading.h"
#include "IAssetAccess.h"
#include "ModuleIdentity.h"
#include "PhotoshopResources.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorOutOfMemory = 1000;
constexpr unsigned kScanLoaderBuffer = 4096;
// A wider row is refused by setPixmapData. Since a requested rectangle is never wider than the
// map, the row length that getPixelsInRect casts to 32 bits stays within this limit too.
constexpr u32 kLargestRowBytes = 0xFFFFFFFFu;
// Five components of 8 bits: the deepest pixel a pixel map holds.
constexpr u64 kLargestBits = 40;

constexpr tICCColorSpace kColorSpaceRGB = 6;
constexpr tICCColorSpace kColorSpaceGray = 7;
constexpr tICCColorSpace kColorSpaceCMYK = 10;

// Held as its inverse, so that it starts non-zero: mold 1.10 places a
// lone zero-filled thread-local byte at the start of the read-only-after-
// relocation segment and misaligns that segment, which the loader then
// refuses to protect in the test programs that compile this in.
thread_local bool t_allowPixelMapAllocation = true;

// Rounds up, so a partial block at the edge still yields a pixel: 1001 by 8 gives 1008 / 8 = 126.
// The sum is made in 64 bits because a value near the 32-bit limit would otherwise wrap.
u32 ceilDiv(u32 value, u32 divisor) { return u32((u64(value) + divisor - 1) / divisor); }

// The reduction 1, 2, 4 or 8 for a wanted size of the stored image.
u32 scaleFor(u32 imageWidth, u32 imageHeight, u32 wantedWidth, u32 wantedHeight) {
  u32 scale = 1;
  // A wanted side of zero sets no bound, and two zeros keep the full size. One side that the next
  // reduction still covers is enough to go on, so the other side may end up below its wanted size.
  // For 4000 by 3000 and a wanted width of 900, 2000 and 1000 still cover it but 500 does not, so
  // the result is 4.
  while (scale < 8 && ((wantedWidth != 0 && wantedWidth <= ceilDiv(imageWidth, 2 * scale)) ||
                       (wantedHeight != 0 && wantedHeight <= ceilDiv(imageHeight, 2 * scale)))) {
    scale *= 2;
  }
  return scale;
}

// With transpose, each decoded row becomes a column of the map, and mirror puts row 0 in the
// rightmost column instead of the leftmost. The sense of flip then turns round: when set, a row
// runs down its column from the top, and when clear, up from the bottom. Without transpose, mirror
// reverses the pixels of a row and flip fills the map from its last row.
struct tPlacement {
  bool transpose, mirror, flip;
};

// The EXIF orientation's table: how a decoded row is laid into the map.
// Orientations outside 1 to 8 are taken as 1.
constexpr tPlacement kPlacements[9] = {
    {false, false, false},  // (none)
    {false, false, false},  // 1
    {false, true, false},   // 2
    {false, true, true},    // 3
    {false, false, true},   // 4
    {true, false, true},    // 5
    {true, true, true},     // 6
    {true, true, false},    // 7
    {true, false, false},   // 8
};

tPlacement placementOf(u32 orientation) { return kPlacements[orientation <= 8 ? orientation : 0]; }

// The transform of the profile's colours to sRGB, or null when the profile
// does not open or does not fit the image's components.
cmsHTRANSFORM transformToSRGB(unsigned char** profile, u32 components) {
  // Images of other component counts, grey among them, get no transform, which leaves their
  // conversion to the decoder. The same happens after every other null return here.
  if (!profile || (components != 3 && components != 4)) return nullptr;
  cmsHPROFILE source = cmsOpenProfileFromMem(*profile, ommGetHdlSize(profile));
  if (!source) return nullptr;
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  // The input format follows the image, not the profile, so a profile of another colour space
  // makes the creation fail and gives null.
  cmsHTRANSFORM transform = sRGB ? cmsCreateTransform(source, components == 3 ? TYPE_RGB_8 : TYPE_CMYK_8, sRGB,
                                                      TYPE_RGB_8, INTENT_PERCEPTUAL, 0)
                                 : nullptr;
  // Little CMS keeps what a finished transform needs, so both profiles can be closed at once,
  // whether or not the transform was made.
  if (sRGB) cmsCloseProfile(sRGB);
  cmsCloseProfile(source);
  return transform;
}

// Puts the error display back as it was when the scope began.
class CHiddenErrorsScope {
 public:
  // uerSetShow hands back the setting it replaces, and the destructor restores that on every
  // return path of the scope's owner.
  CHiddenErrorsScope() : m_previous(uerSetShow(kuerShowNever)) {}
  ~CHiddenErrorsScope() { uerSetShow(m_previous); }
  // A copy would restore the setting a second time, possibly after another scope had changed it.
  CHiddenErrorsScope(const CHiddenErrorsScope&) = delete;
  CHiddenErrorsScope& operator=(const CHiddenErrorsScope&) = delete;

 private:
  int m_previous;
};

bool threadIsStopping() {
  // Code that runs outside a CCthThread has no current thread here and counts as not stopping.
  CCthThread* thread = cthGetCurrentThread();
  return thread && thread->shouldStop();
}

// Scans the stream from its start.
int scanStream(IDataStream* stream, CJPEGinfo* info) {
  CDataLoading* loader = new (std::nothrow) CDataLoading;
  if (!loader) return 0;
  u8* cursor = nullptr;
  // The tests run in order, so a null stream never reaches the loader. jpegGetInfoDL reports
  // success as 0, whereas this function returns non-zero for it.
  const int scanned =
      stream && loader->setStream(stream, &cursor, 0, kScanLoaderBuffer) && jpegGetInfoDL(loader, &cursor, info) == 0;
  // Reached after success and failure alike; the information has been written to info by then, so
  // the loader is no longer needed.
  loader->ExternalRelease();
  return scanned;
}

}  // namespace

// ---- Layout and row placement

int setPixmapData(const CJPEGinfo& info, int applyOrientation, int convert, CPixelMap* pixelMap, JPEGParam* param,
                  u32 width, u32 height) {
  const u32 components = info.m_components;
  if (components == 0 || info.m_width == 0 || info.m_height == 0) return 0;
  const tPlacement placement = applyOrientation ? placementOf(info.m_orientation) : tPlacement{false, false, false};
  // The caller's size refers to the upright picture, but scaleFor compares with the stored one.
  // With orientation 6, a stored 4000 by 3000 and a wanted 750 by 1000, the swap gives 1000 by
  // 750, the scale becomes 4, the decoded size 1000 by 750 and the map 750 by 1000.
  if (placement.transpose) std::swap(width, height);
  const u32 scale = scaleFor(info.m_width, info.m_height, width, height);
  const u32 decodedWidth = ceilDiv(info.m_width, scale), decodedHeight = ceilDiv(info.m_height, scale);
  const u32 mapWidth = placement.transpose ? decodedHeight : decodedWidth;
  const u32 mapHeight = placement.transpose ? decodedWidth : decodedHeight;
  // Converted images of four or more components become 24-bit RGB. Otherwise each component keeps
  // its 8 bits: one gives 8, three give 24, and an unconverted four give 32.
  const u64 bits = convert && components >= 4 ? 24 : 8ull * components;
  // Six unconverted components would need 48 bits and are refused here, before the row length is
  // calculated.
  if (bits > kLargestBits || CPixelMap::calculateRowBytes(mapWidth, u32(bits), upmAlignByte) > kLargestRowBytes) {
    return 0;
  }
  // Four components unconverted are CMYK; the other depths have one order.
  const upmSampleOrder order = bits == 32 ? upmOrderCMYK : upmOrderDefault;
  // A description too large for memory is still stored, for the spool.
  CPixelMap::initPixelMap(pixelMap, mapWidth, mapHeight, u32(bits), order, upmAlignByte, components > 1, bits <= 8);
  *param = JPEGParam{pixelMap, nullptr, placement.transpose, placement.mirror, placement.flip, nullptr};
  return 1;
}

// Called by the decoder for each row, with param as its context. The row buffer is also the
// working space for the colour transform, so its contents may change. A row index beyond the
// decoded height is refused with 0 before anything is written.
int copyJPEGBitmap(u8* row, u32 rowIndex, JPEGParam* param) {
  CPixelMap* map = param->pixelMap;
  // For a transposed map the decoded row is as long as the map is high, and there are as many rows
  // as the map is wide.
  const u32 pixels = param->transpose ? map->height : map->width;
  const u32 rows = param->transpose ? map->width : map->height;
  if (rowIndex >= rows) return 0;
  // The transform works in place. This is possible because an output pixel of 3 bytes is never
  // longer than the 3 or 4 bytes it comes from; afterwards the row is packed in the map's 24-bit
  // format.
  if (param->transform) cmsDoTransform(static_cast<cmsHTRANSFORM>(param->transform), row, row, pixels);
  if (param->spool) {
    // The placement flags are not looked at here: rows go to the file in decoded order. initialize
    // must therefore have laid out the map without the orientation before it sets a spool.
    return param->spool->setPos(u64(rowIndex) * map->rowBytes) >= 0 && param->spool->write(row, map->rowBytes) >= 0;
  }
  const u32 bytes = map->bitsPerPixel / 8;
  u8* const base = *map->pixels;
  if (param->transpose) {
    // For orientation 6, row 0 lands in the rightmost column and its first pixel at the top, which
    // is a quarter turn clockwise. For orientation 8, row 0 lands in the leftmost column and its
    // first pixel at the bottom.
    const u32 column = param->mirror ? map->width - 1 - rowIndex : rowIndex;
    for (u32 i = 0; i < pixels; ++i) {
      const u32 y = param->flip ? i : map->height - 1 - i;
      std::memcpy(base + u64(y) * map->rowBytes + u64(column) * bytes, row + u64(i) * bytes, bytes);
    }
    return 1;
  }
  u8* const target = base + u64(param->flip ? map->height - 1 - rowIndex : rowIndex) * map->rowBytes;
  if (!param->mirror) {
    std::memcpy(target, row, map->rowBytes);
    return 1;
  }
  // In a row of 100 pixels, pixel 0 goes to position 99 and pixel 99 to position 0. Whole pixels
  // move, so the order of the samples within each one is kept.
  for (u32 i = 0; i < pixels; ++i) std::memcpy(target + u64(pixels - 1 - i) * bytes, row + u64(i) * bytes, bytes);
  return 1;
}

// ---- CBaseJPEGPixmap

CBaseJPEGPixmap::CBaseJPEGPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CBaseJPEGPixmap::~CBaseJPEGPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

// Affects only the calling thread, and stays in force until it is reset. While set, initialize
// skips the memory map and goes straight to the temporary file.
void CBaseJPEGPixmap::setFailPixelMapAllocation(bool fail) { t_allowPixelMapAllocation = !fail; }

void CBaseJPEGPixmap::OnFinalRelease() {
  releasePixels();
  COrvanTarget::OnFinalRelease();
}

// Used before a new attempt as well as after a failed one, so that isReady never vouches for
// pixels of an earlier or incomplete decode.
void CBaseJPEGPixmap::releasePixels() {
  m_pixelMap.disposePixelMap();
  m_spool = nullptr;
  m_initialized = false;
}

// The accessors for pixels, layout and profile ask this first; besides answering false it reports
// the error, so they need not report it again.
bool CBaseJPEGPixmap::isReady() const {
  if (!m_initialized) uerNoError(kErrorPixmapNotReady);
  return m_initialized;
}

int CBaseJPEGPixmap::getInfo(u32* bits, u32* width, u32* height) {
  if (!isReady()) return 0;
  *bits = m_pixelMap.bitsPerPixel;
  *width = m_pixelMap.width;
  *height = m_pixelMap.height;
  return 1;
}

// The right and bottom edges are exclusive. The caller's buffer must hold bottom - top rows of
// right - left pixels in the map's own depth, as no conversion is done.
int CBaseJPEGPixmap::getPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, u32, void* out) {
  if (!isReady()) return 0;
  // Together these tests bound all four edges, because left cannot exceed right nor top exceed
  // bottom. The subtractions below therefore cannot wrap.
  if (!out || right > m_pixelMap.width || bottom > m_pixelMap.height || left > right || top > bottom) {
    uerNoError(kErrorPixmapNotReady);
    return 0;
  }
  // An empty rectangle succeeds and leaves the buffer untouched, but only after the tests above,
  // so a null buffer fails even then.
  if (left == right || top == bottom) return 1;
  u8* const buffer = static_cast<u8*>(out);
  if (m_spool) return readSpooledRect(left, top, right, bottom, buffer);
  const u32 width = right - left, height = bottom - top;
  const u32 rowBytes = u32(CPixelMap::calculateRowBytes(width, m_pixelMap.bitsPerPixel, upmAlignByte));
  return m_pixelMap.getPixelRect(buffer, m_pixelMap.bitsPerPixel, rowBytes, left, top, width, height, 0, 0, width,
                                 height);
}

// Takes its bounds as already checked by getPixelsInRect. A failure part of the way down leaves
// the rows read so far in the buffer.
int CBaseJPEGPixmap::readSpooledRect(u32 left, u32 top, u32 right, u32 bottom, u8* out) {
  const u32 bits = m_pixelMap.bitsPerPixel;
  if (bits != 8 && bits != 24 && bits != 32) return 0;
  const u64 bytes = bits / 8, rowBytes = (right - left) * bytes;
  for (u32 y = top; y < bottom; ++y, out += rowBytes) {
    // The position is the start of row y plus the pixels to the left. At 24 bits, with left 10 and
    // right 20, each row reads 30 bytes from offset 30 within that row.
    if (m_spool->setPos(u64(y) * m_pixelMap.rowBytes + left * bytes) < 0 || m_spool->read(out, rowBytes) < 0) return 0;
  }
  return 1;
}

// The caller owns the handle returned in out and must free it with ommDisposeHdl. The item lists
// in info describe places in the source, so info must come from a scan of the same data.
int CBaseJPEGPixmap::getEmbeddedProfile(void* source, tJPEGInputDataType type, const CJPEGinfo& info,
                                        unsigned char*** out) {
  *out = nullptr;
  const auto concatenate = [source, type](const CItemList& list, unsigned char*** handle) {
    if (type == kjpegInputStream) return CJPEGinfo::getItemDataHdl(static_cast<IDataStream*>(source), list, handle);
    const tJPEGMemoryBlock* block = static_cast<const tJPEGMemoryBlock*>(source);
    return CJPEGinfo::getItemDataHdl(block->data, block->size, list, handle);
  };
  // The profile kept in the JPEG's own ICC items takes precedence; the Photoshop resources are
  // gathered only when those yield nothing.
  if (concatenate(info.m_icc, out)) return 1;
  unsigned char** resources = nullptr;
  if (!concatenate(info.m_photoshop, &resources)) return 0;
  const bool found = photoshopGetICCProfile(*resources, ommGetHdlSize(resources), out);
  // The gathered resources are only a temporary block and are freed whether or not a profile was
  // found in them.
  ommDisposeHdl(resources);
  return found;
}

// Needs the layout from setPixmapData, since the file gets its full size from the row length and
// height. The product is made in 64 bits because such an image may exceed 4 GB.
int CBaseJPEGPixmap::createSpool() {
  if (comFailed(createTempFileStreamInstance(&m_spool))) return 0;
  return m_spool->setSize(u64(m_pixelMap.rowBytes) * m_pixelMap.height) >= 0;
}

// Lays out the map, finds room for the pixels in memory or else in a temporary file, then decodes
// into it. It may be called again on the same object, as createPixmapInternal does for its second
// attempt. Errors raised on the way are not displayed; only the result tells of them.
int CBaseJPEGPixmap::initialize(void* source, tJPEGInputDataType type, const CJPEGinfo& info, u32 width, u32 height,
                                int convert) {
  const CHiddenErrorsScope hidden;
  releasePixels();
  JPEGParam param{};
  if (!setPixmapData(info, 1, convert, &m_pixelMap, &param, width, height)) return 0;
  CPixelMap& map = m_pixelMap;
  if (!t_allowPixelMapAllocation || !map.newPixelMap(map.width, map.height, map.bitsPerPixel, map.sampleOrder,
                                                   map.alignment, map.isColor, map.hasColorTable)) {
    // The layout is made anew without the orientation, because spooled rows are stored as decoded.
    // The pixmap then has the stored image's proportions: the 4000 by 3000 image of orientation 6
    // stays wider than high.
    if (!setPixmapData(info, 0, convert, &map, &param, width, height) || !createSpool()) {
      releasePixels();
      return 0;
    }
    param.spool = m_spool;
  }
  m_initialized = decode(source, type, info, &param, convert);
  if (!m_initialized) releasePixels();
  return m_initialized;
}

// A profile that gives a transform is applied row by row in copyJPEGBitmap while the decoder
// leaves the colours alone. Without one, the decoder converts by itself if conversion was asked
// for. The two never both convert.
int CBaseJPEGPixmap::decode(void* source, tJPEGInputDataType type, const CJPEGinfo& info, JPEGParam* param,
                            int convert) {
  unsigned char** profile = nullptr;
  if (convert && getEmbeddedProfile(source, type, info, &profile)) {
    param->transform = transformToSRGB(profile, info.m_components);
    ommDisposeHdl(profile);
  }
  // The transform does the decoder's conversion.
  const int decoderConverts = convert && !param->transform;
  // The decoder works in the stored orientation, so the transposition of the map's sides is undone
  // before the size is passed to it.
  const u32 width = param->transpose ? m_pixelMap.height : m_pixelMap.width;
  const u32 height = param->transpose ? m_pixelMap.width : m_pixelMap.height;
  // The rows are as long as the decoder's frame makes them, the map's as
  // the scan's: they must agree.
  int result = kjpegReaderFailed;
  if (type == kjpegInputStream) {
    IDataStream* stream = static_cast<IDataStream*>(source);
    if (jpegGetFrameComponents(stream) == info.m_components) {
      result = jpegDecompress(stream, decoderConverts, copyJPEGBitmap, param, width, height);
    }
  } else {
    const tJPEGMemoryBlock* block = static_cast<const tJPEGMemoryBlock*>(source);
    if (jpegGetFrameComponentsFromPtr(block->data, block->size) == info.m_components) {
      result = jpegDecompressFromPtr(block->data, block->size, decoderConverts, copyJPEGBitmap, param, width, height);
    }
  }
  // The transform is needed only while rows arrive. The pointer is cleared because param belongs
  // to initialize and outlives this call.
  if (param->transform) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(param->transform));
  param->transform = nullptr;
  return result == 0;
}

// ---- CJPEGPixmap

ORVAN_BEGIN_INTERFACE_MAP(CJPEGPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CJPEGPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

tResultCode CJPEGPixmap::createPixmapInternal(void* source, tJPEGInputDataType type, const CJPEGinfo& info, u32 width,
                                              u32 height, IPixmap** out) {
  *out = nullptr;
  CJPEGPixmap* pixmap = new (std::nothrow) CJPEGPixmap;
  if (!pixmap) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  int initialized = pixmap->initialize(source, type, info, width, height, 1);
  // A failed attempt at a reduced size is repeated at full size, where both zeros make scaleFor
  // return 1. A failure at full size has nothing further to try, and a thread that is asked to
  // stop should not begin a second decode.
  if (!initialized && (width != 0 || height != 0) && !threadIsStopping()) {
    initialized = pixmap->initialize(source, type, info, 0, 0, 1);
  }
  if (initialized) pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  // The caller's reference comes from the interface query. This drops the one held since creation,
  // so after a failure nothing keeps the pixmap alive.
  pixmap->ExternalRelease();
  return *out ? kcomSuccess : kcomFailure;
}

tResultCode CJPEGPixmap::createPixmap(IDataStream* stream, const CJPEGinfo& info, u32 width, u32 height,
                                      IPixmap** out) {
  if (!stream) {
    *out = nullptr;
    return kcomFailure;
  }
  return createPixmapInternal(stream, kjpegInputStream, info, width, height, out);
}

tResultCode CJPEGPixmap::createPixmap(const void* data, u32 size, const CJPEGinfo& info, u32 width, u32 height,
                                      IPixmap** out) {
  if (!data) {
    *out = nullptr;
    return kcomFailure;
  }
  // The block may live on the stack because the source is used only during the call: the pixmap
  // keeps decoded pixels and no pointer to the data.
  tJPEGMemoryBlock block{static_cast<const u8*>(data), size};
  return createPixmapInternal(&block, kjpegInputMemory, info, width, height, out);
}

tResultCode CJPEGPixmap::createPixmap(IDataStream* stream, u32 width, u32 height, IPixmap** out) {
  // Scans first and then decodes from the same stream, so that the information handed on is sure
  // to match its source.
  CJPEGinfo info;
  if (!scanStream(stream, &info)) {
    *out = nullptr;
    return kcomFailure;
  }
  return createPixmap(stream, info, width, height, out);
}

tResultCode CJPEGPixmap::createPixmap(const void* data, u32 size, u32 width, u32 height, IPixmap** out) {
  CJPEGinfo info;
  if (!data || jpegGetInfo(static_cast<const u8*>(data), size, &info) != 0) {
    *out = nullptr;
    return kcomFailure;
  }
  return createPixmap(data, size, info, width, height, out);
}

tResultCode CJPEGPixmap::createPixmap(IAssetAccess* access, u32 width, u32 height, IPixmap** out) {
  CInterfacePtr<IDataStream> stream;
  // The stream itself is tested as well as the result code, so a success that delivers no stream
  // still counts as a failure.
  if (!access || comFailed(access->getDataStream(0, &stream)) || !stream) {
    *out = nullptr;
    return kcomFailure;
  }
  return createPixmap(stream, width, height, out);
}

int CJPEGPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CJPEGPixmap::setQuality(int quality) {
  // The value is only stored for getQuality; the decoding in this class does not consult it, so a
  // change has no effect on existing pixels.
  m_quality = quality;
  return 1;
}

ORVAN_IMPLEMENT_IUNKNOWN(CJPEGPixmap, IPixmap)

tResultCode CJPEGPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  // The interface methods are thin: the prologue supplies pThis, the pixmap that holds this
  // interface part, and comResultOf turns the zero or non-zero answer into a result code. The
  // other interface parts below follow the same pattern.
  ORVAN_METHOD_PROLOGUE(CJPEGPixmap, IPixmap);
  return comResultOf(pThis->getInfo(bitsPerPixel, width, height));
}

tResultCode CJPEGPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                   unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CJPEGPixmap, IPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}

tResultCode CJPEGPixmap::XIPixmap::getQuality(int* quality) {
  ORVAN_METHOD_PROLOGUE(CJPEGPixmap, IPixmap);
  return comResultOf(pThis->getQuality(quality));
}

tResultCode CJPEGPixmap::XIPixmap::setQuality(int quality) {
  ORVAN_METHOD_PROLOGUE(CJPEGPixmap, IPixmap);
  return comResultOf(pThis->setQuality(quality));
}

// ---- CJPEGColorSyncPixmap

ORVAN_BEGIN_INTERFACE_MAP(CJPEGColorSyncPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CJPEGColorSyncPixmap, IID_IColorSyncPixmap, IColorSyncPixmap)
ORVAN_INTERFACE_PART(CJPEGColorSyncPixmap, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()

CJPEGColorSyncPixmap::~CJPEGColorSyncPixmap() { disposeProfile(); }

tResultCode CJPEGColorSyncPixmap::createPixmap(IDataStream* stream, const CJPEGinfo& info, u32 width, u32 height,
                                               void** out) {
  *out = nullptr;
  if (!stream) return kcomFailure;
  CJPEGColorSyncPixmap* pixmap = new (std::nothrow) CJPEGColorSyncPixmap;
  if (!pixmap) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  tResultCode result = kcomFailure;
  // Passes 0 for convert: the pixels keep the image's own colours, and the caller does the colour
  // matching with the profile.
  if (pixmap->initialize(stream, kjpegInputStream, info, width, height, 0)) {
    if (comFailed(pixmap->ExternalQueryInterface(IID_IColorSyncPixmap, out))) {
      pixmap->ExternalQueryInterface(IID_IICCPixmap, out);
    }
    result = *out ? kcomSuccess : kcomFailure;
  } else if (!pixmap->m_profile && info.m_components != 4) {
    result = kcomNotImplemented;
  }
  pixmap->ExternalRelease();
  return result;
}

// The profile must be fetched before the base class decodes, since without one only a
// four-component image is accepted. The convert argument is ignored and the base always receives
// 0.
int CJPEGColorSyncPixmap::initialize(void* source, tJPEGInputDataType type, const CJPEGinfo& info, u32 width,
                                     u32 height, int) {
  disposeProfile();
  // The result can be ignored, because a null m_profile says the same.
  getEmbeddedProfile(source, type, info, &m_profile);
  if (!m_profile && info.m_components != 4) return 0;
  // One component is grey and four are CMYK; every other count is reported as RGB.
  m_colorSpace = info.m_components == 1 ? kColorSpaceGray : info.m_components == 4 ? kColorSpaceCMYK : kColorSpaceRGB;
  return CBaseJPEGPixmap::initialize(source, type, info, width, height, 0);
}

void CJPEGColorSyncPixmap::OnFinalRelease() {
  disposeProfile();
  CBaseJPEGPixmap::OnFinalRelease();
}

// May be called repeatedly, as it is on the final release and again in the destructor. Clearing
// the count matters because pointers handed out by getProfileDataPtr end with the handle, and a
// later release must not try to unlock it.
void CJPEGColorSyncPixmap::disposeProfile() {
  if (m_profile) ommDisposeHdl(m_profile);
  m_profile = nullptr;
  m_profileLockCount = 0;
}

// Always refuses, as does getProfile. Callers obtain the layout, colour space and profile through
// the IICCPixmap methods instead.
int CJPEGColorSyncPixmap::getColorSyncInfo(u32*, u32*, u32*, u32*) { return 0; }

int CJPEGColorSyncPixmap::getProfile(void** profile) {
  *profile = nullptr;
  return 0;
}

int CJPEGColorSyncPixmap::getInfo(u32* bits, u32* width, u32* height, tICCColorSpace* colorSpace) {
  if (!CBaseJPEGPixmap::getInfo(bits, width, height)) return 0;
  *colorSpace = m_colorSpace;
  return 1;
}

// A CMYK image without a profile succeeds with a size of 0, although getProfileData and
// getProfileDataPtr fail for it.
int CJPEGColorSyncPixmap::getProfileSize(u32* size) {
  if (!isReady()) return 0;
  *size = m_profile ? ommGetHdlSize(m_profile) : 0;
  return 1;
}

// Copies no more than length bytes. A shorter buffer receives just the beginning of the profile
// and the call still succeeds, so the size should be asked for first.
int CJPEGColorSyncPixmap::getProfileData(void* buffer, u32 length) {
  if (!isReady() || !m_profile || !buffer) return 0;
  std::memcpy(buffer, *m_profile, std::min(length, ommGetHdlSize(m_profile)));
  return 1;
}

int CJPEGColorSyncPixmap::getProfileDataPtr(const u8** data) {
  if (!isReady() || !m_profile) return 0;
  // The handle's block must stay in place while a caller holds the pointer. Only the first request
  // locks it and later ones just count: after two requests, the first release brings the count to
  // 1 and the second unlocks.
  if (m_profileLockCount++ == 0) ommSetHdlLock(m_profile, 1);
  *data = *m_profile;
  return 1;
}

int CJPEGColorSyncPixmap::releaseProfileDataPtr() {
  // A release without a matching request fails here, which keeps the count from wrapping below
  // zero. A count above zero also implies that m_profile exists.
  if (!isReady() || m_profileLockCount == 0) return 0;
  if (--m_profileLockCount == 0) ommSetHdlLock(m_profile, 0);
  return 1;
}

ORVAN_IMPLEMENT_IUNKNOWN(CJPEGColorSyncPixmap, IColorSyncPixmap)

tResultCode CJPEGColorSyncPixmap::XIColorSyncPixmap::getProfile(void** profile) {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IColorSyncPixmap);
  return comResultOf(pThis->getProfile(profile));
}

tResultCode CJPEGColorSyncPixmap::XIColorSyncPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                             unsigned* format) {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IColorSyncPixmap);
  // Leads to getColorSyncInfo and not to the class's getInfo, which serves IICCPixmap and reports
  // a colour space as its fourth value.
  return comResultOf(pThis->getColorSyncInfo(bitsPerPixel, width, height, format));
}

tResultCode CJPEGColorSyncPixmap::XIColorSyncPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                                     unsigned bottom, unsigned bufferSize,
                                                                     void* buffer) {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IColorSyncPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}

ORVAN_IMPLEMENT_IUNKNOWN(CJPEGColorSyncPixmap, IICCPixmap)

tResultCode CJPEGColorSyncPixmap::XIICCPixmap::getProfileSize(unsigned* size) {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getProfileSize(size));
}

tResultCode CJPEGColorSyncPixmap::XIICCPixmap::getProfileData(void* buffer, unsigned size) {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getProfileData(buffer, size));
}

tResultCode CJPEGColorSyncPixmap::XIICCPixmap::getProfileDataPtr(const unsigned char** data) {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getProfileDataPtr(data));
}

tResultCode CJPEGColorSyncPixmap::XIICCPixmap::releaseProfileDataPtr() {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->releaseProfileDataPtr());
}

tResultCode CJPEGColorSyncPixmap::XIICCPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                       tICCColorSpace* colorSpace) {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getInfo(bitsPerPixel, width, height, colorSpace));
}

tResultCode CJPEGColorSyncPixmap::XIICCPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                               unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CJPEGColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
