// The RTF parser over documents written by the tests: the text of each
// destination, the code pages of \'hh and raw bytes, \u characters and
// their fallbacks, the information group, the sizes in both modes, text
// limits, and broken documents (unclosed groups, \bin lengths past the
// data, deep nesting).

#include <gtest/gtest.h>

#include <string>

#include "CRTFParser.h"
#include "TestStrings.h"
#include "TextAssets.h"

namespace rtf_parser_test {

struct tParsed {
  int result = -1;
  CRTFProperties properties;
};

tParsed parse(const std::string& rtf, u32 limit = 0, int quick = 0, int extract = 1) {
  CTextAsset asset(rtf, "rtf");
  CRTFParser parser;
  tParsed parsed;
  parsed.result = parser.initialize(&asset, quick, extract, limit);
  parser.getProperties(&parsed.properties);
  return parsed;
}

std::string textOf(const std::string& rtf, u32 limit = 0) {
  const tParsed parsed = parse(rtf, limit);
  EXPECT_EQ(1, parsed.result) << rtf;
  return utf8Of(parsed.properties.documentText);
}

TEST(RTFParser, ExtractsTheBodyTextOfEachConstruct) {
  struct tCase {
    const char* name;
    std::string rtf;
    std::string text;
  };
  const tCase cases[] = {
      {"paragraphs collapse", "{\\rtf1 Hello; world\\par\\par Next}", "Hello; world\rNext"},
      {"line ends in the source are not text", "{\\rtf1 a\r\nb\rc\nd}", "abcd"},
      {"Latin-1 by \\'hh", "{\\rtf1\\ansi \\'e9t\\'e9}", "\xC3\xA9t\xC3\xA9"},
      {"raw bytes in the code page", "{\\rtf1\\ansi caf\xE9 ok}", "caf\xC3\xA9 ok"},
      {"no character set is ANSI", "{\\rtf1 \\'fc}", "\xC3\xBC"},
      {"Cyrillic by font charset",
       "{\\rtf1\\ansi\\ansicpg1251 {\\fonttbl{\\f0\\fcharset204 Arial (Cyrillic);}}\\f0 \\'e0}", "\xD0\xB0"},
      {"Cyrillic by document code page", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Times;}}\\f0 \\'cf\\'f0\\'e8}",
       "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"double-byte code page", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", "\xE3\x81\x82"},
      {"Mac Roman", "{\\rtf1\\mac \\'8e}", "\xC3\xA9"},
      {"\\u drops its fallback", "{\\rtf1 \\u8364?}", "\xE2\x82\xAC"},
      {"\\uc0 keeps what follows", "{\\rtf1\\uc0 \\u8364?}", "\xE2\x82\xAC?"},
      {"\\uc2 drops two \\'hh", "{\\rtf1\\uc2 \\u1082\\'3f\\'3fx}", "\xD0\xBAx"},
      {"blank after \\u is its delimiter", "{\\rtf1\\uc0 \\u1082 \\u1083 x}", "\xD0\xBA\xD0\xBBx"},
      {"surrogate pair of negative \\u", "{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
      {"character after a break stays", "{\\rtf1 a\\par\\u269?x}", "a\r\xC4\x8Dx"},
      {"starred destination skipped", "{\\rtf1 a{\\*\\xyz text}b}", "ab"},
      {"only the Unicode alternative", "{\\rtf1 {\\upr{\\f0 ansi text}{\\*\\ud{\\f0 unicode text}}}}", "unicode text"},
      {"\\header is body text", "{\\rtf1 {\\header Head}Body}", "HeadBody"},
      {"group of text alone", "{\\rtf1 Hello {world}}", "Hello world"},
      {"group opened by text controls", "{\\rtf1 a{\\'e9}{\\u8364?}{\\~}{\\par}b}", "a\xC3\xA9\xE2\x82\xAC \rb"},
      {"tables, quotes and dashes",
       "{\\rtf1 a\\cell b\\cell\\row c\\emdash d\\lquote e\\rquote\\ldblquote f\\rdblquote\\bullet}",
       "a\tb\t\rc-d\xE2\x80\x98"
       "e\xE2\x80\x99\xE2\x80\x9C"
       "f\xE2\x80\x9D\xE2\x88\x99"},
      {"page break leaves an empty line", "{\\rtf1 a\\page b}", "a\r\rb"},
      {"symbols", "{\\rtf1 a\\~b\\_c\\-d\\|e\\{f\\}g\\\\h}", "a b-cde{f}g\\h"},
      {"blank after a symbol is text", "{\\rtf1 a\\{ b}", "a{ b"},
      {"pictures, fields, style sheets skipped",
       "{\\rtf1 {\\stylesheet{\\s0 Normal;}}{\\colortbl;\\red0;}{\\pict\\pngblip 89504e47}{\\field{\\*\\fldinst "
       "HYPERLINK}}x}",
       "x"},
      {"\\bin data passed over whatever it holds", "{\\rtf1 a{\\pict\\bin6 }{\\}\\{b}c}", "ac"},
      {"shape text", "{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn a}{\\sv b}}{\\shptxt inner}}}}", "inner"},
      {"over-long control word", "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnop x}", "x"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, textOf(c.rtf));
  }
}

TEST(RTFParser, TextOnlyWhenAskedAndWithinTheLimit) {
  EXPECT_TRUE(parse("{\\rtf1 some text}", 0, 0, 0).properties.documentText.isEmpty());
  struct tCase {
    const char* name;
    std::string rtf;
    u32 limit;
    std::string text;
  };
  const std::string longBody(10000, 'x');
  const tCase cases[] = {
      {"side text after the body", "{\\rtf1 abc{\\footnote defg}}", 0, "abc\r\rdefg"},
      {"side text within the limit", "{\\rtf1 abc{\\footnote defg}}", 5, "abc\r\rde"},
      {"limit reached by the body", "{\\rtf1 abcdef{\\headerr side}}", 4, "abcd"},
      {"several side texts", "{\\rtf1 a{\\footerr one}{\\footnote two}}", 0, "a\r\rone\rtwo"},
      {"a body past several read windows", "{\\rtf1 " + longBody + "}", 0, longBody},
      {"a long body cut", "{\\rtf1 " + longBody + "}", 3000, std::string(3000, 'x')},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, textOf(c.rtf, c.limit));
  }
}

TEST(RTFParser, ReadsTheInformationGroupAndFonts) {
  const tParsed parsed = parse(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman{\\*\\panose 02020603}Times New Roman;}{\\f1\\fswiss @Arial (Western);}"
      "{\\f2 Unused;}}{\\*\\generator Writer 1.0;}"
      "{\\info{\\title The Title}{\\subject Sub}{\\author Ann}{\\manager Bo}{\\*\\company Co}{\\operator Op}"
      "{\\category Cat}{\\keywords k1, k2}{\\doccomm Remark}{\\vern7}{\\nofpages3}{\\nofwords120}{\\nofchars700}"
      "{\\nofcharsws820}{\\edmins7}\\nofpages4"
      "{\\creatim\\yr2004\\mo3\\dy1\\hr0\\min0}{\\revtim\\yr2005\\mo6\\dy7\\hr8\\min9\\sec10}"
      "{\\buptim\\yr2001\\mo2\\dy3\\hr4\\min5}}"
      "\\f0 x\\f1 y}");
  ASSERT_EQ(1, parsed.result);
  const CRTFProperties& p = parsed.properties;
  EXPECT_EQ("The Title", utf8Of(p.title));
  EXPECT_EQ("Sub", utf8Of(p.subject));
  EXPECT_EQ("Ann", utf8Of(p.author));
  EXPECT_EQ("Bo", utf8Of(p.manager));
  EXPECT_EQ("Co", utf8Of(p.company));
  EXPECT_EQ("Op", utf8Of(p.op));
  EXPECT_EQ("Cat", utf8Of(p.category));
  EXPECT_EQ("k1, k2", utf8Of(p.keywords));
  EXPECT_EQ("Remark", utf8Of(p.comment));
  EXPECT_EQ("Writer 1.0", utf8Of(p.generator));
  EXPECT_EQ("Arial, Times New Roman", utf8Of(p.fontNames));
  EXPECT_EQ("xy", utf8Of(p.documentText));
  EXPECT_EQ(1u, p.rtfVersion);
  EXPECT_EQ(7u, p.infoVersion);
  // The counter that stands in the information group itself comes last.
  EXPECT_EQ(4u, p.pageCount);
  EXPECT_EQ(120u, p.wordCount);
  EXPECT_EQ(700u, p.charCount);
  EXPECT_EQ(820u, p.charCountWithSpaces);
  EXPECT_EQ(7u, p.editingMinutes);
  EXPECT_EQ(0u, p.internalID);
  const auto expectDate = [](const tRTFDate& date, u32 year, u32 month, u32 day, u32 hour, u32 minute) {
    EXPECT_EQ(year, date.year);
    EXPECT_EQ(month, date.month);
    EXPECT_EQ(day, date.day);
    EXPECT_EQ(hour, date.hour);
    EXPECT_EQ(minute, date.minute);
  };
  expectDate(p.creationDate, 2004, 3, 1, 0, 0);
  expectDate(p.revisionDate, 2005, 6, 7, 8, 9);
  expectDate(p.printDate, 0, 0, 0, 0, 0);
  expectDate(p.backupDate, 2001, 2, 3, 4, 5);
}

TEST(RTFParser, SizesInBothModes) {
  struct tCase {
    const char* name;
    std::string rtf;
    double paperWidth, paperHeight, viewWidth, viewHeight;
  };
  const tCase cases[] = {
      {"defaults", "{\\rtf1 x}", 8.5, 11.0, 6.0, 9.0},
      {"A4 with margins", "{\\rtf1\\paperw11906\\paperh16838\\margl1440\\margr720\\margt720\\margb1440 x}",
       11906 / 1440.0, 16838 / 1440.0, 11906 / 1440.0 - 1.5, 16838 / 1440.0 - 1.5},
      {"view named", "{\\rtf1\\vieww7200\\viewh2880 x}", 8.5, 11.0, 5.0, 2.0},
      {"negative sizes are none", "{\\rtf1\\paperw-5000\\margl-100 x}", 8.5, 11.0, 6.0, 9.0},
  };
  for (const tCase& c : cases) {
    for (const int quick : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (quick ? " quick" : " full"));
      const tParsed parsed = parse(c.rtf, 0, quick);
      ASSERT_EQ(1, parsed.result);
      EXPECT_DOUBLE_EQ(c.paperWidth, parsed.properties.paperWidth);
      EXPECT_DOUBLE_EQ(c.paperHeight, parsed.properties.paperHeight);
      EXPECT_DOUBLE_EQ(c.viewWidth, parsed.properties.viewWidth);
      EXPECT_DOUBLE_EQ(c.viewHeight, parsed.properties.viewHeight);
    }
  }
  // The quick mode reads only the outermost group, and no text.
  const tParsed quick = parse("{\\rtf1{\\info{\\title T}}{\\paperw2880 x} y}", 0, 1);
  ASSERT_EQ(1, quick.result);
  EXPECT_DOUBLE_EQ(8.5, quick.properties.paperWidth);
  EXPECT_TRUE(quick.properties.title.isEmpty());
}

TEST(RTFParser, BrokenDocumentsFailOrAreReadWithoutHarm) {
  struct tCase {
    const char* name;
    std::string rtf;
    int result;
  };
  const std::string deepOpen(100000, '{');
  const std::string deepClose(100000, '}');
  const tCase cases[] = {
      {"empty", "", 0},
      {"not a group", "x{\\rtf1 a}", 0},
      {"ends in text", "{\\rtf1 abc", 0},
      {"ends in a control word", "{\\rtf1 abc\\pa", 0},
      {"ends in \\'h", "{\\rtf1 \\'e", 0},
      {"ends after an inner group's closing brace", "{\\rtf1 {\\b abc}", 0},
      {"ends after its own closing brace", "{\\rtf1 {\\b abc}}", 1},
      {"\\bin longer than the data", "{\\rtf1 {\\pict\\bin1000000 ab}}", 0},
      {"\\bin of a huge length", "{\\rtf1 \\bin99999999999999999999999 x}", 0},
      {"\\bin to the last byte", "{\\rtf1 \\bin3 }}}", 0},
      {"negative \\bin", "{\\rtf1 \\bin-5 x}", 1},
      {"huge parameters", "{\\rtf1\\paperw99999999999999999999999\\ansicpg99999999999999 \\u99999999999 x}", 1},
      {"unknown code page", "{\\rtf1\\ansicpg77777 \\'e9 x}", 1},
      {"deep nesting closed", "{\\rtf1 " + deepOpen + "x" + deepClose + "}", 1},
      {"deep nesting unclosed", "{\\rtf1 " + deepOpen + "x", 0},
      {"deep nesting with escaped braces", "{\\rtf1 " + deepOpen + "\\{\\}\\bin2 }}" + deepClose + "}", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, parse(c.rtf).result);
    EXPECT_EQ(c.result, parse(c.rtf, 0, 1).result);
  }
  // Groups past the depth bound are passed over; the text around them stays.
  const std::string past(CRTFParser::kMaxGroupDepth + 10, '{');
  const std::string pastClose(CRTFParser::kMaxGroupDepth + 10, '}');
  EXPECT_EQ("ac", textOf("{\\rtf1 a" + past + "b" + pastClose + "c}"));
  const std::string within(CRTFParser::kMaxGroupDepth - 10, '{');
  const std::string withinClose(CRTFParser::kMaxGroupDepth - 10, '}');
  EXPECT_EQ("abc", textOf("{\\rtf1 a" + within + "b" + withinClose + "c}"));
}

}  // namespace rtf_parser_test
