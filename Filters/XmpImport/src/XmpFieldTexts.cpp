#include "XmpFieldTexts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "OrvanTypes.h"

int xmpCoordinateValue(const std::string& text, double* value) {
  const char* cursor = text.c_str();
  char* end = nullptr;
  const long degrees = std::strtol(cursor, &end, 10);
  if (end == cursor || *end != ',') return 0;
  cursor = end + 1;
  const double minutes = std::strtod(cursor, &end);
  if (end == cursor) return 0;
  double seconds = 0;
  if (*end == ',') {
    cursor = end + 1;
    seconds = std::strtod(cursor, &end);
    if (end == cursor) return 0;
  }
  const double magnitude = double(degrees) + minutes / 60.0 + seconds / 3600.0;
  const char last = text.empty() ? 0 : char(std::toupper(static_cast<unsigned char>(text.back())));
  *value = (last == 'S' || last == 'W') ? -magnitude : magnitude;
  return 1;
}

std::string xmpCoordinateText(double value, char positive, char negative) {
  if (!std::isfinite(value) || std::fabs(value) > 360) return std::string();
  // Counted in ten-thousandths of a minute, so that rounding carries.
  const long long units = std::llround(std::fabs(value) * 60 * 10000);
  char text[32];
  std::snprintf(text, sizeof text, "%lld,%02lld.%04lld%c", units / 600000, units / 10000 % 60, units % 10000,
                value < 0 ? negative : positive);
  return text;
}

std::string xmpWholeRationalText(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0) return std::string();
  return std::to_string(int(std::fabs(value))) + "/1";
}

std::string xmpLabelColour(const CXString& text) {
  std::string digits;
  try {
    digits = text.getUTF8String();
  } catch (...) {
  }
  // strtoll, unlike atoi, is defined for numbers too large for an int.
  const unsigned long long number = static_cast<unsigned long long>(std::strtoll(digits.c_str(), nullptr, 10));
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%06X", unsigned(number & 0xFFFFFFu));
  return colour;
}

CXString xmpLabelText(const std::string& label) {
  if (label.size() < 2 || label[0] != '#' || label.size() > 9) return CXString();
  for (size_t i = 1; i < label.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(label[i]))) return CXString();
  }
  const u32 colour = u32(std::strtoul(label.c_str() + 1, nullptr, 16)) | 0xFF000000u;
  return CXString(int(colour));
}
