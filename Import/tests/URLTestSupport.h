// What the tests of the URL store's client stack share: texts in UTF-8,
// URLs held as the stack holds them, and a time zone off Greenwich for the
// dates that must not depend on it.

#ifndef IMPORT_TESTS_URL_TEST_SUPPORT_H
#define IMPORT_TESTS_URL_TEST_SUPPORT_H

#include <cstdlib>
#include <ctime>
#include <string>

#include "CURL.h"

inline std::string utf8(const CXString& text) { return text.getUTF8String(); }

inline PtrReference<CURL> heldURL(const char* text) { return PtrReference<CURL>(new CURL(nullptr, CXString(text))); }

// TZ set to a zone five hours west of Greenwich for the scope, then restored.
class WestOfGreenwichScope {
 public:
  WestOfGreenwichScope() {
    if (const char* zone = std::getenv("TZ")) {
      hadZone_ = true;
      previous_ = zone;
    }
    setenv("TZ", "EST5", 1);
    tzset();
  }
  ~WestOfGreenwichScope() {
    if (hadZone_) {
      setenv("TZ", previous_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  WestOfGreenwichScope(const WestOfGreenwichScope&) = delete;
  WestOfGreenwichScope& operator=(const WestOfGreenwichScope&) = delete;

 private:
  bool hadZone_ = false;
  std::string previous_;
};

#endif  // IMPORT_TESTS_URL_TEST_SUPPORT_H
