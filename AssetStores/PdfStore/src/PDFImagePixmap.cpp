// The pixels of a PDF image (PDFImagePixmap.h): the accepted sample
// layouts, the /Decode pass, the palette and ICC conversions and the
// rectangles.
//
// Every size taken from the image record is checked once, at creation,
// against the decoded bytes (samples, palette, soft mask); the pixel loops
// then index only within what those checks allowed. Relies on the
// reader's image streams, on Little CMS for ICC profiles and on the base
// library's fixed CMYK and Lab conversions.

#include "PDFImagePixmap.h"

#include <lcms2.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "PDFFilters.h"
#include "PDFReader.h"
#include "uerErrors.h"
#include "upmColorConversion.h"

namespace {

constexpr int kErrorOutOfMemory = 1000;

// The components of one sample of a colour kind; 0 for an unknown kind.
u32 componentsOf(u32 kind) {
  switch (kind) {
    case kPDFColorGray: return 1;
    case kPDFColorRGB:
    case kPDFColorLab: return 3;
    case kPDFColorCMYK: return 4;
    default: return 0;
  }
}

// ceil(width x bits x components / 8) in 64 bits; bits above 8 are never
// accepted, so they are capped before they can overflow the product.
u64 rowBytesOf(u32 width, u32 bits, u32 components) {
  return (u64(width) * std::min<u32>(bits, 16) * std::max<u32>(components, 1) + 7) / 8;
}

// The `bits`-wide field at bit `position` of `row` (of `rowBytes` bytes),
// most significant bit first. REQUIRES: 1 <= bits <= 8 and the field's
// first byte lies in the row.
unsigned bitField(const unsigned char* row, u64 rowBytes, u64 position, u32 bits) {
  const u64 byte = position / 8;
  const unsigned pair = (unsigned(row[byte]) << 8) | (byte + 1 < rowBytes ? row[byte + 1] : 0u);
  return (pair >> (16 - bits - position % 8)) & ((1u << bits) - 1);
}

// Stores `value` into the field bitField reads.
void setBitField(unsigned char* row, u64 rowBytes, u64 position, u32 bits, unsigned value) {
  const u64 byte = position / 8;
  const unsigned shift = 16 - bits - unsigned(position % 8);
  const unsigned mask = ((1u << bits) - 1) << shift;
  unsigned pair = (unsigned(row[byte]) << 8) | (byte + 1 < rowBytes ? row[byte + 1] : 0u);
  pair = (pair & ~mask) | ((value << shift) & mask);
  row[byte] = u8(pair >> 8);
  if (byte + 1 < rowBytes) row[byte + 1] = u8(pair);
}

// The rendering intent Little CMS gets for the image's /Intent.
cmsUInt32Number intentOf(const CPDFText& intent) {
  if (intent.equals("Perceptual")) return INTENT_PERCEPTUAL;
  if (intent.equals("Saturation")) return INTENT_SATURATION;
  if (intent.equals("AbsoluteColorimetric")) return INTENT_ABSOLUTE_COLORIMETRIC;
  return INTENT_RELATIVE_COLORIMETRIC;
}

// One pixel of `kind` (CMYK or Lab bytes, a and b offset by 128 as PDF
// stores them and the base library reads them) to RGB.
void convertFixed(u32 kind, const unsigned char* in, unsigned char* out) {
  colorConvertPixelToRGB(kind == kPDFColorCMYK ? kupmModelCMYK : kupmModelLab, reinterpret_cast<const char*>(in),
                         reinterpret_cast<char*>(out));
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFImagePixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFImagePixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IPIXMAP_PART(CPDFImagePixmap)

CPDFImagePixmap::CPDFImagePixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFImagePixmap::~CPDFImagePixmap() {
  if (m_sampleBytes) m_samples.releaseDataPtr();
  if (m_maskBytes) m_maskSamples.releaseDataPtr();
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPDFImagePixmap::OnFinalRelease() {
  if (m_transform) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
  m_transform = nullptr;
  if (m_image) m_image->ExternalRelease();
  m_image = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CPDFImagePixmap::createInstance(CPDFReader* reader, CPDFImage* image, IPixmap** pixmap) {
  *pixmap = nullptr;
  CPDFImagePixmap* object = new (std::nothrow) CPDFImagePixmap;
  if (!object) {
    uerNoError(kErrorOutOfMemory);
    return false;
  }
  if (object->initialize(reader, image)) object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap));
  object->ExternalRelease();
  return *pixmap != nullptr;
}

bool CPDFImagePixmap::createInstance(CPDFReader* reader, const tPDFObjID& image, IPixmap** pixmap) {
  *pixmap = nullptr;
  CPDFImage* record = new (std::nothrow) CPDFImage;
  if (!record) {
    uerNoError(kErrorOutOfMemory);
    return false;
  }
  const bool made = reader->getImage(image, record) && createInstance(reader, record, pixmap);
  record->ExternalRelease();
  return made;
}

// ---- Preparing

int CPDFImagePixmap::initialize(CPDFReader* reader, CPDFImage* image) {
  assert(!m_image);
  if (!image || image->m_imageMask) return 0;
  // What the dictionary claims bounds the samples before they are read.
  const u64 claimed =
      rowBytesOf(image->m_width, image->m_bitsPerComponent, componentsOf(image->m_colorKind)) * image->m_height;
  if (claimed > pdfFilterOutputLimit()) return 0;
  if (!reader->getImageDataStreams(*image, &m_samples, &m_maskSamples)) return 0;
  // Decoding may have given the image its compressed data's sizes.
  m_width = image->m_width;
  m_height = image->m_height;
  m_bits = image->m_bitsPerComponent;
  m_colorKind = image->m_colorKind;
  m_indexed = image->m_palette.getSize() > 0;
  m_image = image;
  if (!acceptLayout() || (m_indexed && !convertPalette())) {
    m_image = nullptr;
    return 0;
  }
  unsigned char* samples = m_samples.getDataPtr();
  if (!m_indexed && image->m_decodeGiven) applyDecodeArray(samples);
  m_sampleBytes = samples;
  keepSoftMask(image->getSoftMask(), m_maskSamples);
  const bool grayDepths = m_indexed ? m_paletteKind == kPDFColorGray : m_colorKind == kPDFColorGray;
  if (!m_indexed && m_bits == 1)
    m_depth = 1;
  else
    m_depth = (grayDepths ? 8 : 24) + (m_maskBytes ? 8 : 0);
  if (!m_indexed && m_bits == 8) buildTransform();
  image->ExternalAddRef();
  return 1;
}

bool CPDFImagePixmap::acceptLayout() {
  if (m_width == 0 || m_height == 0 || m_bits > 8) return false;
  if (!m_indexed) {
    m_components = componentsOf(m_colorKind);
    if (!m_components || (m_bits != 8 && !(m_bits == 1 && m_colorKind == kPDFColorGray))) return false;
  }
  m_rowBytes = rowBytesOf(m_width, m_bits, m_components);
  return m_rowBytes * m_height <= m_samples.getSize();
}

void CPDFImagePixmap::applyDecodeArray(unsigned char* samples) {
  // Lab keeps its samples: its /Decode only gives the range of a and b.
  if (m_colorKind == kPDFColorLab) return;
  const unsigned max = (1u << m_bits) - 1;
  // Each component's samples through a table of its 2^bits values.
  u8 table[4][256];
  for (u32 k = 0; k < m_components; ++k) {
    const double low = m_image->m_decode[2 * k], high = m_image->m_decode[2 * k + 1];
    const double scale = (high - low) / max;
    for (unsigned s = 0; s <= max; ++s) {
      const double value = s * scale + low;
      // Truncated, with a margin far below one level, so that a value the
      // array maps exactly is not lost to rounding error (100 under
      // [0 1] is 100, not 99).
      table[k][s] = u8(max * (std::isnan(value) ? 1.0 : std::clamp(value, 0.0, 1.0)) + 1e-6);
    }
  }
  const u64 fields = u64(m_width) * m_components;
  for (u32 y = 0; y < m_height; ++y) {
    unsigned char* row = samples + y * m_rowBytes;
    if (m_bits == 8) {
      for (u64 i = 0; i < fields; ++i) row[i] = table[i % m_components][row[i]];
      continue;
    }
    for (u64 i = 0; i < fields; ++i) {
      const u64 position = i * m_bits;
      setBitField(row, m_rowBytes, position, m_bits,
                  table[i % m_components][bitField(row, m_rowBytes, position, m_bits)]);
    }
  }
}

bool CPDFImagePixmap::convertPalette() {
  m_paletteKind = m_image->m_colorKind;
  const u32 entrySize = componentsOf(m_paletteKind);
  // A palette of unknown kind is kept for getPixelsInRect to refuse.
  if (!entrySize) return true;
  CPDFStream& source = m_image->m_palette;
  const u32 entries = source.getSize() / entrySize;
  if (entries == 0) return false;
  // Indices above hival, and above the last whole entry, take that entry.
  m_paletteEntries = u32(std::min<u64>(entries, u64(std::max<int32>(m_image->m_hival, 0)) + 1));
  const u32 outSize = m_paletteKind == kPDFColorGray ? 1 : 3;
  m_palette.resize(u64(m_paletteEntries) * outSize);
  const unsigned char* bytes = source.getDataPtr();
  for (u32 i = 0; i < m_paletteEntries; ++i) {
    const unsigned char* in = bytes + u64(i) * entrySize;
    unsigned char* out = &m_palette[u64(i) * outSize];
    if (m_paletteKind == kPDFColorGray)
      *out = u8(255 - *in);
    else if (m_paletteKind == kPDFColorRGB)
      std::memcpy(out, in, 3);
    else
      convertFixed(m_paletteKind, in, out);
  }
  source.releaseDataPtr();
  return true;
}

void CPDFImagePixmap::keepSoftMask(CPDFImage* mask, CPDFStream& maskSamples) {
  // Pre-multiplied masks are not undone, and 1-bit pixmaps carry no alpha.
  if (!mask || mask->m_matte || (!m_indexed && m_bits == 1)) return;
  if (mask->m_width != m_width || mask->m_height != m_height || mask->m_bitsPerComponent != 8 ||
      mask->m_colorKind != kPDFColorGray || u64(m_width) * m_height > maskSamples.getSize())
    return;
  m_maskBytes = maskSamples.getDataPtr();
}

void CPDFImagePixmap::buildTransform() {
  cmsUInt32Number format = 0;
  switch (m_colorKind) {
    case kPDFColorRGB: format = TYPE_RGB_8; break;
    case kPDFColorCMYK: format = TYPE_CMYK_8; break;
    case kPDFColorLab: format = TYPE_Lab_8; break;
    default: return;
  }
  CPDFStream& profile = m_image->m_iccProfile;
  if (profile.getSize() == 0) return;
  cmsHPROFILE input = cmsOpenProfileFromMem(profile.getDataPtr(), profile.getSize());
  profile.releaseDataPtr();
  cmsHPROFILE sRGB = input ? cmsCreate_sRGBProfile() : nullptr;
  // No cache: threads share the transform.
  if (sRGB)
    m_transform = cmsCreateTransform(input, format, sRGB, TYPE_RGB_8, intentOf(m_image->m_intent), cmsFLAGS_NOCACHE);
  if (sRGB) cmsCloseProfile(sRGB);
  if (input) cmsCloseProfile(input);
}

// ---- Delivering

int CPDFImagePixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (!m_image) return 0;
  *bitsPerPixel = m_depth;
  *width = m_width;
  *height = m_height;
  return 1;
}

bool CPDFImagePixmap::canConvert() const {
  if (m_indexed) return m_paletteEntries > 0;
  return componentsOf(m_colorKind) > 0;
}

int CPDFImagePixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                     unsigned bufferSize, void* buffer) {
  if (!m_image || !buffer || left >= right || top >= bottom || right > m_width || bottom > m_height) return 0;
  const u64 rowOut = pixmapRowBytes(right - left, m_depth);
  if (rowOut * (bottom - top) > bufferSize || !canConvert()) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  for (u32 y = top; y < bottom; ++y, out += rowOut) {
    convertRow(y, left, right, out);
    if (m_maskBytes) insertAlpha(y, left, right - left, out);
  }
  return 1;
}

void CPDFImagePixmap::convertRow(u32 y, u32 left, u32 right, unsigned char* out) const {
  const unsigned char* row = m_sampleBytes + y * m_rowBytes;
  const u32 count = right - left;
  cmsHTRANSFORM transform = static_cast<cmsHTRANSFORM>(m_transform);
  if (m_indexed) return convertIndexedRow(row, left, right, out);
  if (m_colorKind == kPDFColorGray) {
    if (m_bits == 1) return convertBitRow(row, left, right, out);
    for (u32 x = 0; x < count; ++x) out[x] = u8(255 - row[left + x]);
    return;
  }
  const unsigned char* first = row + u64(left) * m_components;
  if (transform) return cmsDoTransform(transform, first, out, count);
  if (m_colorKind == kPDFColorRGB) {
    std::memcpy(out, first, u64(count) * 3);
    return;
  }
  for (u32 x = 0; x < count; ++x) convertFixed(m_colorKind, first + u64(x) * m_components, out + u64(x) * 3);
}

void CPDFImagePixmap::convertIndexedRow(const unsigned char* row, u32 left, u32 right, unsigned char* out) const {
  const u32 outSize = m_paletteKind == kPDFColorGray ? 1 : 3;
  for (u32 x = left; x < right; ++x, out += outSize) {
    unsigned index = 0;
    if (m_bits == 8)
      index = row[x];
    else if (m_bits > 0)
      index = bitField(row, m_rowBytes, u64(x) * m_bits, m_bits);
    index = std::min(index, m_paletteEntries - 1);
    std::memcpy(out, &m_palette[u64(index) * outSize], outSize);
  }
}

void CPDFImagePixmap::convertBitRow(const unsigned char* row, u32 left, u32 right, unsigned char* out) const {
  const u32 count = right - left;
  const u64 bytes = (u64(count) + 7) / 8;
  const unsigned shift = left % 8;
  for (u64 j = 0; j < bytes; ++j) {
    const u64 at = left / 8 + j;
    const unsigned pair = (unsigned(row[at]) << 8) | (at + 1 < m_rowBytes ? row[at + 1] : 0u);
    out[j] = u8(~(pair >> (8 - shift)));
  }
  // The padding bits of the last byte are 0.
  if (count % 8) out[bytes - 1] &= u8(0xFF << (8 - count % 8));
}

void CPDFImagePixmap::insertAlpha(u32 y, u32 left, u32 count, unsigned char* out) const {
  const u32 colorBytes = m_depth == 16 ? 1 : 3;
  const unsigned char* alpha = m_maskBytes + u64(y) * m_width + left;
  for (u32 x = count; x-- > 0;) {
    unsigned char* pixel = out + u64(x) * (colorBytes + 1);
    std::memmove(pixel, out + u64(x) * colorBytes, colorBytes);
    pixel[colorBytes] = alpha[x];
  }
}

int CPDFImagePixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CPDFImagePixmap::setQuality(int quality) {
  m_quality = quality;
  return 1;
}
