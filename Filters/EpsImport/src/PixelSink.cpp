// The pixel sinks of the EPS previews (PixelSink.h). The RGB sink builds
// its colour transform once per image with Little CMS, perceptual, from
// the file's profile to sRGB; without a profile CMYK and Lab pixels go
// through the base library's conversion tables.

#include "PixelSink.h"

#include <lcms2.h>

#include <cstring>
#include <vector>

#include "ColorSyncPixmap.h"
#include "ommMemory.h"
#include "upmColorConversion.h"

namespace {

u32 bandWidthOf(const futRect& band) { return u32(band.right - band.left); }
u32 bandHeightOf(const futRect& band) { return u32(band.bottom - band.top); }

void invertRows(u8* rows, u64 size) {
  for (u64 at = 0; at < size; ++at) rows[at] = u8(~rows[at]);
}

// The Little CMS input format of a colour space, or 0 for one without a
// transform.
cmsUInt32Number transformInputOf(u32 colorSpace) {
  switch (colorSpace) {
    case kepsSpaceRGB:
      return TYPE_RGB_8;
    case kepsSpaceCMYK:
      return TYPE_CMYK_8;
    case kepsSpaceLab:
      return TYPE_Lab_8;
    default:
      return 0;
  }
}

// The transform of the profile in `profile` to sRGB, or null.
cmsHTRANSFORM transformToSRGB(unsigned char** profile, u32 colorSpace) {
  const cmsUInt32Number input = transformInputOf(colorSpace);
  if (!profile || !input || ommGetHdlSize(profile) == 0) return nullptr;
  CommHdlLock lock(profile);
  cmsHPROFILE source = cmsOpenProfileFromMem(*profile, ommGetHdlSize(profile));
  if (!source) return nullptr;
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      sRGB ? cmsCreateTransform(source, input, sRGB, TYPE_RGB_8, INTENT_PERCEPTUAL, 0) : nullptr;
  if (sRGB) cmsCloseProfile(sRGB);
  cmsCloseProfile(source);
  return transform;
}

// The colour-managed pixmap's code of a colour space, or 0.
tICCColorSpace colorSyncSpaceOf(u32 colorSpace) {
  switch (colorSpace) {
    case kepsSpaceBitmap:
      return 14;
    case kepsSpaceGrey:
      return 7;
    case kepsSpaceRGB:
      return 6;
    case kepsSpaceCMYK:
      return 10;
    case kepsSpaceLab:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

// ---- CPixelSink

tResultCode CPixelSink::initialize(u32 colorSpace, u32, u32 width, u32 height, u32*, u32*) {
  m_colorSpace = colorSpace;
  m_image = futRect{0, 0, int32(height), int32(width)};
  return kcomSuccess;
}

bool CPixelSink::shouldShipout(const futRect& band) { return band.bottom > band.top && band.right > band.left; }

tResultCode CPixelSink::shipoutData(const futRect&, u8*, u32) { return kcomSuccess; }

// ---- CDataPixelSinkOps

CDataPixelSinkOps::CDataPixelSinkOps(IPixmapOperations* pixmap, unsigned char** profile)
    : m_pixmap(pixmap), m_profile(profile) {}

CDataPixelSinkOps::~CDataPixelSinkOps() { releaseTransform(); }

void CDataPixelSinkOps::releaseTransform() {
  if (m_transform) cmsDeleteTransform(m_transform);
  m_transform = nullptr;
}

tResultCode CDataPixelSinkOps::initialize(u32 colorSpace, u32 bitsPerPixel, u32 width, u32 height, u32* bandWidth,
                                          u32* rowsPerBand) {
  releaseTransform();
  CPixelSink::initialize(colorSpace, bitsPerPixel, width, height, bandWidth, rowsPerBand);
  const u32 depth = bitsPerPixel == 32 ? 24 : bitsPerPixel;
  if (!m_pixmap || m_pixmap->setInfo(depth, width, height) != kcomSuccess) return kcomFailure;
  // The profile is kept (not owned) so that a second decoding pass over
  // the same image converts its rows as the first one did.
  m_transform = transformToSRGB(m_profile, colorSpace);
  return kcomSuccess;
}

void CDataPixelSinkOps::convertRows(u8* rows, u32 rowBytes, u32 width, u32 height, u32 bytesPerPixel) {
  const int model = m_colorSpace == kepsSpaceCMYK ? kupmModelCMYK : kupmModelLab;
  std::vector<u8> converted(u64(width) * 3);
  for (u32 row = 0; row < height; ++row) {
    u8* const source = rows + u64(row) * rowBytes;
    if (m_transform) {
      cmsDoTransform(m_transform, source, converted.data(), width);
    } else {
      for (u32 pixel = 0; pixel < width; ++pixel) {
        colorConvertPixelToRGB(model, reinterpret_cast<const char*>(source + u64(pixel) * bytesPerPixel),
                               reinterpret_cast<char*>(converted.data() + u64(pixel) * 3));
      }
    }
    // Packed rows never reach the source rows not yet converted.
    std::memmove(rows + u64(row) * width * 3, converted.data(), converted.size());
  }
}

tResultCode CDataPixelSinkOps::shipoutData(const futRect& band, u8* rows, u32 rowBytes) {
  const u32 width = bandWidthOf(band), height = bandHeightOf(band);
  u32 bits = 24;
  u64 size = u64(width) * 3 * height;
  switch (m_colorSpace) {
    case kepsSpaceBitmap:
    case kepsSpaceGrey:
      bits = m_colorSpace == kepsSpaceBitmap ? 1 : 8;
      size = u64(rowBytes) * height;
      invertRows(rows, size);
      break;
    case kepsSpaceRGB:
      if (m_transform) {
        for (u32 row = 0; row < height; ++row) {
          u8* const at = rows + u64(row) * rowBytes;
          cmsDoTransform(m_transform, at, at, width);
        }
      }
      size = u64(rowBytes) * height;
      break;
    case kepsSpaceCMYK:
      convertRows(rows, rowBytes, width, height, 4);
      rowBytes = width * 3;
      break;
    case kepsSpaceLab:
      convertRows(rows, rowBytes, width, height, 3);
      rowBytes = width * 3;
      break;
    default:
      return kcomFailure;
  }
  if (size > 0xFFFFFFFFu) return kcomFailure;
  return m_pixmap->setPixelsInRect(bits, width, height, u32(size), rows, u32(band.left), u32(band.top),
                                   u32(band.right), u32(band.bottom));
}

// ---- CDataPixelSink

CDataPixelSink::CDataPixelSink(CColorSyncPixmap* pixmap) : m_pixmap(pixmap) {}

tResultCode CDataPixelSink::initialize(u32 colorSpace, u32 bitsPerPixel, u32 width, u32 height, u32* bandWidth,
                                       u32* rowsPerBand) {
  CPixelSink::initialize(colorSpace, bitsPerPixel, width, height, bandWidth, rowsPerBand);
  const tICCColorSpace code = colorSyncSpaceOf(colorSpace);
  if (!code || !m_pixmap->setInfo(bitsPerPixel, width, height, code)) return kcomFailure;
  return kcomSuccess;
}

tResultCode CDataPixelSink::shipoutData(const futRect& band, u8* rows, u32) {
  CInterfacePtr<IColorSyncPixmapOps> ops;
  if (m_pixmap->ExternalQueryInterface(IID_IColorSyncPixmapOps, reinterpret_cast<void**>(&ops)) != kcomSuccess) {
    return kcomFailure;
  }
  return ops->setPixelsInRect(u32(band.left), u32(band.top), u32(band.right), u32(band.bottom), rows);
}
