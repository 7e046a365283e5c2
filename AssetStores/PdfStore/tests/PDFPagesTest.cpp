// The document reader's page list and inheritable page attributes, over
// page trees the tests' writer lays out: flat, deep, Kids by reference,
// Kids naming free or missing objects, leaves of any Type, trees that loop
// or nest too deep; the counts and boxes are checked against pdfinfo.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "PdfFileWriter.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "uerErrors.h"

namespace {

// The arguments go to the shell as they stand, so a caller has to put single quotes round a path
// itself. Error output is dropped, which means a document pdfinfo rejects shows up only as missing
// labels in the returned text.
std::string pdfinfo(const std::string& arguments) {
  return commandOutput(std::string("'") + PDFINFO_PROGRAM + "' " + arguments + " 2>/dev/null");
}

// The number pdfinfo gives in its line beginning with `label`; -1 without.
int pdfinfoPages(const std::string& path) {
  const std::string output = pdfinfo("'" + path + "'");
  const size_t at = output.find("Pages:");
  // The 6 is the length of "Pages:"; stoi then skips the padding before the number. The -1 can
  // never equal a real page count, so missing output fails the comparison.
  return at == std::string::npos ? -1 : std::stoi(output.substr(at + 6));
}

// The object numbers of the page list.
std::vector<u32> pageNumbers(CPDFDoc* doc) {
  std::vector<u32> numbers;
  unsigned count = 0;
  // Neither call's return value is looked at. Count and id start at 0 so that they hold a defined
  // value even if a call leaves them unset.
  doc->getNumPages(&count);
  for (unsigned i = 0; i < count; ++i) {
    tPDFObjID id = 0;
    doc->getIndPageID(i, &id);
    // Only the object number is kept, so the lists in the cases can be written as plain numbers
    // such as {3, 4, 5}.
    numbers.push_back(pdfObjectNumber(id));
  }
  return numbers;
}

// The cases fill this struct by position, so a member added or moved here has to be added or moved
// in every case below.
struct tPageTreeCase {
  const char* name;
  // Bodies of objects 3 and up; object 1 is the catalog, 2 the tree root
  // with Kids `rootKids`.
  const char* rootKids;
  // The position decides the number: the first body becomes object 3. In KidsByReference the
  // second body is the array, hence the root's Kids is "4 0 R".
  std::vector<std::string> objects;
  // These are object numbers, not indices into `objects`.
  std::vector<int> freeObjects;
  bool opens;
  // The expected list in document order; its size is also written as the root's /Count. It stays
  // empty for documents that must not open.
  std::vector<u32> pages;
};

// The parent is the root even where a page hangs under a middle node. In Deep, pages 4 and 5 are
// kids of node 3 and must still be listed, so the list follows Kids.
const char* const kPage = "<< /Type /Page /Parent 2 0 R >>";

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failure messages then show the case name instead of raw bytes.
void PrintTo(const tPageTreeCase& c, std::ostream* out) { *out << c.name; }

class PDFPageTree : public ::testing::TestWithParam<tPageTreeCase> {};

TEST_P(PDFPageTree, ListsThePagesInDocumentOrder) {
  const tPageTreeCase& c = GetParam();
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /MediaBox [0 0 612 792] /Count " + std::to_string(c.pages.size()) + " /Kids " +
             c.rootKids + " >>");
  for (const std::string& body : c.objects) writer.add(body);
  // Objects are freed only after all of them are added, so the later ones keep their numbers: in
  // FreeKidSkipped object 4 goes and the last page is still 5.
  for (int number : c.freeObjects) writer.makeFree(number);
  TestFolder folder;
  const std::string path = folder.writeFile("tree.pdf", writer.bytes(1));

  OpenedPdf doc(path);
  ASSERT_EQ(c.opens, doc.opened());
  // A refused document has no page list to compare.
  if (!c.opens) return;
  EXPECT_EQ(c.pages, pageNumbers(doc.get()));
  // pdfinfo refuses a document of no pages.
  if (*PDFINFO_PROGRAM && !c.pages.empty()) {
    EXPECT_EQ(int(c.pages.size()), pdfinfoPages(path));
  }
}

// A kid that is free or beyond the table is skipped, but one that is no reference at all refuses
// the whole document. A node without Kids counts as a page whatever its Type. An object met twice
// is refused, whether it loops or not: KidNamedTwice has no cycle, while in
// KidsNamingTheirAncestor the walk goes 2, 3, 4 and then back to 2. The lambda turns each name
// into a test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Trees, PDFPageTree,
    ::testing::Values(
        tPageTreeCase{"Flat", "[3 0 R 4 0 R 5 0 R]", {kPage, kPage, kPage}, {}, true, {3, 4, 5}},
        tPageTreeCase{"Deep",
                      "[3 0 R 6 0 R]",
                      {"<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] >>", kPage, kPage, kPage},
                      {},
                      true,
                      {4, 5, 6}},
        tPageTreeCase{"KidsByReference", "4 0 R", {kPage, "[3 0 R 5 0 R]", kPage}, {}, true, {3, 5}},
        tPageTreeCase{"KidsArrayOfAMiddleNodeByReference",
                      "[3 0 R]",
                      {"<< /Type /Pages /Kids 4 0 R >>", "[5 0 R 6 0 R]", kPage, kPage},
                      {},
                      true,
                      {5, 6}},
        tPageTreeCase{"FreeKidSkipped", "[3 0 R 4 0 R 5 0 R]", {kPage, kPage, kPage}, {4}, true, {3, 5}},
        tPageTreeCase{"KidBeyondTheTableSkipped", "[3 0 R 99 0 R 4 0 R]", {kPage, kPage}, {}, true, {3, 4}},
        tPageTreeCase{"LeafOfAnyType", "[3 0 R 4 0 R]", {"<< /Type /Pages >>", "<< >>"}, {}, true, {3, 4}},
        tPageTreeCase{"EmptyTree", "[]", {}, {}, true, {}},
        tPageTreeCase{"KidThatIsNoReference", "[3 0 R (page)]", {kPage}, {}, false, {}},
        tPageTreeCase{"KidsNamingTheirAncestor", "[3 0 R]", {"<< /Kids [4 0 R 2 0 R] >>", kPage}, {}, false, {}},
        tPageTreeCase{"KidNamedTwice", "[3 0 R 3 0 R]", {kPage}, {}, false, {}},
        tPageTreeCase{"KidsNamingThemselves", "[3 0 R]", {"<< /Kids [3 0 R] >>"}, {}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A chain of `levels` nodes under the root, each the only kid of the one
// before; the last holds one page.
std::string chainFile(int levels) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /MediaBox [0 0 10 10] /Kids [3 0 R] >>");
  // Node i is object 3 + i and names object 4 + i. The last one, object levels + 2, therefore
  // names object levels + 3, which is the page added next.
  for (int i = 0; i < levels; ++i) writer.add("<< /Kids [" + std::to_string(4 + i) + " 0 R] >>");
  writer.add(kPage);
  return writer.bytes(1);
}

TEST(PDFPageTreeDepth, TreesDeeperThanTheBoundAreRefused) {
  TestFolder folder;
  // The root, the chain and the page: 126 levels of nodes open, 200 do not.
  OpenedPdf shallow(folder.writeFile("shallow.pdf", chainFile(125)));
  ASSERT_TRUE(shallow.opened());
  // With 125 chain nodes taking objects 3 to 127, the page is object 128.
  EXPECT_EQ(std::vector<u32>{3 + 125}, pageNumbers(shallow.get()));
  // The two depths only bracket the bound; this test does not fix its exact value.
  OpenedPdf deep(folder.writeFile("deep.pdf", chainFile(200)));
  EXPECT_FALSE(deep.opened());
}

// Unlike EmptyTree, whose root exists but has no kids and which opens with zero pages, a catalog
// that names no tree at all is refused.
TEST(PDFPageTreeDepth, ACatalogWithoutPagesIsRefused) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog >>");
  TestFolder folder;
  OpenedPdf doc(folder.writeFile("nopages.pdf", writer.bytes(1)));
  EXPECT_FALSE(doc.opened());
}

// The three entry strings are pasted into the dictionaries unchanged, and an empty one leaves the
// attribute out at that level. When `succeeds` is false, the expected values after it are not
// read.
struct tInheritCase {
  const char* name;
  const char* root;    // entries of the tree root
  const char* middle;  // entries of the node between root and page
  const char* page;    // entries of the page
  bool succeeds;
  CPDFRect mediaBox;
  bool cropGiven;
  CPDFRect cropBox;
  // Counted in quarter turns, from 0 to 3, not in degrees.
  int rotate;
  double userUnit;
};

// The four numbers after `label` in pdfinfo's output equal `box`.
void expectBox(const std::string& output, const char* label, const CPDFRect& box) {
  const size_t at = output.find(label);
  ASSERT_NE(std::string::npos, at) << output;
  double left = 0, bottom = 0, right = 0, top = 0;
  // The scan starts just past the label and skips the padding. Fewer than four numbers is fatal,
  // but ASSERT leaves only this function, so the calling test goes on.
  ASSERT_EQ(4, std::sscanf(output.c_str() + at + std::strlen(label), "%lf %lf %lf %lf", &left, &bottom, &right, &top));
  // pdfinfo prints two decimals.
  EXPECT_NEAR(box.m_left, left, 0.005) << label;
  EXPECT_NEAR(box.m_bottom, bottom, 0.005) << label;
  EXPECT_NEAR(box.m_right, right, 0.005) << label;
  EXPECT_NEAR(box.m_top, top, 0.005) << label;
}

void PrintTo(const tInheritCase& c, std::ostream* out) { *out << c.name; }

class PDFInheritableInfo : public ::testing::TestWithParam<tInheritCase> {};

// The page is object 4, reached from root 2 through middle node 3, and the Parent entries lead
// back the same way.
std::string inheritFile(const tInheritCase& c) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add(std::string("<< /Type /Pages /Count 1 /Kids [3 0 R] ") + c.root + " >>");
  writer.add(std::string("<< /Type /Pages /Count 1 /Parent 2 0 R /Kids [4 0 R] ") + c.middle + " >>");
  writer.add(std::string("<< /Type /Page /Parent 3 0 R ") + c.page + " >>");
  // Object 5 is in every file, but only BoxByReference names it. Its four different numbers would
  // reveal swapped coordinates.
  writer.add("[1 2 3 4]");
  return writer.bytes(1);
}

TEST_P(PDFInheritableInfo, TakesEachAttributeFromTheNearestNode) {
  const tInheritCase& c = GetParam();
  TestFolder folder;
  const std::string path = folder.writeFile("inherit.pdf", inheritFile(c));
  OpenedPdf doc(path);
  ASSERT_TRUE(doc.opened());
  tPDFObjID page = 0;
  ASSERT_TRUE(doc->getIndPageID(0, &page));
  CPDFInheritableInfo info;
  // Success is a return value of exactly 1. After an expected failure the contents of `info` are
  // not examined.
  ASSERT_EQ(c.succeeds, doc->getInheritableInfo(page, &info) == 1);
  if (!c.succeeds) return;
  EXPECT_TRUE(info.m_mediaBoxGiven);
  // Exact comparison works because the values used, 595.5 included, have exact binary forms.
  EXPECT_EQ(c.mediaBox.m_left, info.m_mediaBox.m_left);
  EXPECT_EQ(c.mediaBox.m_bottom, info.m_mediaBox.m_bottom);
  EXPECT_EQ(c.mediaBox.m_right, info.m_mediaBox.m_right);
  EXPECT_EQ(c.mediaBox.m_top, info.m_mediaBox.m_top);
  EXPECT_EQ(c.cropGiven, info.m_cropBoxGiven);
  if (c.cropGiven) {
    // Left and top are enough to tell the boxes apart: CropBoxFromTheMiddle expects 10 and 400,
    // where the root's box would give 0 and 10.
    EXPECT_EQ(c.cropBox.m_left, info.m_cropBox.m_left);
    EXPECT_EQ(c.cropBox.m_top, info.m_cropBox.m_top);
  }
  EXPECT_EQ(c.rotate, info.m_rotate);
  EXPECT_DOUBLE_EQ(c.userUnit, info.m_userUnit);
  if (!*PDFINFO_PROGRAM) return;
  // pdfinfo's boxes: the media box, and the crop box (the media box when
  // none is given).
  const std::string output = pdfinfo("-box '" + path + "'");
  // From here on pdfinfo is held against the expected values of the case, not against `info`, so
  // both readers have to agree with the same table.
  const CPDFRect& crop = c.cropGiven ? c.cropBox : c.mediaBox;
  expectBox(output, "MediaBox:", c.mediaBox);
  expectBox(output, "CropBox:", crop);
  const size_t rotation = output.find("Page rot:");
  ASSERT_NE(std::string::npos, rotation) << output;
  // Quarter turns become degrees again: RotateMinus90 expects 3, so pdfinfo has to print 270.
  EXPECT_EQ(c.rotate * 90, std::stoi(output.substr(rotation + 9)));
}

// The arguments are in the order of a PDF box array: left, bottom, right, top.
const CPDFRect kLetter(0, 0, 612, 792);
const CPDFRect kA4(0, 0, 595.5, 842);

// Rotations are reduced to one full turn: -90 gives 270, so 3, and 450 gives 90, so 1. A bad value
// fails only where it is the nearest: 45 on the page fails, while 45 at the root is never reached
// once the page has its own 90. The broken media boxes follow the same rule. UserUnit counts only
// on the page itself and is otherwise 1.0.
INSTANTIATE_TEST_SUITE_P(
    Attributes, PDFInheritableInfo,
    ::testing::Values(
        tInheritCase{"FromTheRoot", "/MediaBox [0 0 612 792]", "", "", true, kLetter, false, {}, 0, 1.0},
        tInheritCase{"NearestMediaBoxWins", "/MediaBox [0 0 612 792]", "/MediaBox [0 0 595.5 842]", "", true, kA4,
                     false, {}, 0, 1.0},
        tInheritCase{"OnThePage", "/MediaBox [0 0 612 792]", "", "/MediaBox [0 0 595.5 842]", true, kA4, false, {}, 0,
                     1.0},
        tInheritCase{"BoxByReference", "", "/MediaBox 5 0 R", "", true, CPDFRect(1, 2, 3, 4), false, {}, 0, 1.0},
        tInheritCase{"CropBoxFromTheMiddle", "/MediaBox [0 0 612 792] /CropBox [0 0 10 10]",
                     "/CropBox [10 20 300 400]", "", true, kLetter, true, CPDFRect(10, 20, 300, 400), 0, 1.0},
        tInheritCase{"Rotate90", "/MediaBox [0 0 612 792]", "", "/Rotate 90", true, kLetter, false, {}, 1, 1.0},
        tInheritCase{"Rotate180FromTheRoot", "/MediaBox [0 0 612 792] /Rotate 180", "", "", true, kLetter, false, {},
                     2, 1.0},
        tInheritCase{"Rotate270", "/MediaBox [0 0 612 792]", "/Rotate 270", "", true, kLetter, false, {}, 3, 1.0},
        tInheritCase{"RotateMinus90", "/MediaBox [0 0 612 792]", "", "/Rotate -90", true, kLetter, false, {}, 3, 1.0},
        tInheritCase{"Rotate450", "/MediaBox [0 0 612 792]", "", "/Rotate 450", true, kLetter, false, {}, 1, 1.0},
        tInheritCase{"NearestRotateWins", "/MediaBox [0 0 612 792] /Rotate 90", "/Rotate 180", "", true, kLetter,
                     false, {}, 2, 1.0},
        tInheritCase{"Rotate45Fails", "/MediaBox [0 0 612 792]", "", "/Rotate 45", false, {}, false, {}, 0, 1.0},
        tInheritCase{"UserUnitOfThePage", "/MediaBox [0 0 612 792]", "", "/UserUnit 2.5", true, kLetter, false, {}, 0,
                     2.5},
        tInheritCase{"UserUnitIsNotInherited", "/MediaBox [0 0 612 792] /UserUnit 3", "/UserUnit 2", "", true, kLetter,
                     false, {}, 0, 1.0},
        tInheritCase{"UnneededRotateOfAnAncestorIsNotRead", "/MediaBox [0 0 612 792] /Rotate 45", "",
                     "/Rotate 90", true, kLetter, false, {}, 1, 1.0},
        tInheritCase{"UnneededBrokenBoxOfAnAncestorIsNotRead", "/MediaBox [0 0 (x) 1]", "/MediaBox [0 0 612 792]",
                     "", true, kLetter, false, {}, 0, 1.0},
        tInheritCase{"BrokenNearestMediaBoxFails", "/MediaBox [0 0 612 792]", "/MediaBox [0 0 (x) 1]", "", false, {},
                     false, {}, 0, 1.0},
        tInheritCase{"NoMediaBoxAnywhereFails", "/CropBox [0 0 1 1]", "/Rotate 90", "", false, {}, false, {}, 0,
                     1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PDFInheritableInfoChain, PagesOfOneParentReadTheSameAttributesAgain) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 2 /MediaBox [0 0 612 792] /Rotate 180 /Kids [3 0 R 4 0 R] >>");
  writer.add("<< /Type /Page /Parent 2 0 R /CropBox [1 2 3 4] >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Rotate 270 >>");
  TestFolder folder;
  OpenedPdf doc(folder.writeFile("siblings.pdf", writer.bytes(1)));
  ASSERT_TRUE(doc.opened());
  // The second round repeats both reads on the same open document and must give the same answers.
  for (int round = 0; round < 2; ++round) {
    // Fresh objects each round, because attributes already marked as given are kept and would hide
    // what the second read finds.
    CPDFInheritableInfo first, second;
    ASSERT_TRUE(doc->getInheritableInfo(pdfMakeObjID(3, 0), &first));
    ASSERT_TRUE(doc->getInheritableInfo(pdfMakeObjID(4, 0), &second));
    EXPECT_EQ(2, first.m_rotate);
    EXPECT_TRUE(first.m_cropBoxGiven);
    // Page 4's own 270 wins over the root's 180, and the crop box of its sibling must not show up
    // here.
    EXPECT_EQ(3, second.m_rotate);
    EXPECT_FALSE(second.m_cropBoxGiven);
    EXPECT_EQ(792, second.m_mediaBox.m_top);
  }
  // Attributes the caller knows already are kept.
  CPDFInheritableInfo known;
  // The flag and the value go together. The file says 270, which would be 3, yet the 1 set here
  // has to survive.
  known.m_rotateGiven = true;
  known.m_rotate = 1;
  ASSERT_TRUE(doc->getInheritableInfo(pdfMakeObjID(4, 0), &known));
  EXPECT_EQ(1, known.m_rotate);
}

TEST(PDFInheritableInfoChain, AParentChainThatLoopsFails) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  // The root names its own kid as parent, so climbing goes 3, 2, 3 and so on. No node has a
  // MediaBox that could complete the lookup early.
  writer.add("<< /Type /Pages /Kids [3 0 R] /Parent 3 0 R >>");
  writer.add("<< /Type /Page /Parent 2 0 R >>");
  TestFolder folder;
  OpenedPdf doc(folder.writeFile("loop.pdf", writer.bytes(1)));
  // Opening succeeds because the page list goes down through Kids, where 2 leads to 3 and ends;
  // only the climb through Parent meets the loop.
  ASSERT_TRUE(doc.opened());
  CPDFInheritableInfo info;
  EXPECT_EQ(0, doc->getInheritableInfo(pdfMakeObjID(3, 0), &info));
}

}  // namespace
