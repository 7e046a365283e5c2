// The pixel converter's parameter object: the settings of one conversion
// (size, crop, resolution, output format, compression, colour space,
// metadata and transparency), read from and written as a parameter string.
//
// A parameter string is a sequence of Key=value items separated by blanks
// or tabs. Keys and keywords ignore case; there is no quoting, so a value
// runs to the next blank or tab and quotation marks are ordinary
// characters. The string comes from users (actions, conversion settings):
// any text gives a parsed set or a refusal, never a crash.

#ifndef PIXELRECAST_PARAMETERS_H
#define PIXELRECAST_PARAMETERS_H

#include <string>

#include "CXString.h"
#include "IPixmap.h"
#include "OrvanTypes.h"

// Error of the module for an unusable parameter value, source or state; the
// message parameter names the key or the cause.
constexpr int kPixelRecastParameterError = 51012;

// Numbers read are kept within this magnitude: beyond it the written form
// (two decimals, or the base library's exponent form) no longer reads back
// as the same number, and no size, resolution or angle is that large.
constexpr double kLargestParameterNumber = 1e9;

// The unit of a size value; the code is the index of its suffix in
// g_SizeUnits.
typedef u32 tSizeUnit;
enum : tSizeUnit {
  kSizeUnitPercent = 0,  // of the source size
  kSizeUnitInch = 1,
  kSizeUnitCentimetre = 2,
  kSizeUnitPixel = 3,
  kSizeUnitPica = 4,                 // 1/6 inch
  kSizeUnitPercentAtResolution = 5,  // of the size at the target resolution
};
constexpr u32 kSizeUnitCount = 6;
// The suffix written after a number of each unit ("" for pixels).
extern const char* const g_SizeUnits[kSizeUnitCount];

// Output formats; the code is the row of g_formatValues.
enum : u32 {
  kFormatJPEG = 0,
  kFormatTIFF = 1,
  kFormatBMP = 2,
  kFormatPDF = 3,
  kFormatSCT = 4,
  kFormatPNG = 5,
  kFormatPCX = 6,
  kFormatGIF = 7,
};
struct tFormatValue {
  const char* name;
  u32 fileType;  // Macintosh file type
  u32 creator;   // Macintosh creator
  const char* extension;
  u32 code;
};
constexpr u32 kFormatCount = 8;
extern const tFormatValue g_formatValues[kFormatCount];

// A keyword of a keyword-valued key and the code it stands for.
struct tKeywordValue {
  const char* name;
  u32 code;
};

enum : u32 { kCompressionNone = 0, kCompressionFlate = 1, kCompressionRLE = 2, kCompressionJPEG = 3 };
enum : u32 {
  kFilterNone = 0,
  kFilterBlur = 1,
  kFilterGauss = 2,
  kFilterSharp = 3,
  kFilterMedian = 4,
  kFilterNoise = 5,
  kFilterUnsharpMask = 6,
};
enum : u32 { kFilterSizeSmall = 0, kFilterSizeMedium = 1, kFilterSizeLarge = 2 };

// The colour spaces ColorSpace accepts, with their tICCColorSpace codes.
constexpr u32 kColorSpaceKeywordCount = 5;
extern const tKeywordValue g_colorSpaceValues[kColorSpaceKeywordCount];
constexpr u32 kCompressionCount = 4;
extern const tKeywordValue g_compressionValues[kCompressionCount];
constexpr u32 kFilterCount = 7;
extern const tKeywordValue g_filterValues[kFilterCount];
constexpr u32 kFilterSizeCount = 3;
extern const tKeywordValue g_filterSizes[kFilterSizeCount];

// Flags of m_excludedColorSpaces (CSExclude): the colour spaces the output
// must avoid.
enum : u8 { kExcludeRGB = 4, kExcludeCMYK = 8, kExcludeLAB = 16 };

// The fields are public: the pipeline resolves sizes on a copy, and the
// converter sets the grid from the preferences.
class CParameters {
 public:
  CParameters() { reset(); }
  CParameters(const CParameters&) = default;
  CParameters& operator=(const CParameters&) = default;
  virtual ~CParameters() = default;

  // Every field back to its default.
  virtual void reset();
  // The fields as a parameter string in the fixed order of the written
  // form; sizes of Scale, MaxWidth and MaxHeight come back as Width, Height
  // and BBox. Returns 1.
  virtual int getAsString(CXString* out) const;
  // The same as a new NUL-terminated UTF-16 copy for the caller to free
  // with uStringDispose: 1, or 0 (error 1000) when memory runs short.
  virtual int getAsUString(unsigned short** out) const;
  // Resets, then reads every item of `text`. Returns 1, or 0 when an item
  // was refused (error 51012 naming its key); the other items still apply.
  virtual int initFromString(const CXString& text);

  // A number with an optional unit suffix ("%in", "%", "in", "cm", "pc",
  // ignoring case; without one the unit is pixel and nothing is cut off).
  // Text that is no number reads as 0.
  static void extractSizeFromString(const CXString& text, double* number, tSizeUnit* unit);
  // "TRUE" and "FALSE" ignoring case, else a leading decimal integer other
  // than 0; anything else is false.
  static bool extractBoolFromString(const CXString& text);

  tSizeUnit m_cropUnit;
  double m_cropLeft;
  double m_cropTop;
  double m_cropRight;
  double m_cropBottom;
  tSizeUnit m_widthUnit;
  double m_width;
  tSizeUnit m_heightUnit;
  double m_height;
  u32 m_resolutionIsAbsolute;
  // Dots per inch when absolute, else percent of the source resolution.
  double m_resolution;
  // Used only when above 1.
  double m_sourceResolution;
  u32 m_interlace;
  u32 m_useColorManagement;
  u32 m_enlarge;
  u32 m_fitInBox;
  u32 m_filter;
  u32 m_filterSize;
  u32 m_flipHorizontal;
  u32 m_flipVertical;
  int32 m_rotation;  // degrees
  u32 m_format;
  u32 m_jpegQuality;  // 0 to 10
  u32 m_compression;
  // 0 keeps the source's.
  tICCColorSpace m_colorSpace;
  u32 m_storeIPTC;
  u32 m_storeXMP;
  // A zlib level where a writer takes one; -1 (or anything outside the
  // writer's range) keeps its default.
  int32 m_compressionRate;
  u32 m_showTransparencyGrid;
  u16 m_gridSize;
  u32 m_gridColor1;  // 0xRRGGBB
  u32 m_gridColor2;
  u32 m_backgroundColor;
  u8 m_excludedColorSpaces;
  // The version of a versioned asset to convert; 0 the current one.
  u32 m_assetVersion;

 private:
  // Applies one item; false when its value is refused.
  bool applyItem(const std::string& key, const CXString& value);
  void writeItems(std::string* out) const;
};

#endif  // PIXELRECAST_PARAMETERS_H
