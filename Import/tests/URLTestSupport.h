// What the tests of the URL store's client stack share: texts in UTF-8
// and URLs held as the stack holds them.

#ifndef IMPORT_TESTS_URL_TEST_SUPPORT_H
#define IMPORT_TESTS_URL_TEST_SUPPORT_H

#include <string>

#include "CURL.h"

inline std::string utf8(const CXString& text) { return text.getUTF8String(); }

inline PtrReference<CURL> heldURL(const char* text) { return PtrReference<CURL>(new CURL(nullptr, CXString(text))); }

#endif  // IMPORT_TESTS_URL_TEST_SUPPORT_H
