// Reading and writing the pixel converter's parameter strings (Parameters.h).
// Relies on the base library's number reader and formatter (CXString), so
// that numbers read and written here look as they do everywhere else.

#include "Parameters.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "FourCharCode.h"
#include "uerErrors.h"
#include "uisString.h"

// Turns a string of key=value items separated by blanks or tabs into the fields of CParameters,
// and those fields back into such a string. Reading restores the defaults first, cuts the text
// into items and hands them one by one to applyItem, so a later item overrides an earlier one that
// sets the same field. Writing goes through writeItems, which leaves out some items whose absence
// the defaults make good. Both directions share the keyword tables below. This first table is
// indexed by tSizeUnit, and its empty entry stands for pixels, the unit assumed when a size has no
// suffix.
const char* const g_SizeUnits[kSizeUnitCount] = {"%", "in", "cm", "", "pc", "%in"};

// The reader stores a row's code, but writeItems uses m_format as an index into this table. A row
// must therefore stand at the position equal to its code, or a format would be written under
// another one's name.
const tFormatValue g_formatValues[kFormatCount] = {
    {"JPEG", "JPEG"_4cc, "8BIM"_4cc, "jpg", kFormatJPEG}, {"TIFF", "TIFF"_4cc, "8BIM"_4cc, "tif", kFormatTIFF},
    {"BMP", "BMP "_4cc, "ogle"_4cc, "bmp", kFormatBMP},   {"PDF", "PDF "_4cc, "CARO"_4cc, "pdf", kFormatPDF},
    {"SCT", "..CT"_4cc, "8BIM"_4cc, "sct", kFormatSCT},   {"PNG", "PNGf"_4cc, "8BIM"_4cc, "png", kFormatPNG},
    {"PCX", "PCX "_4cc, "8BIM"_4cc, "pcx", kFormatPCX},   {"GIF", "GIFf"_4cc, "8BIM"_4cc, "gif", kFormatGIF},
};
// Searched by name when reading and by code when writing, so the order of rows is free here, but
// names and codes must each be unique for a value to survive both ways.
const tKeywordValue g_colorSpaceValues[kColorSpaceKeywordCount] = {
    {"LineArt", 14}, {"GRAY", 7}, {"RGB", 6}, {"CMYK", 10}, {"LAB", 2}};
const tKeywordValue g_compressionValues[kCompressionCount] = {
    {"None", kCompressionNone}, {"Flate", kCompressionFlate}, {"RLE", kCompressionRLE}, {"JPEG", kCompressionJPEG}};
const tKeywordValue g_filterValues[kFilterCount] = {
    {"None", kFilterNone},     {"Blur", kFilterBlur},   {"Gauss", kFilterGauss},          {"Sharp", kFilterSharp},
    {"Median", kFilterMedian}, {"Noise", kFilterNoise}, {"UnsharpM", kFilterUnsharpMask},
};
const tKeywordValue g_filterSizes[kFilterSizeCount] = {
    {"s", kFilterSizeSmall}, {"m", kFilterSizeMedium}, {"l", kFilterSizeLarge}};

namespace {


// The keys of the pixel converter, in the order of tKey.
enum tKey {
  kKeyScale,
  kKeyMaxWidth,
  kKeyMaxHeight,
  kKeyWidth,
  kKeyHeight,
  kKeySourceDPI,
  kKeyResolution,
  kKeyBBox,
  kKeyEnlargeImage,
  kKeyCropLeft,
  kKeyCropTop,
  kKeyCropRight,
  kKeyCropBottom,
  kKeyFilter,
  kKeyFilterSize,
  kKeyFlipH,
  kKeyFlipV,
  kKeyRotD,
  kKeyJPEGQuality,
  kKeyCompressionRate,
  kKeyTransparencyBackgroundColor,
  kKeyShowTransparencyGrid,
  kKeyFormat,
  kKeyCompression,
  kKeyColorSpace,
  kKeyStoreIPTC,
  kKeyStoreXMP,
  kKeyUseICM,
  kKeyUseInterlace,
  kKeyCSExclude,
  kKeyAssetVersion,
  kKeyCount
};
// Matched to tKey by position alone: the index at which applyItem finds a name is the value it
// switches on. A new key needs its enum entry and its name at the same place. A name missing at
// the end would leave a null pointer, which the comparison there cannot take.
constexpr const char* kKeyNames[kKeyCount] = {
    "Scale",
    "MaxWidth",
    "MaxHeight",
    "Width",
    "Height",
    "SourceDPI",
    "Resolution",
    "BBox",
    "EnlargeImage",
    "CropLeft",
    "CropTop",
    "CropRight",
    "CropBottom",
    "Filter",
    "FilterSize",
    "FlipH",
    "FlipV",
    "RotD",
    "JPEGQuality",
    "CompressionRate",
    "TransparencyBackgroundColor",
    "ShowTransparencyGrid",
    "Format",
    "Compression",
    "ColorSpace",
    "StoreIPTC",
    "StoreXMP",
    "UseICM",
    "UseInterlace",
    "CSExclude",
    "AssetVersion",
};

// Folds A to Z only and independently of the locale, so bytes of multi-byte UTF-8 characters pass
// unchanged.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign and at least one digit at the start of `text`.
bool startsWithInteger(std::string_view text) {
  const size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Only the start is checked: "-5" and "12abc" pass, while "", "+" and "abc" do not.
  return first < text.size() && isDigit(text[first]);
}

// A decimal integer at the start of the value; false without one.
bool readInteger(const CXString& value, long long* out) {
  // The check in front lets callers tell a missing number from a written 0. On failure the
  // caller's variable is left untouched.
  if (!startsWithInteger(value.getUTF8String())) return false;
  value.stringToInt64(out);
  return true;
}

double readNumber(const CXString& text) {
  double number = 0;
  text.stringToFloat(&number);
  // The comparison is negated so that NaN, for which every ordering test is false, also ends as 0,
  // along with infinities and numbers beyond the limit.
  if (!(std::fabs(number) <= kLargestParameterNumber)) return 0;
  return number;
}

// 0.5 added, then truncated toward zero.
long long roundHalfUp(double number) { return static_cast<long long>(number + 0.5); }

// The code of the keyword `value` in `table`; false when none matches.
bool findKeyword(const tKeywordValue* table, u32 count, std::string_view value, u32* code) {
  for (u32 i = 0; i < count; ++i) {
    // The code is assigned only on a match, so a setting keeps its previous value when its keyword
    // is refused.
    if (equalsIgnoringCase(value, table[i].name)) {
      *code = table[i].code;
      return true;
    }
  }
  return false;
}

// The reverse of findKeyword. Null means that the code has no keyword, and callers then leave the
// item out or write a default.
const char* keywordOf(const tKeywordValue* table, u32 count, u32 code) {
  for (u32 i = 0; i < count; ++i) {
    if (table[i].code == code) return table[i].name;
  }
  return nullptr;
}

std::string formatNumber(double number, u32 decimals) {
  CXString text;
  text.floatToString(number, decimals);
  std::string written = text.getUTF8String();
  // A small negative number rounds to "-0", which reads back as 0 and would
  // then be written without its sign.
  if (written == "-0") written = "0";
  return written;
}

// The separator goes in front of every item but the first, so the string has no blank at either
// end. A value must hold no blank or tab, since initFromString ends it there.
void appendItem(std::string* out, const char* key, const std::string& value) {
  if (!out->empty()) out->push_back(' ');
  out->append(key).append("=").append(value);
}

void appendFlag(std::string* out, const char* key, u32 flag) { appendItem(out, key, flag ? "1" : "0"); }

// Two decimals limit what survives writing: 33.333 comes back as 33.33. A unit outside the table
// gets no suffix and is read back as pixels.
std::string sizeText(double number, tSizeUnit unit) {
  return formatNumber(number, 2) + (unit < kSizeUnitCount ? g_SizeUnits[unit] : "");
}

}  // namespace

// These defaults are also what a reader assumes for items that writeItems omits, so changing one
// changes the meaning of strings already written without that item.
void CParameters::reset() {
  m_cropUnit = kSizeUnitPercent;
  m_cropLeft = m_cropTop = m_cropRight = m_cropBottom = 0;
  m_widthUnit = m_heightUnit = kSizeUnitPercent;
  m_width = m_height = 100;
  m_resolutionIsAbsolute = 0;
  // A percentage while m_resolutionIsAbsolute is 0, hence written as "100%" and not as 100 dots
  // per inch.
  m_resolution = 100;
  m_sourceResolution = 0;
  m_interlace = 0;
  m_useColorManagement = 1;
  m_enlarge = 1;
  m_fitInBox = 0;
  m_filter = kFilterNone;
  m_filterSize = kFilterSizeMedium;
  m_flipHorizontal = m_flipVertical = 0;
  m_rotation = 0;
  m_format = kFormatJPEG;
  m_jpegQuality = 10;
  m_compression = kCompressionNone;
  // Matches no row of g_colorSpaceValues, so ColorSpace is written only after a keyword has been
  // chosen.
  m_colorSpace = 0;
  m_storeIPTC = 1;
  m_storeXMP = 0;
  // Lies outside the 0 to 9 that the PNG writer passes on, which leaves libpng at its own default
  // level.
  m_compressionRate = -1;
  m_showTransparencyGrid = 0;
  // The grid's size and its two colours have no key: strings neither set nor carry them.
  m_gridSize = 8;
  m_gridColor1 = 0xFFFFFF;
  m_gridColor2 = 0xCCCCCC;
  m_backgroundColor = 0xFFFFFF;
  m_excludedColorSpaces = 0;
  m_assetVersion = 0;
}

void CParameters::extractSizeFromString(const CXString& text, double* number, tSizeUnit* unit) {
  std::string value = text.getUTF8String();
  // Longer suffixes first: "%in" ends in "in" and "%" both.
  static constexpr struct {
    const char* suffix;
    tSizeUnit unit;
  } kSuffixes[] = {{"%in", kSizeUnitPercentAtResolution},
                   {"%", kSizeUnitPercent},
                   {"in", kSizeUnitInch},
                   {"cm", kSizeUnitCentimetre},
                   {"pc", kSizeUnitPica}};
  *unit = kSizeUnitPixel;
  // The first match wins, so "%in" has to be tried before "in"; otherwise "50%in" would be taken
  // as inches with "50%" left as its number. For "12.5cm" the first three suffixes fail, "cm"
  // matches, and cutting two characters leaves "12.5".
  for (const auto& suffix : kSuffixes) {
    if (endsWithIgnoringCase(value, suffix.suffix)) {
      *unit = suffix.unit;
      value.resize(value.size() - std::strlen(suffix.suffix));
      break;
    }
  }
  *number = readNumber(CXString(value.c_str()));
}

// Accepts the two words in any letter case, otherwise an integer where nonzero means true: "2" is
// true, while "0", "yes" and an empty value are false.
bool CParameters::extractBoolFromString(const CXString& text) {
  const std::string value = text.getUTF8String();
  if (equalsIgnoringCase(value, "TRUE")) return true;
  if (equalsIgnoringCase(value, "FALSE")) return false;
  long long number = 0;
  return readInteger(text, &number) && number != 0;
}

int CParameters::initFromString(const CXString& text) {
  reset();
  const std::string all = text.getUTF8String();
  // A view into `all`, which must stay alive and unchanged while the loop moves the view forward.
  std::string_view rest = all;
  int result = 1;
  for (;;) {
    // Blanks first, then tabs: a blank behind a tab stays and joins the key.
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == '\t') rest.remove_prefix(1);
    const size_t equals = rest.find('=');
    // Text without a further "=" ends the reading quietly and does not count as an error.
    if (equals == std::string_view::npos) break;
    const std::string key(rest.substr(0, equals));
    rest.remove_prefix(equals + 1);
    // npos is the largest size_t, so the minimum picks whichever separator comes first, and stays
    // npos when the value runs to the end. In "Width=50% Format=PNG" the first value is "50%" and
    // the rest begins with the blank, which the next round skips.
    const size_t end = std::min(rest.find(' '), rest.find('\t'));
    const std::string value(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    // A refused item is recorded and makes the result 0, but reading goes on, so the items behind
    // it still take effect.
    if (!applyItem(key, CXString(value.c_str()))) {
      CXString keyText(key.c_str());
      uerNoErrorParam(kPixelRecastParameterError, &keyText);
      result = 0;
    }
  }
  return result;
}

// False means a known key with a value it cannot take; the field then keeps what it had. Order
// matters, as several keys write the same fields.
bool CParameters::applyItem(const std::string& key, const CXString& value) {
  int index = 0;
  while (index < kKeyCount && !equalsIgnoringCase(key, kKeyNames[index])) ++index;
  const std::string valueText = value.getUTF8String();
  double number = 0;
  tSizeUnit unit = kSizeUnitPixel;
  long long integer = 0;
  switch (index) {
    case kKeyScale:
      extractSizeFromString(value, &number, &unit);
      m_width = m_height = number;
      // Only a percentage keeps its unit; any other suffix is dropped and the number counts as
      // pixels. "Scale=50%" gives 50% for both sides, fitted in the box.
      m_widthUnit = m_heightUnit = unit == kSizeUnitPercent ? kSizeUnitPercent : kSizeUnitPixel;
      m_fitInBox = 1;
      return true;
    case kKeyMaxWidth:
    case kKeyWidth:
      extractSizeFromString(value, &m_width, &m_widthUnit);
      // The Max keys differ from the plain ones only in switching the box on. The plain keys do
      // not switch it off, so "MaxWidth=100 Height=50" still fits into a box.
      if (index == kKeyMaxWidth) m_fitInBox = 1;
      return true;
    case kKeyMaxHeight:
    case kKeyHeight:
      extractSizeFromString(value, &m_height, &m_heightUnit);
      if (index == kKeyMaxHeight) m_fitInBox = 1;
      return true;
    case kKeySourceDPI:
      m_sourceResolution = readNumber(value);
      return true;
    case kKeyResolution:
      // Any suffix but "%" reads the number as dots per inch.
      extractSizeFromString(value, &m_resolution, &unit);
      m_resolutionIsAbsolute = unit == kSizeUnitPercent ? 0 : 1;
      return true;
    case kKeyBBox:
      m_fitInBox = extractBoolFromString(value);
      return true;
    case kKeyEnlargeImage:
      m_enlarge = extractBoolFromString(value);
      return true;
    case kKeyCropLeft:
      // The four crops share one unit, and the last crop key read decides it for all of them.
      // writeItems therefore gives them all the same suffix.
      extractSizeFromString(value, &m_cropLeft, &m_cropUnit);
      return true;
    case kKeyCropTop:
      extractSizeFromString(value, &m_cropTop, &m_cropUnit);
      return true;
    case kKeyCropRight:
      extractSizeFromString(value, &m_cropRight, &m_cropUnit);
      return true;
    case kKeyCropBottom:
      extractSizeFromString(value, &m_cropBottom, &m_cropUnit);
      return true;
    case kKeyFilter:
      return findKeyword(g_filterValues, kFilterCount, valueText, &m_filter);
    case kKeyFilterSize:
      return findKeyword(g_filterSizes, kFilterSizeCount, valueText, &m_filterSize);
    case kKeyFlipH:
      m_flipHorizontal = extractBoolFromString(value);
      return true;
    case kKeyFlipV:
      m_flipVertical = extractBoolFromString(value);
      return true;
    case kKeyRotD:
      // Rounded to the nearest degree, halves upward: truncating -89.5
      // toward zero would turn a written -90 into -89 when read again.
      m_rotation = int32(std::floor(readNumber(value) + 0.5));
      return true;
    case kKeyJPEGQuality:
      if (!readInteger(value, &integer) || integer < 0 || integer > 10) return false;
      m_jpegQuality = u32(integer);
      return true;
    case kKeyCompressionRate:
      // Any integer is taken here; the PNG writer ignores rates outside 0 to 9.
      if (!readInteger(value, &integer)) return false;
      m_compressionRate = int32(integer);
      return true;
    case kKeyTransparencyBackgroundColor:
      // The colour is a plain decimal integer, as writeItems writes it: the default 0xFFFFFF
      // appears as 16777215.
      if (!readInteger(value, &integer)) return false;
      m_backgroundColor = u32(integer);
      return true;
    case kKeyShowTransparencyGrid:
      m_showTransparencyGrid = extractBoolFromString(value);
      return true;
    case kKeyFormat: {
      for (const tFormatValue& format : g_formatValues) {
        if (equalsIgnoringCase(valueText, format.name)) {
          // Stores the row's code, not its position.
          m_format = format.code;
          return true;
        }
      }
      return false;
    }
    case kKeyCompression:
      return findKeyword(g_compressionValues, kCompressionCount, valueText, &m_compression);
    case kKeyColorSpace:
      return findKeyword(g_colorSpaceValues, kColorSpaceKeywordCount, valueText, &m_colorSpace);
    case kKeyStoreIPTC:
      m_storeIPTC = extractBoolFromString(value);
      return true;
    case kKeyStoreXMP:
      m_storeXMP = extractBoolFromString(value);
      return true;
    case kKeyUseICM:
      m_useColorManagement = extractBoolFromString(value);
      return true;
    case kKeyUseInterlace:
      m_interlace = extractBoolFromString(value);
      return true;
    case kKeyCSExclude:
      m_excludedColorSpaces = u8(roundHalfUp(readNumber(value)));
      return true;
    case kKeyAssetVersion:
      if (!readInteger(value, &integer)) return false;
      m_assetVersion = u32(integer);
      return true;
    default:
      // Unknown keys belong to other processors or are mistakes; both pass.
      return true;
  }
}

// Scale, MaxWidth and MaxHeight are never written: their effect is carried by Width, Height and
// BBox, which read back into the same fields.
void CParameters::writeItems(std::string* out) const {
  appendItem(out, "Resolution", formatNumber(m_resolution, 1) + (m_resolutionIsAbsolute ? "" : "%"));
  // Judged by the value as written, so that reading it again keeps it.
  if (std::round(m_sourceResolution * 10) > 10) appendItem(out, "SourceDPI", formatNumber(m_sourceResolution, 1));
  appendItem(out, "Width", sizeText(m_width, m_widthUnit));
  appendItem(out, "Height", sizeText(m_height, m_heightUnit));
  const double crops[] = {m_cropLeft, m_cropTop, m_cropRight, m_cropBottom};
  const char* const cropKeys[] = {"CropLeft", "CropTop", "CropRight", "CropBottom"};
  for (int i = 0; i < 4; ++i) {
    // Crops too small to show in two decimals are left out, as are negative ones, and read back as
    // the default 0. When all four are missing the unit returns to percent.
    if (crops[i] > 0.009) appendItem(out, cropKeys[i], sizeText(crops[i], m_cropUnit));
  }
  // Without the box EnlargeImage is omitted too, so it reads back as its default 1.
  if (m_fitInBox) {
    appendItem(out, "BBox", "1");
    appendFlag(out, "EnlargeImage", m_enlarge);
  }
  if (m_filter != kFilterNone) {
    const char* filter = keywordOf(g_filterValues, kFilterCount, m_filter);
    const char* size = keywordOf(g_filterSizes, kFilterSizeCount, m_filterSize);
    if (filter) appendItem(out, "Filter", filter);
    if (size) appendItem(out, "FilterSize", size);
  }
  if (m_flipHorizontal) appendItem(out, "FlipH", "1");
  if (m_flipVertical) appendItem(out, "FlipV", "1");
  // Negative turns too: readers take them, and dropping one would lose the
  // user's rotation when the string is read again.
  if (m_rotation != 0) appendItem(out, "RotD", std::to_string(m_rotation));
  appendItem(out, "JPEGQuality", std::to_string(m_jpegQuality));
  // The range check guards the table index. The fallback is the format that reset chooses.
  appendItem(out, "Format", m_format < kFormatCount ? g_formatValues[m_format].name : "JPEG");
  const char* compression = keywordOf(g_compressionValues, kCompressionCount, m_compression);
  appendItem(out, "Compression", compression ? compression : "None");
  if (const char* space = keywordOf(g_colorSpaceValues, kColorSpaceKeywordCount, m_colorSpace)) {
    appendItem(out, "ColorSpace", space);
  }
  appendFlag(out, "StoreIPTC", m_storeIPTC);
  appendFlag(out, "StoreXMP", m_storeXMP);
  appendFlag(out, "UseInterlace", m_interlace);
  appendFlag(out, "UseICM", m_useColorManagement);
  appendItem(out, "CompressionRate", std::to_string(m_compressionRate));
  appendFlag(out, "ShowTransparencyGrid", m_showTransparencyGrid);
  appendItem(out, "TransparencyBackgroundColor", std::to_string(m_backgroundColor));
  if (m_excludedColorSpaces != 0) appendItem(out, "CSExclude", std::to_string(m_excludedColorSpaces));
  if (m_assetVersion != 0) appendItem(out, "AssetVersion", std::to_string(m_assetVersion));
}

int CParameters::getAsString(CXString* out) const {
  std::string text;
  writeItems(&text);
  *out = CXString(text.c_str());
  return 1;
}

int CParameters::getAsUString(unsigned short** out) const {
  CXString text;
  // The result needs no test, since getAsString always returns 1; only the conversion below can
  // fail.
  getAsString(&text);
  if (text.getNewUString(out)) return 1;
  uerNoError(1000);
  return 0;
}
