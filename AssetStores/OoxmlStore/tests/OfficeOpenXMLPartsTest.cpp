// The document part handlers, one part at a time through ParseOXMLPart on a
// context of their own: sheet cells and ranges, drawing anchors, slide
// text and fonts, XPS glyph runs, word-processing paragraphs, and the
// number and cell-name helpers they use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OfficeOpenXMLHandlers.h"
#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLPresentation.h"
#include "OfficeOpenXMLSpreadsheet.h"
#include "OfficeOpenXMLTestSupport.h"
#include "OfficeOpenXMLWordprocessing.h"
#include "OfficeOpenXMLXPS.h"

namespace {

class OfficeOpenXMLParts : public OfficeOpenXMLTest {
 protected:
  // Parses `xml` as a part of `type` into `info`; the part's result.
  int parse(COXMLInfo* info, tPartType type, const std::string& xml) {
    folder.writeFile("part.xml", xml);
    return ParseOXMLPart(host("part.xml"), type, info);
  }
  // The text a part gives on a fresh context with these shared strings.
  std::string textOf(tPartType type, const std::string& xml, std::vector<std::string> strings = {},
                     int budget = -1) {
    COXMLInfo info(nullptr, budget);
    for (const std::string& s : strings) info.sharedStrings.push_back(CXString(s.c_str()));
    parse(&info, type, xml);
    return utf8(info.accumulator());
  }
};

std::string worksheet(const std::string& rows) {
  return "<worksheet xmlns=\"urn:s\"><dimension ref=\"A1:D10\"/><sheetData>" + rows + "</sheetData></worksheet>";
}

TEST_F(OfficeOpenXMLParts, CellsArePlacedByTheirReferenceAndGiveTheirValueByType) {
  const struct {
    const char* rows;
    const char* text;
  } cases[] = {
      {"<row><c r=\"A1\" t=\"s\"><v>0</v></c></row><row><c r=\"C2\"><v>5</v></c></row>", "x\r\t\t5"},
      {"<row><c r=\"A1\" t=\"b\"><v>0</v></c><c r=\"B1\" t=\"b\"><v>1</v></c></row>", "FALSE\tTRUE"},
      {"<row><c r=\"A1\" t=\"s\"><v>1.4</v></c><c r=\"B1\" t=\"s\"><v>0.6</v></c></row>", "y\ty"},
      // Outside the table, negative or not a number: nothing.
      {"<row><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"B1\" t=\"s\"><v>-1</v></c><c r=\"C1\" t=\"s\"><v>z</v></c></row>",
       "\t\t"},
      {"<row><c r=\"A1\" t=\"inlineStr\"><is><t>inline</t></is></c><c r=\"B1\"><v>7</v></c></row>", "inline\t7"},
      {"<row><c r=\"A1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>", "inline"},
      {"<row><c r=\"A1\" t=\"str\"><f>A2</f><v>text</v></c><c r=\"B1\" t=\"e\"><v>#N/A</v></c></row>", "text\t#N/A"},
      // The type from the first characters of "t": "bool" is a boolean.
      {"<row><c r=\"A1\" t=\"bool\"><v>0</v></c><c r=\"B1\" t=\"n\"><v>3</v></c></row>", "FALSE\t3"},
      // A boolean without a value gives nothing rather than TRUE.
      {"<row><c r=\"A1\" t=\"b\"/><c r=\"B1\" t=\"b\"><v>1</v></c></row>", "\tTRUE"},
      // A cell without a reference takes the current position.
      {"<row><c r=\"B1\"><v>1</v></c><c><v>2</v></c></row>", "\t12"},
      // Letters alone give row 0: the current row stays.
      {"<row><c r=\"A1\"><v>1</v></c><c r=\"C\"><v>2</v></c></row>", "1\t\t2"},
      // Beyond the format's limits: the value at the current position.
      {"<row><c r=\"A1\"><v>1</v></c><c r=\"B1048577\"><v>2</v></c><c r=\"XFE1\"><v>3</v></c></row>", "123"},
      {"<row><c r=\"A1048576000\"><v>1</v></c><c r=\"ABCDEFGHIJKLMNOPQRST2\"><v>2</v></c></row>", "12"},
      // Cells before the current position are not moved back.
      {"<row><c r=\"C3\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>", "\r\r\t\t12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, textOf(kOXMLPartWorksheet, worksheet(c.rows), {"x", "y"})) << c.rows;
  }
}

TEST_F(OfficeOpenXMLParts, TheCellBudgetLeavesValuesAndSharedStringsAreBudgeted) {
  EXPECT_EQ("12345\t6", textOf(kOXMLPartWorksheet, worksheet("<row><c r=\"A1\"><v>12345</v></c><c r=\"B1\"><v>6</v></c></row>"),
                              {}, 2));
  COXMLInfo info(nullptr, 5);
  ASSERT_EQ(1, parse(&info, kOXMLPartWorkbook,
                     "<sst><si><t>abc</t></si><si><r><t>de</t></r><r><t>fg</t></r></si><si><t>h</t></si></sst>"));
  ASSERT_EQ(3u, info.sharedStrings.size());
  EXPECT_EQ("abc", utf8(info.sharedStrings[0]));
  EXPECT_EQ("de", utf8(info.sharedStrings[1]));
  EXPECT_EQ("", utf8(info.sharedStrings[2]));
}

TEST_F(OfficeOpenXMLParts, AMalformedSheetKeepsTheCellsBeforeTheFault) {
  COXMLInfo info(nullptr, -1);
  EXPECT_EQ(0, parse(&info, kOXMLPartWorksheet,
                     "<worksheet><sheetData><row><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
                     "<row><c r=\"A2\"><v>3</v></c></broken>"));
  EXPECT_EQ("1\t2\r3", utf8(info.accumulator()));
}

TEST_F(OfficeOpenXMLParts, DrawingAnchorsWidenTheSheetRange) {
  const auto anchor = [](int fromColumn, int fromRow, int toColumn, int toRow) {
    const auto corner = [](const char* name, int column, int row) {
      return "<xdr:" + std::string(name) + "><xdr:col>" + std::to_string(column) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
             std::to_string(row) + "</xdr:row></xdr:" + name + ">";
    };
    return "<xdr:twoCellAnchor>" + corner("from", fromColumn, fromRow) + corner("to", toColumn, toRow) +
           "<xdr:sp><xdr:txBody><a:p><a:r><a:t>shape text</a:t></a:r></a:p></xdr:txBody></xdr:sp></xdr:twoCellAnchor>";
  };
  const struct {
    const char* range;
    std::string anchors;
    const char* widened;
  } cases[] = {
      {"A1:D10", anchor(7, 12, 9, 20), "A1:J21"},
      {"A1:D10", anchor(0, 0, 1, 1), "A1:D10"},
      {"C3", anchor(0, 0, 0, 0), "A1:C3"},
      {"", anchor(1, 1, 2, 2), "B2:C3"},
      {"B2:C3", anchor(30, 4, 701, 5), "B2:ZZ6"},
      // Past the format's limits the anchor leaves the range.
      {"A1:D10", anchor(16384, 0, 3, 3), "A1:D10"},
      {"A1:D10", anchor(0, 99999999, 0, 0), "A1:D10"},
      {"A1:D10", anchor(0, 0, 0, 0) + anchor(2, 40, 3, 41), "A1:D42"},
  };
  for (const auto& c : cases) {
    COXMLInfo info(nullptr, -1);
    info.range = CXString(c.range);
    EXPECT_EQ(1, parse(&info, kOXMLPartSheetDrawing, "<xdr:wsDr xmlns:xdr=\"urn:x\" xmlns:a=\"urn:a\">" + c.anchors + "</xdr:wsDr>"))
        << c.anchors;
    EXPECT_EQ(c.widened, utf8(info.range)) << c.anchors;
    EXPECT_EQ("", utf8(info.accumulator())) << c.anchors;
  }
}

TEST(OfficeOpenXMLCellNames, ColumnsAreWrittenInLettersAndReadBack) {
  const struct {
    unsigned row, column;
    const char* cell;
  } cases[] = {
      {1, 1, "A1"},       {7, 26, "Z7"},      {2, 27, "AA2"},        {3, 52, "AZ3"}, {4, 702, "ZZ4"},
      {5, 703, "AAA5"},   {6, 0, "6"},        {1048576, 16384, "XFD1048576"},
  };
  for (const auto& c : cases) {
    CXString cell;
    rowColToCell(&cell, c.row, c.column);
    EXPECT_EQ(c.cell, utf8(cell)) << c.column;
    u32 row = 0, column = 0;
    readCellReference(c.cell, &row, &column);
    EXPECT_EQ(c.row, row) << c.cell;
    EXPECT_EQ(c.column, column) << c.cell;
  }
  u32 row = 0, column = 0;
  readCellReference("ZZZZZZZZZZZZZZZZZZZZZZZZ99999999999999999999", &row, &column);
  EXPECT_GT(row, kOXMLMaxRow);
  EXPECT_GT(column, kOXMLMaxColumn);
  EXPECT_LE(row, kOXMLMaxRow * 10 + 9);
  EXPECT_LE(column, kOXMLMaxColumn * 26 + 26);
}

TEST(OfficeOpenXMLNumbers, TheLeadingNumberOfATextIsRead) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"-12.5x", -12.5}, {"", 0}, {".5", 0.5}, {"12240", 12240}, {"abc", 0}, {"3.", 3}, {"1.2.3", 1.2}, {"+4", 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.value, UStringToFloat(c.text)) << c.text;
    const CXString units(c.text);
    EXPECT_DOUBLE_EQ(c.value, UStringToFloat(units.getUCharPtrReadOnlyTerminated())) << c.text;
  }
  EXPECT_EQ(0, UStringToFloat(static_cast<const char*>(nullptr)));
}

std::string slide(const std::string& paragraphs) {
  return "<p:sld xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:cSld><p:spTree><p:sp><p:txBody>" + paragraphs +
         "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

std::string fontsOf(const COXMLInfo& info) {
  std::string names;
  for (u32 i = 0; i < info.fonts.count; ++i) names += utf8(info.fonts.elements[i]) + ";";
  return names;
}

TEST_F(OfficeOpenXMLParts, RunsKeepTheTypefacesOfTheirLanguage) {
  const std::string fonts = "<a:latin typeface=\"Arial\"/><a:ea typeface=\"MS Mincho\"/><a:cs typeface=\"Tahoma\"/>";
  const struct {
    std::string runs;
    const char* fonts;
  } cases[] = {
      {"<a:rPr>" + fonts + "</a:rPr>", "Arial;MS Mincho;Tahoma;"},
      {"<a:rPr lang=\"ja-JP\">" + fonts + "</a:rPr><a:rPr>" + fonts + "</a:rPr>",
       "MS Mincho;Arial;MS Mincho;Tahoma;"},
      {"<a:rPr lang=\"en-US\">" + fonts + "</a:rPr>", "Arial;"},
      {"<a:rPr lang=\"ar-SA\">" + fonts + "</a:rPr>", "Tahoma;"},
      {"<a:rPr lang=\"zh-CN\"><a:latin typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/></a:rPr>", ""},
      {"<a:rPr><a:latin typeface=\"+mj-lt\"/><a:latin/></a:rPr>", ""},
  };
  for (const auto& c : cases) {
    COXMLInfo info(nullptr, -1);
    EXPECT_EQ(1, parse(&info, kOXMLPartPresentation, slide("<a:p><a:r>" + c.runs + "<a:t>x</a:t></a:r></a:p>")));
    EXPECT_EQ(c.fonts, fontsOf(info)) << c.runs;
  }
}

TEST_F(OfficeOpenXMLParts, SlideTextEndsParagraphsAndBreaksWithCR) {
  const struct {
    std::string part;
    const char* text;
  } cases[] = {
      {slide("<a:p><a:r><a:t>one</a:t></a:r><a:br/><a:r><a:t>two</a:t></a:r></a:p><a:p><a:r><a:t>three</a:t></a:r></a:p>"),
       "one\rtwo\rthree\r"},
      {"<p:notes xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:cSld><p:txBody><a:p><a:r><a:t>note</a:t></a:r></a:p></p:txBody></p:cSld></p:notes>",
       "note\r"},
      // A root inside a wrapper is no root.
      {"<wrap>" + slide("<a:p><a:r><a:t>hidden</a:t></a:r></a:p>") + "</wrap>", ""},
      {"<p:sldLayout xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:cSld><p:txBody><a:p><a:r><a:t>layout</a:t></a:r></a:p></p:txBody></p:cSld></p:sldLayout>",
       ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, textOf(kOXMLPartPresentation, c.part)) << c.part;
}

std::string fixedPage(const std::string& body) {
  return "<FixedPage Width=\"816\" Height=\"1056\" xmlns=\"http://schemas.microsoft.com/xps/2005/06\">" + body +
         "</FixedPage>";
}

std::string glyphs(double x, double y, double size, const std::string& text) {
  return "<Glyphs OriginX=\"" + std::to_string(x) + "\" OriginY=\"" + std::to_string(y) + "\" FontRenderingEmSize=\"" +
         std::to_string(size) + "\" UnicodeString=\"" + text + "\"/>";
}

TEST_F(OfficeOpenXMLParts, GlyphRunsAreJoinedInReadingOrder) {
  const struct {
    std::string runs;
    const char* text;
  } cases[] = {
      // Three characters of size 10 span about 15 units.
      {glyphs(10, 100, 10, "abc") + glyphs(27, 100, 10, "def"), "abc def"},
      {glyphs(10, 100, 10, "abc") + glyphs(24, 100, 10, "def"), "abcdef"},
      {glyphs(10, 100, 10, "abc") + glyphs(50, 100, 10, "def"), "abc\tdef"},
      {glyphs(50, 100, 10, "abc") + glyphs(10, 100, 10, "def"), "abc\rdef"},
      {glyphs(10, 100, 10, "abc") + glyphs(10, 120, 10, "def"), "abc\rdef"},
      {glyphs(10, 100, 10, "abc") + glyphs(24, 100, 30, "def"), "abc def"},
      // A run of one blank and a run without text are skipped.
      {glyphs(10, 100, 10, "abc") + glyphs(24, 100, 10, " ") + "<Glyphs OriginX=\"25\"/>" + glyphs(24, 100, 10, "def"),
       "abcdef"},
      // Nested in a canvas, with the origin of the previous run kept.
      {"<Canvas>" + glyphs(10, 100, 10, "abc") + "</Canvas><Glyphs FontRenderingEmSize=\"10\" UnicodeString=\"x\"/>",
       "abcx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, textOf(kOXMLPartXPS, fixedPage(c.runs))) << c.runs;
  }
  EXPECT_EQ("ab", textOf(kOXMLPartXPS, fixedPage(glyphs(10, 100, 10, "abc")), {}, 2));
}

TEST_F(OfficeOpenXMLParts, AFixedPageGivesItsSizeInInches) {
  COXMLInfo info(nullptr, -1);
  ASSERT_EQ(1, parse(&info, kOXMLPartXPS, fixedPage("")));
  EXPECT_DOUBLE_EQ(8.5, info.pageWidth);
  EXPECT_DOUBLE_EQ(11, info.pageHeight);
  ASSERT_EQ(1, parse(&info, kOXMLPartXPS, "<FixedPage Width=\"wide\"/>"));
  EXPECT_EQ(0, info.pageWidth);
  EXPECT_EQ(0, info.pageHeight);
}

TEST_F(OfficeOpenXMLParts, WordParagraphsTabsAndTags) {
  const auto document = [](const std::string& body) {
    return "<w:document xmlns:w=\"urn:w\"><w:body>" + body + "</w:body></w:document>";
  };
  const struct {
    std::string part;
    const char* text;
  } cases[] = {
      {document("<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p><w:p><w:r><w:t>c</w:t></w:r></w:p>"),
       "a\tb\rc\r"},
      {document("<w:p><w:sdt><w:sdtContent><w:r><w:t>tag</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>d</w:t></w:r></w:p>"),
       "d\r"},
      {document("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"), "cell\r"},
      {"<w:hdr xmlns:w=\"urn:w\"><w:p><w:r><w:t>header</w:t></w:r></w:p></w:hdr>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, textOf(kOXMLPartWordDocument, c.part)) << c.part;
}

TEST(OfficeOpenXMLHandlers, HandlersWithoutAContextDoNothing) {
  const XML_Char* attributes[] = {"r", "A1", "t", "s", nullptr};
  for (const auto start : {ParseWordDocHandlerStart, ParseSpreadsheetHandlerStart, ParsePresentationHandlerStart,
                           ParseXPSHandlerStart}) {
    start(nullptr, "c", attributes);
  }
  for (const auto end : {ParseGeneralHandlerEnd, ParseSpreadsheetHandlerEnd, ParseTextHandlerEnd, ParseXPSHandlerEnd}) {
    end(nullptr, "c");
  }
  for (const auto data : {ParseGeneralHandlerData, ParseSpreadsheetHandlerData, ParseTextHandlerData}) {
    data(nullptr, "1", 1);
  }
}

}  // namespace
