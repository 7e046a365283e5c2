// The memory pixmap (CMemoryPixmap.h): the interface parts forward to the
// pixmap's own operations, which work on its pixel map.

#include "CMemoryPixmap.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "CHeapGiveBack.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsHandOut.h"
#include "ommMemory.h"
#include "opmNativeBitmap.h"
#include "uerErrors.h"
#include "uthThumbnail.h"

namespace {

// The most source bytes that setPixmapInRect holds at once, and what it
// holds of a source it reduces row by row: a band below the size the heaps
// map on their own, so that a thumbnail's band is taken from the heap
// rather than mapped, faulted in page by page and unmapped for each
// picture.
constexpr u64 kMaxBandBytes = 52428800;
constexpr u64 kReducedBandBytes = CHeapGiveBack::kLargeBlockBytes / 2;
// The highest type that filter() lets through; a larger one is refused before the pixel map sees
// it.
constexpr u32 kMaxFilterType = upmFilterNoise;

// A band buffer of `*rows` rows of `rowBytes`, fewer rows (two thirds each
// time) while that much cannot be had. Null after error 1000 when not even
// one row can.
void* allocateBand(u64 rowBytes, u32* rows) {
  {
    // The inner block ends this scope before the error below it, so the failed attempts stay quiet
    // and only the final failure is recorded.
    CuerSilentScope silent;
    for (;;) {
      void* band = nullptr;
      // Multiplied in 64 bits so that a large product is not cut to 32 before the comparison. A
      // size above the limit is not asked for at all and counts as a failed attempt.
      const u64 size = u64(*rows) * rowBytes;
      if (size <= kommMaxPtrSize && ommNewPtr(u32(size), &band)) return band;
      // From 300 rows the attempts go on with 200, 133 and 88. Two rows become one, and when one
      // row is refused the loop ends.
      if (*rows < 2) break;
      *rows = 2 * *rows / 3;
    }
  }
  uerNoError(kcomsErrOutOfMemory);
  return nullptr;
}

// Where the JPEG encoder's blocks go: each block extends the stream to its
// own end and is written there.
struct tJPEGOutput {
  // Borrowed for the time of the encoding: no reference is taken or released here.
  IDataStream* stream;
  // The bytes written so far, which is also where the next block starts.
  u64 offset;
};

// Returns 0 on the first stream call that fails, and the offset moves only after a complete write.
// A first block of 4096 bytes sets the size to 4096 and is written at 0; a second of 1000 sets it
// to 5096 and is written at 4096.
int writeJPEGBlock(void* data, unsigned size, void* context) {
  auto* output = static_cast<tJPEGOutput*>(context);
  IDataStream* stream = output->stream;
  if (comFailed(stream->setSize(output->offset + size)) || comFailed(stream->setPos(output->offset)) ||
      comFailed(stream->write(data, size))) {
    return 0;
  }
  output->offset += size;
  return 1;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMemoryPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CMemoryPixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CMemoryPixmap, IID_IPixmapOperations, IPixmapOperations)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CMemoryPixmap, IPixmap)
ORVAN_IMPLEMENT_IUNKNOWN(CMemoryPixmap, IPixmapOperations)

CMemoryPixmap::CMemoryPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CMemoryPixmap::~CMemoryPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CMemoryPixmap::OnFinalRelease() {
  // The destructor's body does not dispose of the map, so the pixels are given back here, before
  // the base class finishes the release. An empty pixmap has nothing to dispose of.
  if (m_hasPixels) m_map.disposePixelMap();
  m_hasPixels = 0;
  COrvanTarget::OnFinalRelease();
}

// ---- Creation

CMemoryPixmap* CMemoryPixmap::create() {
  CMemoryPixmap* const pixmap = new (std::nothrow) CMemoryPixmap;
  if (!pixmap) uerNoError(kcomsErrOutOfMemory);
  return pixmap;
}

// Takes over the caller's reference in both cases, so callers must not touch the pixmap after this
// call. They read m_hasPixels while passing the arguments, when the pixmap is still theirs.
int CMemoryPixmap::handOut(CMemoryPixmap* pixmap, int made, IPixmap** out) {
  if (made) return comsHandOut(pixmap, IID_IPixmap, out);
  pixmap->ExternalRelease();
  return 0;
}

int CMemoryPixmap::newObject(IPixmap** out) {
  *out = nullptr;
  CMemoryPixmap* const pixmap = create();
  return pixmap && handOut(pixmap, 1, out);
}

int CMemoryPixmap::newObject(IPack* thumbnail, unsigned maxWidth, unsigned maxHeight, int withAlpha, IPixmap** out) {
  *out = nullptr;
  if (!thumbnail) return uerNoError(kcomsErrInvalidArgument);
  CMemoryPixmap* const pixmap = create();
  if (!pixmap) return 0;
  pixmap->m_hasPixels = uthDecompressThumbnail(thumbnail, maxWidth, maxHeight, withAlpha, &pixmap->m_map) &&
                        pixmap->normaliseThumbnailMap();
  return handOut(pixmap, pixmap->m_hasPixels, out);
}

int CMemoryPixmap::newObject(void* data, unsigned size, unsigned maxWidth, unsigned maxHeight, IPixmap** out) {
  *out = nullptr;
  if (!data) return uerNoError(kcomsErrInvalidArgument);
  CMemoryPixmap* const pixmap = create();
  if (!pixmap) return 0;
  // Byte alignment is asked of the decoder itself, so no normalising step follows as it does for a
  // thumbnail.
  pixmap->m_hasPixels = pixmap->m_map.newPixelMapFromJPEG(data, size, upmAlignByte, maxWidth, maxHeight);
  return handOut(pixmap, pixmap->m_hasPixels, out);
}

// The 2- and 4-bit maps are converted whatever their colour flag says, while an 8-bit map is
// converted only if it has both colour and a colour table. Other maps, such as 8-bit gray or
// 24-bit ones, keep their depth and only have their rows aligned. A failed conversion skips the
// alignment.
int CMemoryPixmap::normaliseThumbnailMap() {
  const u32 bits = m_map.bitsPerPixel;
  int normal = 1;
  if (bits == 2 || bits == 4) {
    normal = m_map.setPixelType(8, upmOrderDefault, 0, 0);
  } else if ((bits == 8 && m_map.isColor && m_map.hasColorTable) || (bits == 16 && m_map.isColor)) {
    normal = m_map.setPixelType(24, upmOrderDefault, 1, 0);
  }
  return normal && m_map.setAlignment(upmAlignByte);
}

// ---- IPixmap

int CMemoryPixmap::requirePixels() const { return m_hasPixels ? 1 : uerNoError(kcomsErrNoContents); }

bool CMemoryPixmap::containsRect(unsigned left, unsigned top, unsigned right, unsigned bottom) const {
  // Right and bottom are exclusive, so in a map of 100 x 50 the rectangle 0, 0, 100, 50 passes,
  // and so does the empty one at 100, 50, 100, 50. Callers rely on left <= right and top <= bottom
  // when they subtract: the unsigned differences cannot wrap.
  return left <= right && top <= bottom && right <= m_map.width && bottom <= m_map.height;
}

int CMemoryPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  // On failure the three results are left as they were.
  if (!requirePixels()) return 0;
  *bitsPerPixel = m_map.bitsPerPixel;
  *width = m_map.width;
  *height = m_map.height;
  return 1;
}

int CMemoryPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                   void* buffer) {
  if (!requirePixels()) return 0;
  if (!buffer || !containsRect(left, top, right, bottom)) return uerNoError(kcomsErrInvalidArgument);
  // Rows are as long as the rectangle is wide, not as the map is, and have the map's own depth,
  // which a caller learns from getInfo.
  const u64 rowBytes = pixmapRowBytes(right - left, m_map.bitsPerPixel);
  // Compared in 64 bits. Once this passes with at least one row, rowBytes is no larger than
  // bufferSize, so the cast to u32 further down loses nothing.
  if (rowBytes * (bottom - top) > bufferSize) return uerNoError(kcomsErrInvalidArgument);
  // An empty rectangle succeeds only after the checks above: a null buffer or a rectangle outside
  // the map still fails.
  if (right == left || bottom == top) return 1;
  return m_map.getPixelRect(buffer, m_map.bitsPerPixel, u32(rowBytes), left, top, right - left, bottom - top, 0, 0,
                            right - left, bottom - top);
}

// ---- IPixmapOperations

int CMemoryPixmap::setInfo(unsigned bitsPerPixel, unsigned width, unsigned height) {
  // On a pixmap with pixels this converts and scales what is there; only an empty one gets a new
  // map.
  if (m_hasPixels) return m_map.scale(bitsPerPixel, upmOrderDefault, width, height);
  // Just these three depths make a colour map; a new map of 8 or 16 bits is made without the
  // colour flag.
  const int isColor = bitsPerPixel == 24 || bitsPerPixel == 32 || bitsPerPixel == 40;
  m_hasPixels = m_map.newPixelMap(width, height, bitsPerPixel, upmOrderDefault, upmAlignByte, isColor, 0);
  return m_hasPixels ? 1 : uerNoError(kcomsErrCannotCreate);
}

int CMemoryPixmap::setPixmapInRect(IPixmap* source, unsigned left, unsigned top, unsigned right, unsigned bottom) {
  if (!requirePixels()) return 0;
  if (!source || !containsRect(left, top, right, bottom)) return 0;
  unsigned bits = 0, width = 0, height = 0;
  if (comFailed(source->getInfo(&bits, &width, &height))) return 0;
  // A source without width or height must leave here, because rowBytes and height are divisors
  // below.
  if (right == left || bottom == top || width == 0 || height == 0) return 1;

  const u64 rowBytes = pixmapRowBytes(width, bits);
  // The pixel map takes the row length as a u32, so a longer row could not be passed on intact.
  if (rowBytes > 0xFFFFFFFFu) return uerNoError(kcomsErrInvalidArgument);
  // A reduction that averages rows in order (a thumbnail's) and a copy at
  // the source's own size, row for row, read the source in small bands;
  // any other copy takes bands as large as it may, as its resampling
  // across a band's edge would differ from the whole picture's.
  const bool inOrder = m_map.reducesRowsInOrder(bits, width, height, right - left, bottom - top);
  // In this case each band's share of the rectangle is exactly its own number of rows, so small
  // bands cause no resampling at their edges.
  const bool rowForRow = right - left == width && bottom - top == height;
  // At least one row, even if it exceeds the budget, and never more than the source has. With rows
  // of 16000 bytes the large budget gives 3276 rows, or 1000 if the source is only 1000 high, and
  // the small one of 64 KiB gives 4.
  u32 bandRows = u32(std::min<u64>(
      std::max<u64>((inOrder || rowForRow ? kReducedBandBytes : kMaxBandBytes) / rowBytes, 1), height));
  void* const band = allocateBand(rowBytes, &bandRows);
  if (!band) return 0;
  if (inOrder) {
    // Here the pixel map drives the reading: it asks for source rows [y0, y1) through the
    // callback, and a failed read is reported to it as false. The band must outlive the call, so
    // it is freed only afterwards.
    const int reduced = m_map.reducePixelRect(
        width, height, bandRows, band,
        [&](u32 y0, u32 y1, void* rows) {
          return !comFailed(source->getPixelsInRect(0, y0, width, y1, unsigned(rowBytes * (y1 - y0)), rows));
        },
        left, top, right - left, bottom - top);
    ommDisposePtr(band);
    return reduced;
  }
  int painted = 1;
  // Each band of source rows [y0, y1) fills the rectangle's rows up to
  // top + rectangle height x y1 / height, so that together they cover it.
  u32 dstTop = top;
  for (u32 y0 = 0; painted && y0 < height; y0 += bandRows) {
    const u32 y1 = std::min(y0 + bandRows, height);
    // With 10 source rows in bands of 4 and a rectangle 5 rows high, the bands end at rectangle
    // rows 2, 4 and 5. The product is formed in 64 bits because both heights can be large.
    const u32 dstBottom = u32(top + u64(bottom - top) * y1 / height);
    const u64 bandBytes = rowBytes * (y1 - y0);
    painted = !comFailed(source->getPixelsInRect(0, y0, width, y1, unsigned(bandBytes), band));
    // When the picture shrinks, a band's share can round down to no rows. It is then read but not
    // painted, and dstTop stays for the next band: three source rows in bands of one, put into a
    // single row, paint only the third.
    if (painted && dstBottom > dstTop) {
      painted =
          m_map.setPixelRect(band, width, y1 - y0, bits, u32(rowBytes), left, dstTop, right - left, dstBottom - dstTop);
      dstTop = dstBottom;
    }
  }
  ommDisposePtr(band);
  return painted;
}

// As in rotate, flip and compressToPack, the && keeps an empty map from being worked on once
// requirePixels has recorded its error.
int CMemoryPixmap::optimize() { return requirePixels() && m_map.optimizePixelMap(); }

int CMemoryPixmap::rotate(int quarterTurns) { return requirePixels() && m_map.rotatePixelMap(quarterTurns); }

int CMemoryPixmap::setPixelsInRect(unsigned bufferBits, unsigned bufferWidth, unsigned bufferHeight,
                                   unsigned bufferSize, void* buffer, unsigned left, unsigned top, unsigned right,
                                   unsigned bottom) {
  if (!requirePixels()) return 0;
  const u64 rowBytes = pixmapRowBytes(bufferWidth, bufferBits);
  // The order matters: with rowBytes held to 32 bits first, its product with the 32-bit height
  // cannot overflow 64 bits. The buffer's dimensions need not match the rectangle's, since both
  // are passed on.
  if (!buffer || !containsRect(left, top, right, bottom) || rowBytes > 0xFFFFFFFFu ||
      rowBytes * bufferHeight > bufferSize) {
    return uerNoError(kcomsErrInvalidArgument);
  }
  return m_map.setPixelRect(buffer, bufferWidth, bufferHeight, bufferBits, u32(rowBytes), left, top, right - left,
                            bottom - top);
}

int CMemoryPixmap::compressToPack(IPack** thumbnail) {
  *thumbnail = nullptr;
  // Only the low byte counts, so a quality of 256 is passed on as 0.
  return requirePixels() && uthCompressThumbnail(&m_map, m_quality & 0xFF, thumbnail);
}

int CMemoryPixmap::compressToJPEG(double quality, IDataStream* stream) {
  if (!requirePixels()) return 0;
  if (!stream) return uerNoError(kcomsErrInvalidArgument);
  if (!(quality < 1.0)) quality = 1.0;  // also not a number
  if (quality < 0.0) quality = 0.0;
  // What the stream held is discarded; every block sets the size anew.
  if (comFailed(stream->setSize(1)) || comFailed(stream->setPos(0))) return 0;
  tJPEGOutput output = {stream, 0};
  // Truncation can cost a step: 0.29 x 100 comes out just below 29 as a double and is encoded as
  // 28.
  return m_map.pixelMapToJPEGStream(int(std::trunc(quality * 100)), writeJPEGBlock, &output);
}

int CMemoryPixmap::measurePixmap(int* mean, int* deviation) {
  *mean = 0;
  *deviation = 0;
  // A pixmap without pixels is no error here, unlike in the other operations that use the map, and
  // the result is 1 in every case.
  if (m_hasPixels) m_map.measurePixelMap(mean, deviation);
  return 1;
}

int CMemoryPixmap::flip(int horizontal, int vertical) {
  return requirePixels() && m_map.flipPixelMap(horizontal, vertical);
}

int CMemoryPixmap::filter(const tIPixmapFilterParams& params) {
  // Tested before the pixels, so a bad type on an empty pixmap gives the argument error and not
  // the one for missing contents.
  if (params.type > kMaxFilterType) return uerNoError(kcomsErrInvalidArgument);
  if (!requirePixels()) return 0;
  const sUpmFilterParams mapParams = {params.type, params.radius, params.amount};
  return m_map.filterPixelMap(&mapParams);
}

// ---- Interface parts

tResultCode CMemoryPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  // The prologue supplies pThis, the pixmap this part belongs to, and comResultOf turns the 1 or 0
  // of its method into a result code. The other forwarding methods work the same way.
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmap);
  return comResultOf(pThis->getInfo(bitsPerPixel, width, height));
}

tResultCode CMemoryPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                     unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}

tResultCode CMemoryPixmap::XIPixmap::getQuality(int* quality) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmap);
  *quality = pThis->m_quality;
  return kcomSuccess;
}

tResultCode CMemoryPixmap::XIPixmap::setQuality(int quality) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmap);
  // Stored as given, without a range check and without needing pixels. It affects compressToPack
  // only; compressToJPEG is given its own quality.
  pThis->m_quality = quality;
  return kcomSuccess;
}

tResultCode CMemoryPixmap::XIPixmapOperations::setInfo(unsigned bitsPerPixel, unsigned width, unsigned height) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->setInfo(bitsPerPixel, width, height));
}

tResultCode CMemoryPixmap::XIPixmapOperations::setPixmapInRect(IPixmap* source, unsigned left, unsigned top,
                                                               unsigned right, unsigned bottom) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->setPixmapInRect(source, left, top, right, bottom));
}

tResultCode CMemoryPixmap::XIPixmapOperations::optimize() {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->optimize());
}

tResultCode CMemoryPixmap::XIPixmapOperations::rotate(int quarterTurns) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->rotate(quarterTurns));
}

tResultCode CMemoryPixmap::XIPixmapOperations::setPixelsInRect(unsigned bufferBits, unsigned bufferWidth,
                                                               unsigned bufferHeight, unsigned bufferSize, void* buffer,
                                                               unsigned left, unsigned top, unsigned right,
                                                               unsigned bottom) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(
      pThis->setPixelsInRect(bufferBits, bufferWidth, bufferHeight, bufferSize, buffer, left, top, right, bottom));
}

tResultCode CMemoryPixmap::XIPixmapOperations::convertToNativeBitmap(void** bitmap) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  // Goes to the map without requirePixels, so for an empty pixmap the conversion itself decides
  // the result.
  return comResultOf(opmConvertToNativeBitmap(&pThis->m_map, bitmap));
}

tResultCode CMemoryPixmap::XIPixmapOperations::compressToPack(IPack** thumbnail) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->compressToPack(thumbnail));
}

tResultCode CMemoryPixmap::XIPixmapOperations::compressToJPEG(double quality, IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->compressToJPEG(quality, stream));
}

tResultCode CMemoryPixmap::XIPixmapOperations::measurePixmap(int* mean, int* deviation) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->measurePixmap(mean, deviation));
}

tResultCode CMemoryPixmap::XIPixmapOperations::flip(int horizontal, int vertical) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->flip(horizontal, vertical));
}

tResultCode CMemoryPixmap::XIPixmapOperations::filter(const tIPixmapFilterParams& params) {
  ORVAN_METHOD_PROLOGUE(CMemoryPixmap, IPixmapOperations);
  return comResultOf(pThis->filter(params));
}
