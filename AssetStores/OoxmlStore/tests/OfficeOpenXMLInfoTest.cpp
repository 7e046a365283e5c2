#include "OfficeOpenXMLInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "OfficeOpenXMLHandlers.h"
#include "OfficeOpenXMLTestSupport.h"
#include "TestStreams.h"
#include "TestUnknown.h"

namespace {

// A part whose data stream records the size of every read.
class RecordingPart final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit RecordingPart(std::string bytes) : CTestCounted(IID_IAssetAccess) { stream.bytes = std::move(bytes); }

  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &stream;
    return kcomSuccess;
  }

  class Stream : public MemoryStream {
   public:
    int32 read(void* buffer, u64 count) override {
      reads.push_back(count);
      return MemoryStream::read(buffer, count);
    }
    std::vector<u64> reads;
  } stream;

 private:
  void released(u32) override {}
};

std::string collected(COXMLInfo* info) {
  info->flushText();
  return utf8(info->accumulator());
}

TEST(OfficeOpenXMLInfo, TextNodesTakeCharacterDataWithinTheBudget) {
  const struct {
    int budget;
    u32 node;
    const char* text;
    int budgetLeft;
  } cases[] = {
      {0, kOXMLNodeText, "", 0},
      {5, kOXMLNodeText, "abcde", 0},
      {10, kOXMLNodeText, "abcdefghij", 0},
      {20, kOXMLNodeText, "abcdefghijk", 9},
      {-1, kOXMLNodeText, "abcdefghijk", -1},
      {-1, kOXMLNodeIgnored, "", -1},
      {-1, kOXMLNodeUnknown, "", -1},  // an unknown element below no node
  };
  for (const auto& c : cases) {
    COXMLInfo info(nullptr, c.budget);
    ASSERT_TRUE(info.ok());
    info.pushNode(c.node);
    ParseGeneralHandlerData(&info, "abcdefgh", 8);
    ParseGeneralHandlerData(&info, "ijk", 3);
    EXPECT_EQ(c.text, collected(&info)) << c.budget << " " << c.node;
    EXPECT_EQ(c.budgetLeft, info.budget()) << c.budget;
  }
  // The budget counts UTF-16 units, not bytes, and never cuts a character
  // of two units in half.
  const struct {
    int budget;
    const char* text;
  } units[] = {{2, "a\xC3\xA9"}, {3, "a\xC3\xA9"}, {4, "a\xC3\xA9\xF0\x9F\x98\x80"}};
  for (const auto& c : units) {
    COXMLInfo info(nullptr, c.budget);
    info.pushNode(kOXMLNodeText);
    ParseGeneralHandlerData(&info, "a\xC3\xA9\xF0\x9F\x98\x80z", 8);
    ParseGeneralHandlerData(&info, "z", 1);
    EXPECT_EQ(c.text, collected(&info)) << c.budget;
    EXPECT_EQ(0, info.budget()) << c.budget;
  }
}

TEST(OfficeOpenXMLInfo, ALongRunFlushesTheBufferAt65535UnitsAndArrivesWhole) {
  COXMLInfo info(nullptr, -1);
  std::vector<u16> run(70000);
  for (size_t i = 0; i < run.size(); ++i) run[i] = u16('a' + i % 26);
  info.addText(run.data(), u32(run.size()));
  EXPECT_EQ(65535u, info.accumulator().length());
  info.flushText();
  ASSERT_EQ(70000u, info.accumulator().length());
  u32 count = 0;
  const unsigned short* units = info.accumulator().getUCharPtrReadOnly(&count);
  EXPECT_EQ(run, std::vector<u16>(units, units + count));

  // 65535 units fit; one more flushes them.
  COXMLInfo exact(nullptr, -1);
  exact.addText(run.data(), 65535);
  EXPECT_EQ(0u, exact.accumulator().length());
  exact.addText(run.data(), 65534);
  EXPECT_EQ(65535u, exact.accumulator().length());
  exact.flushText();
  EXPECT_EQ(131069u, exact.accumulator().length());
}

TEST(OfficeOpenXMLInfo, SeparatorsAreSkippedUnforcedAfterTheSameUnit) {
  const struct {
    const char* before;
    char separator;
    int force;
    const char* text;
  } cases[] = {
      {"", ' ', 0, " "},       {"a", ' ', 0, "a "},    {"a ", ' ', 0, "a "},
      {"a ", ' ', 1, "a  "},   {"a\r", ' ', 0, "a\r "}, {"a\r", '\r', 0, "a\r"},
      {"", '\r', 1, "\r"},
  };
  for (const auto& c : cases) {
    COXMLInfo info(nullptr, -1);
    const std::string before = c.before;
    const std::vector<u16> units(before.begin(), before.end());
    info.addText(units.data(), u32(units.size()));
    info.addTextChar(u16(c.separator), c.force);
    EXPECT_EQ(c.text, collected(&info)) << c.before << "|" << c.separator << c.force;
  }
  // The buffer is judged alone: after a flush the same separator is added
  // again.
  COXMLInfo info(nullptr, -1);
  std::vector<u16> full(65535, ' ');
  info.addText(full.data(), u32(full.size()));
  info.addTextChar(' ', 0);
  EXPECT_EQ(65535u, info.accumulator().length());
  EXPECT_EQ(65536u, collected(&info).size());
}

TEST(OfficeOpenXMLInfo, UnknownElementsRaiseTheDepthOfTheTopEntry) {
  COXMLInfo info(nullptr, -1);
  EXPECT_EQ(kOXMLNodeNone, info.topNode());
  EXPECT_FALSE(info.endsRecognised());
  info.pushNode(10);
  info.pushNode(kOXMLNodeUnknown);
  info.pushNode(kOXMLNodeUnknown);
  EXPECT_EQ(10u, info.topNode());
  EXPECT_FALSE(info.endsRecognised());
  info.popLevel();
  info.popLevel();
  EXPECT_TRUE(info.endsRecognised());
  info.pushNode(11);
  EXPECT_EQ(11u, info.topNode());
  info.popLevel();
  EXPECT_EQ(10u, info.topNode());
  info.popLevel();
  EXPECT_EQ(kOXMLNodeNone, info.topNode());
  info.popLevel();
  EXPECT_EQ(kOXMLNodeNone, info.topNode());
  // An unknown element on an empty stack counts below no node.
  info.pushNode(kOXMLNodeUnknown);
  EXPECT_EQ(kOXMLNodeNone, info.topNode());
  EXPECT_FALSE(info.endsRecognised());
  info.popLevel();
  EXPECT_TRUE(info.endsRecognised());
}

using OfficeOpenXMLDeepParts = OfficeOpenXMLTest;

TEST_F(OfficeOpenXMLDeepParts, MoreThan65535NestedUnknownElementsEndThePartAsMalformed) {
  const struct {
    int depth;
    int parsed;
    const char* title;
  } cases[] = {{65535, 1, "T"}, {65536, 0, ""}};
  for (const auto& c : cases) {
    std::string nested;
    for (int i = 0; i < c.depth; ++i) nested += "<a>";
    for (int i = 0; i < c.depth; ++i) nested += "</a>";
    const std::string name = "deep" + std::to_string(c.depth) + ".xml";
    folder.writeFile(name, coreProperties("<dc:subject>S</dc:subject><dc:title>" + nested + "T</dc:title>"));
    COpenXMLProperties properties;
    COXMLInfo info(&properties, -1);
    EXPECT_EQ(c.parsed, ParseOXMLPart(host(name), kOXMLPartProperties, &info)) << c.depth;
    EXPECT_EQ("S", utf8(properties.subject)) << c.depth;
    EXPECT_EQ(c.title, utf8(properties.title)) << c.depth;
  }
}

// Parts written with indented lines: the white space between elements
// belongs to no property.
TEST_F(OfficeOpenXMLDeepParts, TheLayoutsWhiteSpaceIsInNoProperty) {
  folder.writeFile("indented.xml", coreProperties("\n  <dc:title/>\n  <dc:subject/>\n  <dc:creator>python-docx</dc:creator>"
                                                  "\n  <cp:revision>1</cp:revision>\n  <dc:description> two  words "
                                                  "</dc:description>\n"));
  COpenXMLProperties properties;
  COXMLInfo info(&properties, -1);
  ASSERT_EQ(1, ParseOXMLPart(host("indented.xml"), kOXMLPartProperties, &info));
  EXPECT_EQ("", utf8(properties.title));
  EXPECT_EQ("", utf8(properties.subject));
  EXPECT_EQ("python-docx", utf8(properties.author));
  EXPECT_EQ(1u, properties.revision);
  EXPECT_EQ(" two  words ", utf8(properties.description)) << "the element's own text as it stands";
}

TEST_F(OfficeOpenXMLDeepParts, EveryKnownPartKindParsesAndUnknownOnesFail) {
  folder.writeFile("part.xml", "<r/>");
  COXMLInfo info(nullptr, -1);
  for (const int type : {0, 1, 2, 3, 4, 5, 6, 7}) {
    EXPECT_EQ(1, ParseOXMLPart(host("part.xml"), tPartType(type), &info)) << type;
  }
  for (const int type : {8, -1}) {
    EXPECT_EQ(0, ParseOXMLPart(host("part.xml"), tPartType(type), &info)) << type;
  }
  EXPECT_EQ(1, ParseOXMLPart(host("part.xml"), kOXMLPartContentTypes, &info));
  EXPECT_EQ(0, ParseOXMLPart(nullptr, kOXMLPartContentTypes, &info));
  EXPECT_EQ(0, ParseOXMLPart(host("part.xml"), kOXMLPartContentTypes, nullptr));
}

TEST(OfficeOpenXMLInfo, PartsAreFedInChunksOfAtMostOneMegabyte) {
  const std::string title(3 * 1024 * 1024, 't');
  const std::string part = coreProperties("<dc:title>" + title + "</dc:title>");
  const u64 chunk = 1048576;
  const struct {
    const char* what;
    std::string bytes;
    int failAt;
    int parsed;
    std::vector<u64> reads;
    size_t title;
  } cases[] = {
      {"3 MB", part, 0, 1, {chunk, chunk, chunk, part.size() - 3 * chunk}, title.size()},
      {"no bytes", "", 0, 1, {}, 0},
      {"a failing read", part, 6, 0, {chunk}, 0},
      {"a stream that cannot be positioned", part, 4, 0, {}, 0},
  };
  for (const auto& c : cases) {
    RecordingPart asset(c.bytes);
    asset.stream.failAt = c.failAt;
    COpenXMLProperties properties;
    COXMLInfo info(&properties, -1);
    EXPECT_EQ(c.parsed, ParseOXMLPart(&asset, kOXMLPartProperties, &info)) << c.what;
    EXPECT_EQ(c.reads, asset.stream.reads) << c.what;
    EXPECT_EQ(c.title, properties.title.length()) << c.what;
  }
}

TEST(OfficeOpenXMLInfo, PageRecordsTakeTheCurrentPageOrTheDocumentSize) {
  const struct {
    double documentWidth, documentHeight;
    double pageWidth, pageHeight;
    double recordWidth, recordHeight;
    double documentAfterWidth, documentAfterHeight;
  } cases[] = {
      {0, 0, 8.5, 11, 8.5, 11, 8.5, 11},      // the first page size becomes the document's
      {10, 7.5, 8.5, 11, 8.5, 11, 10, 7.5},   // the document keeps its own
      {10, 7.5, 0.05, -0.05, 10, 7.5, 10, 7.5},  // a page size near zero is none
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0.09, 0, 0, 4, 0, 4, 0, 4},
  };
  for (const auto& c : cases) {
    COpenXMLProperties properties;
    properties.width = c.documentWidth;
    properties.height = c.documentHeight;
    COXMLInfo info(&properties, -1);
    info.pageWidth = c.pageWidth;
    info.pageHeight = c.pageHeight;
    ASSERT_EQ(1, info.addPageToProps(CXString("256")));
    ASSERT_EQ(1u, properties.pageList.count);
    EXPECT_EQ(c.recordWidth, properties.pageList.elements[0].width);
    EXPECT_EQ(c.recordHeight, properties.pageList.elements[0].height);
    EXPECT_EQ(c.documentAfterWidth, properties.width);
    EXPECT_EQ(c.documentAfterHeight, properties.height);
  }
}

TEST(OfficeOpenXMLInfo, APageRecordTakesThePageStateAndTheNextPageStartsEmpty) {
  COpenXMLProperties properties;
  COXMLInfo info(&properties, -1);
  info.pageText = "text";
  info.pageNotes = "notes";
  info.sheetName = "Sheet1";
  info.range = "A1:C3";
  info.pageMedia.append(2);
  info.pageMedia.append(0);
  info.fonts.append(CXString("Arial"));
  ASSERT_EQ(1, info.addPageToProps(CXString("7")));
  const COpenXMLPageProperties& page = properties.pageList.elements[0];
  EXPECT_EQ("7", utf8(page.id));
  EXPECT_EQ("text", utf8(page.text));
  EXPECT_EQ("notes", utf8(page.notes));
  EXPECT_EQ("Sheet1", utf8(page.name));
  EXPECT_EQ("A1:C3", utf8(page.range));
  EXPECT_EQ((std::vector<u32>{2, 0}), std::vector<u32>(page.mediaIndices.elements, page.mediaIndices.elements + 2));
  ASSERT_EQ(1u, page.fonts.count);

  CRelations receiver;
  for (const int keepFonts : {1, 0}) {
    info.pageWidth = 3;
    info.prepareForNextPage(&receiver, keepFonts);
    EXPECT_EQ(0, info.pageWidth);
    EXPECT_EQ(&receiver, info.nameReceiver);
    EXPECT_TRUE(info.pageText.isEmpty() && info.pageNotes.isEmpty() && info.sheetName.isEmpty() &&
                info.range.isEmpty());
    EXPECT_EQ(0u, info.pageMedia.count);
    EXPECT_EQ(keepFonts ? 1u : 0u, info.fonts.count);
  }
  COXMLInfo withoutRecord(nullptr, -1);
  EXPECT_EQ(1, withoutRecord.addPageToProps(CXString("1")));
}

}  // namespace
