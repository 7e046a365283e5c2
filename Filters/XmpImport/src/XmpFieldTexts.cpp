#include "XmpFieldTexts.h"

#include <cctype>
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

CXString xmpLabelText(const std::string& label) {
  if (label.size() < 2 || label[0] != '#' || label.size() > 9) return CXString();
  for (size_t i = 1; i < label.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(label[i]))) return CXString();
  }
  const u32 colour = u32(std::strtoul(label.c_str() + 1, nullptr, 16)) | 0xFF000000u;
  return CXString(int(colour));
}
