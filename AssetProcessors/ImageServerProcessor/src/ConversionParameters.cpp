// The parameter string of the ImageServer processor (ConversionParameters.h).
// The string is worked on as UTF-8 bytes: every character that has a
// meaning in it (blank, tab, "=", double quote, backslash, "%") is ASCII.

#include "ConversionParameters.h"

#include <strings.h>

#include <cmath>
#include <string>

#include "uerErrors.h"

namespace {

// Turns a string of key=value items into tParameters and back. parseParameterString starts from a
// default set, cuts one key and one value at a time off the front of the text and passes them to
// applyItem. A bad value reports an error and makes the result 0, yet the items behind it are
// still applied. createParameterString writes keys that applyItem knows; escapeParametersString
// puts a backslash before each quote, and cutValue takes it out again. A change to the quoting has
// to be made on both sides.
constexpr int kErrBadParameter = 51012;

bool isSeparator(char c) { return c == ' ' || c == '\t'; }

void badItem(const std::string& key, const std::string& value) {
  CXString text((key + "=" + value).c_str());
  uerNoErrorParam(kErrBadParameter, &text);
}

// The value at the front of `rest`, by the quoting rules; `rest` keeps what
// follows it.
std::string cutValue(std::string& rest) {
  std::string value;
  if (!rest.empty() && rest[0] == '"') {
    // A quote behind a backslash does not close the value. In "a\"b" Width=1 the quote at index 3
    // is passed over and the one at 5 closes, leaving " Width=1" in rest.
    size_t close = 1;
    while ((close = rest.find('"', close)) != std::string::npos && rest[close - 1] == '\\') ++close;
    // Without a closing quote the value takes all the remaining text, and parsing ends with this
    // item.
    if (close == std::string::npos) {
      value = rest.substr(1);
      rest.clear();
    } else {
      value = rest.substr(1, close - 1);
      rest.erase(0, close + 1);
    }
  } else {
    size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    value = rest.substr(0, end);
    // The separator stays in rest; the parser skips it before the next key.
    rest.erase(0, end);
  }
  // Each removal may bring a further backslash before the quote, so that a
  // whole run of them goes.
  for (size_t at; (at = value.find("\\\"")) != std::string::npos;) value.erase(at, 1);
  return value;
}

double numberOf(const std::string& text) {
  // The conversion's own result is not looked at: a text that sets no value counts as 0, which the
  // callers with a lower limit of 1 refuse.
  double value = 0;
  CXString(text.c_str()).stringToFloat(&value);
  return value;
}

// Removes a trailing "%" and tells whether there was one.
bool takePercent(std::string& text) {
  if (text.empty() || text.back() != '%') return false;
  text.pop_back();
  return true;
}

// Truncated toward zero, within the range of the result.
int64 truncated(double value) {
  // Only NaN differs from itself. It and values beyond the range are handled first, because
  // converting them to an integer is undefined in C++.
  if (!(value == value)) return 0;
  if (value >= 9.0e18) return int64(9.0e18);
  if (value <= -9.0e18) return int64(-9.0e18);
  return int64(value);
}

int32 clampedInt32(int64 value) {
  // The range is symmetric: the lower end is -0x7FFFFFFF, one above the smallest int32.
  return value > 0x7FFFFFFF ? 0x7FFFFFFF : value < -0x7FFFFFFF ? -0x7FFFFFFF : int32(value);
}

// Only "FALSE" and whole numbers equal to zero, such as "0" or "-00", give 0. Everything else is
// 1: "2", "yes", a lone sign and the empty text.
int32 flagOf(const std::string& text) {
  if (strcasecmp(text.c_str(), "TRUE") == 0) return 1;
  if (strcasecmp(text.c_str(), "FALSE") == 0) return 0;
  size_t digits = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (digits == text.size()) return 1;
  for (size_t at = digits; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return 1;
  }
  return text.find_first_not_of("+-0") == std::string::npos ? 0 : 1;
}

bool compressionOf(const std::string& name, u32* value) {
  // An empty name matches nothing. On failure *value keeps what it had.
  for (u32 index = 0; !name.empty() && index < kheliosCompressionCount; ++index) {
    if (strcasecmp(name.c_str(), getComprString(index)) == 0) return *value = index, true;
  }
  return false;
}

bool colorSpaceOf(const std::string& name, u32* value) {
  for (u32 index = 0; !name.empty() && index < kheliosColorSpaceCount; ++index) {
    if (strcasecmp(name.c_str(), getColorSpaceString(index)) == 0) return *value = index, true;
  }
  return false;
}

// A size in pixels or percent; false for one below 1.
bool sizeOf(std::string value, u32* size, int32* absolute) {
  *absolute = takePercent(value) ? 0 : 1;
  // "50%" gives 50 with *absolute 0, "50" the same number with *absolute 1; "0.9" is cut to 0 and
  // refused.
  const int64 number = truncated(numberOf(value));
  if (number <= 0) return false;
  *size = number > 0xFFFFFFFF ? 0xFFFFFFFFu : u32(number);
  return true;
}

// Percent becomes a fraction, so "25%" is stored as 0.25 and a plain "25" as 25. Negative values
// are refused.
bool cropOf(std::string value, double* crop) {
  const bool percent = takePercent(value);
  const double number = numberOf(value);
  if (number < 0) return false;
  *crop = percent ? number / 100 : number;
  return true;
}

// Applies one item; false for a bad value. Unknown keys are good.
bool applyItem(const std::string& key, const std::string& value, tParameters* p) {
  const auto is = [&key](const char* name) { return strcasecmp(key.c_str(), name) == 0; };
  if (is("Resolution")) {
    // Resolution and Width or Height exclude each other through this flag; the item that comes
    // last in the string decides.
    p->sizeGiven = 0;
    p->xResolution = numberOf(value);
    if (p->xResolution < 1) return false;
    p->yResolution = p->xResolution;
    return true;
  }
  // The comma sets the flag first and returns sizeOf's answer, so the flag changes even when the
  // size is refused.
  if (is("Width")) return p->sizeGiven = 1, sizeOf(value, &p->width, &p->widthAbsolute);
  if (is("Height")) return p->sizeGiven = 1, sizeOf(value, &p->height, &p->heightAbsolute);
  if (is("Format")) {
    const tImageTypeEntry* entry = nullptr;
    if (!getImageTypeEntry(value.c_str(), &entry)) return false;
    p->format = entry->index;
    return true;
  }
  if (is("Compression")) return compressionOf(value, &p->compression);
  if (is("ColorSpace")) return colorSpaceOf(value, &p->colorSpace);
  if (is("UseProfile")) return p->useProfile = flagOf(value), true;
  if (is("IncludeProfile")) return p->includeProfile = flagOf(value), true;
  if (is("ProfilePath")) return p->profilePath = value.c_str(), true;
  if (is("AdditionalLayoutParameters")) return p->additionalLayoutParameters = value.c_str(), true;
  if (is("FlipHorizontal")) return p->flipHorizontal = flagOf(value), true;
  if (is("FlipVertical")) return p->flipVertical = flagOf(value), true;
  if (is("PageNumber")) {
    const int64 page = truncated(numberOf(value));
    if (page < 1) return false;
    p->pageNumber = clampedInt32(page);
    return true;
  }
  if (is("Rotate")) {
    int64 degrees = truncated(numberOf(value));
    // Only quarter turns from 0 up are taken, and full turns are dropped: 450 is stored as 90.
    if (degrees < 0 || degrees % 90 != 0) return false;
    p->rotate = int32(degrees % 360);
    return true;
  }
  if (is("CropLeft")) return cropOf(value, &p->cropLeft);
  if (is("CropTop")) return cropOf(value, &p->cropTop);
  if (is("CropRight")) return cropOf(value, &p->cropRight);
  if (is("CropBottom")) return cropOf(value, &p->cropBottom);
  if (is("CompressQuality")) {
    const int64 quality = truncated(numberOf(value));
    // Quality is limited instead of refused: 0 becomes 1 and 150 becomes 100.
    p->compressQuality = quality < 1 ? 1 : quality > 100 ? 100 : int32(quality);
    return true;
  }
  return true;
}

std::string numberText(double value, u32 decimals) {
  CXString text;
  text.floatToString(value, decimals);
  return text.getUTF8String();
}

std::string quoted(const CXString& text) {
  CXString escaped;
  escapeParametersString(text, &escaped);
  return "\"" + escaped.getUTF8String() + "\"";
}

}  // namespace

void escapeParametersString(const CXString& text, CXString* escaped) {
  std::string out;
  for (const char c : text.getUTF8String()) {
    // Only quotes are marked; a backslash in the text is copied as it is.
    if (c == '"') out += '\\';
    out += c;
  }
  *escaped = out.c_str();
}

int createParameterString(const tParameters& p, CXString* text) {
  std::string out;
  if (p.sizeGiven) {
    out = "Width=" + std::to_string(p.width) + (p.widthAbsolute ? "" : "%") + " Height=" + std::to_string(p.height) +
          (p.heightAbsolute ? "" : "%");
  } else {
    // One number is enough, because parsing sets both resolutions from it.
    out = "Resolution=" + numberText(p.xResolution, 0);
  }
  // The format is written only when the table entry at this place carries the same index;
  // otherwise the item is left out.
  if (p.format < kheliosImageTypeCount && g_imageTypeMap[p.format].index == p.format) {
    out += std::string(" Format=\"") + g_imageTypeMap[p.format].macType + "\"";
  }
  if (p.compression < kheliosCompressionCount) {
    out += std::string(" Compression=\"") + getComprString(p.compression) + "\"";
  }
  if (p.colorSpace != kheliosNone && p.colorSpace < kheliosColorSpaceCount) {
    out += std::string(" ColorSpace=\"") + getColorSpaceString(p.colorSpace) + "\"";
  }
  const auto flag = [](int32 value) { return value ? "1" : "0"; };
  out += std::string(" UseProfile=") + flag(p.useProfile) + " IncludeProfile=" + flag(p.includeProfile) +
         " FlipHorizontal=" + flag(p.flipHorizontal) + " FlipVertical=" + flag(p.flipVertical);
  out += " PageNumber=" + std::to_string(p.pageNumber) + " CompressQuality=" + std::to_string(p.compressQuality) +
         " Rotate=" + std::to_string(p.rotate);
  // Crops go out without "%", so cropOf reads them back undivided, fractions included.
  out += " CropLeft=" + numberText(p.cropLeft, 5) + " CropTop=" + numberText(p.cropTop, 5) +
         " CropRight=" + numberText(p.cropRight, 5) + " CropBottom=" + numberText(p.cropBottom, 5);
  if (!p.profilePath.isEmpty()) out += " ProfilePath=" + quoted(p.profilePath);
  if (!p.additionalLayoutParameters.isEmpty()) {
    out += " AdditionalLayoutParameters=" + quoted(p.additionalLayoutParameters);
  }
  *text = out.c_str();
  return 1;
}

int parseParameterString(const CXString& text, tParameters* parameters) {
  *parameters = tParameters();
  int result = 1;
  std::string rest = text.getUTF8String();
  // Each round needs an "="; text behind the last item that has none is ignored.
  for (size_t equals; (equals = rest.find('=')) != std::string::npos;) {
    size_t start = 0;
    while (start < equals && isSeparator(rest[start])) ++start;
    // Only leading separators are dropped. "Width =5" gives the key "Width " with its blank, which
    // matches no name and passes as unknown.
    const std::string key = rest.substr(start, equals - start);
    rest.erase(0, equals + 1);
    const std::string value = cutValue(rest);
    if (!applyItem(key, value, parameters)) {
      badItem(key, value);
      result = 0;
    }
  }
  // A string that leaves the format unknown fails as a whole, even if each of its items was good.
  if (parameters->format == kheliosUnknownImageType) {
    uerNoError(kErrBadParameter);
    return 0;
  }
  return result;
}
