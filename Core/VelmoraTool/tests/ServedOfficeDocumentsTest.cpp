// Office documents, RTF, SVG drawings, plain text, web pages and fonts
// cataloged from a shell into a served catalog, as part of a mixed folder:
// each record is set beside what the kind's own tools read of the same
// file (unzip for the documents' core properties, docx2txt, xlsx2csv,
// odt2txt, unrtf, exiftool, fc-scan), a word of each document's body finds
// it through "Document text", text formats carry no pixel size, and cut
// copies get their format, a W line and their Read problems while the rest
// of the folder goes on; binary presentations and RTF through the office
// suite, with no suite process left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "MixedFolder.h"
#include "OfficeSuiteSupport.h"
#include "ServedInstance.h"
#include "ToolRunLines.h"

namespace {

namespace fs = std::filesystem;

constexpr char kOfficer[] = "/usr/lib/R/site-library/officer";                                    // r-cran-officer
constexpr char kExcel[] = "/usr/share/doc/libspreadsheet-parseexcel-perl/examples/sample/Excel";  // its .xls
constexpr char kOfficeTemplates[] = "/usr/lib/libreoffice/share/template/common";                       // libreoffice-common
constexpr char kCalcIcon[] = "/usr/share/icons/hicolor/scalable/apps/libreoffice-calc.svg";       // libreoffice-common
constexpr char kLicense[] = "/usr/share/common-licenses/GPL-3";                                   // base-files
constexpr char kPage[] = "/usr/share/doc/zlib1g-dev/examples/zlib_how.html";                     // zlib1g-dev
constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";                    // fonts-dejavu-core
constexpr char kUrw[] = "/usr/share/fonts/type1/urw-base35";                                     // fonts-urw-base35
constexpr char kUrwOpenType[] = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
constexpr char kUrwPfb[] = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";

// The text of the element `name` of a package's member, as unzip gives it.
std::string memberElement(const std::string& package, const char* member, const char* name) {
  return firstLineOf("unzip -p '" + package + "' " + member + " | sed -n 's|.*<" + name + "[^>]*>\\([^<]*\\)</" + name +
                     ">.*|\\1|p'");
}

// A flat OpenDocument presentation of one slide with its notes.
constexpr char kNotedDeck[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation><draw:page draw:name="one">
  <draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Harbourlights
   ahead</text:p></draw:text-box></draw:frame>
  <presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm"
   svg:height="10cm"><draw:text-box><text:p>Lanternnotes for the speaker</text:p></draw:text-box></draw:frame>
  </presentation:notes>
 </draw:page></office:presentation></office:body>
</office:document>
)";

class ServedOfficeDocuments : public ::testing::Test {
 protected:
  // The record names a query finds.
  std::set<std::string> found(const std::string& query) {
    const tToolRun run = instance.runProgram("VelmoraSearch", {"-server", instance.address(), "-user",
                                                               ServedInstance::kAdministrator, "-catname",
                                                               ServedInstance::kCatalog, "-fields", "Record name", query});
    EXPECT_EQ(0, run.status) << query << ": " << run.err;
    std::set<std::string> names;
    size_t at = run.out.find('\n');
    while (at != std::string::npos && at + 1 < run.out.size()) {
      const size_t end = run.out.find('\n', at + 1);
      names.insert(run.out.substr(at + 1, end - at - 1));
      at = end;
    }
    return names;
  }

  ServedInstance instance;
};

TEST_F(ServedOfficeDocuments, EachGetsItsFormatFieldsTextAndProblems) {
  ASSERT_TRUE(instance.serving());
  const CMixedFolder folder(instance);
  const std::vector<std::pair<std::string, std::string>> packaged = {
      {"example.docx", std::string(kOfficer) + "/doc_examples/example.docx"},
      {"example.pptx", std::string(kOfficer) + "/doc_examples/example.pptx"},
      {"template.xlsx", std::string(kOfficer) + "/template/template.xlsx"},
      {"AuthorK95.xls", std::string(kExcel) + "/AuthorK95.xls"},
      {"Test97.xls", std::string(kExcel) + "/Test97.xls"},
      {"idxexample.odt", std::string(kOfficeTemplates) + "/internal/idxexample.odt"},
      {"letter.ott", std::string(kOfficeTemplates) + "/officorr/Modern_business_letter_serif.ott"},
      {"calc.svg", kCalcIcon},
      {"gpl.txt", kLicense},
      {"zlib_how.html", kPage},
      {"DejaVuSans.ttf", kDejaVu},
      {"NimbusSans-Regular.otf", kUrwOpenType},
      {"NimbusSans-Regular.pfb", kUrwPfb},
      {"P052-BoldItalic.t1", std::string(kUrw) + "/P052-BoldItalic.t1"},
      {"P052-BoldItalic.afm", std::string(kUrw) + "/P052-BoldItalic.afm"},
  };
  for (const auto& [name, source] : packaged) ASSERT_TRUE(folder.add(name, source)) << source;
  // A workbook and RTF documents of the test's own, drawings with each way
  // of giving a size, and cut copies.
  ASSERT_TRUE(folder.run("/usr/bin/python3 -c 'import openpyxl; b = openpyxl.Workbook(); b.active[\"A1\"] = \"lanternbook\"; "
                         "b.active[\"B2\"] = 42; b.save(\"book.xlsx\")'"));
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Quuxfont;}}{\\info{\\title The lantern}"
      "{\\author Ann Writer}}\\paperw11906\\paperh16838\\f0 Hello lanternrtf world\\par second line caf\\'e9\\par}\n";
  ASSERT_TRUE(folder.write("doc.rtf", rtf));
  ASSERT_TRUE(folder.write("cut.rtf", rtf.substr(0, 80)));
  ASSERT_TRUE(folder.write("mm.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"254mm\" "
                                     "height=\"127mm\"><rect width=\"10\" height=\"10\"/></svg>\n"));
  ASSERT_TRUE(folder.write("noted.svg", "<!-- a comment first -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                        "viewBox=\"0 0 192 96\" width=\"100%\"><circle r=\"5\"/></svg>\n"));
  ASSERT_TRUE(folder.run("gzip -c mm.svg > zipped.svgz && head -c 30000 DejaVuSans.ttf > cut.ttf && "
                         "head -c 40000 example.docx > cut.docx && head -c 9000 idxexample.odt > cut.odt"));

  const tToolRun run = folder.catalog();
  // The pictures inside the presentation and the OpenDocument text are of
  // kinds no filter reads: they alone fail.
  tRunLines lines = linesOf(run);
  for (const std::string& failed : lines.names['E']) {
    EXPECT_TRUE(failed.rfind("example.pptx/", 0) == 0 || failed.rfind("idxexample.odt/", 0) == 0) << failed;
  }
  const std::map<std::string, tRecordFields> records =
      folder.records({"File format", "Title", "Author", "Document text", "Width", "Height", "Horizontal resolution",
                      "Number of pages", "Number of slides", "Font family", "Font style", "PostScript name",
                      "Format version", "Read problems"});
  const auto field = [&](const std::string& path, const char* name) {
    EXPECT_TRUE(records.count(path)) << path;
    return records.count(path) ? records.at(path).at(name) : std::string();
  };
  const std::string at = folder.path() + "/";

  // Office Open XML: the format names the compound documents use, the core
  // properties unzip reads, and the text, a word of which finds it.
  const struct {
    const char* path;
    const char* format;
    std::string word;
  } openXML[] = {
      {"example.docx", "Word Document", firstLineOf("docx2txt '" + at + "example.docx' - | grep -o 'Lorem' | head -1")},
      {"example.pptx", "PowerPoint Presentation",
       firstLineOf("unzip -p '" + at + "example.pptx' ppt/slides/slide1.xml | grep -o '<a:t>[A-Za-z]*</a:t>' | "
                   "head -1 | sed 's:</*a.t>::g'")},
      {"book.xlsx", "Excel Workbook", firstLineOf("xlsx2csv '" + at + "book.xlsx' | grep -o lanternbook")},
      {"template.xlsx", "Excel Workbook", ""},
  };
  for (const auto& d : openXML) {
    SCOPED_TRACE(d.path);
    EXPECT_EQ(d.format, field(d.path, "File format"));
    EXPECT_EQ(memberElement(at + d.path, "docProps/core.xml", "dc:title"), field(d.path, "Title"));
    EXPECT_EQ(memberElement(at + d.path, "docProps/core.xml", "dc:creator"), field(d.path, "Author"));
    if (d.word.empty()) continue;
    EXPECT_NE(std::string::npos, field(d.path, "Document text").find(d.word)) << d.word;
    EXPECT_EQ(1u, found("\"Document text\" ? " + d.word).count(d.path)) << d.word;
  }
  EXPECT_EQ("1", field("book.xlsx", "Number of pages")) << "one sheet";
  EXPECT_EQ(firstLineOf("unzip -Z1 '" + at + "example.pptx' | grep -c '^ppt/slides/slide[0-9]*.xml$'"),
            field("example.pptx", "Number of slides"));

  // OpenDocument: the text odt2txt reads, found by a word of it.
  for (const char* path : {"idxexample.odt", "letter.ott"}) {
    SCOPED_TRACE(path);
    const std::string word =
        firstLineOf("odt2txt --encoding=UTF-8 '" + at + path + "' | grep -o '[A-Za-z]\\{6,\\}' | head -1");
    ASSERT_FALSE(word.empty());
    EXPECT_NE(std::string::npos, field(path, "Document text").find(word)) << word;
    EXPECT_EQ(1u, found("\"Document text\" ? " + word).count(path)) << word;
  }

  // Excel 95 and 97 workbooks: the author exiftool reads, the text in the
  // workbook's code page (AuthorK95.xls is Japanese, in Shift_JIS).
  for (const char* path : {"AuthorK95.xls", "Test97.xls"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ("Excel Workbook", field(path, "File format"));
    // exiftool prints the property's bytes as they stand: Shift_JIS in the
    // Japanese workbook, ASCII in the other.
    const std::string author = firstLineOf("exiftool -s3 -Author '" + at + path + "' | iconv -f SHIFT_JIS -t UTF-8");
    EXPECT_EQ(author, field(path, "Author"));
  }
  EXPECT_NE(std::string::npos, field("AuthorK95.xls", "Document text").find("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"))
      << "the katakana of its first label: " << field("AuthorK95.xls", "Document text");

  // RTF: its own format, the text unrtf reads (not the markup: a font
  // table's name finds nothing), its information group, and a thumbnail.
  EXPECT_EQ("Rich Text Format", field("doc.rtf", "File format"));
  EXPECT_EQ("The lantern", field("doc.rtf", "Title"));
  EXPECT_EQ("Ann Writer", field("doc.rtf", "Author"));
  const std::string body = firstLineOf("unrtf --text '" + at + "doc.rtf' 2>/dev/null | grep lanternrtf");
  EXPECT_EQ(0u, field("doc.rtf", "Document text").find(body)) << body;
  EXPECT_EQ(1u, found("\"Document text\" ? lanternrtf").count("doc.rtf"));
  EXPECT_TRUE(found("\"Document text\" ? Quuxfont").empty());
  const std::string thumbnails = instance.root() + "/thumbnails";
  instance.runProgram("VelmoraSearch", {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                        "-catname", ServedInstance::kCatalog, "-thumbnails", thumbnails,
                                        "\"Asset name\" == \"doc.rtf\""});
  std::error_code error;
  unsigned pictures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(thumbnails, error)) {
    ++pictures;
    EXPECT_GT(entry.file_size(), 200u) << entry.path() << ": the drawn text, never an empty file";
  }
  EXPECT_EQ(1u, pictures);

  // SVG drawings: their own format and the size they give themselves,
  // inside a gzip file too.
  const struct {
    const char* path;
    const char* width;
    const char* height;
  } drawings[] = {{"calc.svg", "1.3333333333333333", "1.3333333333333333"},
                  {"mm.svg", "10", "5"},
                  {"noted.svg", "2", "1"},
                  {"zipped.svgz/mm.svg", "10", "5"}};
  for (const auto& d : drawings) {
    SCOPED_TRACE(d.path);
    EXPECT_EQ("SVG Drawing", field(d.path, "File format"));
    EXPECT_EQ(d.width, field(d.path, "Width"));
    EXPECT_EQ(d.height, field(d.path, "Height"));
  }

  // Text formats have no pixel size.
  EXPECT_EQ("Plain Text", field("gpl.txt", "File format"));
  EXPECT_EQ("HTML Document", field("zlib_how.html", "File format"));
  for (const char* path : {"gpl.txt", "zlib_how.html", "doc.rtf"}) {
    SCOPED_TRACE(path);
    if (std::string(path) != "doc.rtf") {
      EXPECT_EQ("", field(path, "Width"));
    }
    EXPECT_NE("1024", field(path, "Horizontal resolution"));
  }

  // Fonts: family, style and PostScript name as fc-scan reads them; the
  // metrics file those of its font.
  const struct {
    const char* path;
    const char* format;
    const char* scanned;
  } fonts[] = {{"DejaVuSans.ttf", "TrueType Font", kDejaVu},
               {"NimbusSans-Regular.otf", "OpenType Font", kUrwOpenType},
               {"NimbusSans-Regular.pfb", "PostScript Type 1 Font", kUrwPfb},
               {"P052-BoldItalic.t1", "PostScript Type 1 Font", "/usr/share/fonts/type1/urw-base35/P052-BoldItalic.t1"},
               {"P052-BoldItalic.afm", "Adobe Font Metrics", "/usr/share/fonts/type1/urw-base35/P052-BoldItalic.t1"}};
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.path);
    EXPECT_EQ(f.format, field(f.path, "File format"));
    EXPECT_EQ(firstLineOf(std::string("fc-scan --format '%{family[0]}|%{style[0]}|%{postscriptname}\\n' '") +
                          f.scanned + "'"),
              field(f.path, "Font family") + "|" + field(f.path, "Font style") + "|" + field(f.path, "PostScript name"));
    EXPECT_NE("", field(f.path, "Format version"));
    EXPECT_EQ("", field(f.path, "Read problems"));
  }

  // Cut copies keep their format and tell what went wrong; the rest of
  // the folder went on.
  const std::map<std::string, std::string> warnings = warningsOf(run);
  const struct {
    const char* path;
    const char* format;
    const char* problem;
  } damaged[] = {{"cut.rtf", "Rich Text Format", "RTF: the document is damaged or cut short at byte 80"},
                 {"cut.ttf", "TrueType Font", "Font: "},
                 {"cut.docx", "Word Document", "Office Open XML: the package is damaged or cut short"},
                 {"cut.odt", "OpenDocument Text", "OpenDocument: the package is damaged or cut short"}};
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.path);
    EXPECT_EQ(d.format, field(d.path, "File format"));
    EXPECT_EQ(0u, field(d.path, "Read problems").find(d.problem)) << field(d.path, "Read problems");
    ASSERT_TRUE(warnings.count(d.path)) << run.out;
    EXPECT_EQ(0u, warnings.at(d.path).find(d.problem)) << warnings.at(d.path);
  }
  for (const auto& [path, problems] : warnings) {
    EXPECT_EQ(0u, path.rfind("cut.", 0)) << path << ": " << problems;
  }
}

// Binary presentations, shows and templates that the office suite wrote
// from the Office Open XML example, and an RTF document, cataloged through
// the office service: each presentation named by its own format (the
// name of the file tells a show and a template from a presentation), its
// size, slide count (as the example has slides) and thumbnail, no read
// problem, and a word of a slide finding the presentation and its Office
// Open XML source; and no suite process of the installation is left once
// the tool has ended and the server has stopped. Skipped where the suite
// is missing.
TEST_F(ServedOfficeDocuments, PresentationsAndRtfThroughTheOfficeSuiteLeaveNoSuiteBehind) {
  const std::string missing = office_test::suiteMissing();
  if (!missing.empty()) GTEST_SKIP() << "the office suite is needed: " << missing;
  ASSERT_TRUE(instance.serving());
  EXPECT_TRUE(office_test::suiteGroupsWith(instance.root()).empty());
  const CMixedFolder folder(instance);
  ASSERT_TRUE(folder.add("source/example.pptx", std::string(kOfficer) + "/doc_examples/example.pptx"));
  ASSERT_TRUE(
      folder.run("for kind in ppt pps pot; do soffice -env:UserInstallation=file://$PWD/.suite --headless "
                 "--convert-to $kind source/example.pptx >/dev/null 2>&1 || exit 1; done; rm -rf .suite"));
  ASSERT_TRUE(folder.write("doc.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs48 Hello\\par}\n"));
  // A slide with notes, as a binary and an Office Open XML presentation.
  ASSERT_TRUE(folder.run("mkdir notes") && folder.write("notes/deck.fodp", kNotedDeck));
  ASSERT_TRUE(
      folder.run("cd notes && for kind in ppt pptx; do soffice -env:UserInstallation=file://$PWD/.suite --headless "
                 "--convert-to $kind deck.fodp >/dev/null 2>&1 || exit 1; done; rm -rf .suite deck.fodp"));

  const tToolRun run = folder.catalog();
  EXPECT_TRUE(warningsOf(run).empty()) << run.out;
  const std::map<std::string, tRecordFields> records =
      folder.records({"File format", "Width", "Number of slides", "Slide text", "Slide notes", "Title", "Author",
                      "Subject", "Read problems"});
  const std::string at = folder.path() + "/";
  const struct {
    const char* path;
    const char* format;
    const char* width;
  } cataloged[] = {{"example.ppt", "PowerPoint Presentation", "10"},
                   {"example.pps", "PowerPoint Show", "10"},
                   {"example.pot", "PowerPoint Template", "10"},
                   {"doc.rtf", "Rich Text Format", ""}};
  for (const auto& c : cataloged) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(records.count(c.path));
    const tRecordFields& record = records.at(c.path);
    EXPECT_EQ(c.format, record.at("File format"));
    if (*c.width) {
      EXPECT_EQ(c.width, record.at("Width"));
      // What exiftool reads of the same file: the suite writes the slide
      // count only among the document summary's user-defined properties,
      // where exiftool finds it; the record's is the file's slide list.
      for (const char* field : {"Title", "Author", "Subject"}) {
        EXPECT_EQ(firstLineOf(std::string("exiftool -s3 -") + field + " '" + at + c.path + "'"), record.at(field))
            << field;
      }
      EXPECT_EQ(firstLineOf(std::string("exiftool -s3 -Slides '") + at + c.path + "'"), record.at("Number of slides"));
    }
    EXPECT_EQ("", record.at("Read problems"));
    const std::string thumbnails = instance.root() + "/thumbnails-" + c.path;
    instance.runProgram("VelmoraSearch", {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                          "-catname", ServedInstance::kCatalog, "-thumbnails", thumbnails,
                                          std::string("\"Asset name\" == \"") + c.path + "\""});
    std::error_code error;
    unsigned pictures = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(thumbnails, error)) {
      ++pictures;
      EXPECT_GT(entry.file_size(), 1000u) << entry.path();
    }
    EXPECT_EQ(1u, pictures);
  }
  EXPECT_EQ(firstLineOf("unzip -Z1 '" + at + "source/example.pptx' | grep -c '^ppt/slides/slide[0-9]*.xml$'"),
            records.at("example.ppt").at("Number of slides"));
  // The notes of a slide find both presentations, and the slide's text the
  // binary one by its slide text.
  EXPECT_EQ("Lanternnotes for the speaker", records.at("notes/deck.ppt").at("Slide notes"));
  EXPECT_EQ((std::set<std::string>{"deck.ppt", "deck.pptx", "Slide 1 of deck.ppt", "Slide 1 of deck.pptx"}),
            found("\"Slide notes\" ? Lanternnotes"));
  EXPECT_EQ((std::set<std::string>{"deck.ppt", "Slide 1 of deck.ppt"}), found("\"Slide text\" ? Harbourlights"));

  // A slide's record is named by the format of its presentation.
  for (const auto& c : cataloged) {
    const std::string slide = std::string(c.path) + "/Slide 1 of " + c.path;
    if (*c.width) {
      ASSERT_TRUE(records.count(slide)) << slide;
      EXPECT_EQ(c.format, records.at(slide).at("File format")) << slide;
    }
  }

  // A word of the second slide finds the binary presentations and their
  // second slides by their slide text, the Office Open XML source and its
  // second slide by their document text.
  const std::string word = firstLineOf("unzip -p '" + at + "source/example.pptx' ppt/slides/slide2.xml | "
                                       "grep -o '<a:t>[A-Za-z]\\{5,\\}</a:t>' | head -1 | sed 's:</*a.t>::g'");
  ASSERT_FALSE(word.empty());
  EXPECT_NE(std::string::npos, records.at("example.ppt").at("Slide text").find(word))
      << records.at("example.ppt").at("Slide text");
  EXPECT_EQ((std::set<std::string>{"example.ppt", "example.pps", "example.pot", "Slide 2 of example.ppt",
                                    "Slide 2 of example.pps", "Slide 2 of example.pot"}),
            found("\"Slide text\" ? " + word));
  EXPECT_EQ((std::set<std::string>{"example.pptx", "Slide 2 of example.pptx"}), found("\"Document text\" ? " + word));

  // The tool has ended: none of its suites is left. The server's go when
  // it stops.
  std::set<pid_t> suites = office_test::suiteGroupsWith(instance.root());
  instance.stopServer();
  const std::set<pid_t> after = office_test::suiteGroupsWith(instance.root());
  suites.insert(after.begin(), after.end());
  EXPECT_TRUE(office_test::groupsEnd(suites));
  EXPECT_TRUE(office_test::suiteGroupsWith(instance.root()).empty());
}

}  // namespace
