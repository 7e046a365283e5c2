// Whole documents read through the package reader: the page records,
// texts, sizes, fonts and media of word-processing documents, workbooks,
// presentations and XPS packages laid out by the tests, and .docx and
// .xlsx files written by python3-docx and python3-openpyxl, whose words and
// cell values docx2txt and xlsx2csv read independently.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "OfficeOpenXMLTestSupport.h"

namespace {

class OfficeOpenXMLDocuments : public OfficeOpenXMLTest {
 protected:
  // The record of the layout read from its folder and from its ZIP file,
  // which must agree on the text of every page.
  void read(const PackageLayout& layout, COpenXMLProperties* properties, int budget = -1) {
    ASSERT_EQ(1, getOfficeOpenXMLProperties(folderPackage(layout), kOXMLAnyKind, budget, properties, nullptr));
    COpenXMLProperties zipped;
    ASSERT_EQ(1, getOfficeOpenXMLProperties(zipPackage(layout), kOXMLAnyKind, budget, &zipped, nullptr));
    ASSERT_EQ(properties->pageList.count, zipped.pageList.count);
    for (u32 i = 0; i < zipped.pageList.count; ++i) {
      EXPECT_EQ(utf8(properties->pageList.elements[i].text), utf8(zipped.pageList.elements[i].text)) << i;
    }
  }
};

std::string fontsOf(const COpenXMLPageProperties& page) {
  std::string names;
  for (u32 i = 0; i < page.fonts.count; ++i) names += utf8(page.fonts.elements[i]) + ";";
  return names;
}

// The page's media as "path=name(type)" entries.
std::string mediaOf(const COpenXMLProperties& properties, const COpenXMLPageProperties& page) {
  std::string media;
  for (u32 i = 0; i < page.mediaIndices.count; ++i) {
    const COpenXMLResource& resource = properties.media.elements[page.mediaIndices.elements[i]];
    media += utf8(resource.path) + "=" + utf8(resource.name) + "(" + std::to_string(resource.type) + ");";
  }
  return media;
}

TEST_F(OfficeOpenXMLDocuments, AWordProcessingDocumentIsOnePageWithItsTextSizeFontsAndMedia) {
  COpenXMLProperties properties;
  read(PackageLayout::wordDocument(), &properties);
  ASSERT_EQ(1u, properties.pageList.count);
  const COpenXMLPageProperties& page = properties.pageList.elements[0];
  EXPECT_EQ("", utf8(page.id));
  EXPECT_EQ("Hello\tworld\rafter\r", utf8(page.text));
  EXPECT_DOUBLE_EQ(8.5, page.width);
  EXPECT_DOUBLE_EQ(11, page.height);
  EXPECT_DOUBLE_EQ(8.5, properties.width);
  EXPECT_EQ("Calibri;Times New Roman;", fontsOf(page));
  // The header's picture, then the document's; the object's image is left out.
  EXPECT_EQ("word/media/logo.png=(1);word/media/photo.png=photo.png(1);", mediaOf(properties, page));
  EXPECT_EQ(2u, properties.media.count);
}

TEST_F(OfficeOpenXMLDocuments, AWordProcessingReadWithoutBudgetKeepsEverythingButTheText) {
  COpenXMLProperties properties;
  read(PackageLayout::wordDocument(), &properties, 0);
  ASSERT_EQ(1u, properties.pageList.count);
  EXPECT_EQ("", utf8(properties.pageList.elements[0].text));
  EXPECT_EQ("Calibri;Times New Roman;", fontsOf(properties.pageList.elements[0]));
  EXPECT_EQ(2u, properties.pageList.elements[0].mediaIndices.count);
  COpenXMLProperties limited;
  read(PackageLayout::wordDocument(), &limited, 7);
  EXPECT_EQ("Hello\two\r", utf8(limited.pageList.elements[0].text));
}

TEST_F(OfficeOpenXMLDocuments, APageSizeThatIsNoNumberIsStillDividedByTwips) {
  PackageLayout layout = PackageLayout::document();
  layout.members["word/document.xml"] =
      "<w:document xmlns:w=\"urn:w\"><w:body><w:sectPr><w:pgSz w:w=\"wide\" w:h=\"2880\"/></w:sectPr></w:body></w:document>";
  COpenXMLProperties properties;
  read(layout, &properties);
  ASSERT_EQ(1u, properties.pageList.count);
  EXPECT_DOUBLE_EQ(0, properties.pageList.elements[0].width);
  EXPECT_DOUBLE_EQ(2, properties.pageList.elements[0].height);
}

TEST_F(OfficeOpenXMLDocuments, AWorkbookGivesOnePagePerSheetWithItsCellsRangeAndMedia) {
  COpenXMLProperties properties;
  read(PackageLayout::workbook(), &properties);
  EXPECT_EQ(3u, properties.pages);
  ASSERT_EQ(3u, properties.pageList.count);
  const struct {
    const char* id;
    const char* name;
    const char* text;
    const char* range;
    const char* media;
  } cases[] = {
      {"1", "First", "x\r\t\t5", "A1:J21", "xl/media/image1.png=(1);"},
      {"4", "Second", "hello\tTRUE", "A1:B1", ""},
      {"7", "Gone", "", "", ""},
  };
  for (u32 i = 0; i < 3; ++i) {
    const COpenXMLPageProperties& page = properties.pageList.elements[i];
    EXPECT_EQ(cases[i].id, utf8(page.id)) << i;
    EXPECT_EQ(cases[i].name, utf8(page.name)) << i;
    EXPECT_EQ(cases[i].text, utf8(page.text)) << i;
    EXPECT_EQ(cases[i].range, utf8(page.range)) << i;
    EXPECT_EQ(cases[i].media, mediaOf(properties, page)) << i;
    EXPECT_EQ("Calibri;Arial;", fontsOf(page)) << i;
  }
}

TEST_F(OfficeOpenXMLDocuments, ASheetWithoutItsPartOrRelationshipStillGetsItsPage) {
  PackageLayout layout = PackageLayout::workbook();
  layout.members.erase("xl/worksheets/sheet1.xml");
  layout.members.erase("xl/sharedStrings.xml");
  layout.members["xl/workbook.xml"] =
      "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
      "<sheet name=\"B\" sheetId=\"2\" r:id=\"rId8\"/><sheet name=\"C\" sheetId=\"3\" r:id=\"rId2\"/>"
      "<sheet name=\"D\" sheetId=\"9\"/></sheets></workbook>";
  COpenXMLProperties properties;
  read(layout, &properties);
  ASSERT_EQ(3u, properties.pageList.count);
  EXPECT_EQ(3u, properties.pages);
  const char* const ids[] = {"1", "2", "3"};
  const char* const texts[] = {"", "", "\tTRUE"};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(ids[i], utf8(properties.pageList.elements[i].id)) << i;
    EXPECT_EQ(texts[i], utf8(properties.pageList.elements[i].text)) << i;
  }
}

TEST_F(OfficeOpenXMLDocuments, APresentationGivesOnePagePerSlideWithNotesFontsAndMedia) {
  COpenXMLProperties properties;
  read(PackageLayout::presentation(), &properties);
  EXPECT_EQ(2u, properties.pages);
  EXPECT_DOUBLE_EQ(10, properties.width);
  EXPECT_DOUBLE_EQ(7.5, properties.height);
  ASSERT_EQ(2u, properties.pageList.count);
  const COpenXMLPageProperties& first = properties.pageList.elements[0];
  EXPECT_EQ("256", utf8(first.id));
  EXPECT_EQ("Title\r", utf8(first.text));
  EXPECT_EQ("Speak\r", utf8(first.notes));
  EXPECT_EQ("Verdana;Georgia;", fontsOf(first));
  EXPECT_DOUBLE_EQ(10, first.width);
  // The video's poster is left out; layout and master add theirs.
  EXPECT_EQ(
      "ppt/media/image1.png=Picture 3(1);ppt/media/movie.mp4=Clip(2);ppt/media/layout.png=(1);"
      "ppt/media/master.png=(1);",
      mediaOf(properties, first));
  const COpenXMLPageProperties& second = properties.pageList.elements[1];
  EXPECT_EQ("257", utf8(second.id));
  EXPECT_EQ("", utf8(second.text));
  EXPECT_EQ(0u, second.mediaIndices.count);
}

TEST_F(OfficeOpenXMLDocuments, ALinkedOrEmbeddedClipBecomesTheMediaWhicheverComesFirst) {
  const struct {
    const char* picture;
    const char* media;
  } cases[] = {
      // The picture before the clip element.
      {"<p:pic><p:blipFill><a:blip r:embed=\"rId4\"/></p:blipFill><p:nvPicPr><p:cNvPr name=\"C\" descr=\"Described\"/>"
       "<p:nvPr><a:audioFile r:link=\"\" r:embed=\"rId3\"/></p:nvPr></p:nvPicPr></p:pic>",
       "ppt/media/movie.mp4=Described(2);"},
      {"<p:pic><p:nvPicPr><p:cNvPr name=\"Only\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId4\"/></p:blipFill></p:pic>",
       "ppt/media/movie.mp4=(2);ppt/media/poster.png=Only(1);"},
  };
  for (const auto& c : cases) {
    PackageLayout layout = PackageLayout::presentation();
    layout.members["ppt/slides/slide1.xml"] = std::string("<p:sld xmlns:p=\"urn:p\" xmlns:a=\"urn:a\" xmlns:r=\"urn:r\">") +
                                              "<p:cSld><p:spTree>" + c.picture + "</p:spTree></p:cSld></p:sld>";
    layout.members["ppt/slides/_rels/slide1.xml.rels"] =
        relationships(relationship("rId3", "video", "../media/movie.mp4") + relationship("rId4", "image", "../media/poster.png"));
    COpenXMLProperties properties;
    read(layout, &properties);
    ASSERT_EQ(2u, properties.pageList.count);
    EXPECT_EQ(c.media, mediaOf(properties, properties.pageList.elements[0])) << c.picture;
  }
}

TEST_F(OfficeOpenXMLDocuments, AnXPSPackageGivesEveryPageOfItsDocuments) {
  PackageLayout layout = PackageLayout::xps();
  // Pages counted in extended properties are not added to those found.
  layout.members["_rels/.rels"] = relationships(
      "<Relationship Id=\"R1\" Type=\"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation\" "
      "Target=\"/FixedDocumentSequence.fdseq\"/>" +
      relationship("R2", "extended-properties", "docProps/app.xml"));
  layout.members["docProps/app.xml"] = extendedProperties("<Pages>5</Pages>");
  COpenXMLProperties properties;
  read(layout, &properties);
  EXPECT_EQ(kOXMLKindXPSDocument, properties.kind);
  EXPECT_EQ(3u, properties.pages);
  ASSERT_EQ(3u, properties.pageList.count);
  const struct {
    const char* text;
    double width, height;
    const char* media;
  } cases[] = {
      {"Hello world\rNext", 8.5, 11, "Resources/image.png=(1);"},
      {"Two", 1, 2, ""},
      {"", 8.5, 11, ""},
  };
  for (u32 i = 0; i < 3; ++i) {
    const COpenXMLPageProperties& page = properties.pageList.elements[i];
    EXPECT_EQ("", utf8(page.id)) << i;
    EXPECT_EQ(cases[i].text, utf8(page.text)) << i;
    EXPECT_DOUBLE_EQ(cases[i].width, page.width) << i;
    EXPECT_DOUBLE_EQ(cases[i].height, page.height) << i;
    EXPECT_EQ(cases[i].media, mediaOf(properties, page)) << i;
  }
}

TEST_F(OfficeOpenXMLDocuments, TheXPSFixtureIsValidXPSForAnIndependentRenderer) {
  // With the font and image its pages name, xpstopdf renders the pages
  // that exist without a complaint; ours reads the same package alike.
  writeLayout(PackageLayout::xps(), "xps");
  ASSERT_TRUE(pythonIn(folder,
                       "import shutil, zlib\n"
                       "os.makedirs('xps/Resources', exist_ok=True)\n"
                       "shutil.copy('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'xps/Resources/font.ttf')\n"
                       "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
                       "open('xps/Resources/image.png', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' +\n"
                       "    chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0)) +\n"
                       "    chunk(b'IDAT', zlib.compress(b'\\x00\\xff\\x00\\x00')) + chunk(b'IEND', b''))\n"));
  ASSERT_TRUE(runIn(folder, "cd xps && zip -q -r -X ../document.xps ."));
  int status = -1;
  const std::string complaints = commandOutput("xpstopdf -f 1 -l 2 '" + folder.path("document.xps") + "' '" +
                                                   folder.path("document.pdf") + "' 2>&1",
                                               &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("", complaints);
  std::string magic(4, '\0');
  std::ifstream(folder.path("document.pdf"), std::ios::binary).read(magic.data(), 4);
  EXPECT_EQ("%PDF", magic);
  COpenXMLProperties properties;
  ASSERT_EQ(1, readAll(archive("document.xps"), &properties));
  ASSERT_EQ(3u, properties.pageList.count);
  EXPECT_EQ("Hello world\rNext", utf8(properties.pageList.elements[0].text));
}

TEST_F(OfficeOpenXMLDocuments, MalformedPartsKeepWhatTheyGaveAndTheReadGoesOn) {
  const struct {
    PackageLayout layout;
    const char* member;
    const char* bytes;
    u32 pages;
    bool notes;  // the page's notes rather than its text
    const char* kept;
    const char* next;  // the next page's text
  } cases[] = {
      {PackageLayout::workbook(), "xl/worksheets/sheet1.xml",
       "<worksheet><sheetData><row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>9</v></c></row><row></sheetData>", 3,
       false, "x\t9", "hello\tTRUE"},
      {PackageLayout::presentation(), "ppt/notesSlides/notesSlide1.xml",
       "<p:notes xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:cSld><p:txBody><a:p><a:r><a:t>Half</a:t></a:r></a:p><a:p>", 2,
       true, "Half\r", ""},
      {PackageLayout::presentation(), "ppt/slides/slide1.xml",
       "<p:sld xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:cSld><p:txBody><a:p><a:r><a:t>Cut</a:t></a:r></a:p><a:p", 2, false,
       "Cut\r", ""},
      // List parts give the entries before the fault.
      {PackageLayout::workbook(), "xl/workbook.xml",
       "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/>"
       "<sheet name=\"Second\" sheetId=\"4\" r:id=\"rId2\"/><broken",
       2, false, "x\r\t\t5", "hello\tTRUE"},
      {PackageLayout::presentation(), "ppt/presentation.xml",
       "<p:presentation xmlns:p=\"urn:p\" xmlns:r=\"urn:r\"><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/>"
       "<p:sldId id=\"257\" r:id=\"rId3\"/>\x92",
       2, false, "Title\r", ""},
      {PackageLayout::xps(), "Documents/1/FixedDocument.fdoc",
       "<FixedDocument><PageContent Source=\"Pages/1.fpage\"/><PageContent Source=\"Pages/2.fpage\"/><Page", 2,
       false, "Hello world\rNext", "Two"},
      // A glyph run without text or indices adds nothing.
      {PackageLayout::xps(), "Documents/1/Pages/1.fpage",
       "<FixedPage Width=\"816\" Height=\"1056\"><Glyphs UnicodeString=\"Kept\"/><Glyphs Indices=\"1\"/><Glyphs/><Glyphs",
       3, false, "Kept", "Two"},
  };
  for (const auto& c : cases) {
    PackageLayout layout = c.layout;
    layout.members[c.member] = c.bytes;
    COpenXMLProperties properties;
    read(layout, &properties);
    ASSERT_EQ(c.pages, properties.pageList.count) << c.member;
    EXPECT_EQ(c.pages, properties.pages) << c.member;
    const COpenXMLPageProperties& page = properties.pageList.elements[0];
    EXPECT_EQ(c.kept, utf8(c.notes ? page.notes : page.text)) << c.member;
    EXPECT_EQ(c.next, utf8(properties.pageList.elements[1].text)) << c.member;
  }
}

// The text without any white space: docx2txt and we separate paragraphs,
// cells and tabs differently.
std::string withoutSpace(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) kept += c;
  }
  return kept;
}

// The non-empty cells of a sheet text, row by row.
std::vector<std::string> cellsOfText(const std::string& text) {
  std::vector<std::string> cells;
  std::string cell;
  for (const char c : text + "\t") {
    if (c != '\t' && c != '\r') {
      cell += c;
      continue;
    }
    if (!cell.empty()) cells.push_back(cell);
    cell.clear();
  }
  return cells;
}

// The non-empty cells of xlsx2csv's output, row by row (no quoted commas in
// the fixture).
std::vector<std::string> cellsOfCSV(const std::string& csv) {
  std::string text = csv;
  for (char& c : text) {
    if (c == ',') c = '\t';
    if (c == '\n') c = '\r';
  }
  return cellsOfText(text);
}

TEST_F(OfficeOpenXMLDocuments, DocumentsWrittenByPythonGiveTheWordsDocx2txtGives) {
  ASSERT_TRUE(pythonIn(folder,
                       "import docx\n"
                       "d = docx.Document()\n"
                       "d.add_heading('A heading here', 1)\n"
                       "d.add_paragraph('First paragraph with some words.')\n"
                       "p = d.add_paragraph('Tabbed\\tvalue and ')\n"
                       "p.add_run('bold run').bold = True\n"
                       "t = d.add_table(rows=2, cols=2)\n"
                       "t.cell(0, 0).text = 'cell one'\n"
                       "t.cell(1, 1).text = 'cell four'\n"
                       "d.add_paragraph('\\u00dcn\\u00efc\\u00f6d\\u00e9 text')\n"
                       "d.save('made.docx')\n"));
  COpenXMLProperties word;
  ASSERT_EQ(1, readAll(archive("made.docx"), &word));
  ASSERT_EQ(1u, word.pageList.count);
  int status = -1;
  const std::string words = commandOutput("docx2txt '" + folder.path("made.docx") + "' -", &status);
  ASSERT_EQ(0, status);
  EXPECT_EQ(withoutSpace(words), withoutSpace(utf8(word.pageList.elements[0].text)));
  EXPECT_NE(std::string::npos, utf8(word.pageList.elements[0].text).find("\xC3\x9Cn\xC3\xAF"));

}

TEST_F(OfficeOpenXMLDocuments, WorkbooksGiveTheCellValuesXlsx2csvGives) {
  ASSERT_TRUE(pythonIn(folder,
                       "import openpyxl\n"
                       "w = openpyxl.Workbook()\n"
                       "s = w.active\n"
                       "s.title = 'Data'\n"
                       "s['A1'] = 'name'; s['B1'] = 42; s['C1'] = 2.5; s['A3'] = True; s['B3'] = False\n"
                       "s['D2'] = 'sp\\u00e4\\u0165'; s['E4'] = -1e-3\n"
                       "s2 = w.create_sheet('More')\n"
                       "s2['B2'] = 'second'; s2['A1'] = -7; s2['C5'] = 10**12\n"
                       "w.save('made.xlsx')\n"));
  ASSERT_TRUE(zipPackage(PackageLayout::workbook(), "shared"));
  // openpyxl writes its strings inline, the hand-made workbook shares them.
  const struct {
    const char* file;
    u32 sheets;
  } cases[] = {
      {"shared.zip", 2},
      {"made.xlsx", 2},
  };
  for (const auto& c : cases) {
    COpenXMLProperties sheets;
    ASSERT_EQ(1, readAll(archive(c.file), &sheets)) << c.file;
    ASSERT_LE(c.sheets, sheets.pageList.count) << c.file;
    for (u32 i = 0; i < c.sheets; ++i) {
      const COpenXMLPageProperties& page = sheets.pageList.elements[i];
      int status = -1;
      const std::string csv =
          commandOutput("xlsx2csv -n '" + utf8(page.name) + "' '" + folder.path(c.file) + "'", &status);
      ASSERT_EQ(0, status) << c.file << " " << utf8(page.name);
      const std::vector<std::string> expected = cellsOfCSV(csv);
      EXPECT_FALSE(expected.empty()) << c.file << " " << utf8(page.name);
      EXPECT_EQ(expected, cellsOfText(utf8(page.text))) << c.file << " " << utf8(page.name);
    }
  }
}

}  // namespace
