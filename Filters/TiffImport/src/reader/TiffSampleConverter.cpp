// TIFF samples to 8-bit RGBA (TiffSampleConverter.h), colour-managed
// through Little CMS where the file carries a profile of its colour space.

#include "reader/TiffSampleConverter.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>

#include "upmColorConversion.h"

namespace {

// Pixels of more samples than this are left to libtiff's rendering.
constexpr unsigned kMaxSamples = 16;

// A premultiplied colour value divided out by its alpha.
u8 unpremultiplied(u8 value, u8 alpha) {
  if (alpha == 0) return 0;
  return u8(std::min<unsigned>(255, (unsigned(value) * 255 + alpha / 2) / alpha));
}

}  // namespace

CTiffSampleConverter::~CTiffSampleConverter() {
  if (m_transform) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

bool CTiffSampleConverter::describe(TIFF* tiff, bool jpegAsRGB) {
  u16 photometric = 0, bits = 1, samples = 1, format = SAMPLEFORMAT_UINT, extras = 0, inkSet = INKSET_CMYK;
  u16* extraKinds = nullptr;
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extras, &extraKinds);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) return false;
  if (samples == 0 || samples > kMaxSamples) return false;
  const bool colourDepth = bits == 8 || bits == 16;
  unsigned colours = 0;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      if (bits != 1 && bits != 2 && bits != 4 && !colourDepth) return false;
      m_kind = tKind::kGrey;
      m_whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
      colours = 1;
      break;
    case PHOTOMETRIC_PALETTE:
      if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
      m_kind = tKind::kPalette;
      colours = 1;
      break;
    case PHOTOMETRIC_YCBCR:
      if (!jpegAsRGB) return false;
      [[fallthrough]];
    case PHOTOMETRIC_RGB:
      if (!colourDepth) return false;
      m_kind = tKind::kRGB;
      colours = 3;
      break;
    case PHOTOMETRIC_SEPARATED:
      if (!colourDepth || inkSet != INKSET_CMYK || samples - std::min<unsigned>(samples, extras) != 4) return false;
      m_kind = tKind::kCMYK;
      colours = 4;
      break;
    default:
      return false;
  }
  if (samples < colours) return false;
  m_samples = samples;
  m_bits = bits;
  if (samples > colours && extras >= 1 && extraKinds) {
    const bool unspecifiedRGBAlpha =
        extraKinds[0] == EXTRASAMPLE_UNSPECIFIED && m_kind == tKind::kRGB && samples > 3;
    if (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA || unspecifiedRGBAlpha) {
      m_alphaSample = int(colours);
      m_premultiplied = extraKinds[0] != EXTRASAMPLE_UNASSALPHA;
    }
  }
  if (m_kind == tKind::kPalette) {
    u16 *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
    const unsigned entries = 1u << bits;
    // Some writers store 8-bit values in the 16-bit table; libtiff reads
    // those as they are, and so does this.
    const bool sixteenBit = std::any_of(red, red + entries, [](u16 v) { return v > 255; }) ||
                            std::any_of(green, green + entries, [](u16 v) { return v > 255; }) ||
                            std::any_of(blue, blue + entries, [](u16 v) { return v > 255; });
    m_palette.resize(size_t(entries) * 3);
    for (unsigned i = 0; i < entries; ++i) {
      for (const auto& [channel, table] : {std::pair{0, red}, {1, green}, {2, blue}}) {
        m_palette[3 * i + channel] = u8(sixteenBit ? table[i] >> 8 : table[i]);
      }
    }
  }
  if (m_kind == tKind::kRGB || m_kind == tKind::kCMYK) openTransform(tiff);
  return true;
}

bool CTiffSampleConverter::openTransform(TIFF* tiff) {
  u32 size = 0;
  void* profile = nullptr;
  if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) || !profile || size == 0) return false;
  cmsHPROFILE source = cmsOpenProfileFromMem(profile, size);
  if (!source) return false;
  const bool cmyk = m_kind == tKind::kCMYK;
  cmsHPROFILE sRGB = nullptr;
  if (cmsGetColorSpace(source) == (cmyk ? cmsSigCmykData : cmsSigRgbData)) sRGB = cmsCreate_sRGBProfile();
  if (sRGB) {
    m_transform = cmyk ? cmsCreateTransform(source, TYPE_CMYK_8, sRGB, TYPE_RGB_8, INTENT_PERCEPTUAL, 0)
                       : cmsCreateTransform(source, TYPE_RGBA_8, sRGB, TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                            cmsFLAGS_COPY_ALPHA);
    cmsCloseProfile(sRGB);
  }
  cmsCloseProfile(source);
  return m_transform != nullptr;
}

u8 CTiffSampleConverter::to8(u16 value) const {
  if (m_bits == 8) return u8(value);
  if (m_bits == 16) return u8(value >> 8);
  return u8(unsigned(value) * 255 / ((1u << m_bits) - 1));
}

void CTiffSampleConverter::convert(const u16* samples, u32 pixels, u8* rgba) {
  if (m_kind == tKind::kCMYK) return convertCMYK(samples, pixels, rgba);
  for (u32 i = 0; i < pixels; ++i) {
    const u16* pixel = samples + size_t(i) * m_samples;
    u8* out = rgba + size_t(i) * 4;
    if (m_kind == tKind::kGrey) {
      const u8 grey = m_whiteIsZero ? u8(255 - to8(pixel[0])) : to8(pixel[0]);
      out[0] = out[1] = out[2] = grey;
    } else if (m_kind == tKind::kPalette) {
      const size_t at = size_t(pixel[0]) * 3;
      const bool known = at + 2 < m_palette.size();
      for (int c = 0; c < 3; ++c) out[c] = known ? m_palette[at + c] : 0;
    } else {
      for (int c = 0; c < 3; ++c) out[c] = to8(pixel[c]);
    }
    out[3] = m_alphaSample >= 0 ? to8(pixel[m_alphaSample]) : 255;
    if (m_premultiplied && out[3] != 255) {
      for (int c = 0; c < 3; ++c) out[c] = unpremultiplied(out[c], out[3]);
    }
  }
  if (m_kind == tKind::kRGB && m_transform) {
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), rgba, rgba, cmsUInt32Number(pixels));
  }
}

void CTiffSampleConverter::convertCMYK(const u16* samples, u32 pixels, u8* rgba) {
  m_in.resize(size_t(pixels) * 4);
  m_out.resize(size_t(pixels) * 3);
  for (u32 i = 0; i < pixels; ++i) {
    for (int c = 0; c < 4; ++c) m_in[4 * i + c] = to8(samples[size_t(i) * m_samples + c]);
  }
  if (m_transform) {
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), m_in.data(), m_out.data(), cmsUInt32Number(pixels));
  } else {
    for (u32 i = 0; i < pixels; ++i) {
      colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(&m_in[4 * i]),
                             reinterpret_cast<char*>(&m_out[3 * i]));
    }
  }
  for (u32 i = 0; i < pixels; ++i) {
    std::copy_n(&m_out[3 * i], 3, rgba + 4 * i);
    rgba[4 * i + 3] = m_alphaSample >= 0 ? to8(samples[size_t(i) * m_samples + m_alphaSample]) : 255;
  }
}

void CTiffSampleConverter::unpack(const u8* packed, u32 count, unsigned bits, u16* out, unsigned stride) {
  switch (bits) {
    case 16:
      // libtiff swaps 16-bit samples into the host's order; rows of a
      // buffer need not be aligned for them.
      for (u32 i = 0; i < count; ++i) std::memcpy(&out[size_t(i) * stride], packed + 2 * size_t(i), 2);
      return;
    case 8:
      for (u32 i = 0; i < count; ++i) out[size_t(i) * stride] = packed[i];
      return;
    default: {
      const unsigned perByte = 8 / bits, mask = (1u << bits) - 1;
      for (u32 i = 0; i < count; ++i) {
        const unsigned shift = 8 - bits * (i % perByte + 1);
        out[size_t(i) * stride] = u16((packed[i / perByte] >> shift) & mask);
      }
      return;
    }
  }
}
