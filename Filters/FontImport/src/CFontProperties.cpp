// The style of a font's properties (CFontProperties.h).

#include "CFontProperties.h"

#include <string>

namespace {

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t-");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

CXString CFontProperties::style() const {
  if (!subfamily.isEmpty()) return subfamily;
  const std::string full = fullName.getUTF8String(), name = family.getUTF8String();
  if (!name.empty() && full.size() > name.size() && full.compare(0, name.size(), name) == 0) {
    const std::string rest = trimmed(full.substr(name.size()));
    if (!rest.empty()) return CXString(rest.c_str());
  }
  if (!weight.isEmpty()) return weight;
  return CXString(italic ? "Italic" : "Regular");
}
