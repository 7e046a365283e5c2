// The XML reader of the web-page filter over documents the tests write:
// the text of elements, limits, the Windows code pages expat does not
// know, UTF-16, damaged and hostile documents, the SVG check, and parses
// on two threads at once.

#include "XMLParser.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "MemoryPageAsset.h"

namespace {

struct tRead {
  int result;
  std::string text;
};

tRead readText(const std::string& document, u32 maxChars = 0) {
  CMemoryPageAsset asset(document);
  CXString text("stale");
  const int result = CXMLParser().readText(&asset, maxChars, &text);
  return {result, text.getUTF8String()};
}

std::string utf16WithMark(const std::u16string& text) {
  const std::u16string marked = u"\uFEFF" + text;
  return std::string(reinterpret_cast<const char*>(marked.data()), marked.size() * 2);
}

TEST(XMLText, ElementsGiveTheirTextOneAfterAnother) {
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
      "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
      "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]><l>&i;</l>";
  const struct {
    const char* name;
    std::string document;
    u32 maxChars;
    int result;
    const char* text;
  } cases[] = {
      {"a child's text after a CR", "<a>x<b>y</b></a>", 0, 1, "x\ry"},
      {"white space between elements", "<a>\n  <b>y</b>\n  <c>z</c>\n</a>", 0, 1, "y\rz"},
      {"a limit", "<a>hello</a>", 3, 1, "hel"},
      {"a limit across elements", "<a>ab<b>cdef</b></a>", 4, 1, "ab\rc"},
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>caf\xC3\xA9</a>", 0, 1, "caf\xC3\xA9"},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>5 \x80 \xE9</a>", 0, 1,
       "5 \xE2\x82\xAC \xC3\xA9"},
      {"Windows-1250", "<?xml version=\"1.0\" encoding=\"Windows-1250\"?><a>\xFF\x8A</a>", 0, 1, "\xCB\x99\xC5\xA0"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", 0, 1, "\xC3\xA9"},
      {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"x-klingon\"?><a>x</a>", 0, 0, ""},
      {"UTF-16 with its mark", utf16WithMark(u"<a>\u00DCber<b>\u4E16</b></a>"), 0, 1,
       "\xC3\x9C"
       "ber\r\xE4\xB8\x96"},
      {"a parse error after some text", "<a>kept<b>too</c></a>", 0, 0, "kept\rtoo"},
      {"an empty document", "", 0, 0, ""},
  };
  for (const auto& c : cases) {
    const tRead read = readText(c.document, c.maxChars);
    EXPECT_EQ(c.result, read.result) << c.name;
    EXPECT_EQ(c.text, read.text) << c.name;
  }
  // Entities that would expand to a gigabyte stop at expat's amplification
  // limit, with what was gathered until then.
  const tRead laughed = readText(laughs);
  EXPECT_EQ(0, laughed.result);
  EXPECT_LT(laughed.text.size(), 10u << 20);
}

TEST(XMLText, OnlyAnSVGRootInItsNamespaceIsSVG) {
  const struct {
    const char* document;
    int isSVG;
  } cases[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><rect width=\"5\" height=\"5\"/></svg>", 1},
      {"<?xml version=\"1.0\"?>\n<svg width=\"10\" xmlns=\"http://www.w3.org/2000/svg\"/>", 1},
      {"<svg width=\"10\"/>", 0},
      {"<svg xmlns=\"http://example.com/other\"/>", 0},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>", 0},
      {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><svg xmlns=\"http://www.w3.org/2000/svg\"/></html>", 0},
      {"not xml", 0},
  };
  for (const auto& c : cases) {
    CMemoryPageAsset asset(c.document);
    EXPECT_EQ(c.isSVG, CXMLParser().isSVG(&asset)) << c.document;
  }
}

TEST(XMLText, ParsesOnTwoThreadsGiveWhatOneGives) {
  std::vector<std::string> documents;
  for (int i = 0; i < 100; ++i) {
    documents.push_back("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>" + std::to_string(i) + " \x80<b>" +
                        std::string(size_t(i % 7 + 1), 'x') + "</b></a>");
  }
  std::vector<std::string> expected;
  for (const std::string& document : documents) expected.push_back(readText(document).text);
  std::vector<std::string> first(documents.size()), second(documents.size());
  std::thread a([&] {
    for (size_t i = 0; i < documents.size(); ++i) first[i] = readText(documents[i]).text;
  });
  std::thread b([&] {
    for (size_t i = 0; i < documents.size(); ++i) second[i] = readText(documents[i]).text;
  });
  a.join();
  b.join();
  EXPECT_EQ(expected, first);
  EXPECT_EQ(expected, second);
}

}  // namespace
