// The pixmap conversion pipeline (ConversionPipeline.h). Every rounding adds
// 0.5 and truncates.

#include "ConversionPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "CInterfacePtr.h"
#include "BMPWriter.h"
#include "ColorConvert.h"
#include "GIFWriter.h"
#include "IDataStream.h"
#include "JPEGWriter.h"
#include "PCXWriter.h"
#include "PDFWriter.h"
#include "PNGWriter.h"
#include "Parameters.h"
#include "PixmapAccess.h"
#include "SCTWriter.h"
#include "ScopedHandle.h"
#include "TIFFWriter.h"
#include "TransparencyGridPixmap.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IPixmap> tPixmapRef;
typedef CInterfacePtr<IPixmapOperations> tOperationsRef;

// The memory pixmap's own limits: a row's bytes fit 32 bits, and its image
// stays below 0xFFFFFFFF bytes.
constexpr u64 kMaxRowBytes = 0xFFFFFFFFu;
constexpr u64 kMaxImageBytes = 0xFFFFFFFEu;

// The neighbourhood filters do one step per kernel cell and pixel, and the
// kernel grows with the resolution: about a minute of one core's work is
// the most a conversion may ask for, so that a mistaken or hostile
// parameter set (Resolution=1e9 on a tall picture) cannot hold a converter
// for hours.
constexpr double kMaxFilterSteps = double(u64(1) << 36);

tWorkingPixmapMaker g_workingPixmapMaker = nullptr;
u64 g_workingPixmapByteLimit = 0;
double g_filterStepLimit = 0;

int32 makeWorkingPixmap(IPixmap** out) {
  return g_workingPixmapMaker ? g_workingPixmapMaker(out) : createMemoryPixmapInstance(out);
}

int parameterError(const char* cause) {
  CXString text(cause);
  return uerNoErrorParam(kPixelRecastParameterError, &text);
}

// A working-pixmap operation that failed: the pixmap's own error stays
// when it recorded one; a refusal it left unexplained (a filter kernel
// that the size or resolution makes too small, say) becomes 51012.
int operationFailed(const char* operation) {
  unsigned pending = 0;
  uerGetError(&pending);
  return pending ? 0 : parameterError(operation);
}

// 1 when the working pixmap's operation succeeded, else as
// operationFailed.
int succeeded(tResultCode result, const char* operation) {
  return result == kcomSuccess ? 1 : operationFailed(operation);
}

double roundHalfUp(double value) { return std::trunc(value + 0.5); }

// A pixel count from a rounded value: 0 when it is no count the pixmap
// could have.
u32 pixelCount(double value) {
  const double rounded = roundHalfUp(value);
  return rounded >= 1 && rounded <= 0xFFFFFFFFu ? u32(rounded) : 0;
}

// 1 when the memory pixmap can hold an image of that size and depth, else
// error 51012.
int checkImageSize(u32 width, u32 height, unsigned bitsPerPixel) {
  const u64 rowBytes = pixmapRowBytes(width, bitsPerPixel);
  const u64 limit = g_workingPixmapByteLimit ? g_workingPixmapByteLimit : kMaxImageBytes;
  if (width == 0 || height == 0) return parameterError("size without pixels");
  if (rowBytes > kMaxRowBytes || rowBytes > limit / height) return parameterError("size too large");
  return 1;
}

// 1 when a kernel filter of `radius` over a picture of that size stays
// within the step limit, else error 51012. The kernel is sized as the
// pixmap sizes it: 2 x (radius rounded) + 1 cells a side, at most
// 2 x max(width, height) + 1.
int checkFilterWork(u32 width, u32 height, double radius) {
  const double side = 2 * std::min(roundHalfUp(std::max(radius, 0.0)), double(std::max(width, height))) + 1;
  const double limit = g_filterStepLimit ? g_filterStepLimit : kMaxFilterSteps;
  return double(width) * height * side * side <= limit ? 1 : parameterError("filter too large for the picture");
}

// ---- Unit resolution

// A length in the unit at `resolution` dots per inch, in pixels; percent
// of `pixels`, the size of its direction. Pixels and "%in" are left as
// they are.
double lengthInPixels(double value, tSizeUnit unit, double pixels, double resolution) {
  switch (unit) {
    case kSizeUnitPercent:
      return value * pixels / 100;
    case kSizeUnitInch:
      return value * resolution;
    case kSizeUnitCentimetre:
      return value * resolution / 2.54;
    case kSizeUnitPica:
      return value * resolution / 6;
    default:
      return value;
  }
}

// ---- The final size

// The turn in whole quarters of 0 to 359 degrees: 45 turns nothing.
int quarterTurnsOf(const CParameters& p) { return int(((p.m_rotation % 360) + 360) % 360 / 90); }

// The size written, after the turn.
struct tFinalSize {
  u32 width, height;
};

// The final size of a working picture of width x height (cropped, before
// the turn): Width and Height describe the unturned picture, and a box is
// fitted to the picture's proportions. 0 x 0 when Width or Height has no
// pixels; the fitting may leave a side of 0.
tFinalSize finalSizeOf(const CParameters& p, int quarterTurns, u32 width, u32 height) {
  tFinalSize final = {pixelCount(p.m_width), pixelCount(p.m_height)};
  if (final.width == 0 || final.height == 0) return {0, 0};
  if (quarterTurns % 2) {
    std::swap(final.width, final.height);
    std::swap(width, height);
  }
  if (p.m_fitInBox) {
    if (!p.m_enlarge) {
      final.width = std::min(final.width, width);
      final.height = std::min(final.height, height);
    }
    const double widthRatio = double(final.width) / width, heightRatio = double(final.height) / height;
    if (widthRatio > heightRatio) {
      final.width = pixelCount(heightRatio * width);
    } else {
      final.height = pixelCount(widthRatio * height);
    }
  }
  return final;
}

// ---- The pipeline's target

bool formatIsOneOf(u32 format, std::initializer_list<u32> formats) {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

struct tTarget {
  tICCColorSpace colorSpace;
  unsigned bitsPerPixel;
};

tICCColorSpace requestedColorSpace(const CParameters& parameters, tICCColorSpace source) {
  tICCColorSpace target = parameters.m_colorSpace ? parameters.m_colorSpace : source;
  const u8 excluded = parameters.m_excludedColorSpaces;
  if ((excluded & kExcludeLAB) && target == kColorSpaceLAB) target = kColorSpaceRGB;
  if ((excluded & kExcludeCMYK) && target == kColorSpaceCMYK) target = kColorSpaceRGB;
  if ((excluded & kExcludeRGB) && (target == kColorSpaceRGB || target == kColorSpaceRGBAlpha)) target = kColorSpaceGray;
  return target;
}

// The colour space and depth the working pixmap has, by the requested
// target, the source and the format.
tTarget targetOf(const CParameters& parameters, tICCColorSpace source, unsigned sourceBits) {
  // A grid without squares is never laid, so the alpha kept for it would
  // reach writers that cannot take it.
  const bool grid = parameters.m_showTransparencyGrid && parameters.m_gridSize != 0;
  const u32 format = parameters.m_format;
  const tTarget rgb = {kColorSpaceRGB, 24}, gray = {kColorSpaceGray, 8};
  switch (requestedColorSpace(parameters, source)) {
    case kColorSpaceRGB:
      return grid && source == kColorSpaceRGBAlpha ? tTarget{kColorSpaceRGBAlpha, 32} : rgb;
    case kColorSpaceGray:
      return grid && source == kColorSpaceGrayAlpha ? tTarget{kColorSpaceGrayAlpha, 16} : gray;
    case kColorSpaceCMYK:
      // GIF holds no CMYK: its colour table is RGB.
      return formatIsOneOf(format, {kFormatJPEG, kFormatTIFF, kFormatPDF, kFormatSCT})
                 ? tTarget{kColorSpaceCMYK, 32}
                 : rgb;
    case kColorSpaceRGBAlpha:
      return grid || formatIsOneOf(format, {kFormatPNG, kFormatTIFF, kFormatGIF}) ? tTarget{kColorSpaceRGBAlpha, 32}
                                                                                  : rgb;
    case kColorSpaceGrayAlpha:
      return grid || formatIsOneOf(format, {kFormatTIFF, kFormatPNG, kFormatGIF}) ? tTarget{kColorSpaceGrayAlpha, 16}
                                                                                  : gray;
    case kColorSpaceCMYKAlpha:
      if (format == kFormatSCT) return {kColorSpaceCMYK, 32};
      if (format == kFormatPNG) return {kColorSpaceRGBAlpha, 32};
      if (format == kFormatTIFF) return {kColorSpaceCMYKAlpha, 40};
      return rgb;
    default:
      if (source == kColorSpaceLineArt) return gray;
      return {source, sourceBits};
  }
}

// The profile goes along only where the pixels keep the source's colours.
bool keepsProfile(tICCColorSpace source, tICCColorSpace target) {
  return target == source || (source == kColorSpaceRGBAlpha && target == kColorSpaceRGB) ||
         (source == kColorSpaceCMYKAlpha && target == kColorSpaceCMYK);
}

// The source's ICC profile in a new handle, or none; a pixmap without one
// is normal, so nothing is recorded.
void copyProfile(IPixmap* pixmap, CScopedHandle* profile) {
  CuerSilentScope silent;
  CInterfacePtr<IICCPixmap> icc;
  if (pixmap->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)) != kcomSuccess) return;
  unsigned size = 0;
  if (icc->getProfileSize(&size) != kcomSuccess || size == 0 || !ommNewHdl(size, 0, profile->out())) return;
  if (icc->getProfileData(*profile->get(), size) != kcomSuccess) {
    ommDisposeHdl(profile->get());
    *profile->out() = nullptr;
  }
}

// The 40-bit working pixmap as the writers must see it: a plain pixmap of
// 40 bits has no colour space of its own, so it answers IICCPixmap with
// CMYK+alpha and no profile. Lives on the stack for one writer call.
class CCMYKAlphaView : public IICCPixmap, public IPixmap {
 public:
  explicit CCMYKAlphaView(IPixmap* pixmap) : m_pixmap(pixmap) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IICCPixmap) {
      *out = static_cast<IICCPixmap*>(this);
    } else if (iid == IID_IPixmap || iid == IID_IUnknown) {
      *out = static_cast<IPixmap*>(this);
    } else {
      *out = nullptr;
      return kcomNoInterface;
    }
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode getProfileSize(unsigned* size) override {
    *size = 0;
    return kcomSuccess;
  }
  tResultCode getProfileData(void*, unsigned) override { return kcomFailure; }
  tResultCode getProfileDataPtr(const unsigned char** data) override {
    *data = nullptr;
    return kcomFailure;
  }
  tResultCode releaseProfileDataPtr() override { return kcomSuccess; }
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override {
    *colorSpace = kColorSpaceCMYKAlpha;
    return m_pixmap->getInfo(bits, width, height);
  }
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height) override {
    return m_pixmap->getInfo(bits, width, height);
  }
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size,
                              void* buffer) override {
    return m_pixmap->getPixelsInRect(left, top, right, bottom, size, buffer);
  }
  tResultCode getQuality(int* quality) override { return m_pixmap->getQuality(quality); }
  tResultCode setQuality(int quality) override { return m_pixmap->setQuality(quality); }

 private:
  IPixmap* m_pixmap;
};

// One conversion's state between the steps.
class CConversion {
 public:
  CConversion(IPixmap* source, int cmykHint, const CParameters& parameters)
      : m_source(source), m_cmykHint(cmykHint), m_parameters(parameters) {}

  int run(unsigned char** iptc, unsigned char** xmp, IDataStream* stream);

 private:
  int readSource();
  int createWorkingPixmap();
  int copyRows();
  // The final size, after the turn and the fitting in the box, checked
  // with the working size before anything is allocated.
  int planSizes();
  int rotateAndFlip();
  int scale();
  int applyFilter();
  int write(unsigned char** iptc, unsigned char** xmp, IDataStream* stream);

  IPixmap* m_source;
  int m_cmykHint;
  const CParameters& m_parameters;
  unsigned m_sourceBits = 0;  // as delivered: 8-bit samples
  tICCColorSpace m_sourceSpace = 0;
  u32 m_cropLeft = 0, m_cropTop = 0;
  u32 m_width = 0, m_height = 0;  // of the working pixmap
  tTarget m_target = {};
  int m_quarterTurns = 0;
  u32 m_finalWidth = 0, m_finalHeight = 0;
  CScopedHandle m_profile;
  tPixmapRef m_working;
  tOperationsRef m_operations;
};

int CConversion::readSource() {
  unsigned bits = 0, width = 0, height = 0;
  if (!getPixmapInfo(m_source, m_cmykHint, &bits, &width, &height, &m_sourceSpace)) return 0;
  m_sourceBits = deliveredBitsPerPixel(bits, m_sourceSpace);
  // Crops are held non-negative and must leave a pixel: the remainder is
  // an unsigned size, and a crop past the image would read outside it.
  const CParameters& p = m_parameters;
  const double left = roundHalfUp(std::max(0.0, p.m_cropLeft)), right = roundHalfUp(std::max(0.0, p.m_cropRight));
  const double top = roundHalfUp(std::max(0.0, p.m_cropTop)), bottom = roundHalfUp(std::max(0.0, p.m_cropBottom));
  if (left + right >= width || top + bottom >= height) return parameterError("crop leaves no pixel");
  m_cropLeft = u32(left);
  m_cropTop = u32(top);
  m_width = u32(width - left - right);
  m_height = u32(height - top - bottom);
  m_target = targetOf(p, m_sourceSpace, m_sourceBits);
  copyProfile(m_source, &m_profile);
  return 1;
}

int CConversion::createWorkingPixmap() {
  if (makeWorkingPixmap(&m_working) != kcomSuccess || !m_working) return 0;
  if (m_working->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&m_operations)) != kcomSuccess) {
    return 0;
  }
  return succeeded(m_operations->setInfo(m_target.bitsPerPixel, m_width, m_height), "working pixmap");
}

int CConversion::copyRows() {
  const bool convert = m_sourceSpace != m_target.colorSpace;
  if (!convert && m_sourceBits != m_target.bitsPerPixel) return parameterError("unsupported depth");
  CColorConvert converter;
  if (convert && !converter.initConvert(m_sourceSpace, m_target.colorSpace, m_parameters.m_backgroundColor)) {
    return parameterError("unsupported colour conversion");
  }
  const u64 sourceBytes = pixmapRowBytes(m_width, m_sourceBits);
  const u64 targetBytes = pixmapRowBytes(m_width, m_target.bitsPerPixel);
  const u64 bufferBytes = std::max(sourceBytes, targetBytes);
  if (bufferBytes > kMaxRowBytes) return parameterError("size too large");
  const std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[bufferBytes]);
  if (!buffer) return uerNoError(1000);
  // A row converted in place starts at the buffer's end when its target
  // pixels are longer, so that no pixel is overwritten before it is read.
  u8* const sourceRow = buffer.get() + (bufferBytes - sourceBytes);
  const bool complementSource = m_sourceBits <= 8;
  const bool complementTarget =
      m_target.colorSpace == kColorSpaceCMYK && formatIsOneOf(m_parameters.m_format, {kFormatSCT, kFormatJPEG});
  for (u32 y = 0; y < m_height; ++y) {
    if (!getPixmapPixelsInRect(m_source, m_cropLeft, m_cropTop + y, m_cropLeft + m_width, m_cropTop + y + 1,
                               unsigned(sourceBytes), sourceRow)) {
      return 0;
    }
    if (complementSource) {
      for (u64 i = 0; i < sourceBytes; ++i) sourceRow[i] = u8(~sourceRow[i]);
    }
    if (convert && !converter.convert(sourceRow, u32(sourceBytes), buffer.get(), u32(targetBytes))) return 0;
    if (complementTarget) {
      for (u64 i = 0; i < targetBytes; ++i) buffer[i] = u8(~buffer[i]);
    }
    if (!succeeded(m_operations->setPixelsInRect(m_target.bitsPerPixel, m_width, 1, unsigned(targetBytes), buffer.get(),
                                                 0, y, m_width, y + 1),
                   "working pixmap")) {
      return 0;
    }
  }
  return 1;
}

int CConversion::planSizes() {
  const CParameters& p = m_parameters;
  m_quarterTurns = quarterTurnsOf(p);
  const tFinalSize final = finalSizeOf(p, m_quarterTurns, m_width, m_height);
  if (final.width == 0 || final.height == 0) return parameterError("size without pixels");
  m_finalWidth = final.width;
  m_finalHeight = final.height;
  const u32 turnedWidth = m_quarterTurns % 2 ? m_height : m_width;
  const unsigned bits = m_target.bitsPerPixel;
  // The working size, the final one, and the step between them when the
  // height changes first.
  return checkImageSize(m_width, m_height, bits) && checkImageSize(m_finalWidth, m_finalHeight, bits) &&
         checkImageSize(turnedWidth, m_finalHeight, bits);
}

int CConversion::rotateAndFlip() {
  if (m_quarterTurns != 0 && !succeeded(m_operations->rotate(m_quarterTurns), "RotD")) return 0;
  if (m_quarterTurns % 2) std::swap(m_width, m_height);
  const int flipH = m_parameters.m_flipHorizontal != 0, flipV = m_parameters.m_flipVertical != 0;
  return !(flipH || flipV) || succeeded(m_operations->flip(flipH, flipV), "FlipH");
}

int CConversion::scale() {
  const unsigned bits = m_target.bitsPerPixel;
  const bool widthGrows = m_finalWidth > m_width, heightGrows = m_finalHeight > m_height;
  const bool widthShrinks = m_finalWidth < m_width, heightShrinks = m_finalHeight < m_height;
  if (!widthShrinks && !heightShrinks && (!(widthGrows || heightGrows) || m_parameters.m_format == kFormatPDF)) {
    return 1;
  }
  // The memory pixmap resamples only in one direction at a time.
  if (((widthGrows && heightShrinks) || (widthShrinks && heightGrows)) &&
      !succeeded(m_operations->setInfo(bits, m_width, m_finalHeight), "Height")) {
    return 0;
  }
  return succeeded(m_operations->setInfo(bits, m_finalWidth, m_finalHeight), "Width");
}

int CConversion::applyFilter() {
  const CParameters& p = m_parameters;
  if (p.m_filter == kFilterNone) return 1;
  static constexpr struct {
    double strength;
    double radiusPerDot;
  } kSizes[] = {{0.1, 0.01}, {0.2, 0.02}, {0.5, 0.05}};
  // Memory pixmap filter codes by the filter's parameter code.
  static constexpr u32 kCodes[] = {0, 0, 2, 3, 1, 5, 4};
  if (p.m_filter >= std::size(kCodes) || p.m_filterSize >= std::size(kSizes)) return parameterError("Filter");
  const double resolution = p.m_resolutionIsAbsolute ? p.m_resolution : 72 * p.m_resolution / 100;
  double radius = kSizes[p.m_filterSize].radiusPerDot * resolution;
  if (p.m_filter == kFilterGauss || p.m_filter == kFilterSharp || p.m_filter == kFilterUnsharpMask) radius *= 2;
  if (p.m_filter != kFilterNoise) {
    unsigned bits = 0, width = 0, height = 0;
    m_working->getInfo(&bits, &width, &height);
    if (!checkFilterWork(width, height, radius)) return 0;
  }
  const tIPixmapFilterParams params = {kCodes[p.m_filter], radius, kSizes[p.m_filterSize].strength};
  return succeeded(m_operations->filter(params), "Filter");
}

int CConversion::write(unsigned char** iptc, unsigned char** xmp, IDataStream* stream) {
  IPixmap* output = m_working;
  tICCColorSpace colorSpace = m_target.colorSpace;
  tPixmapRef grid;
  if (m_parameters.m_showTransparencyGrid) {
    // A pixmap without alpha, or a grid without squares, is written as it
    // is.
    CuerSilentScope silent;
    if (CTransparencyGridPixmap::newObject(m_working, m_parameters.m_gridSize, m_parameters.m_gridColor1,
                                           m_parameters.m_gridColor2, &grid)) {
      unsigned bits = 0, width = 0, height = 0;
      grid->getInfo(&bits, &width, &height);
      output = grid;
      colorSpace = bits == 8 ? kColorSpaceGray : kColorSpaceRGB;
    }
  }
  CCMYKAlphaView cmykAlpha(m_working);
  if (output == m_working && m_target.colorSpace == kColorSpaceCMYKAlpha) output = static_cast<IPixmap*>(&cmykAlpha);
  unsigned char** icc = keepsProfile(m_sourceSpace, m_target.colorSpace) ? m_profile.get() : nullptr;
  switch (m_parameters.m_format) {
    case kFormatJPEG:
      return writePixmapToJPEG(output, m_parameters, iptc, xmp, icc, stream);
    case kFormatTIFF:
      return writePixmapToTIFF(output, colorSpace, m_parameters, iptc, xmp, icc, stream);
    case kFormatPNG:
      return writePixmapToPNG(output, m_parameters, xmp, icc, stream);
    case kFormatGIF:
      return writePixmapToGIF(output, m_parameters, stream);
    case kFormatBMP:
      return writePixmapToBMP(output, m_parameters, stream);
    case kFormatPCX:
      return writePixmapToPCX(output, m_parameters, stream);
    case kFormatSCT:
      return writePixmapToSCT(output, m_parameters, stream);
    case kFormatPDF:
      return writePixmapToPDF(output, colorSpace, colorSpace == kColorSpaceCMYK, m_parameters, xmp, stream);
    default:
      return parameterError("unknown format");
  }
}

int CConversion::run(unsigned char** iptc, unsigned char** xmp, IDataStream* stream) {
  return readSource() && planSizes() && createWorkingPixmap() && copyRows() && rotateAndFlip() && scale() &&
         applyFilter() && write(iptc, xmp, stream);
}

}  // namespace

int resolveParameterUnits(IPixmap* pixmap, double horizontalResolution, double verticalResolution,
                          CParameters* parameters) {
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  if (!getPixmapInfo(pixmap, 0, &bits, &width, &height, &colorSpace)) return 0;
  return resolveParameterUnits(tPixelSize{width, height}, horizontalResolution, verticalResolution, parameters);
}

int resolveParameterUnits(tPixelSize size, double horizontalResolution, double verticalResolution,
                          CParameters* parameters) {
  const u32 width = size.width, height = size.height;
  if (width == 0 || height == 0) return parameterError("source without pixels");
  CParameters& p = *parameters;
  double sourceX = horizontalResolution < 1 ? 72 : horizontalResolution;
  double sourceY = verticalResolution < 1 ? 72 : verticalResolution;
  if (p.m_sourceResolution > 1) sourceX = sourceY = p.m_sourceResolution;

  // Crops in "%in" stay as they are, like pixels.
  p.m_cropLeft = lengthInPixels(p.m_cropLeft, p.m_cropUnit, width, sourceX);
  p.m_cropRight = lengthInPixels(p.m_cropRight, p.m_cropUnit, width, sourceX);
  p.m_cropTop = lengthInPixels(p.m_cropTop, p.m_cropUnit, height, sourceY);
  p.m_cropBottom = lengthInPixels(p.m_cropBottom, p.m_cropUnit, height, sourceY);
  p.m_cropUnit = kSizeUnitPixel;

  if (!p.m_resolutionIsAbsolute) {
    p.m_resolution = std::max(sourceX, sourceY) * p.m_resolution / 100;
    p.m_resolutionIsAbsolute = 1;
  }
  const double target = p.m_resolution;
  // "%in": percent of the size the source has at the target resolution.
  auto side = [target](double value, tSizeUnit unit, double pixels, double source) {
    if (unit == kSizeUnitPercentAtResolution) return pixels * value * target / 100 / source;
    return lengthInPixels(value, unit, pixels, target);
  };
  p.m_width = side(p.m_width, p.m_widthUnit, width, sourceX);
  p.m_height = side(p.m_height, p.m_heightUnit, height, sourceY);
  p.m_widthUnit = p.m_heightUnit = kSizeUnitPixel;
  if (int64(p.m_width) == 0 && int64(p.m_height) != 0) {
    p.m_width = double(width) * p.m_height / height;
  } else if (int64(p.m_height) == 0) {
    p.m_height = p.m_width * height / width;
  }
  return 1;
}

int bProcessPixmapToFormat(IPixmap* pixmap, const CParameters& parameters, unsigned char** iptc, unsigned char** xmp,
                           IDataStream* stream, double horizontalResolution, double verticalResolution) {
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  if (!pixmap || !stream || !getPixmapInfo(pixmap, 0, &bits, &width, &height, &colorSpace)) return 0;
  return bProcessReducedPixmapToFormat(pixmap, tPixelSize{width, height}, parameters, iptc, xmp, stream,
                                       horizontalResolution, verticalResolution);
}

tPixelSize plannedSize(tPixelSize picture, const CParameters& parameters) {
  const CParameters& p = parameters;
  const double left = roundHalfUp(std::max(0.0, p.m_cropLeft)), right = roundHalfUp(std::max(0.0, p.m_cropRight));
  const double top = roundHalfUp(std::max(0.0, p.m_cropTop)), bottom = roundHalfUp(std::max(0.0, p.m_cropBottom));
  if (left + right >= picture.width || top + bottom >= picture.height) return {0, 0};
  const int quarterTurns = quarterTurnsOf(p);
  tFinalSize final = finalSizeOf(p, quarterTurns, u32(picture.width - left - right), u32(picture.height - top - bottom));
  if (final.width == 0 || final.height == 0) return {0, 0};
  if (quarterTurns % 2) std::swap(final.width, final.height);
  return {final.width, final.height};
}

int bProcessReducedPixmapToFormat(IPixmap* pixmap, tPixelSize picture, const CParameters& parameters,
                                  unsigned char** iptc, unsigned char** xmp, IDataStream* stream,
                                  double horizontalResolution, double verticalResolution) {
  if (!pixmap || !stream) return 0;
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  CParameters resolved(parameters);
  if (!getPixmapInfo(pixmap, 0, &bits, &width, &height, &colorSpace) ||
      !resolveParameterUnits(picture, horizontalResolution, verticalResolution, &resolved))
    return 0;
  // A box fitted to the proportions of a reduction, which are rounded,
  // could give another size: it is fitted to the picture's and handed on
  // as the size.
  const tPixelSize planned = plannedSize(picture, resolved);
  if (resolved.m_fitInBox && (width != picture.width || height != picture.height) && planned.width != 0) {
    resolved.m_width = planned.width;
    resolved.m_height = planned.height;
    resolved.m_fitInBox = 0;
  }
  const double across = double(width) / picture.width, down = double(height) / picture.height;
  resolved.m_cropLeft *= across;
  resolved.m_cropRight *= across;
  resolved.m_cropTop *= down;
  resolved.m_cropBottom *= down;
  return processPixmapToFormat(pixmap, 0, resolved, iptc, xmp, stream);
}

int processPixmapToFormat(IPixmap* pixmap, int cmykHint, const CParameters& parameters, unsigned char** iptc,
                          unsigned char** xmp, IDataStream* stream) {
  if (!pixmap || !stream) return 0;
  CConversion conversion(pixmap, cmykHint, parameters);
  return conversion.run(iptc, xmp, stream);
}

void setWorkingPixmapMaker(tWorkingPixmapMaker maker) { g_workingPixmapMaker = maker; }

void setWorkingPixmapByteLimit(u64 bytes) { g_workingPixmapByteLimit = bytes; }

void setFilterStepLimit(double steps) { g_filterStepLimit = steps; }
