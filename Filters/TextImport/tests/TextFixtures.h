// The text files the plain-text filter's tests catalog and read: each made
// from a UTF-8 source by iconv (glibc) or uconv (ICU), in every encoding
// the filter tells, with and without byte-order marks. The including
// target defines ICONV_PROGRAM and UCONV_PROGRAM in its TestPaths.h.

#ifndef TEXT_IMPORT_TESTS_TEXT_FIXTURES_H
#define TEXT_IMPORT_TESTS_TEXT_FIXTURES_H

#include <string>
#include <vector>

#include "TextEncoding.h"

namespace text_fixtures {

// Latin, Greek and CJK letters, a character of each UTF-8 length, two
// characters past U+FFFF (surrogate pairs in UTF-16) and line feeds.
extern const char kUnicodeSource[];
// Western European text that Latin-1 holds whole.
extern const char kLatinSource[];
// The same with the characters cp1252 adds to Latin-1 (the euro sign,
// typographic quotes and dashes).
extern const char kWindowsSource[];
// A word of kLatinSource that no other source holds.
extern const char kLatinWord[];

struct tTextFixture {
  std::string name;  // the file's name, with the extension "txt"
  const char* source;
  tTextEncoding encoding;  // what the mark tells
  // Whether the filter takes it as text: wide units without a mark are
  // not, having zero bytes.
  bool recognised;
};

// Writes every fixture into `folder`; stops at the first tool that fails,
// so a short list means a failure.
std::vector<tTextFixture> writeTextFixtures(const std::string& folder);
// How many writeTextFixtures writes.
size_t textFixtureCount();

}  // namespace text_fixtures

#endif  // TEXT_IMPORT_TESTS_TEXT_FIXTURES_H
