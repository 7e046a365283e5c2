// The plain-text filter's fixtures (TextFixtures.h).

#include "TextFixtures.h"

#include <fstream>
#include <iterator>

#include "CommandOutput.h"
#include "TestPaths.h"

namespace text_fixtures {

// The tests compare the first bytes of the files made from this text, so it must go on beginning
// with "Gr".
const char kUnicodeSource[] =
    "Grüße aus Köln, naïve café\n"
    "Ελληνικά και 日本語のテキスト\n"
    "clef 𝄞 and face 😀 past the plane\n"
    "end";
// The é must stay the second character: in Latin-1 it is the single byte E9 at offset 1, which a
// test looks up.
const char kLatinSource[] =
    "Déjà vu: la crème brûlée du café était très appréciée à Noël.\n"
    "Über die Straße gehen große Mädchen; garçon, señor, smørrebrød.\n";
// The euro sign must stay the tenth character, as a test expects its cp1252 byte 80 at offset 9.
const char kWindowsSource[] =
    "Prix : 5 € – « très cher » — “quoted” ‘text’…\n"
    "Œuvre complète, façade.\n";
const char kLatinWord[] = "smørrebrød";

namespace {

// The tool, its arguments after the input, the fixture.
struct tRecipe {
  // Null when no tool is needed: the UTF-8 source is then written as it stands.
  const char* program;
  const char* arguments;
  tTextFixture fixture;
};

// An encoding is named only where --add-signature puts a mark in front; the iconv files have none
// and expect kTextEncodingNone, whatever they are written in.
const tRecipe kRecipes[] = {
    {nullptr, nullptr, {"utf8.txt", kUnicodeSource, kTextEncodingNone, true}},
    {UCONV_PROGRAM, "-f UTF-8 -t UTF-8 --add-signature", {"utf8-mark.txt", kUnicodeSource, kTextEncodingUTF8, true}},
    {UCONV_PROGRAM, "-f UTF-8 -t UTF-16BE --add-signature",
     {"utf16be-mark.txt", kUnicodeSource, kTextEncodingUTF16BE, true}},
    {UCONV_PROGRAM, "-f UTF-8 -t UTF-16LE --add-signature",
     {"utf16le-mark.txt", kUnicodeSource, kTextEncodingUTF16LE, true}},
    {UCONV_PROGRAM, "-f UTF-8 -t UTF-32BE --add-signature",
     {"utf32be-mark.txt", kUnicodeSource, kTextEncodingUTF32BE, true}},
    {UCONV_PROGRAM, "-f UTF-8 -t UTF-32LE --add-signature",
     {"utf32le-mark.txt", kUnicodeSource, kTextEncodingUTF32LE, true}},
    {ICONV_PROGRAM, "-f UTF-8 -t UTF-16LE", {"utf16le.txt", kUnicodeSource, kTextEncodingNone, false}},
    {ICONV_PROGRAM, "-f UTF-8 -t UTF-32BE", {"utf32be.txt", kUnicodeSource, kTextEncodingNone, false}},
    {ICONV_PROGRAM, "-f UTF-8 -t ISO-8859-1", {"latin1.txt", kLatinSource, kTextEncodingNone, true}},
    {ICONV_PROGRAM, "-f UTF-8 -t CP1252", {"cp1252.txt", kWindowsSource, kTextEncodingNone, true}},
};

bool writeFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps line feeds and bytes as given on every platform.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Flushing first brings a failed write to light before the stream's state is returned; a file
  // that did not open fails here too.
  return bool(out.flush());
}

}  // namespace

std::vector<tTextFixture> writeTextFixtures(const std::string& folder) {
  std::vector<tTextFixture> written;
  const std::string source = folder + "/.source";
  for (const tRecipe& recipe : kRecipes) {
    const std::string path = folder + "/" + recipe.fixture.name;
    if (!recipe.program) {
      if (!writeFile(path, recipe.fixture.source)) break;
    } else {
      // Starts as a failure, so the recipe counts only if the command reports 0.
      int status = -1;
      if (!writeFile(source, recipe.fixture.source)) break;
      // The quotes keep a folder name with blanks in one piece for the shell.
      commandOutput(std::string(recipe.program) + " " + recipe.arguments + " '" + source + "' > '" + path + "'",
                    &status);
      if (status != 0) break;
    }
    written.push_back(recipe.fixture);
  }
  // Reached after a break as well, so the scratch source does not stay behind among the fixtures.
  std::remove(source.c_str());
  return written;
}

size_t textFixtureCount() { return std::size(kRecipes); }

}  // namespace text_fixtures
