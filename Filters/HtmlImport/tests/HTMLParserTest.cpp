// The HTML parser over pages the tests write into a private folder, read
// through file assets of the built POSIX file store: the character set,
// the title, the eleven meta values, the page text, character references
// and white space, MHT archives and the picture list. Pages in other
// encodings are made by iconv from UTF-8 sources.

#include "HTML_Parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "GeneratedPages.h"
#include "PosixFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "osFileSpec.h"

namespace {

// `utf8` in `encoding`, as iconv writes it.
std::string encoded(const TestFolder& folder, const std::string& utf8, const char* encoding) {
  // Both files have fixed names in the folder, so each call replaces what the one before it wrote;
  // the result is returned as a string and does not depend on them.
  const std::string source = folder.writeFile("source.txt", utf8), target = folder.path("encoded.txt");
  // The shell does the redirection, and the single quotes keep a path with spaces in it one
  // argument.
  const std::string command = std::string("iconv -f UTF-8 -t ") + encoding + " '" + source + "' > '" + target + "'";
  // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and cannot stand
  // in a function that returns one.
  EXPECT_EQ(0, std::system(command.c_str())) << encoding;
  return TestFolder::read(target);
}

// What one parse gave.
struct tParsed {
  // Stays 0 when the page could not be opened, the same value a failed parse gives.
  int result = 0;
  std::string charset;
  std::string rows[kHTMLStringCount];
  // Tells a parser that set no list at all from one that gave an empty list.
  std::string pictures = "<none>";
};

// A row that has no text reads as "", so a test cannot tell a row never filled from an empty one.
// The 16-bit units become UTF-8, which is what the byte literals in the tests are compared with.
std::string rowOf(const CMetadataStrings& strings, u32 row) {
  void* text = nullptr;
  if (!strings.getIndStringPtr(row, &text)) return "";
  return CXString(static_cast<const unsigned short*>(text)).getUTF8String();
}

// The settings' own defaults are not all zeros: with {} a body's text arrives whole, while {0, 0,
// 0} gives an empty page text in a test below. The page goes to a fixed file name, so a second
// parse in the same test replaces the first one's page.
tParsed parse(const TestFolder& folder, const std::string& bytes, tHTMLSetupValues settings = {}, bool isMHT = false,
              bool withPictures = false) {
  tParsed parsed;
  const std::string path = folder.writeFile(isMHT ? "page.mht" : "page.html", bytes);
  const CInterfacePtr<IAssetAccess> asset = fileAsset(path);
  EXPECT_TRUE(asset);
  if (!asset) return parsed;
  CMetadataStrings strings(kHTMLStringCount, 1);
  // Zeroed so that a parse which reports no character set reads as length 0, hence "".
  u8 charset[kHTMLCharsetBufferBytes] = {};
  char* pictures = nullptr;
  CHTML_Parser parser;
  // The parser gets a place for the picture list only when the test asks for one; otherwise it is
  // passed null.
  parsed.result = parser.parseHTML(asset, isMHT, settings, &strings, charset, withPictures ? &pictures : nullptr);
  // The first byte is the length and the name follows it: for "utf-8", charset[0] is 5 and the
  // five letters start at charset + 1.
  parsed.charset = std::string(reinterpret_cast<const char*>(charset + 1), charset[0]);
  for (u32 row = 0; row < kHTMLStringCount; ++row) parsed.rows[row] = rowOf(strings, row);
  // The list is a block this side must release, so it is copied into the result before it is
  // disposed of. The pointer stays null when the parser found no picture.
  if (pictures) {
    parsed.pictures = pictures;
    ommDisposePtr(pictures);
  }
  return parsed;
}

// GoogleTest makes a new fixture object for each test, so no test sees files another one wrote.
class HTMLParser : public ::testing::Test {
 protected:
  TestFolder folder;
};

TEST_F(HTMLParser, TheDeclaredCharacterSetIsFound) {
  // The name is reported in the letter case the page uses and without its quotes. A bare "charset"
  // with no value is passed over for the one inside content. An unknown name, and one of 31
  // characters, both fall back to iso-8859-1, as does a page that names none.
  const struct {
    const char* head;
    const char* charset;
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">", "windows-1252"},
      {"<meta charset = \"utf-8\">", "utf-8"},
      {"<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; CHARSET=ISO-8859-2\">", "ISO-8859-2"},
      {"<meta name=\"x\" content=\"text/html\"><meta charset content='text/html;charset=\"koi8-r\"'>", "koi8-r"},
      {"<meta charset=\"klingon\">", "iso-8859-1"},
      {"<meta charset=\"abcdefghijklmnopqrstuvwxyz01234\">", "iso-8859-1"},
      {"", "iso-8859-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.charset, parse(folder, std::string("<html><head>") + c.head + "</head><body>x</body></html>").charset)
        << c.head;
  }
  // Without "text/html" in the head, "charset" anywhere in the file.
  EXPECT_EQ("koi8-r", parse(folder, "<html><head></head><body><meta charset='koi8-r'>x</body>").charset);
}

TEST_F(HTMLParser, TextArrivesInTheUnitsOfItsCharacterSet) {
  const std::string euro =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
      "</head><body>5 \xE2\x82\xAC f\xC3\xBCr</body></html>";
  // In windows-1252 the euro sign is the single byte 0x80, which ISO-8859-1 reads as a control
  // character, so this passes only if the declared set is used. The expected text is UTF-8 again
  // because rowOf converts the row.
  EXPECT_EQ("5 \xE2\x82\xAC f\xC3\xBCr", parse(folder, encoded(folder, euro, "WINDOWS-1252")).rows[kHTMLPageText]);
  const std::string cyrillic =
      "<html><head><meta charset=\"koi8-r\"><title>\xD0\x9C\xD0\xB8\xD1\x80</title></head>"
      "<body>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</body>";
  const tParsed koi8 = parse(folder, encoded(folder, cyrillic, "KOI8-R"));
  EXPECT_EQ("\xD0\x9C\xD0\xB8\xD1\x80", koi8.rows[kHTMLTitle]);
  EXPECT_EQ("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", koi8.rows[kHTMLPageText]);
  // Nothing is declared here, so the byte 0xE9 has to be read through the iso-8859-1 fallback. The
  // page also has no body, and its title must still arrive.
  const tParsed latin1 = parse(folder, encoded(folder, "<html><head><title>Caf\xC3\xA9</title></head>", "ISO-8859-1"));
  EXPECT_EQ("Caf\xC3\xA9", latin1.rows[kHTMLTitle]);
  const std::string utf8 =
      "<html><head><meta charset=\"utf-8\"><title>Caf\xC3\xA9</title></head><body>na\xC3\xAFve</body>";
  EXPECT_EQ("na\xC3\xAFve", parse(folder, utf8).rows[kHTMLPageText]);
}

TEST_F(HTMLParser, AUtf16PageIsParsedAsUtf16) {
  // The literal is split after \x9C because a hex escape takes every hex digit that follows it,
  // and the "b" and "e" of "ber" are such digits.
  const std::string page =
      "<html><head><title>\xC3\x9C"
      "ber</title><meta name=\"keywords\" content=\"a, b\"></head>"
      "<body>Hello <b>w\xC3\xB6rld</b></body></html>";
  // Given the name UTF-16LE, iconv writes no byte order mark, so the two bytes are put in front by
  // hand. The page declares no character set.
  const tParsed parsed = parse(folder, encoded(folder, page, "UTF-16LE").insert(0, "\xFF\xFE"));
  EXPECT_EQ(1, parsed.result);
  EXPECT_EQ("utf-16", parsed.charset);
  EXPECT_EQ(
      "\xC3\x9C"
      "ber",
      parsed.rows[kHTMLTitle]);
  EXPECT_EQ("a, b", parsed.rows[4]);
  EXPECT_EQ("Hello w\xC3\xB6rld", parsed.rows[kHTMLPageText]);
}

TEST_F(HTMLParser, TheTitleLiesInTheHead) {
  // Result 0 belongs to a title that is opened but not closed before the head ends, be its end tag
  // in the body or misspelt as "titles". A head without a title, or with a start tag that never
  // ends, still gives 1 and an empty row. A missing </head> does not hide the title.
  const struct {
    const char* page;
    int result;
    const char* title;
  } cases[] = {
      {"<!DOCTYPE html><html lang=en><head><title>Harbour</title></head><body>x</body>", 1, "Harbour"},
      {"<html><title>No head end</title><body>x</body>", 1, "No head end"},
      {"<html><head></head><body><title>In the body</title></body>", 1, ""},
      {"<html><head><meta name=x></head><body>x</body>", 1, ""},
      {"<html><head><title>Unclosed</head><body>x</title></body>", 0, ""},
      // Tags in any case, with spaces and attributes, as stylesheets write
      // them; names that only begin with "title" are other elements.
      {"<HTML><HEAD><TITLE >Chapter 1. Setup</TITLE ></HEAD><BODY>x</BODY>", 1, "Chapter 1. Setup"},
      {"<html><head><title lang=\"en\" dir='ltr'>Guide</title></head><body>x</body>", 1, "Guide"},
      {"<html><head><title\n>Split</title\n></head><body>x</body>", 1, "Split"},
      {"<html><head><titlebar>Not it</titlebar><title>Real</title></head><body>x</body>", 1, "Real"},
      {"<html><head><title/><meta name=x></head><body>x</body>", 1, ""},
      {"<html><head><title lang=en</head><body>x</body>", 1, ""},
      {"<html><head><title>Closed late</titles></head><body>x</body>", 0, ""},
  };
  for (const auto& c : cases) {
    const tParsed parsed = parse(folder, c.page);
    EXPECT_EQ(c.result, parsed.result) << c.page;
    EXPECT_EQ(c.title, parsed.rows[kHTMLTitle]) << c.page;
  }
}

TEST_F(HTMLParser, MetaValuesLandInTheirRows) {
  const std::string every =
      "<html><head>"
      "<meta name=\"publisher\" content=\"Pub\"><meta name=\"author\" content=\"Auth\">"
      "<meta name=\"copyright\" content=\"(c) 2026\"><meta name=\"description\" content=\"About it\">"
      "<meta name=\"keywords\" content=\"a b, c\"><meta name=\"abstract\" content=\"Short\">"
      "<meta name=\"generator\" content=\"Gen 1\"><meta name=\"templatebase\" content=\"base\">"
      "<meta name=\"document-state\" content=\"static\"><meta name=\"classification\" content=\"class\">"
      "<meta name=\"resource-type\" content=\"document\"><meta name=\"lastupdated\" content=\"2026-12-30\">"
      "</head><body>x</body></html>";
  const tParsed parsed = parse(folder, every);
  // The index is the row, and entry 0 only fills the place the loop skips. Twelve tags go into
  // eleven rows: publisher and author share row 1, and with both present the publisher's value is
  // the one kept.
  const char* const expected[] = {"",      "Pub",  "(c) 2026", "About it", "a b, c",   "Short",
                                  "Gen 1", "base", "static",   "class",    "document", "2026-12-30"};
  for (u32 row = 1; row < 12; ++row) EXPECT_EQ(expected[row], parsed.rows[row]) << row;

  // Without a publisher, the author fills the shared row.
  EXPECT_EQ("Auth", parse(folder, "<head><meta name=\"author\" content=\"Auth\"></head>").rows[1]);
  // An unquoted value ends at the space, so content is "x" and the stray "y" is ignored; name may
  // also come after content.
  EXPECT_EQ("x", parse(folder, "<head><meta content=x y name=keywords></head>").rows[4]);
  // A tag without its value leaves its row empty and the rest is read.
  const tParsed missing = parse(folder,
                                "<head><meta name=\"lastupdated\"><meta name=\"keywords\"><meta name=\"generator\" "
                                "content=\"Gen\"></head>");
  EXPECT_EQ(1, missing.result);
  EXPECT_EQ("", missing.rows[11]);
  EXPECT_EQ("", missing.rows[4]);
  EXPECT_EQ("Gen", missing.rows[6]);
}

TEST_F(HTMLParser, ThePageTextLeavesOutScriptsStylesCommentsAndInlineTags) {
  // The first two cases differ only in the second setting: 5 cuts "Hello world" to "Hello", while
  // 50 is more than its 11 characters and cuts nothing. A removed script, style or comment
  // separates the words around it ("a b c"), but an inline tag joins them: "th" and "ree" make
  // "three", and an image leaves "fivesix".
  const struct {
    const char* body;
    tHTMLSetupValues settings;
    const char* text;
  } cases[] = {
      {"<body>Hello world</body>", {1, 5, 1}, "Hello"},
      {"<body>Hello world</body>", {1, 50, 1}, "Hello world"},
      {"<body><p>before</p><script>var x = '<b>no</b>';</script><p>after</p></body>", {}, "before after"},
      {"<body>a<style>p { color: red }</style>b<!-- <p>hidden</p> -->c</body>", {}, "a b c"},
      {"<script>document.write('<body>fake');</script><body class=\"real\">real</body>", {}, "real"},
      {"<body>one&nbsp;two <font color=\"red\">th</font>ree <span>f</span>our <a href=\"x\">fi</a>ve"
       "<img src=\"x.png\">six</body>",
       {},
       "one two three four fivesix"},
      {"<body>\n\n  spaced \t out  \n</body>", {}, "spaced out"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, parse(folder, std::string("<html><head></head>") + c.body, c.settings).rows[kHTMLPageText])
        << c.body;
  }
  EXPECT_EQ("", parse(folder, "<html><head></head><body>text</body>", {0, 0, 0}).rows[kHTMLPageText]);
}

// The references and white space of a row, as correctHTMLStrings leaves
// them.
std::string corrected(const std::u16string& text) {
  CMetadataStrings strings(kHTMLStringCount, 1);
  void* row = nullptr;
  EXPECT_EQ(1, strings.allocIndStringPtr(3, u32(text.size()), &row));
  // Exactly text.size() units are copied, without a terminator.
  std::copy(text.begin(), text.end(), static_cast<char16_t*>(row));
  CHTML_Parser parser;
  EXPECT_EQ(1, parser.correctHTMLStrings(&strings));
  return rowOf(strings, 3);
}

TEST(HTMLReferences, NamedAndNumericReferencesAndWhiteSpace) {
  // Names are case-sensitive, so &AMP; stays as written, and the longest name wins: &notin; is not
  // read as &not;. 1234567 lies above the last code point, 1114111, and is left alone, while 0 and
  // the lone surrogate D800 become U+FFFD. 1F600 needs two 16-bit units in the row. No-break
  // spaces, soft hyphens and ideographic spaces count as white space, which shrinks to one space
  // inside and to nothing at the ends.
  const struct {
    std::u16string text;
    const char* expected;
  } cases[] = {
      {u"a &amp; b", "a & b"},
      {u"&amp x", "& x"},
      {u"&#233;t&#xE9;", "\xC3\xA9t\xC3\xA9"},
      {u"&#1234567;", "&#1234567;"},
      {u"&Yuml;&die;&minus;", "\xC5\xB8\xC2\xA8-"},
      {u"&AMP;&unknown;", "&AMP;&unknown;"},
      {u"&notin;&not;", "\xE2\x88\x89\xC2\xAC"},
      {u"a&#0;b&#xD800;c",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"
       "c"},
      {u"&#x1F600;", "\xF0\x9F\x98\x80"},
      {u"  lead\u00A0\u00AD\u3000 inner  trail  ", "lead inner trail"},
      {u" \u00A0 \u3000 ", ""},
  };
  // The expected text names a failing case, since a std::u16string cannot be written to a narrow
  // stream.
  for (const auto& c : cases) EXPECT_EQ(c.expected, corrected(c.text)) << c.expected;
  CHTML_Parser parser;
  EXPECT_EQ(0, parser.correctHTMLStrings(nullptr));
}

TEST_F(HTMLParser, ArchivesGiveOnlyTheirPictures) {
  const std::string archive =
      "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: text/html\r\n\r\n<html><head><title>T</title></head><body>x</body></html>\r\n--b\r\n"
      "Content-Type: image/png\r\nContent-Location: http://host/pic.png\r\n\r\nPNG\r\n--b--\r\n";
  // The archive's HTML part has a title, yet the title row and the character set must stay empty.
  const tParsed parsed = parse(folder, archive, {}, true, true);
  EXPECT_EQ(1, parsed.result);
  EXPECT_EQ("", parsed.charset);
  EXPECT_EQ("", parsed.rows[kHTMLTitle]);
  EXPECT_EQ("http://host/pic.png\n", parsed.pictures);
}

TEST_F(HTMLParser, ThePictureListComesFromTheUnchangedPage) {
  const tParsed parsed = parse(folder, "<html><body><img src=\"pics/a.png\">text</body></html>", {}, false, true);
  // A relative source is resolved against the folder the page lies in, and each entry ends with a
  // newline.
  EXPECT_EQ(folder.path("pics/a.png") + "\n", parsed.pictures);
  EXPECT_EQ("text", parsed.rows[kHTMLPageText]);
  EXPECT_EQ("<none>", parse(folder, "<html><body>no pictures</body></html>", {}, false, true).pictures);
}

// The words of `text`: runs of letters, lower-cased.
std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  // The added space closes a word that runs to the end of the text. Digits and punctuation
  // separate too: "Two words2go" gives "two", "words" and "go".
  for (char c : text + " ") {
    // The cast matters because isalpha is undefined for negative values, which bytes above 0x7F
    // can have as char.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += char(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.insert(word);
      word.clear();
    }
  }
  return words;
}

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Appends only the n bytes read, as the buffer has no terminator; a read of 0 ends the loop.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

// Over generated pages, the words html2text shows of a body are found in
// the parser's page text, and the page text shows little that html2text
// does not (the words of scripts, styles and comments): the shares are
// measured, not matched exactly.
TEST_F(HTMLParser, ThePageTextAgreesWithHtml2text) {
  size_t shown = 0, found = 0, extra = 0, given = 0;
  const std::vector<std::string> pages = generated_pages::corpus(200, 12);
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string path = folder.writeFile("generated.html", pages[i]);
    // The great width keeps html2text from wrapping lines, and -nobs keeps it from overstriking
    // letters with backspaces, which would break words apart.
    const std::set<std::string> reference =
        wordsOf(commandOutput(std::string(HTML2TEXT_PROGRAM) + " -nobs -width 10000 '" + path + "'"));
    const std::set<std::string> text = wordsOf(parse(folder, pages[i]).rows[kHTMLPageText]);
    // Both sets hold a word once per page, so each count adds 0 or 1: found is the words in
    // common, extra those in the page text alone.
    for (const std::string& word : reference) found += text.count(word);
    for (const std::string& word : text) extra += !reference.count(word);
    shown += reference.size();
    given += text.size();
  }
  // Stops before a division by zero, which an html2text that printed nothing would otherwise
  // cause.
  ASSERT_GT(shown, 0u);
  ASSERT_GT(given, 0u);
  const double agreement = double(found) / double(shown), excess = double(extra) / double(given);
  std::printf("page text holds %.1f %% of html2text's words (%zu of %zu); %.1f %% of its words html2text lacks\n",
              100 * agreement, found, shown, 100 * excess);
  // The two shares have different bases. If html2text shows 20 words and the page text has 21, 19
  // of them shared, agreement is 19/20 = 0.95 and passes, but excess is 2/21, about 0.095, and
  // fails.
  EXPECT_GE(agreement, 0.95);
  EXPECT_LE(excess, 0.05);
}

}  // namespace
