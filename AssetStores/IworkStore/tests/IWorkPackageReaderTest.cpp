// The iWork package reader over packages the tests write: folder bundles
// read through the built POSIX file store, ZIP packages through the built
// ZIP store's archive interface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "APXLInfo.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IWorkPackageReader.h"
#include "IWorkProperties.h"
#include "IWorkTestSupport.h"

namespace iwork_reader_test {
namespace {

using iwork_test::image;
using iwork_test::keynoteXml;
using iwork_test::movie;
using iwork_test::numbersXml;
using iwork_test::pagesXml;
using iwork_test::paragraphs;
using iwork_test::slide;
using iwork_test::tAccessRef;

std::string utf8(const CXString& text) { return text.getUTF8String(); }

// Empty entries are kept, since an entry's position in these lists is its page.
std::vector<std::string> utf8(const std::vector<CXString>& list) {
  std::vector<std::string> texts;
  for (const CXString& text : list) texts.push_back(text.getUTF8String());
  return texts;
}

// Writes XML into a package and passes it to the reader together with the ZIP archive interface
// from the base fixture. The reader's functions answer 1 for success and 0 for failure, and the
// helpers check that answer, so a test can go straight to the values.
class IWorkPackageReader : public iwork_test::IworkStoreTest {
 protected:
  // The properties of a bundle holding `xml` as index.apxl.
  CiWorkProperties read(const std::string& xml, unsigned collectText = 1, int expected = 1) {
    // The counter gives doc1.key, doc2.key and so on, so a test that reads several documents does
    // not write one over another.
    const tAccessRef package = bundle("doc" + std::to_string(++m_count) + ".key", {{"index.apxl", xml}});
    CiWorkProperties props;
    EXPECT_EQ(expected, getIWorkProperties(package, zip, collectText, &props));
    return props;
  }
  // With an expected result of 0 the returned format means nothing; the tests that expect failure
  // ignore it.
  unsigned formatOf(IAssetAccess* package, int expected = 1) {
    unsigned format = 99;
    EXPECT_EQ(expected, getIWorkFormat(package, zip, &format));
    return format;
  }

 private:
  // googletest builds a new fixture for each test, so the count starts again at 0 every time.
  int m_count = 0;
};

// The prefix on the root element matters too: an unprefixed presentation element is not accepted,
// even with Keynote's namespace as its default one.
TEST_F(IWorkPackageReader, TellsTheApplicationsApartByRootElementAndNamespace) {
  struct tCase {
    std::string xml;
    unsigned format;
  } const cases[] = {
      {keynoteXml(""), kiWorkKeynote},
      {pagesXml(""), kiWorkPages},
      {numbersXml(""), kiWorkNumbers},
      // Keynote's namespace with a document root, or a presentation in
      // another namespace, is neither.
      {"<key:document xmlns:key=\"http://developer.apple.com/namespaces/keynote2\"/>", kiWorkNone},
      {"<key:presentation xmlns:key=\"http://example.com/namespaces/keynote\"/>", kiWorkNone},
      {"<presentation xmlns=\"http://developer.apple.com/namespaces/keynote2\"/>", kiWorkNone},
      {"<sl:document xmlns:sl=\"http://developer.apple.com/namespaces/other\"/>", kiWorkNone},
      {"not xml at all", kiWorkNone},
  };
  int index = 0;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.xml);
    const std::string name = "f" + std::to_string(++index);
    // Both packagings are tried under different file names, index.apxl and index.xml. The answer
    // has to come from the content, as neither the XML's name nor the package's extension fits all
    // three applications.
    for (const tAccessRef& package :
         {bundle(name + ".key", {{"index.apxl", c.xml}}), zipped(name + ".zip", {{"index.xml", c.xml}})}) {
      unsigned format = 99;
      // For kiWorkNone the call itself must return 0. The format is then left unchecked, so
      // callers should not read it after a failure.
      EXPECT_EQ(c.format != kiWorkNone ? 1 : 0, getIWorkFormat(package, zip, &format));
      if (c.format != kiWorkNone) {
        EXPECT_EQ(c.format, format);
      }
    }
  }
}

TEST_F(IWorkPackageReader, BundlePrefersTheCompressedXmlAndZipNeverLooksForIt) {
  const std::string packed = iwork_test::gzipOf(folder.root(), numbersXml(""), true, true);
  ASSERT_FALSE(packed.empty());
  // The two files hold different applications, which shows which one was read: the compressed file
  // is Numbers, the plain one Keynote, and Numbers must come back.
  EXPECT_EQ(kiWorkNumbers, formatOf(bundle("both.key", {{"index.apxl.gz", packed}, {"index.apxl", keynoteXml("")}})));
  formatOf(zipped("gz.zip", {{"index.apxl.gz", packed}}), 0);
  // Without the archive interface a ZIP package cannot be read at all.
  EXPECT_EQ(0, getIWorkFormat(zipped("plain.zip", {{"index.apxl", keynoteXml("")}}), nullptr, nullptr));
  // The later names are found when the first ones are missing.
  EXPECT_EQ(kiWorkPages, formatOf(zipped("later.zip", {{"index.xml", pagesXml("")}})));
  EXPECT_EQ(kiWorkKeynote, formatOf(bundle("later.key", {{"presentation.apxl", keynoteXml("")}})));
  // other.xml holds valid Keynote XML, but the reader searches by fixed names and does not try
  // every file.
  formatOf(bundle("none.key", {{"other.xml", keynoteXml("")}}), 0);
}

// Name and comment are optional gzip header fields of variable length that end in a zero byte. A
// reader that failed to skip one would start unpacking in the middle of the header, so all four
// combinations are tried.
TEST_F(IWorkPackageReader, GzipHeadersSkipTheirNameAndComment) {
  for (const bool withName : {false, true}) {
    for (const bool withComment : {false, true}) {
      SCOPED_TRACE(std::to_string(withName) + std::to_string(withComment));
      const std::string packed = iwork_test::gzipOf(folder.root(), keynoteXml("<key:slide-list>" + slide("") + "</key:slide-list>"), withName,
                                                    withComment);
      ASSERT_FALSE(packed.empty());
      const tAccessRef package =
          bundle("gz" + std::to_string(withName) + std::to_string(withComment) + ".key", {{"index.apxl.gz", packed}});
      CiWorkProperties props;
      EXPECT_EQ(1, getIWorkProperties(package, zip, 1, &props));
      // Finding the slide shows that the XML was really unpacked, not just that the header was
      // accepted.
      EXPECT_EQ(1u, props.pageCount);
    }
  }
}

TEST_F(IWorkPackageReader, RefusesDamagedGzip) {
  const std::string packed = iwork_test::gzipOf(folder.root(), keynoteXml(""), true, false);
  // The damaged samples are cut from this data, and their bundles are named by length. Above 20
  // bytes the four lengths differ (0, the full length, 12 and 20), so no bundle replaces another.
  ASSERT_GT(packed.size(), 20u);
  // In turn: no data, a third byte of 7 where gzip has 8 for deflate, data that ends two bytes
  // after the ten-byte fixed header, and text without the gzip mark.
  for (const std::string& bad : {std::string(), std::string("\x1f\x8b\x07", 3) + packed.substr(3),
                                 packed.substr(0, 12), std::string("plain text, not gzip")}) {
    SCOPED_TRACE(bad.size());
    formatOf(bundle("bad" + std::to_string(bad.size()) + ".key", {{"index.apxl.gz", bad}}), 0);
  }
}

// Three slides with different contents. Each per-page list must have one entry for each slide,
// empty where the slide has nothing, because code that picks out one page uses the same index in
// all of them.
TEST_F(IWorkPackageReader, KeynoteSlidesFillEveryPerPageList) {
  const std::string xml = keynoteXml(
      "<key:size sfa:w=\"1024\" sfa:h=\"768\"/>"
      "<key:metadata><key:title><sf:string sfa:string=\"The title\"/></key:title>"
      "<key:authors><sf:string sfa:string=\"Ann\"/></key:authors>"
      "<key:keywords><sf:string sfa:string=\"one, two;three\"/></key:keywords>"
      "<key:copyright><sf:string sfa:string=\"(c)\"/></key:copyright></key:metadata>"
      "<key:slide-list>" +
      slide(paragraphs("First") + image("a.jpg", "Picture A"), "thumbs/st0.tiff") +
      slide("<sf:drawables><sf:shape><sf:geometry/></sf:shape></sf:drawables>" + paragraphs("Second") + movie("m.mov")) +
      slide("<sf:geometry><sf:size sfa:w=\"0\" sfa:h=\"500\"/></sf:geometry>" + image("b.png") + image("c.png"),
            "thumbs/st2.tiff") +
      "</key:slide-list>");
  const CiWorkProperties props = read(xml);
  EXPECT_EQ(kiWorkKeynote, props.format);
  EXPECT_EQ(3u, props.pageCount);
  EXPECT_EQ("92008102400", utf8(props.version));
  EXPECT_EQ((std::vector<std::string>{"thumbs/st0.tiff", "", "thumbs/st2.tiff"}), utf8(props.thumbnails));
  // An image entry is the path, followed by a colon and the display name if there is one. Several
  // images of one slide share an entry, parted by carriage returns, so the third slide gives
  // "b.png\rc.png".
  EXPECT_EQ((std::vector<std::string>{"a.jpg:Picture A", "", "b.png\rc.png"}), utf8(props.images));
  EXPECT_EQ((std::vector<std::string>{"", "m.mov", ""}), utf8(props.media));
  EXPECT_EQ((std::vector<std::string>{"First\r", "Second\r", ""}), utf8(props.texts));
  // None of the slides has notes, yet the list still has three entries.
  EXPECT_EQ(3u, props.notes.size());
  EXPECT_EQ(3u, props.fonts.size());
  // A geometry size of "0" keeps the slide's width; the height is taken.
  EXPECT_EQ((std::vector<double>{1024, 1024, 1024}), props.pageWidths);
  EXPECT_EQ((std::vector<double>{768, 768, 500}), props.pageHeights);
  EXPECT_EQ("The title", utf8(props.title));
  EXPECT_EQ("Ann", utf8(props.authors));
  // Commas and semicolons become carriage returns, and nothing is trimmed: the blank after the
  // comma stays in front of "two".
  EXPECT_EQ("one\r two\rthree", utf8(props.keywords));
  EXPECT_EQ("", utf8(props.copyright));
}

TEST_F(IWorkPackageReader, TextIsCollectedOnlyWhenAskedButNotesAlways) {
  const std::string xml = keynoteXml(
      "<key:slide-list><key:slide><key:page>" + paragraphs("Body") +
      "</key:page><key:notes><sf:text-storage><sf:text-body><sf:p>Note one</sf:p><sf:p>Note<sf:lnbr/>two</sf:p>"
      "</sf:text-body></sf:text-storage></key:notes></key:slide></key:slide-list>");
  const CiWorkProperties withText = read(xml, 1);
  EXPECT_EQ((std::vector<std::string>{"Body\r"}), utf8(withText.texts));
  // Every paragraph of a note stays in the notes.
  EXPECT_EQ((std::vector<std::string>{"Note one\rNote\rtwo\r"}), utf8(withText.notes));
  const CiWorkProperties without = read(xml, 0);
  // Even with text switched off the slide keeps its entry, now empty, so the lists stay equally
  // long.
  EXPECT_EQ((std::vector<std::string>{""}), utf8(without.texts));
  EXPECT_EQ(utf8(withText.notes), utf8(without.notes));
}

// The page count is the sum of the sections' counts, 2 + 3 = 5, and not the number of sections.
// Text, images and media are nevertheless collected in one entry for the whole document.
TEST_F(IWorkPackageReader, PagesSectionsCountPagesAndBodyTextIsTheOneEntry) {
  // The helper stores this as index.apxl in a .key bundle, and it must still be recognised as
  // Pages.
  const CiWorkProperties props = read(pagesXml(
      "<sl:slprint-info sl:page-width=\"612\" sl:page-height=\"792\"/>"
      "<sf:text-storage><sf:section-drawables sf:page-start=\"0\" sf:page-count=\"2\"/>"
      "<sf:section-drawables sf:page-start=\"2\" sf:page-count=\"3\"/>"
      "<sf:text-body><sf:p>Hello</sf:p><sf:p>World</sf:p></sf:text-body>" +
      image("pic.jpg", "Pic") + movie("clip.mov") + "</sf:text-storage>"));
  EXPECT_EQ(kiWorkPages, props.format);
  EXPECT_EQ(5u, props.pageCount);
  EXPECT_EQ(612, props.width);
  EXPECT_EQ(792, props.height);
  // The print size goes to width and height. The per-page size lists remain empty for a Pages
  // document, so their length cannot serve as its page count.
  EXPECT_TRUE(props.pageWidths.empty());
  EXPECT_EQ((std::vector<std::string>{"Hello\rWorld\r"}), utf8(props.texts));
  EXPECT_EQ((std::vector<std::string>{"pic.jpg:Pic"}), utf8(props.images));
  EXPECT_EQ((std::vector<std::string>{"clip.mov"}), utf8(props.media));
}

// A Numbers sheet whose data source holds `cells`.
std::string sheet(const std::string& cells) {
  return "<ls:workspace><ls:page-info><sf:tabular-model><sf:datasource>" + cells +
         "</sf:datasource></sf:tabular-model></ls:page-info></ls:workspace>";
}

TEST_F(IWorkPackageReader, NumbersCellsAreSeparatedByTabsAndRows) {
  struct tCase {
    // In the first case two cells of row 0 are joined by a tab, and the change to row 1 puts a
    // carriage return before "3"; nothing follows the last cell. The date is cut to its day. Text
    // is taken from sfa:s as well as sfa:string, and a value from sf:value as well as sf:v. In the
    // last case the second cell has sf:ct="1" and no sf:row, and still starts a new line.
    const char* cells;
    const char* text;
  } const cases[] = {
      {"<sf:n sf:row=\"0\" sf:v=\"1\"/><sf:n sf:row=\"0\" sf:v=\"2\"/><sf:n sf:row=\"1\" sf:v=\"3\"/>", "1\t2\r3"},
      {"<sf:d sf:row=\"0\" sf:cell-date=\"2009-03-01T12:00:00\"/>", "2009-03-01"},
      {"<sf:t sf:row=\"0\"><sf:ct sfa:s=\"abc\"/></sf:t><sf:t sf:row=\"0\"><sf:ct sfa:string=\"def\"/></sf:t>",
       "abc\tdef"},
      {"<sf:t sf:row=\"0\" sf:value=\"x\"/><sf:t sf:ct=\"1\" sf:v=\"y\"/>", "x\ry"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.cells);
    const CiWorkProperties props = read(numbersXml("<ls:workspace-array>" + sheet(c.cells) + "</ls:workspace-array>"));
    EXPECT_EQ(kiWorkNumbers, props.format);
    EXPECT_EQ(1u, props.pageCount);
    EXPECT_EQ((std::vector<std::string>{c.text}), utf8(props.texts));
  }
}

// 978307200 is the start of 2001 in Unix seconds. A cell date of -86400 is one day earlier,
// 978220800, and the text must be that number. Negative values have to work, as dates before 2001
// give them.
TEST_F(IWorkPackageReader, CellDatesCountSecondsFrom2001) {
  const CiWorkProperties props =
      read(numbersXml("<ls:workspace-array>" + sheet("<sf:d sf:row=\"0\" sf:cell-date=\"-86400\"/>") +
                      sheet("") + "</ls:workspace-array>"));
  ASSERT_EQ(2u, props.texts.size());
  EXPECT_EQ(CXString(unsigned(978307200 - 86400)).getUTF8String(), utf8(props.texts[0]));
  // Without this the comparison above could pass with both sides empty.
  EXPECT_FALSE(props.texts[0].isEmpty());
  // A sheet without cells still has its own empty entry, as slides do.
  EXPECT_EQ("", utf8(props.texts[1]));
}

TEST_F(IWorkPackageReader, EmptyAndDamagedDocuments) {
  // An empty XML file is an empty document.
  const CiWorkProperties empty = read("");
  EXPECT_EQ(kiWorkNone, empty.format);
  EXPECT_EQ(0u, empty.pageCount);
  // Damage after the first slide keeps what was read; before it fails.
  const CiWorkProperties cut = read(keynoteXml("<key:slide-list>" + slide(paragraphs("A"))).substr(0, 400) + "<<");
  EXPECT_EQ(1u, cut.pageCount);
  // Here the damage lies inside the first slide's opening tag, so no page was reached and the
  // result is 0.
  read(keynoteXml("<key:slide-list><key:slide") + "<<", 1, 0);
  CiWorkProperties untouched;
  // A bundle with no files has no XML to read, which is a failure, unlike an XML file that is
  // there but empty.
  EXPECT_EQ(0, getIWorkProperties(bundle("nothing.key", {}), zip, 1, &untouched));
}

// 70000 open elements that are never closed. A reader that follows nesting needs a limit on it,
// and reaching that limit must end the pass like other late damage: the call returns 1 and keeps
// the finished slide.
TEST_F(IWorkPackageReader, DeepUnknownNestingEndsThePassSafely) {
  std::string deep;
  for (int i = 0; i < 70000; ++i) deep += "<x:a>";
  const std::string xml = keynoteXml("<key:slide-list>" + slide("") + "<key:slide>" + deep);
  CiWorkProperties props = read(xml);
  // The first slide is certain. Whether the unfinished second one counts is left open.
  EXPECT_GE(props.pageCount, 1u);
}

TEST_F(IWorkPackageReader, ZipPackagesGiveTheXmlEntrysDates) {
  const tAccessRef package = zipped("dated.zip", {{"index.apxl", keynoteXml(slide(""))}});
  CInterfacePtr<IDataStream> stream;
  unsigned created = 0, modified = 0;
  // The document's stream and its dates are found in one step. The same modification date must
  // turn up in the property set below, so both functions have to take it from the same source.
  ASSERT_EQ(1, getDocumentDataStream(package, zip, &stream, &created, &modified));
  EXPECT_NE(0u, modified);
  CiWorkProperties props;
  ASSERT_EQ(1, getIWorkProperties(package, zip, 1, &props));
  EXPECT_EQ(modified, props.modificationDate);
}

TEST_F(IWorkPackageReader, FindsFilesInSubfoldersOfBundlesAndZips) {
  const iwork_test::tMembers members = {{"index.apxl", keynoteXml("")}, {"QuickLook/Thumbnail.jpg", "jpeg"}};
  // Both packages exist before the first turn of the loop, which the last check relies on.
  for (const tAccessRef& package : {bundle("sub.key", members), zipped("sub.zip", members)}) {
    CInterfacePtr<IAssetAccess> found;
    EXPECT_EQ(1, findPackageFile(package, zip, CXString("QuickLook/Thumbnail.jpg"), &found));
    EXPECT_TRUE(found);
    CInterfacePtr<IAssetAccess> missing;
    EXPECT_EQ(0, findPackageFile(package, zip, CXString("QuickLook/Preview.pdf"), &missing));
    // sub.zip lies beside the bundle, so following ".." from there would really find it. A path
    // must not lead out of its package.
    EXPECT_EQ(0, findPackageFile(package, zip, CXString("../sub.zip"), &missing));
  }
}

// ---- The property set and helpers alone

CiWorkProperties threeSlides() {
  // Every per-page entry holds its own slide number, and each size is different (10 by 11, 20 by
  // 21, 30 by 31, and 5 by 6 for the document), so a value taken from the wrong slide or list
  // shows at once. Only slide 1 has a movie.
  CiWorkProperties doc;
  doc.format = kiWorkKeynote;
  doc.version = CXString("72007");
  doc.title = CXString("T");
  doc.soundtracks = CXString("s1.mp3\rs2.mp3");
  doc.pageCount = 3;
  for (const char* n : {"0", "1", "2"}) {
    for (std::vector<CXString>* list : {&doc.texts, &doc.notes, &doc.thumbnails, &doc.images, &doc.fonts}) {
      list->push_back(CXString(n));
    }
    doc.media.push_back(CXString(std::string(n) == "1" ? "m.mov" : ""));
  }
  doc.pageWidths = {10, 20, 30};
  doc.pageHeights = {11, 21, 31};
  doc.width = 5;
  doc.height = 6;
  doc.modificationDate = 77;
  return doc;
}

// loadSlideProps copies the document's values, keeps one entry of each per-page list and makes the
// slide's size the size of the set.
TEST(IWorkProperties, OnePageSets) {
  const CiWorkProperties doc = threeSlides();
  CiWorkProperties page;
  ASSERT_EQ(1, page.loadSlideProps(1, doc));
  EXPECT_EQ(1u, page.pageCount);
  EXPECT_EQ(kiWorkKeynote, page.format);
  EXPECT_EQ("T", utf8(page.title));
  EXPECT_EQ((std::vector<std::string>{"1"}), utf8(page.texts));
  // The slide's own movie comes first, then the document's soundtracks, all in one entry.
  EXPECT_EQ((std::vector<std::string>{"m.mov\rs1.mp3\rs2.mp3"}), utf8(page.media));
  EXPECT_EQ(20, page.width);
  EXPECT_EQ(21, page.height);
  EXPECT_EQ(77u, page.modificationDate);
  // A set made from a page is that page again.
  CiWorkProperties again;
  // Slide 0 of a one-page set. The soundtracks are already part of its media entry and must not
  // appear there twice.
  ASSERT_EQ(1, again.loadSlideProps(0, page));
  EXPECT_EQ(utf8(page.media), utf8(again.media));

  CiWorkProperties unchanged;
  unchanged.title = CXString("keep");
  // Index 3 is one past the last slide. The call fails and leaves the target as it was, so the
  // checks have to come before the first value is written.
  EXPECT_EQ(0, unchanged.loadSlideProps(3, doc));
  EXPECT_EQ("keep", utf8(unchanged.title));
  EXPECT_EQ(0u, unchanged.pageCount);

  CiWorkProperties shortDoc = doc;
  // The page count still says 3 but notes has two entries, so slide 2 is incomplete. The call
  // returns 0 instead of reading past the end of the list.
  shortDoc.notes.pop_back();
  EXPECT_EQ(0, page.loadSlideProps(2, shortDoc));
  // Without size entries the document size serves.
  shortDoc = doc;
  shortDoc.pageWidths.clear();
  shortDoc.pageHeights.clear();
  // The size lists may be empty where the other lists may not: the width then falls back to the
  // document's 5.
  ASSERT_EQ(1, page.loadSlideProps(2, shortDoc));
  EXPECT_EQ(5, page.width);
}

// The year of the version is turned into the product year after it: 2008 gives "09", also behind a
// leading 9, and 2004 gives "05". The product number depends on the application as well, so the
// same version is 5.0 for Keynote, 4.0 for Pages and 2.0 for Numbers. "1.0" has no year and is
// taken as the product number, while "1999" succeeds with both texts empty.
TEST(IWorkProperties, ProductVersions) {
  struct tCase {
    u32 format;
    const char* version;
    int result;
    const char* year;
    const char* product;
  } const cases[] = {
      {kiWorkKeynote, "92008102400", 1, "09", "5.0"}, {kiWorkPages, "92008102400", 1, "09", "4.0"},
      {kiWorkNumbers, "92008102400", 1, "09", "2.0"}, {kiWorkNumbers, "72007061400", 1, "08", "1.0"},
      {kiWorkPages, "2006", 1, "07", "3.0"},          {kiWorkNumbers, "2005", 1, "06", ""},
      {kiWorkKeynote, "2004x", 1, "05", "2.0"},       {kiWorkKeynote, "1.0", 1, "", "1.0"},
      {kiWorkPages, "1999", 1, "", ""},               {kiWorkNone, "92008", 0, "", ""},
      {kiWorkKeynote, "", 0, "", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.version);
    CiWorkProperties props;
    props.format = c.format;
    props.version = CXString(c.version);
    // Filled beforehand, so an expected empty text must have been written by the call.
    CXString year("unset"), product("unset");
    EXPECT_EQ(c.result, props.getFormatVersion(&year, &product));
    if (c.result) {
      EXPECT_EQ(c.year, utf8(year));
      EXPECT_EQ(c.product, utf8(product));
    }
    // Both outputs are optional, and leaving them out must not change the result.
    EXPECT_EQ(c.result, props.getFormatVersion(nullptr, nullptr));
  }
}

// Whole entries are compared: "ab" is kept although it begins with "a", while the second "a" and
// the second "b" are dropped. The order of first appearance remains.
TEST(IWorkProperties, CrListsSkipEmptyAndRepeatedEntries) {
  CXString list;
  for (const char* entry : {"a", "", "b", "a", "ab", "b", "c"}) appendStringAtList(&list, CXString(entry));
  EXPECT_EQ("a\rb\rab\rc", utf8(list));
}

// The number is read from the start of the text as far as it goes: "7px" is 7, and "1e" is 1
// because no digits follow the exponent mark. Text without a leading number, and null, give 0.
TEST(APXLInfo, NumbersAndSuffixes) {
  struct tCase {
    const char* text;
    double value;
  } const cases[] = {{"12", 12},  {"-1.5", -1.5}, {"2.5e2", 250}, {"25e-1", 2.5}, {"7px", 7},
                     {"", 0},     {"abc", 0},     {"-", 0},       {"1e", 1}};
  for (const tCase& c : cases) EXPECT_DOUBLE_EQ(c.value, UStringToFloat(c.text)) << c.text;
  EXPECT_EQ(0, UStringToFloat(nullptr));
  // The suffix includes the colon, so any prefix fits but there has to be one. The match runs to
  // the end of the name and respects case.
  EXPECT_TRUE(isNodeName("sf:size", ":size"));
  EXPECT_FALSE(isNodeName("sf:sizes", ":size"));
  EXPECT_FALSE(isNodeName("size", ":size"));
  EXPECT_FALSE(isNodeName("sf:Size", ":size"));
}

// The attributes are name and value pairs ended by a null pointer. The first call finds an empty
// list and has to make the entry; the second joins it after a carriage return, with "REF:" in
// front because its flag is true. The third has no path and adds nothing, not even its display
// name.
TEST(APXLInfo, ImageEntriesJoinTheLastPage) {
  std::vector<CXString> list;
  const char* withName[] = {"sf:path", "a.jpg", "sf:displayname", "A", nullptr};
  const char* plain[] = {"sf:path", "b.mov", nullptr};
  const char* noPath[] = {"sf:displayname", "C", nullptr};
  ReadImageFromAtts(withName, &list, false);
  ReadImageFromAtts(plain, &list, true);
  ReadImageFromAtts(noPath, &list, false);
  EXPECT_EQ((std::vector<std::string>{"a.jpg:A\rREF:b.mov"}), utf8(list));
}

}  // namespace
}  // namespace iwork_reader_test
