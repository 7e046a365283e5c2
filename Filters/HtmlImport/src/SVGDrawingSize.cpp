// The size of an SVG drawing (SVGDrawingSize.h).

#include "SVGDrawingSize.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPixelsPerInch = 96;

struct tUnit {
  const char* name;
  double perInch;
};
constexpr tUnit kUnits[] = {{"", kPixelsPerInch}, {"px", kPixelsPerInch}, {"pt", 72}, {"pc", 6},
                            {"mm", 25.4},         {"cm", 2.54},           {"in", 1}};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// A number at the start of `text` (locale-free), and where it ends.
bool numberAt(const char* begin, const char* end, double* value, const char** after) {
  if (begin < end && *begin == '+') ++begin;
  const std::from_chars_result read = std::from_chars(begin, end, *value);
  *after = read.ptr;
  return read.ec == std::errc();
}

// A positive absolute length in inches; false for none, a relative unit or
// an unknown one.
bool lengthInInches(const CXString& attribute, double* inches) {
  const std::string text = trimmed(attribute.getUTF8String());
  const char* const end = text.data() + text.size();
  double value = 0;
  const char* unit = nullptr;
  if (text.empty() || !numberAt(text.data(), end, &value, &unit) || !(value > 0)) return false;
  const std::string suffix = trimmed(std::string(unit, end));
  for (const tUnit& known : kUnits) {
    if (suffix == known.name) {
      *inches = value / known.perInch;
      return true;
    }
  }
  return false;
}

// The viewBox's width and height in user units; false unless it holds four
// numbers with a positive width and height.
bool viewBoxSize(const CXString& attribute, double* width, double* height) {
  const std::string text = attribute.getUTF8String();
  const char* at = text.data();
  const char* const end = at + text.size();
  std::vector<double> numbers;
  while (numbers.size() < 5) {
    while (at < end && (isBlank(*at) || *at == ',')) ++at;
    if (at == end) break;
    double value = 0;
    if (!numberAt(at, end, &value, &at)) return false;
    numbers.push_back(value);
  }
  if (numbers.size() != 4 || !(numbers[2] > 0) || !(numbers[3] > 0)) return false;
  *width = numbers[2];
  *height = numbers[3];
  return true;
}

}  // namespace

bool svgDrawingSize(const tSVGRootSize& root, double* width, double* height) {
  double w = 0, h = 0, boxWidth = 0, boxHeight = 0;
  const bool hasWidth = lengthInInches(root.width, &w);
  const bool hasHeight = lengthInInches(root.height, &h);
  const bool hasBox = viewBoxSize(root.viewBox, &boxWidth, &boxHeight);
  if (!hasWidth && !hasHeight) {
    if (!hasBox) return false;
    w = boxWidth / kPixelsPerInch;
    h = boxHeight / kPixelsPerInch;
  } else if (!hasHeight || !hasWidth) {
    if (!hasBox) return false;
    if (hasWidth) h = w * boxHeight / boxWidth;
    if (hasHeight) w = h * boxWidth / boxHeight;
  }
  *width = w;
  *height = h;
  return true;
}
