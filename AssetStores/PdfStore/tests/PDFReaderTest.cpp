// The image reader over documents the tests lay out and documents of
// Debian's tools (img2pdf, ghostscript's pdfwrite, qpdf): which images a
// page places, the document information, the fonts, XMP packets, page
// boxes with rotation, 3D annotations and Illustrator private data;
// pdfinfo and pdffonts give the expected texts where they read them.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandOutput.h"
#include "PdfReaderFixture.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "ommMemory.h"

namespace {

// The object numbers of a list.
std::vector<u32> numbers(const CPDFImageList& images) {
  // The order and repeats of the list are kept, so a comparison with the result checks the walk's
  // order and an image listed twice as well.
  std::vector<u32> found;
  for (int i = 0; i < images.count; ++i) {
    unsigned long long id = 0;
    images.get(i, &id);
    // An ID holds a generation besides the object number, as in pdfMakeObjID(4, 0); the expected
    // lists name only the object number.
    found.push_back(pdfObjectNumber(id));
  }
  return found;
}

// The images every page of the file places, and whether getInfo answered.
std::vector<u32> listedImages(const std::string& bytes, int* answer = nullptr) {
  // The reader is local, so the result has to be copied into plain numbers before the function
  // returns.
  ReaderOfBytes reader(bytes);
  EXPECT_TRUE(reader.opened());
  // An ASSERT macro returns without a value and so cannot stand in a function with a result. The
  // EXPECT above records the failure, and this return keeps the closed reader from being used.
  if (!reader.opened()) return {};
  CTypeSpecificRec record;
  CPDFImageList images;
  // The page ID 0 stands for the whole document, so the list holds the images of page after page.
  const int result = reader->getInfo(0, &record, &images);
  if (answer) *answer = result;
  return numbers(images);
}

// ---- Whether a content text uses an image's name

struct tContentCase {
  // The name labels the case in failure messages and, with other characters than letters and
  // digits replaced, becomes part of the test's name. Two names of this table must therefore still
  // differ after the replacement.
  const char* name;
  std::string content;
  bool listed;
};

// GoogleTest finds this overload through the argument's type and prints the case by its name;
// without it a failure would show the bytes of the struct.
void PrintTo(const tContentCase& c, std::ostream* out) { *out << c.name; }

class PDFReaderContentUse : public ::testing::TestWithParam<tContentCase> {};

TEST_P(PDFReaderContentUse, ListsTheImageOnlyForADoOfItsName) {
  const tContentCase& c = GetParam();
  // Objects 1 to 3 are the catalog, the page tree and the page, so the listed objects start at 4:
  // here the content stream is 4 and the image 5.
  const std::string bytes = onePageDocument("/Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >>",
                                            {PdfFileWriter::stream("", c.content), grayImage()})
                                .bytes(1);
  // The whole list is compared, so a listed image must appear exactly once and an unlisted one
  // must leave the list empty.
  EXPECT_EQ(c.listed ? std::vector<u32>{5} : std::vector<u32>{}, listedImages(bytes));
}

// A name in a content stream runs up to a blank or delimiter: "/Im1Do" is the single name Im1Do,
// and "/Im10" does not count as Im1. NUL, tab, line feed, form feed, CR and space all separate
// tokens. The text with a NUL needs its length of 9 given (four bytes of name, three blanks, two
// of operator), since a plain literal would end at the NUL. An empty text lists nothing, unlike a
// page with no Contents entry.
INSTANTIATE_TEST_SUITE_P(
    Texts, PDFReaderContentUse,
    ::testing::Values(tContentCase{"a space before Do", "q /Im1 Do Q", true},
                      tContentCase{"no blank before Do", "q /Im1Do Q", false},
                      tContentCase{"only a longer name", "q /Im10 Do Q", false},
                      tContentCase{"a line feed and a tab", "q /Im1\n\tDo Q", true},
                      tContentCase{"a form feed, a CR and a NUL", std::string("/Im1\f\r\0Do", 9), true},
                      tContentCase{"as the very last bytes", "q 1 0 0 1 0 0 cm /Im1 Do", true},
                      tContentCase{"the whole text", "/Im1 Do", true},
                      tContentCase{"cut before the operator's end", "q /Im1 D", false},
                      tContentCase{"another operator", "/Im1 gs", false},
                      tContentCase{"the longer name first, then the name", "/Im10 Do /Im1 Do", true},
                      tContentCase{"an empty text", "", false}),
    [](const auto& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "a space before Do" becomes
      // "a_space_before_Do". The cast matters because isalnum is undefined for a negative char.
      for (const char* c = info.param.name; *c; ++c) name += std::isalnum(u8(*c)) ? *c : '_';
      return name;
    });

// ---- Which images a page walk lists

struct tWalkCase {
  const char* name;
  // These entries go into the page's own dictionary; their references must fit the numbers the
  // objects below receive by position.
  std::string page;
  // Objects 4 and up.
  std::vector<std::string> objects;
  // The expected object numbers in the order of the walk, with an image repeated as often as it is
  // listed.
  std::vector<u32> images;
};

void PrintTo(const tWalkCase& c, std::ostream* out) { *out << c.name; }

// The form's own content is empty, so an image inside it can be selected only through the text of
// the page.
std::string form(const std::string& resources) {
  return PdfFileWriter::stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << " + resources + " >>", "");
}

std::string content(const std::string& text) { return PdfFileWriter::stream("", text); }

class PDFReaderPageWalk : public ::testing::TestWithParam<tWalkCase> {};

// The answer stays 1 in each case, the damaged ones included: damage shortens the list but is not
// reported as a failure of getInfo.
TEST_P(PDFReaderPageWalk, ListsThePlacedImagesAndNeverFailsTheCall) {
  const tWalkCase& c = GetParam();
  int answer = 0;
  EXPECT_EQ(c.images, listedImages(onePageDocument(c.page, c.objects).bytes(1), &answer));
  EXPECT_EQ(1, answer);
}

// Only the text of the object is shared. Its number comes from its place in the list, so one page
// can hold several equal images and still tell them apart.
const std::string kImage = grayImage();

// Joined without separator, "q /Im" and "1 Do /Im2 Do Q" give "q /Im1 Do /Im2 Do Q", so 6 and 7
// are listed. For the forms containing each other, the walk enters 4, then 5, meets 4 again and
// skips it, lists 7 and returns to list 6. A form is refused only while it is on the current
// chain, which is why one form under two names gives 5 twice. Contents that cannot be decoded
// count like missing ones: no name can be ruled out.
INSTANTIATE_TEST_SUITE_P(
    Pages, PDFReaderPageWalk,
    ::testing::Values(
        tWalkCase{"no contents: every image of the resources and forms",
                  "/Resources << /XObject << /Im1 4 0 R /Fm1 5 0 R >> >>",
                  {kImage, form("/XObject << /Im2 6 0 R >>"), kImage},
                  {4, 6}},
        tWalkCase{"contents as an array of streams, joined without separator",
                  "/Contents [4 0 R 5 0 R] /Resources << /XObject << /Im1 6 0 R /Im2 7 0 R /Im3 8 0 R >> >>",
                  {content("q /Im"), content("1 Do /Im2 Do Q"), kImage, kImage, kImage},
                  {6, 7}},
        tWalkCase{"contents by reference to an array",
                  "/Contents 4 0 R /Resources << /XObject << /Im1 6 0 R /Im2 7 0 R >> >>",
                  {"[5 0 R]", content("/Im2 Do"), kImage, kImage},
                  {7}},
        tWalkCase{"an image of a form only when the page uses its name",
                  "/Contents 4 0 R /Resources << /XObject << /Fm1 5 0 R >> >>",
                  {content("/Fm1 Do /Im2 Do"), form("/XObject << /Im1 6 0 R /Im2 7 0 R >>"), kImage, kImage},
                  {7}},
        tWalkCase{"a form containing itself is walked once",
                  "/Resources << /XObject << /Fm1 4 0 R >> >>",
                  {form("/XObject << /Fm1 4 0 R /Im1 5 0 R >>"), kImage},
                  {5}},
        tWalkCase{"two forms containing each other",
                  "/Resources << /XObject << /Fm1 4 0 R >> >>",
                  {form("/XObject << /Fm2 5 0 R /Im1 6 0 R >>"), form("/XObject << /Fm1 4 0 R /Im2 7 0 R >>"), kImage,
                   kImage},
                  {7, 6}},
        tWalkCase{"one form under two names: walked along each chain",
                  "/Resources << /XObject << /Fa 4 0 R /Fb 4 0 R >> >>",
                  {form("/XObject << /Im1 5 0 R >>"), kImage},
                  {5, 5}},
        tWalkCase{"an image under two used names is listed twice",
                  "/Contents 4 0 R /Resources << /XObject << /Im1 5 0 R /Im2 5 0 R >> >>",
                  {content("/Im1 Do /Im2 Do"), kImage},
                  {5, 5}},
        tWalkCase{"an image under two names, one used",
                  "/Contents 4 0 R /Resources << /XObject << /Im1 5 0 R /Im2 5 0 R >> >>",
                  {content("/Im2 Do"), kImage},
                  {5}},
        tWalkCase{"contents that do not decode take every image",
                  "/Contents 4 0 R /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >>",
                  {PdfFileWriter::stream("/Filter /JBIG2Decode", "xx"), kImage, kImage},
                  {5, 6}},
        tWalkCase{"resources and the XObject dictionary by reference",
                  "/Resources 4 0 R",
                  {"<< /XObject 5 0 R >>", "<< /Im1 6 0 R >>", kImage},
                  {6}},
        tWalkCase{"PostScript and unknown XObjects are not images",
                  "/Resources << /XObject << /P1 4 0 R /G1 5 0 R >> >>",
                  {PdfFileWriter::stream("/Type /XObject /Subtype /PS", "%!"),
                   PdfFileWriter::stream("/Type /XObject /Subtype /Group", "")},
                  {}},
        tWalkCase{"a missing XObject ends the walk, the images before it kept",
                  "/Resources << /XObject << /Im1 4 0 R /Bad 9 0 R /Im2 5 0 R >> >>",
                  {kImage, kImage},
                  {4}},
        tWalkCase{"a damaged image dictionary ends the walk",
                  "/Resources << /XObject << /Im1 4 0 R /Im2 5 0 R /Im3 6 0 R >> >>",
                  {kImage, PdfFileWriter::stream("/Subtype /Image /ID (unended", ""), kImage},
                  {4}},
        tWalkCase{"a damaged form ends the walk",
                  "/Resources << /XObject << /Im1 4 0 R /Fm1 5 0 R /Im2 6 0 R >> >>",
                  {kImage, form("/XObject << /X (no reference) >>"), kImage},
                  {4}},
        tWalkCase{"a page without resources", "/Contents 4 0 R", {content("/Im1 Do")}, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Both pages use the same resource names for different objects, so an entry taken from the wrong
// page shows up as a wrong number or font name.
TEST(PDFReaderPageWalk, WalksOnlyThePageWithTheGivenObjectID) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /MediaBox [0 0 10 10] >>");
  // Page 3 leads to image 5 and font 7, page 4 to image 6 and font 8.
  writer.add("<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im1 5 0 R >> /Font << /F1 7 0 R >> >> >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im1 6 0 R >> /Font << /F1 8 0 R >> >> >>");
  writer.add(kImage);
  writer.add(kImage);
  writer.add("<< /Type /Font /BaseFont /First >>");
  writer.add("<< /Type /Font /BaseFont /Second >>");
  ReaderOfBytes reader(writer.bytes(1));
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  CPDFImageList images;
  // The ID names the page object itself, number 4 with generation 0, and not its position among
  // the pages.
  ASSERT_EQ(1, reader->getInfo(pdfMakeObjID(4, 0), &record, &images));
  EXPECT_EQ(std::vector<u32>{6}, numbers(images));
  EXPECT_EQ("Second", utf8(record.m_fontNames));
  // The page count covers the document even when only one of its pages is walked.
  EXPECT_EQ(2, record.m_pageCount);
  // Every page, the list's earlier count cleared first.
  ASSERT_EQ(1, reader->getInfo(0, &record, &images));
  EXPECT_EQ((std::vector<u32>{5, 6}), numbers(images));
  // Font names are joined into one text with a CR between them and none at the end.
  EXPECT_EQ("First\rSecond", utf8(record.m_fontNames));
  EXPECT_EQ(2, record.m_fontCount);
  // No list: only fonts and information.
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  EXPECT_EQ(2, record.m_fontCount);
}

// Resources are inherited as a whole dictionary from the closest ancestor that has one. Page 4 has
// none and takes those of node 3, which gives image 7 although the root offers 6 under the same
// name; page 5 has its own and keeps 6.
TEST(PDFReaderPageWalk, TakesTheResourcesAPageInheritsFromTheNearestNode) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 2 /Kids [3 0 R] /MediaBox [0 0 10 10] /Resources << /XObject << /Im1 6 0 R >> >> >>");
  // The font is written directly into the dictionary instead of being referenced, so this form of
  // entry is read here too.
  writer.add("<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R 5 0 R] "
             "/Resources << /XObject << /Im1 7 0 R >> /Font << /F1 << /BaseFont /Inherited >> >> >> >>");
  writer.add("<< /Type /Page /Parent 3 0 R >>");
  writer.add("<< /Type /Page /Parent 3 0 R /Resources << /XObject << /Im1 6 0 R >> >> >>");
  writer.add(kImage);
  writer.add(kImage);
  ReaderOfBytes reader(writer.bytes(1));
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  CPDFImageList images;
  ASSERT_EQ(1, reader->getInfo(0, &record, &images));
  EXPECT_EQ((std::vector<u32>{7, 6}), numbers(images));
  EXPECT_EQ("Inherited", utf8(record.m_fontNames));
}

TEST(PDFReaderPageWalk, AParentChainThatLoopsEndsTheWalkButNotTheCall) {
  // Object 4 names itself as its parent: the page list is built from the
  // Kids, the walk up from the page meets the loop.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>");
  // The page has no resources of its own, which forces the search upwards: from 3 to 4 and then to
  // 4 again. Without a check for nodes already met, the call would not return.
  writer.add("<< /Type /Page /Parent 4 0 R >>");
  writer.add("<< /Type /Pages /Parent 4 0 R >>");
  ReaderOfBytes reader(writer.bytes(1));
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  CPDFImageList images;
  // The loop costs the page its images only; the call still answers 1 with an empty list.
  EXPECT_EQ(1, reader->getInfo(0, &record, &images));
  EXPECT_EQ(0, images.count);
}

// ---- Fonts

TEST(PDFReaderFonts, KeepsDistinctNamesWithoutSubsetTagsAndResourceNamesForFontsWithoutBaseFont) {
  // The objects are 4 the content, 5 to 8 the fonts F1 to F4, 9 the form and 10 the form's font.
  // F1 and F2 become the same name once the tag ABCDEF+ is gone, and F3 has no BaseFont.
  const std::string bytes =
      onePageDocument(
          "/Contents 4 0 R /Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 8 0 R >> /XObject << /Fm1 9 0 R >> >>",
          {content("/Fm1 Do"), "<< /Type /Font /BaseFont /ABCDEF+Helvetica >>", "<< /Type /Font /BaseFont /Helvetica >>",
           "<< /Type /Font /Subtype /Type3 >>", "<< /Type /Font /BaseFont /Times+Roman >>",
           form("/Font << /G1 10 0 R >>"), "<< /Type /Font /BaseFont /QWERTY+Courier >>"})
          .bytes(1);
  ReaderOfBytes reader(bytes);
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  // The names come out sorted, not in the order of the walk: F3 stands before Helvetica although
  // F1 is Helvetica. Times+Roman keeps its plus sign, because a subset tag has six capital letters
  // and "Times" is five letters of mixed case.
  EXPECT_EQ("Courier\rF3\rHelvetica\rTimes+Roman", utf8(record.m_fontNames));
  // Five fonts count as four names, since the two Helvetica entries fall together.
  EXPECT_EQ(4, record.m_fontCount);
}

// A BaseFont that is a string where a name belongs stops the walk at F2. Good, found before it, is
// kept, F3 is not reached, and the call still succeeds.
TEST(PDFReaderFonts, ADamagedFontDictionaryEndsTheWalkKeepingTheFontsBefore) {
  const std::string bytes =
      onePageDocument("/Resources << /Font << /F1 4 0 R /F2 5 0 R /F3 6 0 R >> >>",
                      {"<< /BaseFont /Good >>", "<< /BaseFont (not a name) >>", "<< /BaseFont /Later >>"})
          .bytes(1);
  ReaderOfBytes reader(bytes);
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  EXPECT_EQ("Good", utf8(record.m_fontNames));
}

// The font names pdffonts lists, their subset tags removed.
std::set<std::string> pdffontsNames(const std::string& path) {
  // The error output is dropped so that a warning is not taken for a row of the table.
  std::istringstream lines(commandOutput(shellQuoted(PDFFONTS_PROGRAM) + " " + shellQuoted(path) + " 2>/dev/null"));
  std::set<std::string> names;
  std::string line;
  for (int row = 0; std::getline(lines, line); ++row) {
    // The first two rows are the column titles and the line of dashes below them.
    if (row < 2 || line.empty()) continue;
    std::string name = line.substr(0, line.find(' '));
    // A tag is six letters and a plus sign, so the plus has index 6 and the name starts at 7:
    // "ABCDEF+Helvetica" gives "Helvetica". The size check comes first, so that index 6 exists and
    // a name remains after the cut.
    if (name.size() > 7 && name[6] == '+') name = name.substr(7);
    names.insert(name);
  }
  return names;
}

TEST(PDFReaderFonts, GivesTheNamesPdffontsGivesForGhostscriptTextWithEmbeddedSubsets) {
  // A program that is not installed has an empty path, which the test of the first character
  // detects. Tests that depend on outside tools are then skipped, not failed.
  if (!*GHOSTSCRIPT_PROGRAM || !*PDFFONTS_PROGRAM) GTEST_SKIP() << "ghostscript or pdffonts is not installed";
  TestFolder folder;
  const std::string source = folder.writeFile(
      "text.ps",
      // Fonts outside the standard 14, which pdfwrite embeds as subsets.
      "%!PS\n/NimbusSans-Regular findfont 14 scalefont setfont 72 720 moveto (Sans text) show\n"
      "/NimbusRoman-Bold findfont 14 scalefont setfont 72 700 moveto (Roman text) show showpage\n"
      "/NimbusMonoPS-Regular findfont 12 scalefont setfont 72 720 moveto (Second page) show showpage\n");
  const std::string path = folder.path("text.pdf");
  int status = -1;
  // NOPAUSE and BATCH keep ghostscript from waiting for input: without them it would stop at each
  // page or stay at its prompt after the file.
  commandOutput(shellQuoted(GHOSTSCRIPT_PROGRAM) + " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dSubsetFonts=true " +
                    "-dEmbedAllFonts=true -sOutputFile=" + shellQuoted(path) + " " + shellQuoted(source) + " 2>&1",
                &status);
  ASSERT_EQ(0, status);
  const std::set<std::string> expected = pdffontsNames(path);
  // The expected names are checked before they serve as the measure. An empty or misread pdffonts
  // table would otherwise be compared with the reader's result as if it were right.
  ASSERT_EQ((std::set<std::string>{"NimbusMonoPS-Regular", "NimbusRoman-Bold", "NimbusSans-Regular"}), expected);
  // This makes sure that the file really holds a tagged name; without one, the comparison below
  // would say nothing about the removal of tags.
  ASSERT_NE(std::string::npos, TestFolder::read(path).find("+NimbusSans-Regular")) << "embedded as a subset";
  OpenedReader reader(path);
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  std::set<std::string> names;
  std::istringstream joined(utf8(record.m_fontNames));
  // Splitting at the CR undoes the joining in m_fontNames. The set drops repeats, so the count is
  // compared separately below: it would be larger if a name were listed twice.
  for (std::string name; std::getline(joined, name, '\r');) names.insert(name);
  EXPECT_EQ(expected, names);
  EXPECT_EQ(int(expected.size()), record.m_fontCount);
  // The source has two showpage operators and so makes two pages.
  EXPECT_EQ(2, record.m_pageCount);
}

// ---- Document information

// The value of pdfinfo's line "label:", its padding removed.
std::string pdfinfoValue(const std::string& output, const std::string& label) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The colon belongs to the comparison, and the match is at the start of the line, so a label
    // that is only the beginning of a longer one does not match.
    if (line.compare(0, label.size() + 1, label + ":") != 0) continue;
    // pdfinfo pads its values into a column: "Pages:" followed by blanks and "1" gives "1".
    const size_t start = line.find_first_not_of(' ', label.size() + 1);
    // A line with a label and nothing but padding gives an empty text, which can equal an empty
    // field of the record.
    return start == std::string::npos ? "" : line.substr(start);
  }
  // A label that is absent gives a text no field here holds, so a missing line is not mistaken for
  // an empty value.
  return "<none>";
}

// The Subject is a hexadecimal string that starts with the byte order mark FEFF, so it is read as
// UTF-16 in big-endian order, while the other texts are plain literal strings.
const char kInfo[] =
    "<< /Title (A title) /Author (Some One) /Subject <FEFF00DC006200650072> /Keywords (one, two) "
    "/Creator (The creator) /Producer (The producer) /CreationDate (D:20240101000000Z) >>";
// The Cn entry refers to object 4, so a document that uses these entries must place its array of
// jobs there.
const char kCatalogExtras[] =
    "/JT << /V 1.25 /A [<< /JTM (D:20200102) /C (Auditor) >>] /Cn 4 0 R >> /JavaScript 7 "
    "/URI << /Base (http://example.com/base/) >>";

TEST(PDFReaderInfo, ReadsTheInformationAndCatalogEntriesAsPdfinfoDoes) {
  // Object 4 is the array of jobs and object 5 the information dictionary, matching the references
  // in the catalog and the trailer.
  PdfFileWriter writer = onePageDocument("", {"[<< /JN (First job) /X 1 >> << /JN (Second job) >>]", kInfo});
  // The catalog is replaced under its number 1, with the entries that lead to the page tree
  // repeated; without Pages the document would have no pages.
  writer.set(1, std::string("<< /Type /Catalog /Pages 2 0 R ") + kCatalogExtras + " >>");
  TestFolder folder;
  const std::string path = folder.writeFile("info.pdf", writer.bytes(1, "/Info 5 0 R"));
  OpenedReader reader(path);
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  EXPECT_DOUBLE_EQ(1.7, record.m_pdfVersion);
  EXPECT_EQ(1, record.m_pageCount);
  EXPECT_EQ(0, record.m_encrypted);
  // The flag tells a version that was read from one that was not; in the second case
  // m_jobTicketVersion holds -1.
  EXPECT_EQ(1, record.m_jobTicketVersionGiven);
  EXPECT_DOUBLE_EQ(1.25, record.m_jobTicketVersion);
  EXPECT_EQ("D:20200102", utf8(record.m_jobTicketAuditTime));
  EXPECT_EQ("Auditor", utf8(record.m_jobTicketAuditCreator));
  // Of the two jobs in the array, the second one gives the name.
  EXPECT_EQ("Second job", utf8(record.m_jobTicketName));
  EXPECT_DOUBLE_EQ(7, record.m_javaScript);
  EXPECT_EQ("http://example.com/base/", utf8(record.m_uriBase));
  // The literal is split because b and e are hexadecimal digits: written in one piece, they would
  // be taken into the escape that begins with \x9C.
  EXPECT_EQ("\xC3\x9C" "ber", utf8(record.m_subject));
  // The skip comes only here, so the checks above run even where pdfinfo is missing.
  if (!*PDFINFO_PROGRAM) GTEST_SKIP() << "pdfinfo is not installed";
  const std::string output = commandOutput(shellQuoted(PDFINFO_PROGRAM) + " " + shellQuoted(path) + " 2>/dev/null");
  // The pairs point into the record, so it must outlive the loop and must not be filled again
  // before the loop ends.
  const std::pair<const char*, const CXString*> texts[] = {
      {"Title", &record.m_title},       {"Author", &record.m_author},     {"Subject", &record.m_subject},
      {"Keywords", &record.m_keywords}, {"Creator", &record.m_creator}, {"Producer", &record.m_producer}};
  for (const auto& [label, text] : texts) {
    EXPECT_EQ(pdfinfoValue(output, label), utf8(*text)) << label;
  }
  EXPECT_EQ(pdfinfoValue(output, "Pages"), std::to_string(record.m_pageCount));
}

TEST(PDFReaderInfo, ADocumentWithoutInfoSucceedsWithEmptyTextsAndTheRecordReset) {
  ReaderOfBytes reader(onePageDocument("").bytes(1));
  ASSERT_TRUE(reader.opened());
  // The fields are filled with values that differ from the defaults, so that a getInfo that leaves
  // a field alone when the document lacks the entry is noticed.
  CTypeSpecificRec record;
  record.m_title = "left over";
  record.m_fontNames = "Old";
  record.m_javaScript = 3;
  record.m_jobTicketVersionGiven = 1;
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  EXPECT_TRUE(record.m_title.isEmpty());
  EXPECT_TRUE(record.m_creator.isEmpty());
  EXPECT_TRUE(record.m_fontNames.isEmpty());
  EXPECT_EQ(0, record.m_fontCount);
  // A missing JavaScript or job ticket entry is shown as -1, so that a value of 0 in the document
  // remains distinguishable.
  EXPECT_DOUBLE_EQ(-1.0, record.m_javaScript);
  EXPECT_DOUBLE_EQ(-1.0, record.m_jobTicketVersion);
  EXPECT_EQ(0, record.m_jobTicketVersionGiven);
  // The page count does not depend on an information dictionary.
  EXPECT_EQ(1, record.m_pageCount);
}

// The string for Title has no closing parenthesis, so the dictionary cannot be parsed. Here the
// answer is 0, in contrast to damaged fonts and catalog entries, which only leave their own values
// out.
TEST(PDFReaderInfo, AnInformationDictionaryThatDoesNotParseFailsTheCall) {
  ReaderOfBytes reader(onePageDocument("", {"<< /Title (unended"}).bytes(1, "/Info 4 0 R"));
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  EXPECT_EQ(0, reader->getInfo(0, &record, nullptr));
}

TEST(PDFReaderInfo, TheCatalogsEntriesThatDoNotReadAreLeftOutAndTheOthersRead) {
  PdfFileWriter writer = onePageDocument("");
  // Each entry has a type other than the one expected: a dictionary for the number of JavaScript,
  // a name for the version V and a string for the array Cn. The URI entry after them is sound and
  // has to be read all the same.
  writer.set(1, "<< /Type /Catalog /Pages 2 0 R /JavaScript << /Names [] >> /JT << /V /NotANumber /Cn (x) >> "
                "/URI << /Base (http://example.org/) >> >>");
  ReaderOfBytes reader(writer.bytes(1));
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  EXPECT_DOUBLE_EQ(-1.0, record.m_javaScript);
  EXPECT_EQ(0, record.m_jobTicketVersionGiven);
  EXPECT_EQ("http://example.org/", utf8(record.m_uriBase));
}

struct tVersionCase {
  // At most nine characters, the length of the header line that is replaced; a longer text would
  // be cut off.
  const char* header;
  double version;
};

class PDFReaderVersion : public ::testing::TestWithParam<tVersionCase> {};

TEST_P(PDFReaderVersion, IsMajorPlusTheMinorAsAFraction) {
  // The header line "%PDF-1.7" LF gives way to one of the same length, so
  // that the table's offsets stay right.
  std::string header = GetParam().header;
  // "%PDF-1.4" has eight characters and gets one line feed, while "%PDF-1.10" already fills the
  // nine bytes. In both cases object 1 and all that follows keep their offsets.
  header.resize(9, '\n');
  const std::string bytes = header + onePageDocument("").bytes(1).substr(9);
  ReaderOfBytes reader(bytes);
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  EXPECT_DOUBLE_EQ(GetParam().version, record.m_pdfVersion);
}

// The version is a decimal number, so 1.10 is read as 1 + 10/100 and equals 1.1; the number of
// digits after the point is lost.
INSTANTIATE_TEST_SUITE_P(Headers, PDFReaderVersion,
                         ::testing::Values(tVersionCase{"%PDF-1.4", 1.4}, tVersionCase{"%PDF-1.10", 1.1},
                                           tVersionCase{"%PDF-2.0", 2.0}, tVersionCase{"%PDF-1.7", 1.7}));

TEST(PDFReaderInfo, AnEncryptedDocumentIsFlagged) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  TestFolder folder;
  // The information dictionary is object 4 here, since the page has no other objects.
  const std::string plain = folder.writeFile("plain.pdf", onePageDocument("", {kInfo}).bytes(1, "/Info 4 0 R"));
  const std::string path = folder.path("encrypted.pdf");
  int status = -1;
  // The two quotes pass the empty user password as an argument of its own. Without them the shell
  // would drop it and qpdf would take the next word in its place.
  commandOutput(shellQuoted(QPDF_PROGRAM) + " --encrypt '' owner 128 --use-aes=y -- " + shellQuoted(plain) + " " + shellQuoted(path),
                &status);
  // Without this stop, a failed qpdf run would show up only as a file that does not open.
  ASSERT_EQ(0, status);
  OpenedReader reader(path);
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  ASSERT_EQ(1, reader->getInfo(0, &record, nullptr));
  EXPECT_EQ(1, record.m_encrypted);
  // The strings decrypt with the empty user password.
  EXPECT_EQ("A title", utf8(record.m_title));
}

// ---- XMP packets

const char kPacket[] = "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/><?xpacket end=\"w\"?>";

// The closing > is the end marker of ASCIIHexDecode, so the result can be used directly as the
// data of such a stream.
std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  // The loop variable is unsigned, so the shift gives an index from 0 to 15 for bytes of 128 and
  // more as well. The byte 0x3C becomes "3C".
  for (unsigned char byte : bytes) hex += {digits[byte >> 4], digits[byte & 15]};
  return hex + ">";
}

struct tXMPCase {
  const char* name;
  // The entry of the catalog and that of the image vary independently, so a case can give metadata
  // to only one of them.
  std::string catalogExtra;
  std::string imageExtra;
  // Object 5 (the image is 4).
  std::string metadata;
  // Whether getMetadataXMP is expected to succeed; imageReads says the same of
  // getImageMetadataXMP.
  bool catalogReads;
  bool imageReads;
};

void PrintTo(const tXMPCase& c, std::ostream* out) { *out << c.name; }

class PDFReaderXMP : public ::testing::TestWithParam<tXMPCase> {};

TEST_P(PDFReaderXMP, ReadsTheDecodedPacketOfAnXMLMetadataStream) {
  const tXMPCase& c = GetParam();
  PdfFileWriter writer =
      onePageDocument("/Resources << /XObject << /Im1 4 0 R >> >>", {grayImage(c.imageExtra), c.metadata});
  // The catalog has to be written anew, because onePageDocument takes entries for the page but
  // none for the catalog.
  writer.set(1, "<< /Type /Catalog /Pages 2 0 R " + c.catalogExtra + " >>");
  ReaderOfBytes reader(writer.bytes(1));
  ASSERT_TRUE(reader.opened());
  CPDFStream packet;
  tPDFObjID id = 0;
  // The calls answer 1 or 0, so the expected flag converts to the answer directly.
  ASSERT_EQ(int(c.catalogReads), reader->getMetadataXMP(&packet, &id));
  if (c.catalogReads) {
    EXPECT_EQ(kPacket, streamText(packet));
    // The ID that comes back is that of the metadata stream, object 5, and not that of the catalog
    // that refers to it.
    EXPECT_EQ(pdfMakeObjID(5, 0), id);
  }
  CPDFStream imagePacket;
  // The image call takes the ID of the image, object 4, and follows the image's own Metadata
  // entry.
  ASSERT_EQ(int(c.imageReads), reader->getImageMetadataXMP(pdfMakeObjID(4, 0), &imagePacket));
  if (c.imageReads) {
    EXPECT_EQ(kPacket, streamText(imagePacket));
  }
}

const std::string kXMLStream = PdfFileWriter::stream("/Type /Metadata /Subtype /XML", kPacket);

// The Subtype decides: the encoded stream has no Type and is read, while a stream with only the
// Type is refused. The packet is compared after decoding, so the encoded case must give the same
// text as the plain one. A dictionary written directly into the catalog is refused although its
// Subtype is XML, because the entry has to be a reference.
INSTANTIATE_TEST_SUITE_P(
    Streams, PDFReaderXMP,
    ::testing::Values(
        tXMPCase{"the catalog's and an image's", "/Metadata 5 0 R", "/Metadata 5 0 R", kXMLStream, true, true},
        tXMPCase{"an encoded stream", "/Metadata 5 0 R", "",
                 PdfFileWriter::stream("/Subtype /XML /Filter /ASCIIHexDecode", hexOf(kPacket)), true, false},
        tXMPCase{"no Subtype XML", "/Metadata 5 0 R", "/Metadata 5 0 R",
                 PdfFileWriter::stream("/Type /Metadata", kPacket), false, false},
        tXMPCase{"another Subtype", "/Metadata 5 0 R", "", PdfFileWriter::stream("/Subtype /Text", kPacket), false,
                 false},
        tXMPCase{"Metadata given directly, not by reference", "/Metadata << /Subtype /XML >>", "", kXMLStream, false,
                 false},
        tXMPCase{"a reference to a missing object", "/Metadata 9 0 R", "/Metadata 9 0 R", kXMLStream, false, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- Page boxes

struct tBoxCase {
  const char* name;
  // These entries go into the page tree's node, from which the page inherits them.
  std::string treeExtra;
  std::string page;
  int applyRotation;
  // The expected answer of getMediaBox; with 0, the box and the rotation of the case are not
  // compared.
  int answer;
  CPDFRect box;
  // The rotation is counted in quarter turns, from 0 to 3, and not in degrees.
  int rotation;
};

void PrintTo(const tBoxCase& c, std::ostream* out) { *out << c.name; }

class PDFReaderMediaBox : public ::testing::TestWithParam<tBoxCase> {};

TEST_P(PDFReaderMediaBox, GivesTheVisibleBoxTurnedOrWithItsRotation) {
  const tBoxCase& c = GetParam();
  // The tree is written out here because it must be able to lack a media box altogether, while a
  // document of onePageDocument has one.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] " + c.treeExtra + " >>");
  writer.add("<< /Type /Page /Parent 2 0 R " + c.page + " >>");
  ReaderOfBytes reader(writer.bytes(1));
  ASSERT_TRUE(reader.opened());
  CPDFRect box;
  // The start value of -1 is no valid rotation, so a call that leaves the variable untouched is
  // noticed.
  int rotation = -1;
  ASSERT_EQ(c.answer, reader->getMediaBox(0, &box, c.applyRotation, &rotation));
  if (!c.answer) return;
  EXPECT_DOUBLE_EQ(c.box.m_left, box.m_left);
  EXPECT_DOUBLE_EQ(c.box.m_bottom, box.m_bottom);
  EXPECT_DOUBLE_EQ(c.box.m_right, box.m_right);
  EXPECT_DOUBLE_EQ(c.box.m_top, box.m_top);
  EXPECT_EQ(c.rotation, rotation);
  CPDFRect ignored;
  // The rotation is optional: a null pointer must not make the call fail.
  EXPECT_EQ(1, reader->getMediaBox(0, &ignored, c.applyRotation, nullptr));
}

// An applied quarter turn keeps the centre of the box and swaps its sides. The box of 200 by 100
// has its centre at (100, 50); turned, it is 100 by 200 and reaches from 100 - 50 = 50 to 150
// across and from 50 - 100 = -50 to 150 upwards. Once applied, the turn is reported as 0. Without
// applying, the box stays as written and Rotate 90 is reported as 1; Rotate -90 is the same as 270
// and gives 3.
INSTANTIATE_TEST_SUITE_P(
    Boxes, PDFReaderMediaBox,
    ::testing::Values(
        tBoxCase{"the media box", "", "/MediaBox [0 0 200 100]", 1, 1, CPDFRect(0, 0, 200, 100), 0},
        tBoxCase{"the crop box when present", "", "/MediaBox [0 0 200 100] /CropBox [10 20 110 70]", 1, 1,
                 CPDFRect(10, 20, 110, 70), 0},
        tBoxCase{"an inherited crop box", "/CropBox [5 5 50 50]", "/MediaBox [0 0 200 100]", 0, 1,
                 CPDFRect(5, 5, 50, 50), 0},
        tBoxCase{"a quarter turn applied", "", "/MediaBox [0 0 200 100] /Rotate 90", 1, 1,
                 CPDFRect(50, -50, 150, 150), 0},
        tBoxCase{"a quarter turn reported", "", "/MediaBox [0 0 200 100] /Rotate 90", 0, 1, CPDFRect(0, 0, 200, 100),
                 1},
        tBoxCase{"a half turn applied", "/Rotate 180", "/MediaBox [0 0 200 100]", 1, 1, CPDFRect(0, 0, 200, 100), 0},
        tBoxCase{"three quarter turns applied to the crop box", "", "/MediaBox [0 0 300 300] /CropBox [0 0 200 100] /Rotate 270",
                 1, 1, CPDFRect(50, -50, 150, 150), 0},
        tBoxCase{"three quarter turns reported", "", "/MediaBox [0 0 200 100] /Rotate -90", 0, 1,
                 CPDFRect(0, 0, 200, 100), 3},
        tBoxCase{"no box", "", "", 1, 0, CPDFRect(), 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PDFReaderMediaBox, AnUnknownPageIndexFails) {
  ReaderOfBytes reader(onePageDocument("").bytes(1));
  ASSERT_TRUE(reader.opened());
  CPDFRect box;
  // Page indexes start at 0, so the only page of the document has index 0 and index 1 is the first
  // one outside.
  EXPECT_EQ(1, reader->getMediaBox(0, &box, 1, nullptr));
  EXPECT_EQ(0, reader->getMediaBox(1, &box, 1, nullptr));
  int found = -1;
  EXPECT_EQ(0, reader->hasPage3DAnnotations(1, &found));
}

// ---- 3D annotations

struct t3DCase {
  const char* name;
  std::string page;
  std::vector<std::string> objects;
  // The answer tells whether the annotations could be examined, and found tells what was there; a
  // page without annotations answers 1 with found 0.
  int answer;
  int found;
};

void PrintTo(const t3DCase& c, std::ostream* out) { *out << c.name; }

class PDFReader3D : public ::testing::TestWithParam<t3DCase> {};

TEST_P(PDFReader3D, FindsAnAnnotationOfSubtype3D) {
  const t3DCase& c = GetParam();
  ReaderOfBytes reader(onePageDocument(c.page, c.objects).bytes(1));
  ASSERT_TRUE(reader.opened());
  int found = -1;
  ASSERT_EQ(c.answer, reader->hasPage3DAnnotations(0, &found));
  // When the call fails, the value of found is left unchecked.
  if (c.answer) {
    EXPECT_EQ(c.found, found);
  }
}

// The array and its annotations may each be given directly or by reference. A reference to the
// absent object 9 makes the whole call fail, so the result cannot be mistaken for a page without
// 3D content.
INSTANTIATE_TEST_SUITE_P(
    Annotations, PDFReader3D,
    ::testing::Values(t3DCase{"no annotations", "", {}, 1, 0},
                      t3DCase{"a link and a 3D annotation", "/Annots [4 0 R 5 0 R]",
                              {"<< /Type /Annot /Subtype /Link >>", "<< /Type /Annot /Subtype /3D >>"}, 1, 1},
                      t3DCase{"only links", "/Annots [4 0 R]", {"<< /Type /Annot /Subtype /Link >>"}, 1, 0},
                      t3DCase{"the array by reference", "/Annots 4 0 R", {"[5 0 R]", "<< /Subtype /3D >>"}, 1, 1},
                      t3DCase{"a direct annotation", "/Annots [<< /Subtype /3D >>]", {}, 1, 1},
                      t3DCase{"a missing annotation", "/Annots [9 0 R]", {}, 0, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- Illustrator private data

struct tIllustratorCase {
  const char* name;
  // The /Private dictionary's entries (objects 5 to 8: the metadata and
  // blocks 1 to 3).
  std::string privateDict;
  // Object 8, kept separate from the others so that a case can make the last block unreadable.
  std::string block3;
  bool reads;
  std::string data;
};

void PrintTo(const tIllustratorCase& c, std::ostream* out) { *out << c.name; }

class PDFReaderIllustrator : public ::testing::TestWithParam<tIllustratorCase> {};

TEST_P(PDFReaderIllustrator, ConcatenatesBlocksTwoToN) {
  const tIllustratorCase& c = GetParam();
  // Object 4 is the PieceInfo dictionary, 5 the metadata, and 6 to 8 the blocks "one", "two" and
  // the one the case chooses.
  const std::string bytes =
      onePageDocument("/PieceInfo 4 0 R",
                      {"<< /Illustrator << /Private << " + c.privateDict + " >> >> >>", content("the metadata"),
                       content("one"), content("two"), c.block3})
          .bytes(1);
  ReaderOfBytes reader(bytes);
  ASSERT_TRUE(reader.opened());
  // The Illustrator entry alone decides this, so the answer is 1 even in the cases whose data
  // cannot be read.
  EXPECT_EQ(1, reader->isIllustrator());
  // The pointer starts with a value that is not null and must not be followed, so the check after
  // a failed call proves that the call has cleared it.
  unsigned char** handle = reinterpret_cast<unsigned char**>(1);
  ASSERT_EQ(int(c.reads), reader->getIllustratorData(0, &handle));
  if (!c.reads) {
    EXPECT_EQ(nullptr, handle);
    return;
  }
  ASSERT_NE(nullptr, handle);
  // A handle points to the pointer to the data, hence the double step. The data carries no
  // terminator to rely on, so its length is taken from the handle.
  EXPECT_EQ(c.data, std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle)));
  // The caller owns the handle after a successful call and has to dispose of it.
  ommDisposeHdl(handle);
}

// The blank at the end lets a case append its NumBlock entry.
const char kBlocks[] = "/AIMetaData 5 0 R /AIPrivateData1 6 0 R /AIPrivateData2 7 0 R /AIPrivateData3 8 0 R ";

// NumBlock is the number of the last block: with 3, blocks 2 and 3 give "two" + "three", and with
// 2 the third is ignored though present. With 1 there is nothing from block 2 on, and the call
// fails instead of giving an empty handle. With 4, the missing fourth block fails the call, as
// does a block that cannot be decoded; the blocks read before it are not handed out.
INSTANTIATE_TEST_SUITE_P(
    Blocks, PDFReaderIllustrator,
    ::testing::Values(
        tIllustratorCase{"three blocks", std::string(kBlocks) + "/NumBlock 3", content("three"), true, "twothree"},
        tIllustratorCase{"two blocks", std::string(kBlocks) + "/NumBlock 2", content("three"), true, "two"},
        tIllustratorCase{"one block", std::string(kBlocks) + "/NumBlock 1", content("three"), false, ""},
        tIllustratorCase{"no block count", kBlocks, content("three"), false, ""},
        tIllustratorCase{"a missing block", std::string(kBlocks) + "/NumBlock 4", content("three"), false, ""},
        tIllustratorCase{"a block that does not read", std::string(kBlocks) + "/NumBlock 3",
                         PdfFileWriter::stream("/Filter /JBIG2Decode", "xx"), false, ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PDFReaderIllustrator, ReadsThePrivateDictionaryByReferenceAndItsMetadata) {
  // Here PieceInfo is direct and Private is a reference, the reverse of the cases above, so both
  // ways of writing the dictionaries are covered.
  const std::string bytes = onePageDocument("/PieceInfo << /Illustrator << /Private 4 0 R >> >>",
                                            {"<< /AIMetaData 5 0 R /NumBlock 2 /AIPrivateData2 6 0 R >>",
                                             content("meta"), content("block")})
                                .bytes(1);
  ReaderOfBytes reader(bytes);
  ASSERT_TRUE(reader.opened());
  CPDFStream metadata;
  ASSERT_EQ(1, reader->getAIMetadata(0, &metadata));
  EXPECT_EQ("meta", streamText(metadata));
  unsigned char** handle = nullptr;
  ASSERT_EQ(1, reader->getIllustratorData(0, &handle));
  EXPECT_EQ("block", std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle)));
  ommDisposeHdl(handle);
  IPixmap* pixmap = reinterpret_cast<IPixmap*>(1);
  // No thumbnail is given even for a page with Illustrator data; the pointer must come back as
  // null.
  EXPECT_EQ(0, reader->getAIThumbnail(0, &pixmap));
  EXPECT_EQ(nullptr, pixmap);
}

TEST(PDFReaderIllustrator, APageWithoutPieceInfoIsNoIllustratorPage) {
  // PieceInfo can hold the data of other applications, so its presence alone must not make the
  // page an Illustrator page.
  ReaderOfBytes reader(onePageDocument("/PieceInfo << /Other << /Private << >> >> >>").bytes(1));
  ASSERT_TRUE(reader.opened());
  EXPECT_EQ(0, reader->isIllustrator());
  CPDFStream metadata;
  EXPECT_EQ(0, reader->getAIMetadata(0, &metadata));
  unsigned char** handle = nullptr;
  EXPECT_EQ(0, reader->getIllustratorData(0, &handle));
}

// ---- Images and their samples

TEST(PDFReaderImages, ReadsTheImageAndItsSoftMaskSamples) {
  // The image is object 4 and its soft mask object 5. The image's two RGB pixels are written in
  // hexadecimal and the mask's two gray samples as raw bytes, so the two streams need different
  // decoding.
  const std::string bytes = onePageDocument(
                                "/Resources << /XObject << /Im1 4 0 R >> >>",
                                {PdfFileWriter::stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 "
                                                       "/BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 5 0 R "
                                                       "/Filter /ASCIIHexDecode",
                                                       "FF000000FF00>"),
                                 PdfFileWriter::stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 "
                                                       "/BitsPerComponent 8 /ColorSpace /DeviceGray",
                                                       "\x10\x20")})
                                .bytes(1);
  ReaderOfBytes reader(bytes);
  ASSERT_TRUE(reader.opened());
  CPDFImageRef image;
  ASSERT_EQ(1, reader->getImage(pdfMakeObjID(4, 0), image.get()));
  EXPECT_EQ(2u, image->m_width);
  EXPECT_EQ(u32(kPDFColorRGB), image->m_colorKind);
  // The mask has to be there before its samples are requested below.
  ASSERT_NE(nullptr, image->getSoftMask());
  CPDFStream samples, maskSamples;
  ASSERT_EQ(1, reader->getImageDataStreams(*image.get(), &samples, &maskSamples));
  // Six bytes for two pixels of three components. The length is given because the samples contain
  // zero bytes, at which a plain literal would end.
  EXPECT_EQ(std::string("\xFF\x00\x00\x00\xFF\x00", 6), streamText(samples));
  EXPECT_EQ("\x10\x20", streamText(maskSamples));
  // A dictionary the reader cannot take fails.
  CPDFImageRef notAnImage;
  // Object 3 is the page: it exists and is a dictionary, but not that of an image.
  EXPECT_EQ(0, reader->getImage(pdfMakeObjID(3, 0), notAnImage.get()));
}

TEST(PDFReaderImages, ListsAndDecodesTheImageOfAnImg2pdfPage) {
  if (!*IMG2PDF_PROGRAM || !*CONVERT_PROGRAM) GTEST_SKIP() << "img2pdf or ImageMagick is not installed";
  TestFolder folder;
  const std::string picture = folder.path("picture.jpg");
  const std::string path = folder.path("picture.pdf");
  int status = -1;
  // A picture of known size is made first, so that width, height and the number of samples can be
  // checked exactly.
  commandOutput(shellQuoted(CONVERT_PROGRAM) + " -size 24x16 gradient:red-blue " + shellQuoted(picture) + " 2>&1", &status);
  ASSERT_EQ(0, status);
  // img2pdf puts the JPEG data into the document as it is, so the reader has to decode JPEG to
  // deliver samples.
  commandOutput(shellQuoted(IMG2PDF_PROGRAM) + " -o " + shellQuoted(path) + " " + shellQuoted(picture) + " 2>&1", &status);
  ASSERT_EQ(0, status);
  OpenedReader reader(path);
  ASSERT_TRUE(reader.opened());
  CTypeSpecificRec record;
  CPDFImageList images;
  ASSERT_EQ(1, reader->getInfo(0, &record, &images));
  // An ASSERT, because the ID is read from the first entry just below.
  ASSERT_EQ(1, images.count);
  unsigned long long id = 0;
  images.get(0, &id);
  CPDFImageRef image;
  ASSERT_EQ(1, reader->getImage(id, image.get()));
  EXPECT_EQ(24u, image->m_width);
  EXPECT_EQ(16u, image->m_height);
  CPDFStream samples, mask;
  ASSERT_EQ(1, reader->getImageDataStreams(*image.get(), &samples, &mask));
  // 24 by 16 pixels with three components of one byte each are 1152 bytes, the decoded size and
  // not that of the JPEG data.
  EXPECT_EQ(24u * 16u * 3u, samples.getSize());
}

TEST(PDFReaderImages, PixmapsOfImagesAndThumbnailsButNoneRendered) {
  // The thumbnail refers to the same image object that getPixmap reads, so one image serves both
  // ways to a pixmap.
  const std::string bytes = onePageDocument("/Thumb 4 0 R", {grayImage()}).bytes(1);
  ReaderOfBytes reader(bytes);
  ASSERT_TRUE(reader.opened());
  IPixmap* pixmap = nullptr;
  unsigned depth = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, reader->getPixmap(pdfMakeObjID(4, 0), &pixmap));
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&depth, &width, &height));
  EXPECT_EQ(8u, depth);
  // The caller holds a reference to each pixmap it receives and releases it. The pointer is then
  // cleared, so that the old address cannot pass for the next result.
  pixmap->Release();
  pixmap = nullptr;
  ASSERT_EQ(kcomSuccess, reader->getThumbnail(0, &pixmap));
  unsigned char ink = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, 1, 1, 1, &ink));
  EXPECT_EQ(0x7F, ink);
  pixmap->Release();
  // A value other than null shows that the call clears the pointer itself when it has no pixmap to
  // give.
  pixmap = reinterpret_cast<IPixmap*>(1);
  EXPECT_EQ(0, reader->getPixmapFromAcrobat(0, 10, 10, 0, &pixmap));
  EXPECT_EQ(nullptr, pixmap);
}

TEST(PDFReaderImages, EveryOperationFailsBeforeTheDocumentIsOpen) {
  // No document is opened on this reader. It is created with new and given up through
  // ExternalRelease at the end, not with delete.
  CPDFReader* reader = new CPDFReader;
  CTypeSpecificRec record;
  CPDFImageList images;
  CPDFImageRef image;
  CPDFStream stream;
  CPDFRect box;
  unsigned char** handle = nullptr;
  int found = 0;
  EXPECT_EQ(0, reader->getInfo(0, &record, &images));
  EXPECT_EQ(0, reader->getImage(pdfMakeObjID(1, 0), image.get()));
  // The same stream can stand for both results, since the call has to fail before it delivers
  // samples.
  EXPECT_EQ(0, reader->getImageDataStreams(*image.get(), &stream, &stream));
  EXPECT_EQ(0, reader->getMetadataXMP(&stream, nullptr));
  EXPECT_EQ(0, reader->getImageMetadataXMP(pdfMakeObjID(1, 0), &stream));
  EXPECT_EQ(0, reader->getMediaBox(0, &box, 1, nullptr));
  EXPECT_EQ(0, reader->hasPage3DAnnotations(0, &found));
  EXPECT_EQ(0, reader->isIllustrator());
  EXPECT_EQ(0, reader->getIllustratorData(0, &handle));
  EXPECT_EQ(0, reader->getAIMetadata(0, &stream));
  EXPECT_EQ(0, reader->appendMetadataObject(0, nullptr));
  IPixmap* pixmap = reinterpret_cast<IPixmap*>(1);
  // The pixmap calls report through kcom codes, so the expected value is kcomFailure where the
  // other calls answer 0.
  EXPECT_EQ(kcomFailure, reader->getPixmap(pdfMakeObjID(1, 0), &pixmap));
  EXPECT_EQ(nullptr, pixmap);
  // The pointer is set again because the call before has cleared it; otherwise the second check
  // would pass without getThumbnail doing anything.
  pixmap = reinterpret_cast<IPixmap*>(1);
  EXPECT_EQ(kcomFailure, reader->getThumbnail(0, &pixmap));
  EXPECT_EQ(nullptr, pixmap);
  reader->ExternalRelease();
}

// ---- Threads

// What one pass over the document gives: the listed images, the font
// names, and each image's width and XMP packet.
std::string onePass(CPDFReader* reader) {
  // The record, the list, the image and the packet are local to the pass, so threads that run it
  // at the same time share only the reader.
  CTypeSpecificRec record;
  CPDFImageList images;
  const int info = reader->getInfo(0, &record, &images);
  std::string answer = std::to_string(info) + utf8(record.m_fontNames) + ";";
  for (int i = 0; i < images.count; ++i) {
    unsigned long long id = 0;
    images.get(i, &id);
    CPDFImageRef image;
    CPDFStream packet;
    // The answers of the calls become part of the text instead of being checked here, so a call
    // that fails in one thread makes that thread's text differ.
    const int read = reader->getImage(id, image.get());
    const int xmp = reader->getImageMetadataXMP(id, &packet);
    // An image object 4 that is one sample wide and has its packet read gives "4:1,1,1," followed
    // by the packet and a semicolon.
    answer += std::to_string(pdfObjectNumber(id)) + ":" + std::to_string(read) + "," + std::to_string(image->m_width) +
              "," + std::to_string(xmp) + "," + streamText(packet) + ";";
  }
  return answer;
}

TEST(PDFReaderThreads, EightThreadsGetTheAnswersOfOne) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  constexpr int kPages = 6;
  // Each page takes three consecutive objects, the page, its image and its content, so the pages
  // are 3, 6, 9 and so on up to 18.
  for (int page = 0; page < kPages; ++page) kids += std::to_string(3 + 3 * page) + " 0 R ";
  writer.add("<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [" + kids + "] /MediaBox [0 0 10 10] >>");
  for (int page = 0; page < kPages; ++page) {
    // The objects have to be added in just this order, since their numbers come from the order of
    // adding: first is the page, first + 1 the image and first + 2 the content.
    const int first = 3 + 3 * page;
    writer.add("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(first + 2) +
               " 0 R /Resources << /XObject << /Im1 " + std::to_string(first + 1) + " 0 R >> /Font << /F1 << /BaseFont /Font" +
               std::to_string(page) + " >> >> >> >>");
    // The widths run from 1 to 6, so a mix-up of images between threads changes the text. The
    // images share one metadata stream, number 3 + 3 * 6 = 21, which is added after the last page.
    writer.add(PdfFileWriter::stream("/Subtype /Image /Width " + std::to_string(page + 1) +
                                         " /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Metadata " +
                                         std::to_string(3 + 3 * kPages) + " 0 R",
                                     std::string(page + 1, 'x')));
    writer.add(content("q /Im1 Do Q"));
  }
  writer.add(kXMLStream);
  ReaderOfBytes reader(writer.bytes(1));
  ASSERT_TRUE(reader.opened());
  // The pass of a single thread is the measure; it runs before the threads start.
  const std::string expected = onePass(reader.get());
  // The font of the last page must be in the text, which shows that the measure is a full walk and
  // not a failure that the threads would merely repeat.
  ASSERT_NE(std::string::npos, expected.find("Font5")) << expected;
  // The size is fixed before the threads start, and each thread writes only its own element, so no
  // lock is needed.
  std::vector<std::string> answers(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < answers.size(); ++t) {
    // The index is captured by value: the loop changes t while the threads run. The other
    // variables are captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        const std::string answer = onePass(reader.get());
        if (answer != expected) {
          // The first text that differs is kept and the thread stops, so that the comparison at
          // the end can show what it read.
          answers[t] = answer;
          return;
        }
      }
      // Reached only when all twenty rounds gave the expected text; a thread that did not get here
      // leaves a different answer.
      answers[t] = expected;
    });
  }
  // The answers may be read only after the threads have ended, and a thread object that is still
  // joinable when destroyed would terminate the program.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& answer : answers) EXPECT_EQ(expected, answer);
}

}  // namespace
