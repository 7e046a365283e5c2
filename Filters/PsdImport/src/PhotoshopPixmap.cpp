// The pixmaps of a Photoshop document's merged image (PhotoshopPixmap.h):
// the row-start table, the channel rows and their reduction to bytes, the
// matte, and the conversions of the IPixmap form.
//
// Reads its fields through the bounded reader (CByteReader.h). Relies on
// PackBits decoding and the HDR toning of the Photoshop image resources, on
// the base library's CMYK and Lab converter, on Little CMS for embedded
// profiles and on the layer records for the pages.

#include "PhotoshopPixmap.h"

#include <lcms2.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "MacResMgr.h"
#include "ModuleIdentity.h"
#include "PackBits.h"
#include "PhotoshopLayers.h"
#include "PhotoshopResources.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upmColorConversion.h"

namespace {

constexpr int kErrorOutOfMemory = 1000;
constexpr u32 kColorTableSize = 768;
constexpr u32 kHDRToningSize = 74;
// Row sizes are read from the table this many at a time.
constexpr u32 kRowSizesPerRead = 4096;

// Codes that CPSColorSyncPixmap reports for its pixels. The names ending in A stand for the same
// colours followed by one transparency byte.
constexpr tICCColorSpace kSpaceNone = 0, kSpaceLab = 2, kSpaceRGB = 6, kSpaceGray = 7, kSpaceCMYK = 10,
                         kSpaceRGBA = 15, kSpaceGrayA = 16, kSpaceLabA = 18, kSpaceCMYKA = 19;

// Cuts off the fraction instead of rounding: 254.9 gives 254.
u8 clampByte(double value) { return value <= 0 ? 0 : value >= 255 ? 255 : u8(value); }

// Duotone documents are handled as plain grey, from their single colour channel. Bitmap mode is
// not counted here, as its rows stay bits.
bool isGrayMode(u16 mode) { return mode == kpsdModeGrayscale || mode == kpsdModeDuotone; }

// (255 v - 255 (255 - a)) / a: the colour before the file composited it on
// white.
u8 withoutMatte(u8 value, u8 alpha) {
  // With alpha 128 a stored 200 becomes (51000 - 32385) / 128 = 145. A stored 100 is darker than
  // any blend with white allows and gives -53, hence the clamp. Alpha 255 returns the value as it
  // is. The caller must keep alpha 0 out, since it is the divisor.
  const int v = (255 * int(value) - 255 * (255 - int(alpha))) / int(alpha);
  return u8(std::clamp(v, 0, 255));
}

// One HSL component for the hue `t` (wrapped into 0 to 1).
double hslComponent(double p, double q, double t) {
  // The callers pass a hue of 0 to 1 shifted by at most a third, so one step up or down is enough
  // to wrap it.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  // Over one turn of the hue the component climbs from p to q in the first sixth, stays at q up to
  // one half, falls back to p at two thirds and stays there.
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// Converts in place. Hue, saturation and lightness each span 0 to 255, and only the first three
// bytes are touched.
void hslToRGB(u8* pixel) {
  const double h = pixel[0] / 255.0, s = pixel[1] / 255.0, l = pixel[2] / 255.0;
  // Without saturation or lightness the hue has no effect: the pixel is a grey of its lightness,
  // which is 0 for black.
  if (pixel[2] == 0 || pixel[1] == 0) {
    pixel[0] = pixel[1] = pixel[2] = pixel[2];
    return;
  }
  const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  pixel[0] = clampByte(hslComponent(p, q, h + 1.0 / 3) * 255);
  pixel[1] = clampByte(hslComponent(p, q, h) * 255);
  pixel[2] = clampByte(hslComponent(p, q, h - 1.0 / 3) * 255);
}

// Converts in place, like hslToRGB, but with brightness as the third byte. Hue 85, saturation 255,
// brightness 200: h is 2, f is 0, p and t are 0, so sector 2 gives (0, 200, 0), a green.
void hsbToRGB(u8* pixel) {
  if (pixel[2] == 0 || pixel[1] == 0) {
    pixel[0] = pixel[1] = pixel[2] = pixel[2];
    return;
  }
  // 42.5 steps make one of the six sectors. Hue 255 would give exactly 6, one past the last
  // sector, and is the same red as hue 0.
  const double h = pixel[0] == 255 ? 0 : pixel[0] / 42.5;
  // The brightness stays on the 0 to 255 scale, so p, q, t and v are byte values already and need
  // no scaling afterwards.
  const double s = pixel[1] / 255.0, v = pixel[2] * 1.0;
  const int sector = int(h);
  const double f = h - sector;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  const double sectors[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int i = 0; i < 3; ++i) pixel[i] = clampByte(sectors[sector % 6][i]);
}

// The transform of the document's profile to sRGB for RGB, CMYK and Lab
// pixels (with one extra byte when `withAlpha`), or null.
cmsHTRANSFORM transformToSRGB(unsigned char** resources, u32 resourcesSize, u16 mode, bool withAlpha) {
  // The input format must match the byte layout that readRect produces for the mode, including the
  // trailing transparency byte, or the transform would step through the pixels at the wrong
  // stride.
  cmsUInt32Number input = 0;
  switch (mode) {
    case kpsdModeRGB:
      input = withAlpha ? TYPE_RGBA_8 : TYPE_RGB_8;
      break;
    case kpsdModeCMYK:
      input = withAlpha ? TYPE_CMYKA_8 : TYPE_CMYK_8;
      break;
    case kpsdModeLab:
      input = withAlpha ? (TYPE_Lab_8 | EXTRA_SH(1)) : TYPE_Lab_8;
      break;
    default:
      // Grey, palette, bitmap, HSL and HSB pixels never go through a profile, even when the
      // document embeds one.
      return nullptr;
  }
  unsigned char** profile = nullptr;
  if (!resources || !photoshopGetICCProfile(*resources, resourcesSize, &profile)) return nullptr;
  // Little CMS copies a profile it opens from memory for reading, so the handle can be disposed
  // before the transform is built. An empty handle counts as no profile.
  cmsHPROFILE source = ommGetHdlSize(profile) ? cmsOpenProfileFromMem(*profile, ommGetHdlSize(profile)) : nullptr;
  ommDisposeHdl(profile);
  if (!source) return nullptr;
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  // Creation also fails when the embedded profile is for another colour space than the pixels,
  // such as an RGB profile in a CMYK document. The null then sends the callers to their conversion
  // without a profile.
  cmsHTRANSFORM transform =
      sRGB ? cmsCreateTransform(source, input, sRGB, withAlpha ? TYPE_RGBA_8 : TYPE_RGB_8, INTENT_PERCEPTUAL, 0)
           : nullptr;
  // A finished transform no longer needs its profiles, so both are closed whether or not it could
  // be created.
  if (sRGB) cmsCloseProfile(sRGB);
  cmsCloseProfile(source);
  return transform;
}

// Returns null when memory runs out instead of throwing. A count of 0 still allocates one element,
// so null can only mean failure. The elements of plain types start uninitialised.
template <class T>
std::unique_ptr<T[]> newArray(u64 count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count ? count : 1]);
}

}  // namespace

// ---- CBasePhotoshopPixmap

CBasePhotoshopPixmap::CBasePhotoshopPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CBasePhotoshopPixmap::~CBasePhotoshopPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

// Prepares everything the row reading relies on: mode and channels, the row buffer, the row
// starts, and the palette or toning. The ready flag is cleared first and set only at the very end,
// so after a failure isReady refuses all access to pixels.
tResultCode CBasePhotoshopPixmap::initialize(const tPhotoshopInfo& info, int invertGrey, int noAlpha) {
  m_initialized = false;
  m_asset = info.asset;
  m_stream = info.stream;
  m_width = info.width;
  m_height = info.height;
  m_fileBitsPerChannel = info.bitsPerChannel;
  m_compression = info.compression;
  m_imageDataOffset = info.imageDataOffset;
  m_invertGrey = invertGrey ? 1 : 0;
  // Size of one sample in the file: up to 8 bits take one byte, 9 to 16 bits two, anything deeper
  // four. Samples of four bytes are later read as floats.
  m_bytesPerSample = info.bitsPerChannel <= 8 ? 1 : info.bitsPerChannel <= 16 ? 2 : 4;
  // chooseOutput has to run before the channel comparison, as it sets m_channels. A file with
  // fewer channels than the output needs is refused, for instance CMYK with three. Compression
  // other than 0 (raw) and 1 (PackBits) is refused as well.
  if (!m_stream || chooseOutput(info, noAlpha) != kcomSuccess || info.channels < m_channels || m_compression > 1) {
    return kcomFailure;
  }
  // Bitmap rows hold eight pixels per byte, rounded up: 10 pixels take 2 bytes. Ten 16-bit samples
  // take 20. For raw data this is also the distance between rows in the file, so it must be exact.
  const u64 rowBytes = m_colorMode == kpsdModeBitmap ? (u64(m_width) + 7) / 8 : u64(m_width) * m_bytesPerSample;
  if (rowBytes > 0xFFFFFFFFu) return kcomFailure;
  m_rowBytes = u32(rowBytes);
  m_row = newArray<u8>(m_rowBytes);
  if (!m_row) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  if (m_compression == 1 && readRowStarts(info) != kcomSuccess) return kcomFailure;
  if (m_colorMode == kpsdModeIndexed && readColorTable(info) != kcomSuccess) return kcomFailure;
  // A missing or unreadable toning record is no error, unlike a missing palette, because the
  // default toning still gives a picture.
  if (m_bytesPerSample == 4) readHDRToning(info);
  m_initialized = true;
  return kcomSuccess;
}

// Settles the effective mode, the number of channels to read and the output depth. Everything
// after this works with m_colorMode, which can differ from the mode in the file.
tResultCode CBasePhotoshopPixmap::chooseOutput(const tPhotoshopInfo& info, int noAlpha) {
  m_colorMode = info.colorMode;
  if (m_colorMode == kpsdModeMultichannel) {
    // Three channels are shown as RGB and four as CMYK. With any other number, say five, only the
    // first channel is shown, as grey.
    m_colorMode = info.channels == 3 ? kpsdModeRGB : info.channels == 4 ? kpsdModeCMYK : kpsdModeGrayscale;
  }
  // A multichannel document keeps all its channels as colours.
  const bool alpha = !noAlpha && info.colorMode != kpsdModeMultichannel &&
                     CPhotoshopUtils::supportsAlphaChannel(m_colorMode, info.channels);
  // The flag is the reverse of having transparency: 0 means that each pixel carries an alpha byte.
  // That is why the users of getApplyAlpha() negate it.
  m_applyAlpha = alpha ? 0 : 1;
  switch (m_colorMode) {
    case kpsdModeBitmap:
      m_bitsPerPixel = 1, m_channels = 1;
      break;
    case kpsdModeGrayscale:
    case kpsdModeDuotone:
      m_channels = alpha ? 2 : 1;
      break;
    case kpsdModeIndexed:
      // One index byte is read per pixel, but three colour bytes are written, so the depth cannot
      // be derived from the channel count here.
      m_bitsPerPixel = 24, m_channels = 1;
      break;
    case kpsdModeRGB:
    case kpsdModeLab:
      m_channels = alpha ? 4 : 3;
      break;
    case kpsdModeCMYK:
      m_channels = alpha ? 5 : 4;
      break;
    case kpsdModeHSL:
    case kpsdModeHSB:
      m_channels = 3;
      break;
    default:
      return kcomFailure;
  }
  // Samples leave reduceSamples as bytes whatever their depth in the file, so a 16-bit RGB
  // document with alpha still has 4 x 8 = 32 bits per pixel.
  if (m_colorMode != kpsdModeBitmap && m_colorMode != kpsdModeIndexed) m_bitsPerPixel = 8u * m_channels;
  return kcomSuccess;
}

// The table holds channels x height sizes (u16, u32 in PSB). Neither it nor
// any row may claim more than the image data hold, so that a small file
// cannot demand memory it does not back.
tResultCode CBasePhotoshopPixmap::readRowStarts(const tPhotoshopInfo& info) {
  const u32 entrySize = info.isPSB() ? 4 : 2;
  // Counts the rows of every channel in the file, even those not shown, because the table lists
  // them all and the data begin only after it.
  const u64 rows = u64(info.channels) * m_height;
  u64 size = 0;
  if (m_stream->getSize(&size) != kcomSuccess || size < m_imageDataOffset) return kcomFailure;
  const u64 available = size - m_imageDataOffset;
  if (rows * entrySize > available) return kcomFailure;
  const u64 dataBytes = available - rows * entrySize;
  // One entry more than there are rows, so that the size of any row, the last included, is the
  // difference between its start and the next one.
  m_rowStarts = newArray<u64>(rows + 1);
  u8* sizes = new (std::nothrow) u8[kRowSizesPerRead * 4];
  if (!m_rowStarts || !sizes) {
    delete[] sizes;
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  tResultCode result = m_stream->setPos(m_imageDataOffset);
  // With image data at 1000 and 6 rows in a PSD, the table takes 12 bytes and the first row starts
  // at 1012. Sizes 10 and 12 then put the next rows at 1022 and 1034.
  u64 start = m_imageDataOffset + rows * entrySize;
  u32 largest = 0;
  // The inner loop advances `row`; the outer one only fetches the next piece of the table. The
  // stream is positioned once, and each read continues where the last one ended.
  for (u64 row = 0; row < rows && result == kcomSuccess;) {
    const u32 count = u32(std::min<u64>(kRowSizesPerRead, rows - row));
    result = m_stream->read(sizes, u64(count) * entrySize);
    CByteReader table(sizes, u64(count) * entrySize);
    for (u32 i = 0; i < count && result == kcomSuccess; ++i, ++row) {
      const u32 rowSize = entrySize == 4 ? table.readBE32() : table.readBE16();
      if (rowSize > dataBytes) result = kcomFailure;
      m_rowStarts[row] = start;
      start += rowSize;
      // The largest size fixes the length of m_compressedRow, which readChannelRow fills with one
      // whole row at a time without checking again.
      largest = std::max(largest, rowSize);
    }
  }
  delete[] sizes;
  if (result != kcomSuccess) return kcomFailure;
  m_rowStarts[rows] = start;
  m_largestCompressedRow = largest;
  m_compressedRow = newArray<u8>(largest);
  if (!m_compressedRow) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  return kcomSuccess;
}

// From the colour mode data, or for old documents from the resource fork.
tResultCode CBasePhotoshopPixmap::readColorTable(const tPhotoshopInfo& info) {
  // A table shorter than 768 bytes leaves the remaining entries at zero. For resource fork
  // documents a table that cannot be found also counts as success, with all colours zero.
  std::memset(m_colorTable, 0, sizeof m_colorTable);
  if (info.isResourceForkDocument) {
    CMacResFile fork;
    unsigned char** table = nullptr;
    u32 size = 0;
    if (fork.open(info.asset, 0) && fork.get1Resource(kpsdResourceType, kpsdForkColorTableID, &table) &&
        fork.sizeResource(table, &size)) {
      std::memcpy(m_colorTable, *table, std::min(size, kColorTableSize));
    }
    return kcomSuccess;
  }
  const u32 size = std::min(info.colorModeDataLength, kColorTableSize);
  if (m_stream->setPos(info.colorModeDataOffset) != kcomSuccess) return kcomFailure;
  return m_stream->read(m_colorTable, size) == kcomSuccess ? kcomSuccess : kcomFailure;
}

// Only a block of the toning record's size can be one; anything else keeps
// the defaults.
void CBasePhotoshopPixmap::readHDRToning(const tPhotoshopInfo& info) {
  // Back to the defaults first, so that a second initialize does not keep the toning of the
  // previous document.
  m_hdrTransform = CHDRTransform();
  if (info.colorModeDataLength != kHDRToningSize) return;
  u8 block[kHDRToningSize];
  if (m_stream->setPos(info.colorModeDataOffset) == kcomSuccess &&
      m_stream->read(block, kHDRToningSize) == kcomSuccess) {
    m_hdrTransform.initFromPtr(block, kHDRToningSize);
  }
}

// Besides answering, it reports an error when the object is not initialised, so the callers only
// have to return.
bool CBasePhotoshopPixmap::isReady() const {
  if (!m_initialized) uerNoError(kErrorPixmapNotReady);
  return m_initialized;
}

bool CBasePhotoshopPixmap::acceptsRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                       const void* buffer) const {
  if (!isReady()) return false;
  // Right and bottom are exclusive. An empty rectangle (left equal to right, or top equal to
  // bottom) is accepted and produces no pixels.
  if (right > m_width || bottom > m_height || left > right || top > bottom || !buffer) {
    uerNoError(kErrorPixmapNotReady);
    return false;
  }
  return true;
}

tResultCode CBasePhotoshopPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!isReady()) return kcomFailure;
  *bitsPerPixel = m_bitsPerPixel;
  *width = m_width;
  *height = m_height;
  return kcomSuccess;
}

tResultCode CBasePhotoshopPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                  unsigned, void* buffer) {
  if (!acceptsRect(left, top, right, bottom, buffer)) return kcomFailure;
  return readRect(left, top, right, bottom, static_cast<u8*>(buffer));
}

// `count` may be less than a full row: readChannelRow asks only for the bytes up to the right edge
// of the rectangle.
void CBasePhotoshopPixmap::decodeRow(const u8* source, u32 sourceSize, u8* destination, u32 count) {
  decodePackBits(source, sourceSize, destination, count);
}

tResultCode CBasePhotoshopPixmap::readRect(unsigned left, unsigned top, unsigned right, unsigned bottom, u8* out) {
  // No columns, no bytes: the rows need not be read.
  if (left == right) return kcomSuccess;
  const u64 rowOut = pixmapRowBytes(right - left, m_bitsPerPixel);
  for (u32 y = top; y < bottom; ++y, out += rowOut) {
    // Bitmap pixels are only ever ORed into the output, so bits left over in the caller's buffer
    // would show without this.
    std::memset(out, 0, rowOut);
    // The file stores whole channels one after the other, while the output interleaves them. m_row
    // holds a single channel row at a time, so each must be placed before the next is read.
    for (u32 c = 0; c < m_channels; ++c) {
      if (readChannelRow(c, y, left, right) != kcomSuccess) return kcomFailure;
      placeChannel(c, left, right, out);
    }
    // Has to wait for all channels, since removing the matte needs the alpha value, which arrives
    // last.
    finishRow(right - left, out);
  }
  return kcomSuccess;
}

tResultCode CBasePhotoshopPixmap::readChannelRow(u32 channel, u32 y, u32 left, u32 right) {
  // Rows are numbered through all channels: with a height of 100, row 5 of channel 2 is number
  // 205.
  const u64 index = u64(channel) * m_height + y;
  // Reading starts at column 0 even when `left` is larger, because packed rows can only be decoded
  // from their beginning. What lies past `right` is left out.
  const u64 wanted = m_colorMode == kpsdModeBitmap ? (u64(right) + 7) / 8 : u64(right) * m_bytesPerSample;
  const u32 count = u32(std::min<u64>(m_rowBytes, wanted));
  if (m_compression == 1) {
    // The size comes from neighbouring starts. A row of size 0 is not read from the stream at all.
    const u32 size = u32(m_rowStarts[index + 1] - m_rowStarts[index]);
    if (m_stream->setPos(m_rowStarts[index]) != kcomSuccess ||
        (size && m_stream->read(m_compressedRow.get(), size) != kcomSuccess)) {
      return kcomFailure;
    }
    decodeRow(m_compressedRow.get(), size, m_row.get(), count);
  } else if (m_stream->setPos(m_imageDataOffset + index * m_rowBytes) != kcomSuccess ||
             (count && m_stream->read(m_row.get(), count) != kcomSuccess)) {
    return kcomFailure;
  }
  reduceSamples(left, right);
  return kcomSuccess;
}

// In place: sample x lies at or behind byte x, so the bytes ahead are still
// unread when they are overwritten.
void CBasePhotoshopPixmap::reduceSamples(u32 left, u32 right) {
  // Bitmap rows are bits whatever the depth field says.
  if (m_colorMode == kpsdModeBitmap) return;
  u8* row = m_row.get();
  CByteReader samples(row + u64(m_bytesPerSample) * left, u64(m_bytesPerSample) * (right - left));
  if (m_bytesPerSample == 2) {
    // Keeps the top eight bits of the stated depth. At 16 bits 0xABCD gives 0xAB; at 10 bits the
    // shift is 2 and 1023 gives 255. The minimum catches samples larger than their stated depth.
    // Samples of one byte need no step here.
    const u32 shift = m_fileBitsPerChannel - 8;
    for (u32 x = left; x < right; ++x) row[x] = u8(std::min<u32>(255, samples.readBE16() >> shift));
  } else if (m_bytesPerSample == 4) {
    // The big-endian bits are taken as an IEEE float and toned down to a byte.
    for (u32 x = left; x < right; ++x) row[x] = m_hdrTransform.calcPixelValue(std::bit_cast<float>(samples.readBE32()));
  }
}

void CBasePhotoshopPixmap::placeChannel(u32 channel, u32 left, u32 right, u8* out) const {
  const u8* row = m_row.get();
  switch (m_colorMode) {
    case kpsdModeBitmap:
      for (u32 x = left; x < right; ++x) {
        // Bits run from the highest down and are moved so that `left` lands on the first output
        // bit. With left 3, pixel 10 is bit 0x20 of source byte 1 and becomes bit 0x01 of output
        // byte 0.
        if (row[x / 8] & (0x80 >> (x % 8))) out[(x - left) / 8] |= u8(0x80 >> ((x - left) % 8));
      }
      return;
    case kpsdModeIndexed:
      for (u32 x = left; x < right; ++x, out += 3) {
        // The table holds 256 reds, then 256 greens, then 256 blues: index 5 takes its colour from
        // entries 5, 261 and 517.
        out[0] = m_colorTable[row[x]];
        out[1] = m_colorTable[256 + row[x]];
        out[2] = m_colorTable[512 + row[x]];
      }
      return;
    default:
      // Writes only this channel's byte of every pixel and steps over the others.
      for (u32 x = left; x < right; ++x, out += m_channels) out[channel] = row[x];
  }
}

void CBasePhotoshopPixmap::finishRow(u32 pixels, u8* out) const {
  if (m_colorMode == kpsdModeBitmap || m_colorMode == kpsdModeIndexed) return;
  const bool cmyk = m_colorMode == kpsdModeCMYK;
  const bool gray = isGrayMode(m_colorMode);
  // The number of bytes the matte affects. For Lab that is the lightness alone: white has neutral
  // a and b, which are not at 255, so the formula does not fit them.
  const u32 colors = gray || m_colorMode == kpsdModeLab ? 1 : cmyk ? 4 : 3;
  const bool matte = !m_applyAlpha;
  const bool invert = cmyk || (gray && m_invertGrey);
  if (!matte && !invert) return;
  for (u32 i = 0; i < pixels; ++i, out += m_channels) {
    // Without transparency this is just the last colour byte, but then `matte` is false and it
    // goes unused.
    const u8 alpha = out[m_channels - 1];
    // Alpha 0 would divide by zero, so fully transparent pixels keep their stored colour.
    if (matte && alpha != 0) {
      for (u32 c = 0; c < colors; ++c) out[c] = withoutMatte(out[c], alpha);
    }
    // Must follow the matte step, whose formula takes white as 255, as the file stores it. CMYK is
    // stored reversed, so 255 becomes 0, no ink, which the colour conversions expect. The alpha
    // byte is not reversed.
    if (invert) {
      for (u32 c = 0; c < (cmyk ? 4u : 1u); ++c) out[c] = u8(255 - out[c]);
    }
  }
}

// ---- CPhotoshopPixmap

ORVAN_BEGIN_INTERFACE_MAP(CPhotoshopPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CPhotoshopPixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CPhotoshopPixmap, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

CPhotoshopPixmap::~CPhotoshopPixmap() {
  if (m_transform) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
  if (m_layers) m_layers->ExternalRelease();
}

// The new object starts with one reference. The query adds one for the caller and the release
// drops the first, so the caller ends up with the only one; after a failure the release destroys
// the object.
tResultCode CPhotoshopPixmap::createPixmap(const tPhotoshopInfo& info, int withLayers, IPixmap** pixmap) {
  *pixmap = nullptr;
  CPhotoshopPixmap* object = new (std::nothrow) CPhotoshopPixmap;
  if (!object) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  if (object->initialize(info, withLayers) == kcomSuccess) {
    object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap));
  }
  object->ExternalRelease();
  return *pixmap ? kcomSuccess : kcomFailure;
}

tResultCode CPhotoshopPixmap::initialize(const tPhotoshopInfo& info, int withLayers) {
  // Asks for reversed grey and keeps transparency. It has to come first, because the transform and
  // the CMYK buffer depend on the mode and alpha it settles.
  if (CBasePhotoshopPixmap::initialize(info, 1, 0) != kcomSuccess) return kcomFailure;
  buildTransform(info);
  if (getColorModel() == kpsdModeCMYK) {
    // CMYK pixels are a byte longer than the RGB made from them, so they cannot be read straight
    // into the caller's buffer. This row holds the full document width and thus serves any
    // rectangle.
    m_cmykRowSize = u32(std::min<u64>(0xFFFFFFFFu, u64(info.width) * bytesPerOutputPixel()));
    m_cmykRow = newArray<u8>(m_cmykRowSize);
    if (!m_cmykRow) {
      uerNoError(kErrorOutOfMemory);
      return kcomFailure;
    }
  }
  if (withLayers) {
    m_layers = new (std::nothrow) CLayerAndMaskInfo;
    if (!m_layers) {
      uerNoError(kErrorOutOfMemory);
      return kcomFailure;
    }
    // Layers that cannot be read leave the merged image as the only page.
    m_layers->initialize(info);
  }
  return kcomSuccess;
}

void CPhotoshopPixmap::buildTransform(const tPhotoshopInfo& info) {
  // A null transform is a normal result; the read methods then convert without a profile.
  m_transform = transformToSRGB(info.imageResources, info.imageResourcesLength, getColorModel(), !getApplyAlpha());
}

tResultCode CPhotoshopPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  // While a layer page is selected, size, pixels and quality all come from that page instead of
  // the merged image.
  if (m_page) return m_page->getInfo(bitsPerPixel, width, height);
  const tResultCode result = CBasePhotoshopPixmap::getInfo(bitsPerPixel, width, height);
  // Only CMYK changes here: 32 bits become 24, and 40 with alpha become 32. RGB with alpha stays
  // at 32, and grey with alpha at 16.
  if (result == kcomSuccess && *bitsPerPixel > 24) *bitsPerPixel = getApplyAlpha() ? 24 : 32;
  return result;
}

tResultCode CPhotoshopPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                              unsigned bufferSize, void* buffer) {
  if (m_page) return m_page->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
  if (!acceptsRect(left, top, right, bottom, buffer)) return kcomFailure;
  return readConvertedRect(left, top, right, bottom, static_cast<u8*>(buffer));
}

tResultCode CPhotoshopPixmap::readConvertedRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                u8* out) {
  const u16 mode = getColorModel();
  if (mode == kpsdModeCMYK) return readCMYKRect(left, top, right, bottom, out);
  // Pixels are read into the caller's buffer and converted there, which works because these modes
  // have as many bytes per pixel before as after.
  if (readRect(left, top, right, bottom, out) != kcomSuccess) return kcomFailure;
  const u64 pixels = u64(right - left) * (bottom - top);
  const u32 stride = bytesPerOutputPixel();
  if (m_transform && (mode == kpsdModeRGB || mode == kpsdModeLab)) {
    // Rows are packed without gaps: the rectangle is one run of pixels.
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), out, out, cmsUInt32Number(pixels));
    return kcomSuccess;
  }
  // Only Lab, HSL and HSB change in this loop. RGB without a profile, grey, palette and bitmap
  // output is already final.
  for (u64 i = 0; i < pixels; ++i, out += stride) {
    if (mode == kpsdModeLab) {
      colorConvertPixelToRGB(kupmModelLab, reinterpret_cast<const char*>(out), reinterpret_cast<char*>(out));
    } else if (mode == kpsdModeHSL) {
      hslToRGB(out);
    } else if (mode == kpsdModeHSB) {
      hsbToRGB(out);
    }
  }
  return kcomSuccess;
}

tResultCode CPhotoshopPixmap::readCMYKRect(unsigned left, unsigned top, unsigned right, unsigned bottom, u8* out) {
  const bool alpha = !getApplyAlpha();
  const u32 pixels = right - left;
  if (pixels == 0) return kcomSuccess;
  const u32 outStride = alpha ? 4 : 3, inStride = bytesPerOutputPixel();
  for (u32 y = top; y < bottom; ++y, out += u64(pixels) * outStride) {
    if (readRect(left, y, right, y + 1, m_cmykRow.get()) != kcomSuccess) return kcomFailure;
    const u8* cmyk = m_cmykRow.get();
    // Converts the whole row at once, before the loop below moves the `cmyk` pointer. With a
    // transform the loop only has the alpha bytes left to do.
    if (m_transform) cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), cmyk, out, pixels);
    u8* rgb = out;
    for (u32 x = 0; x < pixels; ++x, cmyk += inStride, rgb += outStride) {
      // The Little CMS transform skips extra channels and does not write them, so the alpha is
      // carried over by hand from the fifth byte to the fourth.
      if (alpha) rgb[3] = cmyk[4];
      if (!m_transform) {
        colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(cmyk), reinterpret_cast<char*>(rgb));
      }
    }
  }
  return kcomSuccess;
}

tResultCode CPhotoshopPixmap::getQuality(int* quality) {
  if (m_page) return m_page->getQuality(quality);
  *quality = m_quality;
  return kcomSuccess;
}

tResultCode CPhotoshopPixmap::setQuality(int quality) {
  if (m_page) return m_page->setQuality(quality);
  // The value is only kept and handed back; decoding the merged image does not look at it.
  m_quality = quality;
  return kcomSuccess;
}

// Page 0 is the merged image and pages 1 and up are the layers, so three layers make four pages.
// The count does not depend on the selected page.
tResultCode CPhotoshopPixmap::getPageCount(unsigned* count) {
  *count = 1 + (m_layers ? u32(m_layers->getNumLayers()) : 0);
  return kcomSuccess;
}

tResultCode CPhotoshopPixmap::setPage(unsigned index) {
  if (index == 0) {
    m_page = nullptr;
    return kcomSuccess;
  }
  CInterfacePtr<IPixmap> page;
  // Page numbers are one ahead of layer indices: with three layers, page 3 is layer 2 and page 4
  // is refused. After a failure the page selected before stays in place.
  if (!m_layers || index > u32(m_layers->getNumLayers()) || !m_layers->getIndPixmap(index - 1, &page)) {
    return kcomFailure;
  }
  m_page = page;
  return kcomSuccess;
}

tResultCode CPhotoshopPixmap::getMaxSizes(unsigned*, unsigned*) { return kcomNotImplemented; }

ORVAN_IMPLEMENT_IUNKNOWN(CPhotoshopPixmap, IPixmap)

tResultCode CPhotoshopPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CPhotoshopPixmap, IPixmap);
  return pThis->getInfo(bitsPerPixel, width, height);
}

tResultCode CPhotoshopPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                        unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CPhotoshopPixmap, IPixmap);
  return pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

tResultCode CPhotoshopPixmap::XIPixmap::getQuality(int* quality) {
  ORVAN_METHOD_PROLOGUE(CPhotoshopPixmap, IPixmap);
  return pThis->getQuality(quality);
}

tResultCode CPhotoshopPixmap::XIPixmap::setQuality(int quality) {
  ORVAN_METHOD_PROLOGUE(CPhotoshopPixmap, IPixmap);
  return pThis->setQuality(quality);
}

ORVAN_IMPLEMENT_IUNKNOWN(CPhotoshopPixmap, IMultiPage)

tResultCode CPhotoshopPixmap::XIMultiPage::getPageCount(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CPhotoshopPixmap, IMultiPage);
  return pThis->getPageCount(count);
}

tResultCode CPhotoshopPixmap::XIMultiPage::setPage(unsigned index) {
  ORVAN_METHOD_PROLOGUE(CPhotoshopPixmap, IMultiPage);
  return pThis->setPage(index);
}

tResultCode CPhotoshopPixmap::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CPhotoshopPixmap, IMultiPage);
  return pThis->getMaxSizes(width, height);
}

// ---- CPSColorSyncPixmap

ORVAN_BEGIN_INTERFACE_MAP(CPSColorSyncPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CPSColorSyncPixmap, IID_IColorSyncPixmap, IColorSyncPixmap)
ORVAN_INTERFACE_PART(CPSColorSyncPixmap, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()

CPSColorSyncPixmap::~CPSColorSyncPixmap() {
  if (m_profile) ommDisposeHdl(m_profile);
}

tResultCode CPSColorSyncPixmap::createPixmap(const tPhotoshopInfo& info, void** result) {
  *result = nullptr;
  CPSColorSyncPixmap* object = new (std::nothrow) CPSColorSyncPixmap;
  if (!object) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  // IICCPixmap is requested only when IColorSyncPixmap is refused. References are handled as in
  // CPhotoshopPixmap::createPixmap.
  if (object->initialize(info) == kcomSuccess &&
      object->ExternalQueryInterface(IID_IColorSyncPixmap, result) != kcomSuccess) {
    object->ExternalQueryInterface(IID_IICCPixmap, result);
  }
  object->ExternalRelease();
  return *result ? kcomSuccess : kcomFailure;
}

tResultCode CPSColorSyncPixmap::initialize(const tPhotoshopInfo& info) {
  // A profile from an earlier initialize is disposed before the new one is looked up, which also
  // ends the validity of pointers given out by getProfileDataPtr.
  if (m_profile) ommDisposeHdl(m_profile);
  m_profile = nullptr;
  m_profileLockCount = 0;
  // An empty profile is treated as none, so a non-null m_profile has data behind it.
  if (info.imageResources &&
      photoshopGetICCProfile(*info.imageResources, info.imageResourcesLength, &m_profile) &&
      ommGetHdlSize(m_profile) == 0) {
    ommDisposeHdl(m_profile);
    m_profile = nullptr;
  }
  // Grey keeps its stored direction here, unlike in CPhotoshopPixmap. Pixels stay in the
  // document's own colour space, and the caller gets the profile to convert them.
  if (CBasePhotoshopPixmap::initialize(info, 0, 0) != kcomSuccess) return kcomFailure;
  const bool alpha = !getApplyAlpha();
  switch (getColorModel()) {
    case kpsdModeBitmap:
    case kpsdModeGrayscale:
    case kpsdModeDuotone:
      m_colorSpace = alpha ? kSpaceGrayA : kSpaceGray;
      break;
    case kpsdModeIndexed:
      // The palette has already been applied to the pixels, so they are RGB.
      m_colorSpace = kSpaceRGB;
      break;
    case kpsdModeRGB:
      m_colorSpace = alpha ? kSpaceRGBA : kSpaceRGB;
      break;
    case kpsdModeCMYK:
      m_colorSpace = alpha ? kSpaceCMYKA : kSpaceCMYK;
      break;
    case kpsdModeLab:
      m_colorSpace = alpha ? kSpaceLabA : kSpaceLab;
      break;
    default:
      // HSL and HSB have no code of their own; the object still works and reports this value.
      m_colorSpace = kSpaceNone;
  }
  return kcomSuccess;
}

tResultCode CPSColorSyncPixmap::getProfile(void**) { return kcomNotImplemented; }

tResultCode CPSColorSyncPixmap::getColorSyncInfo(unsigned*, unsigned*, unsigned*, unsigned*) {
  return kcomNotImplemented;
}

tResultCode CPSColorSyncPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                        tICCColorSpace* colorSpace) {
  // Gives the real depth of the unconverted pixels, so CMYK with alpha is 40 bits here where
  // CPhotoshopPixmap says 32. The colour space is written only on success.
  const tResultCode result = CBasePhotoshopPixmap::getInfo(bitsPerPixel, width, height);
  if (result == kcomSuccess) *colorSpace = m_colorSpace;
  return result;
}

bool CPSColorSyncPixmap::hasProfile() const { return isReady() && m_profile; }

tResultCode CPSColorSyncPixmap::getProfileSize(unsigned* size) {
  // A document without a profile succeeds with size 0; failure means that the object is not
  // initialised.
  if (!isReady()) return kcomFailure;
  *size = m_profile ? ommGetHdlSize(m_profile) : 0;
  return kcomSuccess;
}

tResultCode CPSColorSyncPixmap::getProfileData(void* buffer, unsigned size) {
  if (!hasProfile() || !buffer) return kcomFailure;
  // A buffer smaller than the profile receives only its beginning, so callers should ask
  // getProfileSize first.
  std::memcpy(buffer, *m_profile, std::min(size, ommGetHdlSize(m_profile)));
  return kcomSuccess;
}

tResultCode CPSColorSyncPixmap::getProfileDataPtr(const unsigned char** data) {
  if (!hasProfile()) return kcomFailure;
  // Hands out the handle's own memory, not a copy. The count only records open uses; it does not
  // keep the profile alive when the object is destroyed or initialised again.
  ++m_profileLockCount;
  *data = *m_profile;
  return kcomSuccess;
}

tResultCode CPSColorSyncPixmap::releaseProfileDataPtr() {
  if (!hasProfile()) return kcomFailure;
  // Surplus releases are accepted and leave the count at zero.
  if (m_profileLockCount > 0) --m_profileLockCount;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CPSColorSyncPixmap, IColorSyncPixmap)

tResultCode CPSColorSyncPixmap::XIColorSyncPixmap::getProfile(void** profile) {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IColorSyncPixmap);
  return pThis->getProfile(profile);
}

tResultCode CPSColorSyncPixmap::XIColorSyncPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                           unsigned* format) {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IColorSyncPixmap);
  // Goes to getColorSyncInfo, as the outer getInfo is the ICC form, whose last argument is a
  // colour space. The pixels of both interfaces come from the same getPixelsInRect.
  return pThis->getColorSyncInfo(bitsPerPixel, width, height, format);
}

tResultCode CPSColorSyncPixmap::XIColorSyncPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                                   unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IColorSyncPixmap);
  return pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

ORVAN_IMPLEMENT_IUNKNOWN(CPSColorSyncPixmap, IICCPixmap)

tResultCode CPSColorSyncPixmap::XIICCPixmap::getProfileSize(unsigned* size) {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IICCPixmap);
  return pThis->getProfileSize(size);
}

tResultCode CPSColorSyncPixmap::XIICCPixmap::getProfileData(void* buffer, unsigned size) {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IICCPixmap);
  return pThis->getProfileData(buffer, size);
}

tResultCode CPSColorSyncPixmap::XIICCPixmap::getProfileDataPtr(const unsigned char** data) {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IICCPixmap);
  return pThis->getProfileDataPtr(data);
}

tResultCode CPSColorSyncPixmap::XIICCPixmap::releaseProfileDataPtr() {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IICCPixmap);
  return pThis->releaseProfileDataPtr();
}

tResultCode CPSColorSyncPixmap::XIICCPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                     tICCColorSpace* colorSpace) {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IICCPixmap);
  return pThis->getInfo(bitsPerPixel, width, height, colorSpace);
}

tResultCode CPSColorSyncPixmap::XIICCPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                             unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CPSColorSyncPixmap, IICCPixmap);
  return pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}
