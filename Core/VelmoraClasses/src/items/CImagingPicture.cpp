// The pixels of an imaging pixmap (CImagingPicture.h). Every size taken
// from a preview is checked before it becomes a buffer size: previews come
// from filters that decode untrusted files.

#include "items/CImagingPicture.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "CInterfacePtr.h"
#include "comsComponentsFactory.h"
#include "items/ImagingColorTransform.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"
#include "upmColorConversion.h"

namespace {

// Colour-space codes (tICCColorSpace) of the pictures.
constexpr tICCColorSpace kLab = 2;
constexpr tICCColorSpace kRGB = 6;
constexpr tICCColorSpace kGray = 7;
constexpr tICCColorSpace kCMYK = 10;
constexpr tICCColorSpace kOneBit = 14;
constexpr tICCColorSpace kRGBA = 15;
constexpr tICCColorSpace kGrayA = 16;
constexpr tICCColorSpace kLabSigned = 17;
constexpr tICCColorSpace kLabA = 18;
constexpr tICCColorSpace kCMYKA = 19;
constexpr tICCColorSpace kLabASigned = 20;

// The colour space of a plain IPixmap of `bits` bits; 0 for a depth that is
// refused.
tICCColorSpace colorSpaceOfDepth(unsigned bits) {
  switch (bits) {
    case 1:
      return kOneBit;
    case 8:
      return kGray;
    case 16:
      return kGrayA;
    case 24:
      return kRGB;
    case 32:
      return kRGBA;
    default:
      // None of the codes above is 0, so load can test the result as a boolean and refuse the
      // depth in the same condition that catches a failed getInfo.
      return 0;
  }
}

// The map's sample order for the picture; the plain order of the depth
// where the colour space has none of its own at that depth.
upmSampleOrder sampleOrderOf(tICCColorSpace colorSpace, unsigned bits) {
  // Signed and unsigned Lab share a sample order here, so the map cannot tell them apart. Only
  // m_colorSpace can, which is why copyConverted consults it.
  if (colorSpace == kCMYK && bits == 32) return upmOrderCMYK;
  if ((colorSpace == kLab || colorSpace == kLabSigned) && bits == 24) return upmOrderLab;
  if ((colorSpace == kLabA || colorSpace == kLabASigned) && bits == 32) return upmOrder32Alt;
  return upmOrderDefault;
}

// Gray of a plain pixmap (0 white) turned into the picture's (0 black).
void invertGray(u8* pixels, u64 size, tICCColorSpace colorSpace) {
  // In gray with alpha the step of 2 keeps `at` on the gray byte: the pair 40, 200 becomes 215,
  // 200, with the alpha untouched.
  const u64 step = colorSpace == kGrayA ? 2 : 1;
  for (u64 at = 0; at < size; at += step) pixels[at] = u8(255 - pixels[at]);
}

void storeBGRA(u8* out, u8 red, u8 green, u8 blue, u8 alpha) {
  out[0] = blue;
  out[1] = green;
  out[2] = red;
  out[3] = alpha;
}

// One pixel through the colour converter: CMYK (4 bytes) or Lab (3 bytes,
// a and b offset by 128 as the converter takes them).
void storeConverted(u8* out, int model, const u8* in, u8 alpha) {
  // The converter writes plain chars, which may be signed, so each is cast back to u8 before
  // storing. Alpha takes no part in the conversion and is passed straight through.
  char rgb[3] = {};
  colorConvertPixelToRGB(model, reinterpret_cast<const char*>(in), rgb);
  storeBGRA(out, u8(rgb[0]), u8(rgb[1]), u8(rgb[2]), alpha);
}

}  // namespace

// Returns the object to its initial state, so that loaded() and spooled() are both false. Dropping
// m_spool lets go of the temporary file, and an empty m_profile is how the other methods recognise
// a picture without a profile.
void CImagingPicture::clear() {
  m_map.disposePixelMap();
  m_loaded = false;
  m_colorSpace = 0;
  m_profile.clear();
  m_spool = nullptr;
}

// Runs in a fixed order: description, pixels or spool file, profile, completion. The old picture
// is cleared first, so each early return leaves nothing loaded.
int CImagingPicture::load(IICCPixmap* icc, IPixmap* plain) {
  clear();
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  if (icc) {
    if (comFailed(icc->getInfo(&bits, &width, &height, &colorSpace))) return 0;
  } else if (!plain || comFailed(plain->getInfo(&bits, &width, &height)) || !(colorSpace = colorSpaceOfDepth(bits))) {
    return 0;
  }
  // Only a description the map takes is worth spooling when its pixels
  // cannot be had.
  if (!CPixelMap::initPixelMap(&m_map, width, height, bits, sampleOrderOf(colorSpace, bits), upmAlignByte, bits > 16,
                               0))
    return 0;
  // Must be set before any row is read, because readRows looks at m_colorSpace to decide whether
  // gray has to be inverted.
  m_colorSpace = colorSpace;
  bool allocated;
  {
    // Memory running out here is not a failure yet: the spool takes over.
    CuerSilentScope silent;
    allocated = allocatePixels();
  }
  // Only a failed allocation leads to the spool; a failed read into allocated pixels ends the
  // load. The last argument, !icc, asks for gray inversion, which applies to plain pixmaps alone.
  const bool read = allocated ? readPixels(icc, plain, !icc) : spool(icc, plain, !icc);
  if (!read) {
    clear();
    return 0;
  }
  // The profile has to be fetched now, even for a spooled picture, since the caller releases the
  // preview before finishLoad. It also has to precede complete, which converts with it.
  if (icc) readProfile(icc);
  // A spooled picture has no pixels to convert yet, so finishLoad calls complete for it.
  if (!m_spool) complete();
  return 1;
}

int CImagingPicture::finishLoad() {
  if (!m_spool) return m_loaded;
  // The local takes over the reference, so spooled() is false on every way out and the stream is
  // released when the function returns.
  const CInterfacePtr<IDataStream> stream = m_spool;
  m_spool = nullptr;
  const u64 size = u64(m_map.rowBytes) * m_map.height;
  // This allocation has no fallback left, so unlike the attempt in load it is not silenced. The
  // rewind is needed because spool left the stream positioned after the last row.
  if (!allocatePixels() || comFailed(stream->setPos(0))) {
    clear();
    return 0;
  }
  u8* const pixels = m_map.lockPixels();
  // No pixel pointer is acceptable only for an empty picture, which has nothing to read.
  const bool read = pixels ? !comFailed(stream->read(pixels, size)) : size == 0;
  m_map.unlockPixels();
  if (!read) {
    clear();
    return 0;
  }
  complete();
  return 1;
}

// Uses the description already held in the map, so initPixelMap must have succeeded first. load
// and finishLoad both rely on this to get the same layout.
int CImagingPicture::allocatePixels() {
  return m_map.newPixelMap(m_map.width, m_map.height, m_map.bitsPerPixel, m_map.sampleOrder, m_map.alignment,
                           m_map.isColor, 0);
}

void CImagingPicture::complete() {
  m_loaded = true;
  // Other colour spaces keep their profile, and copyTo applies it each time a display copy is
  // made.
  if (m_colorSpace == kRGB && !m_profile.empty()) convertToSRGB();
}

int CImagingPicture::readRows(IICCPixmap* icc, IPixmap* plain, unsigned top, unsigned bottom, u64 size, u8* out,
                              bool invert) const {
  const unsigned width = m_map.width;
  // The size is narrowed to unsigned here, so callers first make sure their total fits 32 bits.
  const tResultCode read = icc ? icc->getPixelsInRect(0, top, width, bottom, unsigned(size), out)
                               : plain->getPixelsInRect(0, top, width, bottom, unsigned(size), out);
  if (comFailed(read)) return 0;
  if (invert && (m_colorSpace == kGray || m_colorSpace == kGrayA)) invertGray(out, size, m_colorSpace);
  return 1;
}

int CImagingPicture::readPixels(IICCPixmap* icc, IPixmap* plain, bool invert) {
  // Widening before the multiplication matters: 70000 row bytes times 70000 rows is 4900000000,
  // which would wrap to 605032704 in 32 bits and slip past the check below.
  const u64 size = u64(m_map.rowBytes) * m_map.height;
  if (size > UINT32_MAX) return 0;
  u8* const pixels = m_map.lockPixels();
  if (!pixels) return size == 0;
  const int read = readRows(icc, plain, 0, m_map.height, size, pixels, invert);
  m_map.unlockPixels();
  return read;
}

// The file is the stream's own: released, it goes. Memory is short here,
// so the row buffer is asked for without throwing.
int CImagingPicture::spool(IICCPixmap* icc, IPixmap* plain, bool invert) {
  // Needs memory for just one row at a time. A 24-bit picture of 3000 x 2000 takes a 9000-byte row
  // buffer and an 18000000-byte file.
  const u64 rowSize = m_map.rowBytes, size = rowSize * m_map.height;
  // Byte-aligned rows are packed: the file's rows are the map's.
  assert(rowSize == pixmapRowBytes(m_map.width, m_map.bitsPerPixel));
  if (size > UINT32_MAX) return 0;
  CInterfacePtr<IDataStream> stream;
  if (comFailed(createTempFileStreamInstance(&stream))) return 0;
  // A length the file cannot take ends the spool before any row is requested from the preview.
  if (comFailed(stream->setSize(size))) return 0;
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[rowSize]);
  if (!row) return uerNoError(kOutOfMemory);
  for (unsigned y = 0; y < m_map.height; ++y)
    if (!readRows(icc, plain, y, y + 1, rowSize, row.get(), invert) || comFailed(stream->write(row.get(), rowSize)))
      return 0;
  // Set only once every row is written. On an earlier return the local stream is released with its
  // partial file, and m_spool stays empty.
  m_spool = stream;
  return 1;
}

// A profile that cannot be read leaves the picture without one, silently.
void CImagingPicture::readProfile(IICCPixmap* icc) {
  CuerSilentScope silent;
  unsigned size = 0;
  if (comFailed(icc->getProfileSize(&size)) || size == 0) return;
  m_profile.resize(size);
  // A failed read may leave the buffer partly filled, so it is emptied rather than applied as a
  // profile.
  if (comFailed(icc->getProfileData(m_profile.data(), size))) m_profile.clear();
}

// Converts in place, which works because source and target are both three bytes per pixel. On
// success the profile is dropped, so copyTo does not apply it a second time; otherwise it stays
// for copyTo to use.
void CImagingPicture::convertToSRGB() {
  const u64 count = u64(m_map.width) * m_map.height;
  if (m_map.bitsPerPixel != 24 || count > UINT32_MAX) return;
  u8* const pixels = m_map.lockPixels();
  if (pixels && applyProfileToRGB8(pixels, m_colorSpace, 24, m_profile, pixels, kImagingOutputRGB8, u32(count)))
    m_profile.clear();
  m_map.unlockPixels();
}

int CImagingPicture::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                             tICCColorSpace* colorSpace) const {
  // A spooled picture also fails here until finishLoad has completed it. Null output pointers are
  // simply skipped.
  if (!m_loaded) return 0;
  if (bitsPerPixel) *bitsPerPixel = m_map.bitsPerPixel;
  if (width) *width = m_map.width;
  if (height) *height = m_map.height;
  if (colorSpace) *colorSpace = m_colorSpace;
  return 1;
}

int CImagingPicture::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                     unsigned bufferSize, void* buffer) const {
  if (!m_loaded) return uerNoError(kNoPicture);
  // right and bottom are exclusive, so left == right or top == bottom passes as an empty
  // rectangle.
  if (right > m_map.width || bottom > m_map.height || left > right || top > bottom) return uerNoError(kNotAllowed);
  const unsigned bits = m_map.bitsPerPixel;
  const u64 rowSize = pixmapRowBytes(right - left, bits);
  if (rowSize * (bottom - top) > bufferSize) return uerNoError(kNotAllowed);
  // Tested before the buffer pointer, so an empty rectangle succeeds even with a null buffer.
  if (rowSize == 0 || top == bottom) return 1;
  if (!buffer) return uerNoError(kNotAllowed);
  const u8* const pixels = const_cast<CPixelMap&>(m_map).lockPixels();
  u8* out = static_cast<u8*>(buffer);
  for (unsigned y = top; y < bottom; ++y, out += rowSize) {
    const u8* const row = pixels + u64(y) * m_map.rowBytes;
    if (bits % 8 == 0) {
      std::memcpy(out, row + u64(left) * (bits / 8), rowSize);
      continue;
    }
    // Pixels below a byte are repacked from the rectangle's first bit.
    std::memset(out, 0, rowSize);
    // Only set bits are written, which is why the output row is zeroed first and its padding stays
    // 0. With 1-bit pixels, left 3 and right 13, ten bits fill two bytes: source bit 3 lands on
    // 0x80 of the first, and source bit 8 becomes output bit 5, mask 0x04.
    const u64 firstBit = u64(left) * bits, bitCount = u64(right - left) * bits;
    for (u64 bit = 0; bit < bitCount; ++bit)
      if (row[(firstBit + bit) / 8] & (0x80 >> ((firstBit + bit) % 8))) out[bit / 8] |= u8(0x80 >> (bit % 8));
  }
  const_cast<CPixelMap&>(m_map).unlockPixels();
  return 1;
}

int CImagingPicture::getProfileData(void* buffer, unsigned size) const {
  if (m_profile.empty() || !buffer) return 0;
  // A shorter buffer receives the start of the profile and the call still succeeds; a longer one
  // keeps its remaining bytes unchanged.
  std::memcpy(buffer, m_profile.data(), size < m_profile.size() ? size : m_profile.size());
  return 1;
}

int CImagingPicture::copyTo(void* buffer, unsigned bufferSize) const {
  // The size is checked before anything is written. A null buffer fails even for an empty picture.
  if (!m_loaded || !buffer || bufferSize < displayBytes()) return 0;
  const u64 count = u64(m_map.width) * m_map.height;
  if (count == 0) return 1;
  u8* const out = static_cast<u8*>(buffer);
  const u8* const pixels = const_cast<CPixelMap&>(m_map).lockPixels();
  // The profile transform is tried first. If it fails, copyConverted rewrites the whole buffer
  // from the stored pixels, so nothing the transform left behind remains.
  if (!m_profile.empty() && count <= UINT32_MAX &&
      applyProfileToRGB8(pixels, m_colorSpace, m_map.bitsPerPixel, m_profile, out, kImagingOutputBGRA8, u32(count)))
    setAlphaAfterTransform(out);
  else
    copyConverted(out);
  const_cast<CPixelMap&>(m_map).unlockPixels();
  return 1;
}

// Overwrites only the fourth byte of each output pixel, after the transform has filled in the
// colours. It locks the pixels again inside copyTo's own lock, so each unlock has to stay paired
// with its lock.
void CImagingPicture::setAlphaAfterTransform(u8* out) const {
  const u8* const pixels = const_cast<CPixelMap&>(m_map).lockPixels();
  const u32 stride = m_map.bitsPerPixel / 8;
  // Alpha is the last byte of a pixel, and is used only when the depth really has room for it. A
  // gray-with-alpha picture at 8 bits, for instance, is given 255.
  const bool hasAlpha = (m_colorSpace == kRGBA || m_colorSpace == kLabA || m_colorSpace == kLabASigned) ? stride == 4
                        : m_colorSpace == kGrayA                                                 ? stride == 2
                        : m_colorSpace == kCMYKA                                                 ? stride == 5
                                                                                                 : false;
  for (u32 y = 0; y < m_map.height; ++y) {
    const u8* in = pixels + u64(y) * m_map.rowBytes;
    for (u32 x = 0; x < m_map.width; ++x, in += stride, out += 4) out[3] = hasAlpha ? in[stride - 1] : 255;
  }
  const_cast<CPixelMap&>(m_map).unlockPixels();
}

void CImagingPicture::copyConverted(u8* out) const {
  const u8* const pixels = const_cast<CPixelMap&>(m_map).lockPixels();
  const unsigned bits = m_map.bitsPerPixel;
  // For 1-bit pictures the stride is 0 and `in` stays at the row start, so that branch picks its
  // bit from `row` instead.
  const u32 stride = bits / 8;
  const bool lab = m_colorSpace == kLab || m_colorSpace == kLabSigned || m_colorSpace == kLabA ||
                   m_colorSpace == kLabASigned;
  const bool signedLab = m_colorSpace == kLabSigned || m_colorSpace == kLabASigned;
  const bool labAlpha = m_colorSpace == kLabA || m_colorSpace == kLabASigned;
  for (u32 y = 0; y < m_map.height; ++y) {
    const u8* const row = pixels + u64(y) * m_map.rowBytes;
    for (u32 x = 0; x < m_map.width; ++x, out += 4) {
      const u8* const in = row + u64(x) * stride;
      if (bits == 1) {
        // A set bit is black, and the leftmost pixel is the highest bit: x = 10 tests row[1]
        // against 0x20.
        const u8 level = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
        storeBGRA(out, level, level, level, 255);
      } else if (bits == 8 || bits == 16) {
        // These depths are shown as gray whatever the colour space says, with the second byte of a
        // 16-bit pixel as alpha.
        storeBGRA(out, in[0], in[0], in[0], bits == 16 ? in[1] : 255);
      } else if (bits == 40) {
        storeConverted(out, kupmModelCMYK, in, in[4]);
      } else if ((bits == 24 || bits == 32) && m_colorSpace == kCMYK) {
        // A 24-bit CMYK picture has no black channel to read.
        const u8 cmyk[4] = {in[0], in[1], in[2], bits == 32 ? in[3] : u8(0)};
        // The fourth byte of 32-bit CMYK is black ink, not alpha, so the pixel is opaque.
        storeConverted(out, kupmModelCMYK, cmyk, 255);
      } else if ((bits == 24 || bits == 32) && lab) {
        // Adding 128 modulo 256 turns a signed a or b into the offset form: -10 is stored as 246,
        // and 246 + 128 wraps to 118, which is -10 + 128.
        const u8 offset = signedLab ? 128 : 0;
        const u8 labPixel[3] = {in[0], u8(in[1] + offset), u8(in[2] + offset)};
        storeConverted(out, kupmModelLab, labPixel, labAlpha && bits == 32 ? in[3] : 255);
      } else if (bits == 24 || bits == 32) {
        storeBGRA(out, in[0], in[1], in[2], bits == 32 ? in[3] : 255);
      } else {
        // Remaining depths become opaque black, so every pixel of the buffer is written.
        storeBGRA(out, 0, 0, 0, 255);
      }
    }
  }
  const_cast<CPixelMap&>(m_map).unlockPixels();
}

int CImagingPicture::scale(unsigned width, unsigned height) {
  // Passing the current depth and sample order changes only the dimensions, so m_colorSpace stays
  // valid.
  return m_loaded && m_map.scale(m_map.bitsPerPixel, m_map.sampleOrder, width, height);
}

int CImagingPicture::flip(int direction) { return m_loaded && m_map.flipPixelMap(direction == 0, direction == 1); }

int CImagingPicture::rotate(int quarterTurns) { return m_loaded && m_map.rotatePixelMap(quarterTurns); }

int CImagingPicture::crop(unsigned left, unsigned top, unsigned right, unsigned bottom) {
  return m_loaded && m_map.cropPixelMap(left, top, right, bottom);
}

// The common first step of the adjustments. A null buffer or a zero size selects editing in place,
// which needs no size check; otherwise a 100 x 50 picture requires 20000 bytes.
int CImagingPicture::prepareAdjustment(void* buffer, unsigned bufferSize, bool* toBuffer) {
  if (!m_loaded) return 0;
  if (m_map.bitsPerPixel < 8) {
    // This changes the stored picture even when the result goes to a buffer, or when that buffer
    // is then refused as too small. m_colorSpace has to follow, since it describes the new
    // samples.
    if (!m_map.scale(8, upmOrderByte, m_map.width, m_map.height)) return 0;
    m_colorSpace = kGray;
  }
  *toBuffer = buffer && bufferSize;
  return !*toBuffer || bufferSize >= displayBytes();
}

int CImagingPicture::adjustColors(const double* adjustments, void* buffer, unsigned bufferSize) {
  bool toBuffer = false;
  // Null adjustments are rejected before prepareAdjustment, so they cannot cause a 1-bit picture
  // to be turned into gray.
  if (!adjustments || !prepareAdjustment(buffer, bufferSize, &toBuffer)) return 0;
  return toBuffer ? m_map.adjustColors(adjustments, buffer, upmOrderBGRA)
                  : m_map.adjustColors(adjustments, nullptr, upmOrderARGB);
}

int CImagingPicture::adjustGamma(double gamma, int option, void* buffer, unsigned bufferSize) {
  bool toBuffer = false;
  if (!prepareAdjustment(buffer, bufferSize, &toBuffer)) return 0;
  return toBuffer ? m_map.adjustGamma(gamma, option, buffer, upmOrderBGRA)
                  : m_map.adjustGamma(gamma, option, nullptr, upmOrderARGB);
}

int CImagingPicture::adjustBrightnessContrast(double brightness, double contrast, int option, void* buffer,
                                              unsigned bufferSize) {
  bool toBuffer = false;
  if (!prepareAdjustment(buffer, bufferSize, &toBuffer)) return 0;
  return toBuffer ? m_map.adjustBrightnessContrast(brightness, contrast, option, buffer, upmOrderBGRA)
                  : m_map.adjustBrightnessContrast(brightness, contrast, option, nullptr, upmOrderARGB);
}

int CImagingPicture::filter(upmFilterType type, double first, double second, void* buffer, unsigned bufferSize) {
  bool toBuffer = false;
  if (!prepareAdjustment(buffer, bufferSize, &toBuffer)) return 0;
  const sUpmFilterParams params = {type, first, second};
  return toBuffer ? m_map.filterPixelMapToBuffer(&params, buffer, upmOrderBGRA) : m_map.filterPixelMap(&params);
}
