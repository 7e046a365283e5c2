// The fonts of the font filter's tests: the system's fonts of the Debian
// packages that scripts/install-deps installs, and small font files the
// tests build byte by byte (sfnt name tables, Windows bitmap font
// executables with a version resource) to reach what those fonts lack.

#ifndef FONT_IMPORT_TESTS_FONT_FIXTURES_H
#define FONT_IMPORT_TESTS_FONT_FIXTURES_H

#include <string>
#include <utility>
#include <vector>

#include "OrvanTypes.h"

namespace font_fixtures {

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kDejaVuSerifBoldItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf";
inline const char* const kNimbusRomanOTF = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf";
inline const char* const kNimbusRomanPFB = "/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb";
inline const char* const kNimbusMonoItalicPFA = "/usr/share/fonts/type1/urw-base35/NimbusMonoPS-Italic.t1";

// The whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

// One record of a built `name` table.
struct tName {
  u16 platform;
  u16 encoding;
  u16 language;
  u16 nameID;
  std::string bytes;
};

// UTF-16 big-endian bytes of ASCII text.
std::string utf16BE(const std::string& ascii);

// An sfnt file starting with `tag` whose one table is a `name` table of
// `names`, its offsets counted from the start of a file in which it
// begins at `base`.
std::string sfntWithNames(const std::vector<tName>& names, u32 tag = 0x00010000, u32 base = 0);
// A TrueType collection holding `font` (built with base 16) as its one font.
std::string collectionOf(const std::string& font);

// A Windows bitmap font executable (NE) with a font resource and, unless
// `strings` is empty, a version resource whose string table holds the
// pairs of key and value.
std::string neFont(const std::vector<std::pair<std::string, std::string>>& strings);
// An executable whose header at byte 60 points at "PE".
std::string peFile();

}  // namespace font_fixtures

#endif  // FONT_IMPORT_TESTS_FONT_FIXTURES_H
