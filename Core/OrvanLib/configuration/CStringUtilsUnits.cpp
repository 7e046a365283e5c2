// CStringUtils: data sizes and lengths as localised text with the unit
// words of the base library's string resources.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "CStringUtils.h"
#include "CStringUtilsInternal.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr unsigned long long kKilobyte = 1024;
constexpr double kMegabyte = 1048576.0;
constexpr double kGigabyte = 1073741824.0;
// Detailed sizes: kilobytes up to 9,999 of them, gigabytes above 9,999
// megabytes.
constexpr unsigned long long kLargestKilobytes = 10238976;
constexpr unsigned long long kLargestMegabytes = 10484711424ULL;

constexpr unsigned kWordKilobytes = 201;
constexpr unsigned kWordMegabytes = 202;
constexpr unsigned kWordGigabytes = 203;

constexpr int kPointsPerPica = 12;
constexpr double kPointsPerInch = 72.0;

struct tLengthUnit {
  unsigned word;        // string resource of the unit word
  double unitsPerInch;  // pixels: the resolution instead
};

// Indexed by the unit code; the order is also the order in which parsing
// looks for the words.
constexpr tLengthUnit kLengthUnits[] = {
    {100, 1.0},             // inch
    {101, 2.54},            // centimetre
    {102, 25.4},            // millimetre
    {104, kPointsPerInch},  // point
    {103, 0.0},             // pixel
    {105, kPointsPerInch},  // pica and point
};
constexpr unsigned char kLengthUnitCount = sizeof kLengthUnits / sizeof kLengthUnits[0];

const tLengthUnit& lengthUnit(unsigned char unit) {
  return kLengthUnits[unit < kLengthUnitCount ? unit : static_cast<unsigned char>(kLengthUnitInch)];
}

double unitsPerInch(unsigned char unit, double resolution) {
  return unit == kLengthUnitPixel ? resolution : lengthUnit(unit).unitsPerInch;
}

CXString unitWord(unsigned languageID, unsigned id) {
  CXString word;
  cstLoadUnitWord(languageID, id, &word);
  return word;
}

// Truncated toward zero and pinned to the range (NaN gives 0).
int pinnedInt(double value) {
  if (!(value > double(INT_MIN))) return std::isnan(value) ? 0 : INT_MIN;
  if (!(value < double(INT_MAX))) return INT_MAX;
  return int(value);
}

unsigned long long pinnedUnsigned64(double value) {
  if (!(value > 0)) return 0;
  if (!(value < 18446744073709551616.0)) return ULLONG_MAX;
  return static_cast<unsigned long long>(value);
}

// A decimal number as scanf's "%d" reads it: white space skipped, an
// optional sign, digits; pinned to the int range.
bool readInt(const char*& cursor, int* out) {
  const char* digits = cursor;
  while (std::isspace(static_cast<unsigned char>(*digits))) ++digits;
  if (*digits == '+' || *digits == '-') ++digits;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(cursor, &end, 10);
  *out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
  cursor = end;
  return true;
}

// The word as literal text, matched as scanf matches format text: white
// space in the word matches any run of white space, even none.
bool matchWord(const char*& cursor, const char* word) {
  const char* text = cursor;
  for (; *word; ++word) {
    if (std::isspace(static_cast<unsigned char>(*word))) {
      while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    } else if (*text++ != *word) {
      return false;
    }
  }
  cursor = text;
  return true;
}

// Pica and point lengths: "<picas><word><points>", the points with at least
// two digits.
CXString picaText(CNumberFormat& format, double points, const CXString& word) {
  const int whole = pinnedInt(points);
  CXString picas, rest;
  format.format(whole / kPointsPerPica, &picas);
  format.format(whole % kPointsPerPica, &rest);
  return picas + word + (whole % kPointsPerPica <= 9 ? "0" : "") + rest;
}

// The unit whose word occurs first in the order of the codes, else `unit`.
unsigned char unitInText(unsigned languageID, const CXString& text, unsigned char unit) {
  for (unsigned char code = 0; code < kLengthUnitCount; ++code) {
    const CXString word = unitWord(languageID, kLengthUnits[code].word);
    if (!word.isEmpty() && text.indexOf(word) >= 0) return code;
  }
  return unit;
}

int parsePicas(unsigned languageID, const CXString& text, double* inches) {
  const CXString word = unitWord(languageID, kLengthUnits[kLengthUnitPica].word);
  const char* const wordUTF8 = word.getCharBuf();
  const char* const textUTF8 = text.getCharBuf();
  int picas = 0, points = 0;
  if (!wordUTF8 || !textUTF8 || cstReadPicasAndPoints(textUTF8, wordUTF8, &picas, &points) < 1) {
    return uerNoError(51012);
  }
  *inches = (double(picas) * kPointsPerPica + points) / kPointsPerInch;
  return 1;
}

}  // namespace

void cstLoadUnitWord(unsigned languageID, unsigned id, CXString* out) {
  out->loadRsrc(getModuleRsrcFile(), id, languageID);
}

int cstReadPicasAndPoints(const char* text, const char* word, int* picas, int* points) {
  const char* cursor = text;
  if (!readInt(cursor, picas)) return 0;
  if (!matchWord(cursor, word) || !readInt(cursor, points)) return 1;
  return 2;
}

int CStringUtils::formatDataSize(CLocaleDescriptor* locale, int detailed, unsigned long long bytes, CXString* out) {
  return cstWithNumberFormat(locale, [&](CNumberFormat& format, unsigned languageID) {
    // Whole kilobytes, a partial one counted whole (no overflow near the top).
    const unsigned long long kilobytes = bytes / kKilobyte + (bytes % kKilobyte != 0);
    CXString number;
    unsigned word = kWordKilobytes;
    if (!detailed || bytes < kKilobyte) {
      format.format((long long)kilobytes, &number);
    } else if (bytes <= kLargestKilobytes) {
      format.format((double(bytes) + double(kKilobyte - 1)) / double(kKilobyte), &number);
    } else if (bytes > kLargestMegabytes) {
      format.format(double(bytes) / kGigabyte, &number);
      word = kWordGigabytes;
    } else {
      format.format(double(bytes) / kMegabyte, &number);
      word = kWordMegabytes;
    }
    *out = number + " " + unitWord(languageID, word);
    return 1;
  });
}

int CStringUtils::formatDataSize(CLocaleDescriptor* locale, unsigned long long bytes, CXString* out) {
  return formatDataSize(locale, 0, bytes, out);
}

int CStringUtils::parseDataSize(CLocaleDescriptor* locale, const CXString& text, unsigned long long* bytes) {
  return cstWithNumberFormat(locale, [&](CNumberFormat& format, unsigned languageID) {
    double number = 0;
    if (!format.parse(text, &number)) return 0;
    static constexpr struct {
      unsigned word;
      double bytes;
    } kUnits[] = {{kWordGigabytes, kGigabyte}, {kWordMegabytes, kMegabyte}, {kWordKilobytes, double(kKilobyte)}};
    double factor = 1;
    for (const auto& unit : kUnits) {
      const CXString word = unitWord(languageID, unit.word);
      if (!word.isEmpty() && text.endsWith(word, kStringCompareIgnoreCase)) {
        factor = unit.bytes;
        break;
      }
    }
    *bytes = pinnedUnsigned64(number * factor);
    return 1;
  });
}

int CStringUtils::formatLengthInInch(CLocaleDescriptor* locale, double inches, unsigned char unit, double resolution,
                                     CXString* out) {
  if (unit == kLengthUnitPixel && resolution == 0) {
    *out = "-";
    return 1;
  }
  return cstWithNumberFormat(locale, [&](CNumberFormat& format, unsigned languageID) {
    const CXString word = unitWord(languageID, lengthUnit(unit).word);
    const double value = inches * unitsPerInch(unit, resolution);
    if (unit == kLengthUnitPica) {
      *out = picaText(format, value, word);
    } else {
      CXString number;
      format.format(value, &number);
      *out = number + " " + word;
    }
    return 1;
  });
}

int CStringUtils::getLengthUnitString(CLocaleDescriptor* locale, unsigned char unit, CXString* out) {
  return cstWithLocale(locale, [&](CLocaleDescriptor& descriptor) {
    unsigned languageID = 0;
    descriptor.getLanguageID(&languageID);
    *out = unitWord(languageID, lengthUnit(unit).word);
    return 1;
  });
}

int CStringUtils::parseLengthInInch(CLocaleDescriptor* locale, const CXString& text, unsigned char unit,
                                    double resolution, double* inches) {
  return cstWithNumberFormat(locale, [&](CNumberFormat& format, unsigned languageID) {
    const unsigned char found = unitInText(languageID, text, unit);
    if (found == kLengthUnitPica) return parsePicas(languageID, text, inches);
    double number = 0;
    int parsed = 0;
    {
      // A text without a number is reported as a bad length, not as the
      // number format's failure.
      CuerSilentScope silent;
      parsed = format.parse(text, &number);
    }
    if (!parsed) return uerNoError(51012);
    const double perInch =
        found == kLengthUnitPixel && resolution == 0 ? kPointsPerInch : unitsPerInch(found, resolution);
    *inches = number / perInch;
    return 1;
  });
}
