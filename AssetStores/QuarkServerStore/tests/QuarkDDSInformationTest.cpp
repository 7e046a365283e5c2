// The project information answer of the document server read into a
// QuarkXPress information pack, over answers written here and parsed by
// the DOM of the built OrvanComponents.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IDOMDocument.h"
#include "IPack.h"
#include "QuarkDDSInformation.h"
#include "xmlRead.h"

namespace {

CInterfacePtr<IPack> informationOf(const std::string& xml) {
  CInterfacePtr<IDOMDocument> answer;
  CInterfacePtr<IPack> information;
  EXPECT_EQ(1, xmlBufferToDocument(xml.data(), u32(xml.size()), &answer)) << xml;
  EXPECT_EQ(1, getInfoPackFromDOM(answer, &information)) << xml;
  return information;
}

bool has(IPack* pack, u32 key) {
  int present = 0;
  EXPECT_EQ(kcomSuccess, pack->hasKey(key, &present));
  return present != 0;
}

CInterfacePtr<IPack> nested(IPack* pack, u32 key) {
  CInterfacePtr<IPack> inner;
  EXPECT_EQ(kcomSuccess, pack->getPack(key, &inner));
  return inner;
}

CInterfacePtr<IPack> item(IPack* list, unsigned index) {
  CInterfacePtr<IPack> inner;
  EXPECT_EQ(kcomSuccess, list->getIndPack(index, &inner));
  return inner;
}

unsigned count(IPack* list) {
  unsigned items = 0;
  EXPECT_EQ(kcomSuccess, list->countItems(&items));
  return items;
}

int longOf(IPack* pack, u32 key) {
  int value = -1;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value));
  return value;
}

std::string stringOf(IPack* pack, u32 key) {
  CXString value;
  EXPECT_EQ(kcomSuccess, pack->getString(key, &value));
  return value.getUTF8String();
}

}  // namespace

TEST(QuarkDDSInformation, LayoutsFontsSizesAndLinksAreRead) {
  const CInterfacePtr<IPack> information = informationOf(
      "<PROJINFO><FONTUSAGE><FONT><NAME>Old</NAME></FONT></FONTUSAGE>"
      "<LAYOUT><NAME>Print</NAME><PAGES>12.9</PAGES>"
      "<PAGEPROPERTIES><WIDTH>612.5</WIDTH><LENGTH>791.4</LENGTH></PAGEPROPERTIES>"
      "<HIRESGRAPHICS><GRAPHICLINK><FILEPATH>/img/a.tif</FILEPATH>"
      "<USAGE PAGE=\"3.7\" UNIQUEID=\"41\" X=\"1.5\" Y=\"\"/></GRAPHICLINK>"
      "<GRAPHICLINK><FILEPATH></FILEPATH></GRAPHICLINK><OTHER/>"
      "<GRAPHICLINK><FILEPATH>b.eps</FILEPATH></GRAPHICLINK></HIRESGRAPHICS></LAYOUT>"
      "<SOMETHING/><LAYOUT><PAGES>2</PAGES><HIRESGRAPHICS/></LAYOUT>"
      "<FONTUSAGE><FONT><POSTSCRIPTNAME></POSTSCRIPTNAME><NAME>Helvetica</NAME></FONT><OTHER/>"
      "<FONT><POSTSCRIPTNAME>Times-Roman</POSTSCRIPTNAME><NAME>Times</NAME></FONT><FONT/></FONTUSAGE></PROJINFO>");
  ASSERT_TRUE(information);

  const CInterfacePtr<IPack> fonts = nested(information, "FONT"_4cc);
  ASSERT_EQ(2u, count(fonts)) << "the later font usage replaces the earlier";
  CXString font;
  EXPECT_EQ(kcomSuccess, fonts->getIndString(0, &font));
  EXPECT_EQ("Helvetica", font.getUTF8String());
  EXPECT_EQ(kcomSuccess, fonts->getIndString(1, &font));
  EXPECT_EQ("Times-Roman", font.getUTF8String());

  const CInterfacePtr<IPack> layouts = nested(information, "LAYS"_4cc);
  ASSERT_EQ(2u, count(layouts));
  const CInterfacePtr<IPack> first = item(layouts, 0);
  EXPECT_EQ("Print", stringOf(first, "LAYN"_4cc));
  EXPECT_EQ(12, longOf(first, "NPag"_4cc));
  const CInterfacePtr<IPack> size = nested(first, "SIZE"_4cc);
  EXPECT_EQ((std::vector<int>{613, 72, 791, 72}), (std::vector<int>{longOf(size, "WIDT"_4cc), longOf(size, "HRES"_4cc),
                                                                     longOf(size, "HEIG"_4cc), longOf(size, "VRES"_4cc)}));
  const CInterfacePtr<IPack> links = nested(first, "CFIL"_4cc);
  ASSERT_EQ(2u, count(links)) << "a link without a path adds nothing";
  const CInterfacePtr<IPack> link = item(links, 0);
  EXPECT_EQ("/img/a.tif", stringOf(link, "Path"_4cc));
  EXPECT_EQ(3, longOf(link, "Page"_4cc));
  EXPECT_EQ(41, longOf(link, "UnID"_4cc));
  double x = 0;
  EXPECT_EQ(kcomSuccess, link->getDouble("PosX"_4cc, &x));
  EXPECT_EQ(1.5, x);
  EXPECT_FALSE(has(link, "PosY"_4cc)) << "an empty attribute";
  const CInterfacePtr<IPack> bare = item(links, 1);
  EXPECT_EQ("b.eps", stringOf(bare, "Path"_4cc));
  EXPECT_FALSE(has(bare, "Page"_4cc)) << "no usage";

  const CInterfacePtr<IPack> second = item(layouts, 1);
  EXPECT_FALSE(has(second, "LAYN"_4cc));
  EXPECT_EQ(2, longOf(second, "NPag"_4cc));
  EXPECT_FALSE(has(second, "SIZE"_4cc));
  EXPECT_FALSE(has(second, "CFIL"_4cc)) << "graphics without child elements";
}

TEST(QuarkDDSInformation, TheLayoutListFollowsTheRootsChildren) {
  struct tCase {
    const char* xml;
    bool layouts;
    unsigned count;
  };
  const tCase cases[] = {
      {"<PROJINFO/>", false, 0},
      {"<PROJINFO>text only</PROJINFO>", false, 0},
      {"<PROJINFO><FONTUSAGE/></PROJINFO>", true, 0},
      {"<PROJINFO><LAYOUT/><LAYOUT/></PROJINFO>", true, 2},
  };
  for (const tCase& c : cases) {
    const CInterfacePtr<IPack> information = informationOf(c.xml);
    ASSERT_TRUE(information) << c.xml;
    ASSERT_EQ(c.layouts, has(information, "LAYS"_4cc)) << c.xml;
    if (c.layouts) {
      EXPECT_EQ(c.count, count(nested(information, "LAYS"_4cc))) << c.xml;
    }
    EXPECT_FALSE(has(information, "FONT"_4cc)) << "a font usage without child elements: " << c.xml;
  }
}

TEST(QuarkDDSInformation, NumbersOfAnyRangeAreHeldToALong) {
  const CInterfacePtr<IPack> information = informationOf(
      "<PROJINFO><LAYOUT><PAGES>99999999999999999999</PAGES><PAGEPROPERTIES><WIDTH>-99999999999999999999</WIDTH><LENGTH>many</LENGTH>"
      "</PAGEPROPERTIES></LAYOUT></PROJINFO>");
  const CInterfacePtr<IPack> layout = item(nested(information, "LAYS"_4cc), 0);
  EXPECT_EQ(2147483647, longOf(layout, "NPag"_4cc));
  const CInterfacePtr<IPack> size = nested(layout, "SIZE"_4cc);
  EXPECT_EQ(-2147483647 - 1, longOf(size, "WIDT"_4cc));
  EXPECT_EQ(0, longOf(size, "HEIG"_4cc)) << "a text that is no number";
}

TEST(QuarkDDSInformation, AnotherRootIsNoInformation) {
  for (const char* xml : {"<QXP><LAYOUT/></QXP>", "<projinfo/>"}) {
    CInterfacePtr<IDOMDocument> answer;
    CInterfacePtr<IPack> information;
    ASSERT_EQ(1, xmlBufferToDocument(xml, u32(std::char_traits<char>::length(xml)), &answer));
    EXPECT_EQ(0, getInfoPackFromDOM(answer, &information)) << xml;
    EXPECT_FALSE(information);
  }
}
