// The process's UTF-8 locale (osProcessLocale.h). Locale names have the
// form language[_territory][.codeset][@modifier].

#include "osProcessLocale.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>

namespace {

// Derives a UTF-8 locale name from environment values and applies it to the whole process, with a
// second, fixed locale as the way out when setlocale refuses the first.
constexpr char kDefaultLocale[] = "en_US";
constexpr char kFallbackLocale[] = "C.UTF-8";

const char* firstSet(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value && *value) return value;
  }
  return kDefaultLocale;
}

}  // namespace

std::string osUTF8LocaleName(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string name = firstSet(lcAll, lcCtype, lang);
  const size_t at = name.find('@');
  const std::string modifier = at == std::string::npos ? "" : name.substr(at);
  // As npos is the largest size_t, the minimum is whichever mark comes first, or npos when neither
  // occurs: "sr_RS@latin" is cut at 5, "en_US" not at all.
  const size_t end = std::min(name.find('.'), at);
  if (end != std::string::npos) name.resize(end);
  return name + ".UTF-8" + modifier;
}

bool osSetUTF8Locale() {
  const std::string name = osUTF8LocaleName(getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG"));
  if (setlocale(LC_ALL, name.c_str())) return true;
  setlocale(LC_ALL, kFallbackLocale);
  return false;
}
