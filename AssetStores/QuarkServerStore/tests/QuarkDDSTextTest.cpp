// The text of a project's text boxes from the document server's "/xml/"
// and "/deconstruct/" answers, written here and parsed by the DOM of the
// built OrvanComponents.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "QuarkDDSText.h"
#include "xmlRead.h"

namespace {

using tTextReader = int (*)(IDOMDocument*, unsigned, unsigned, CXString*);

struct tTextRead {
  int result;
  std::string text;
};

tTextRead readText(tTextReader reader, const std::string& xml, unsigned layout, unsigned page) {
  CInterfacePtr<IDOMDocument> answer;
  EXPECT_EQ(1, xmlBufferToDocument(xml.data(), u32(xml.size()), &answer)) << xml;
  CXString text("stale");
  const int result = reader(answer, layout, page, &text);
  return {result, text.getUTF8String()};
}

std::string xmlBox(const char* page, const std::string& story, const char* type = "CT_TEXT") {
  return std::string("<BOX BOXTYPE=\"") + type + "\">" + (page ? std::string("<GEOMETRY PAGE=\"") + page + "\"/>" : "<GEOMETRY/>") +
         "<TEXT><STORY>" + story + "</STORY></TEXT></BOX>";
}

std::string paragraph(const std::string& text) { return "<PARAGRAPH><RICHTEXT>" + text + "</RICHTEXT></PARAGRAPH>"; }

std::string deconstructBox(const char* page, const std::string& text, const char* type = "CT_TEXT") {
  return std::string("<BOX CONTENTTYPE=\"") + type + "\"><IDENTITY>" + (page ? std::string("<PAGE>") + page + "</PAGE>" : "") +
         "</IDENTITY><DATA><TEXTDATA>" + text + "</TEXTDATA></DATA></BOX>";
}

}  // namespace

TEST(QuarkDDSText, LayoutsAndPagesOfAnXMLAnswerAreSelected) {
  const std::string answer = "<PROJECT><LAYOUT><SPREAD>" + xmlBox("1", paragraph("A")) + xmlBox(nullptr, paragraph("N")) +
                             xmlBox("1", paragraph("pic"), "CT_PICTURE") + "</SPREAD></LAYOUT><OTHER/>"
                             "<LAYOUT><SPREAD>" + xmlBox("2", paragraph("B")) + "</SPREAD><SPREAD>" +
                             xmlBox("2", "<RICHTEXT></RICHTEXT>") + "</SPREAD></LAYOUT></PROJECT>";
  struct tCase {
    unsigned layout, page;
    const char* text;
  };
  const tCase cases[] = {{0, 0, "A\rN\rB"}, {2, 0, "B"}, {3, 0, ""}, {0, 2, "B"}, {1, 2, ""}, {1, 1, "A"}};
  for (const tCase& c : cases) {
    const tTextRead read = readText(getTextFromDOM, answer, c.layout, c.page);
    EXPECT_EQ(1, read.result) << c.layout << "/" << c.page;
    EXPECT_EQ(c.text, read.text) << c.layout << "/" << c.page;
  }
}

TEST(QuarkDDSText, AStoryJoinsParagraphsAndRuns) {
  struct tCase {
    const char* name;
    std::string story;
    const char* text;
  };
  const tCase cases[] = {
      {"runs of a paragraph", "<PARAGRAPH><RICHTEXT>Hello </RICHTEXT><RICHTEXT>world</RICHTEXT></PARAGRAPH>",
       "Hello world"},
      {"two paragraphs", paragraph("one") + paragraph("two"), "one\rtwo"},
      {"a run in the story", "<RICHTEXT>lead</RICHTEXT>" + paragraph("p") + "<RICHTEXT>tail</RICHTEXT>", "lead\rptail"},
      {"an empty run between paragraphs", paragraph("one") + "<RICHTEXT/>" + paragraph("two"), "one\rtwo"},
      {"an empty paragraph", paragraph("") + paragraph("x"), "x"},
  };
  for (const tCase& c : cases) {
    const tTextRead read =
        readText(getTextFromDOM, "<PROJECT><LAYOUT><SPREAD>" + xmlBox("1", c.story) + "</SPREAD></LAYOUT></PROJECT>", 0, 0);
    EXPECT_EQ(c.text, read.text) << c.name;
  }
}

TEST(QuarkDDSText, LayoutsAndPagesOfADeconstructAnswerAreSelected) {
  const std::string answer = "<QXP><LAYOUT>" + deconstructBox("1.9", "A") + deconstructBox(nullptr, "N") +
                             deconstructBox("1", "pic", "CT_PICTURE") + "</LAYOUT><LAYOUT>" + deconstructBox("2", "B") +
                             "<BOX CONTENTTYPE=\"CT_TEXT\"><DATA><TEXTDATA>C</TEXTDATA><TEXTDATA/><TEXTDATA>D</TEXTDATA>"
                             "</DATA></BOX></LAYOUT></QXP>";
  struct tCase {
    unsigned layout, page;
    const char* text;
  };
  const tCase cases[] = {{0, 0, "A\rN\rB\rCD"}, {2, 0, "B\rCD"}, {0, 1, "A"}, {0, 2, "B"}, {3, 0, ""}};
  for (const tCase& c : cases) {
    const tTextRead read = readText(getTextFromDeconstructDOM, answer, c.layout, c.page);
    EXPECT_EQ(1, read.result) << c.layout << "/" << c.page;
    EXPECT_EQ(c.text, read.text) << c.layout << "/" << c.page;
  }
}

TEST(QuarkDDSText, EachReaderNeedsItsRoot) {
  EXPECT_EQ((tTextRead{0, ""}).text, readText(getTextFromDOM, "<QXP><LAYOUT/></QXP>", 0, 0).text);
  EXPECT_EQ(0, readText(getTextFromDOM, "<QXP><LAYOUT/></QXP>", 0, 0).result);
  EXPECT_EQ(0, readText(getTextFromDeconstructDOM, "<PROJECT/>", 0, 0).result);
  const tTextRead empty = readText(getTextFromDOM, "<PROJECT/>", 0, 0);
  EXPECT_EQ(1, empty.result) << "a project without text boxes";
  EXPECT_EQ("", empty.text);
  CXString text("stale");
  EXPECT_EQ(0, getTextFromDOM(nullptr, 0, 0, &text));
  EXPECT_TRUE(text.isEmpty());
}
