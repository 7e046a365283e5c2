// The package reader over packages the tests write and zip, opened through
// the built ZIP store; the text steps also over XML parsed directly, and
// the text of .odt files against odt2txt's.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IPixmap.h"
#include "OdfTestSupport.h"
#include "OpenDocumentUtils.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace odf_test {
namespace {

using namespace ODFText;

std::string utf8(const CXString& text) { return text.getUTF8String(); }

// A CR-separated list as its items.
std::vector<std::string> items(const CXString& list) {
  std::vector<std::string> out;
  std::string text = utf8(list), item;
  // A list without text has no items, rather than one empty item.
  if (text.empty()) return out;
  std::istringstream in(text);
  while (std::getline(in, item, '\r')) out.push_back(item);
  // getline yields nothing after a final separator, so "a\r" would look the same as "a". The added
  // empty item makes it {"a", ""}, and a stray CR at the end of a list then fails the comparison.
  if (!text.empty() && text.back() == '\r') out.push_back("");
  return out;
}

// The links of `list`'s objects in order.
std::vector<std::string> linksOf(const CODFObjectList& list) {
  // The order is that of the `next` chain, which the tests compare as well as the links
  // themselves.
  std::vector<std::string> links;
  for (const CODFObject* o = list.head(); o; o = o->next) links.push_back(utf8(o->link));
  return links;
}

// The text of content.xml's body as readTextNode collects it.
std::string bodyText(const std::string& content, u32 budget) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CInterfacePtr<IDOMNode> body, first;
  // Each step uses the node the step before it found, so the chain stops at the first failure. The
  // body is looked up by its name without a prefix.
  if (!xmlBufferToDocument(content.data(), u32(content.size()), &document) ||
      !xmlGetFirstElement(document, &root) || !getChildNodeByName(root, CXString("body"), &body) ||
      body->getFirstChild(&first) != kcomSuccess) {
    // A marker that no case expects, so a document that could not be read is not taken for one
    // without text.
    return "<unreadable>";
  }
  CXString text;
  // Only the first child is handed over; reading its siblings is readTextNode's own work. `budget`
  // is this function's copy, so the caller's number stays as it was.
  readTextNode(first, &text, &budget, 0);
  return utf8(text);
}

// Runs the package reader on packages built in memory. Each helper writes its package to doc.odt,
// wraps the file in a new asset and passes that, with the shared `odf` store, to one reader
// function. Since every helper call rewrites the same file, tests that read one file several times
// write it under a name of their own and keep the asset themselves.
class OpenDocumentReader : public OdfStoreTest {
 protected:
  int typeOf(const ODFPackage& package, int32* type) {
    CTestFileAsset asset(write("doc.odt", package));
    return isOpenDocumentAsset(&asset, odf, type);
  }
  // By default neither text nor links are asked for. `hostPath` is only the path that relative
  // links are resolved against, and it need not be where the package was written: the default is
  // /docs/doc.odt, while the file lies in the test's folder.
  int properties(const ODFPackage& package, tsODFProperties* props, u32 maxChars = 0, int links = 0,
                 const std::string& hostPath = "/docs/doc.odt") {
    CTestFileAsset asset(write("doc.odt", package));
    return getOpenDocumentProperties(&asset, odf, props, CXString(hostPath.c_str()), maxChars, links);
  }
  int objects(const ODFPackage& package, CODFObjectList* list) {
    CTestFileAsset asset(write("doc.odt", package));
    return getObjects(&asset, odf, list);
  }
};

// ---- Document types

TEST_F(OpenDocumentReader, EveryMediaTypeOfTheTableGivesItsCode) {
  // The codes are not consecutive: 9 is followed by 14, and the older formats start at 100. A
  // document's template has a code of its own, as with 1 for text and 2 for its template.
  const struct {
    const char* mediaType;
    int32 type;
  } cases[] = {
      {"application/vnd.oasis.opendocument.text", 1},
      {"application/vnd.oasis.opendocument.text-template", 2},
      {"application/vnd.oasis.opendocument.text-master", 3},
      {"application/vnd.oasis.opendocument.graphics", 4},
      {"application/vnd.oasis.opendocument.graphics-template", 5},
      {"application/vnd.oasis.opendocument.presentation", 6},
      {"application/vnd.oasis.opendocument.presentation-template", 7},
      {"application/vnd.oasis.opendocument.spreadsheet", 8},
      {"application/vnd.oasis.opendocument.spreadsheet-template", 9},
      {"application/vnd.oasis.opendocument.formula", 14},
      {"application/vnd.sun.xml.base", 15},
      {"application/vnd.sun.xml.writer", 100},
      {"application/vnd.sun.xml.writer.global", 101},
      {"application/vnd.sun.xml.calc", 102},
      {"application/vnd.sun.xml.impress", 103},
      {"application/vnd.sun.xml.draw", 104},
      {"application/vnd.sun.xml.math", 105},
  };
  for (const auto& c : cases) {
    // -1 is no code of the table, so a call that returns 1 without setting the type is noticed.
    int32 type = -1;
    EXPECT_EQ(1, typeOf(ODFPackage::text(c.mediaType), &type)) << c.mediaType;
    EXPECT_EQ(c.type, type) << c.mediaType;
  }
}

TEST_F(OpenDocumentReader, ManifestsThatDecideOrRefuseTheType) {
  const std::string text = "application/vnd.oasis.opendocument.text";
  // The first entry with a known media type decides, even if it is not the root entry "/". In the
  // first case Object 1/ is passed over as unknown and Object 2/ gives 14, before "/" could give
  // 1. An entry for exactly content.xml must be there too, so sub/content.xml does not count.
  // Media types are compared with their case, the name of the root element without it.
  const struct {
    const char* what;
    std::string manifest;
    int result;
    int32 type;
  } cases[] = {
      {"embedded objects first: the first known type wins",
       manifestXml({{"Object 1/", "application/x-unknown"},
                    {"Object 2/", "application/vnd.oasis.opendocument.formula"},
                    {"/", text},
                    {"content.xml", "text/xml"}}),
       1, 14},
      {"no content.xml entry", manifestXml({{"/", text}, {"meta.xml", "text/xml"}}), 0, 0},
      {"a content entry in another folder", manifestXml({{"/", text}, {"sub/content.xml", "text/xml"}}), 0, 0},
      {"no known media type", manifestXml({{"/", "application/x-other"}, {"content.xml", "text/xml"}}), 0, 0},
      {"a media type in other letters", manifestXml({{"/", "Application/Vnd.Oasis.Opendocument.Text"},
                                                     {"content.xml", "text/xml"}}),
       0, 0},
      {"the root in other letters",
       manifestXml({{"/", text}, {"content.xml", "text/xml"}}, kOpenDocument, "MANIFEST"), 1, 1},
      {"another root", manifestXml({{"/", text}, {"content.xml", "text/xml"}}, kOpenDocument, "files"), 0, 0},
      {"a manifest that does not parse", "<?xml version=\"1.0\"?><manifest:manifest><unclosed>", 0, 0},
  };
  for (const auto& c : cases) {
    int32 type = 0;
    const int result = typeOf(ODFPackage::text().set("META-INF/manifest.xml", c.manifest), &type);
    EXPECT_EQ(c.result, result) << c.what;
    // The type is compared only where one was found; in the refused cases the 0 in the table is
    // not checked.
    if (result) {
      EXPECT_EQ(c.type, type) << c.what;
    }
  }
  int32 type = 0;
  ODFPackage withoutManifest = ODFPackage::text();
  withoutManifest.set("META-INF/manifest.xml", "");
  EXPECT_EQ(0, typeOf(withoutManifest, &type));
}

// ---- Properties

TEST_F(OpenDocumentReader, MetaElementsFillOneTable) {
  // The counts carry the values 1 to 9 in a row, so an attribute read into the wrong field shows
  // up as a wrong number. The user-defined element at the end must not disturb the read.
  const std::string meta =
      "<meta:generator>Writer/1.0</meta:generator><dc:title>The title</dc:title>"
      "<dc:description>About it</dc:description><dc:subject>Its subject</dc:subject>"
      "<meta:initial-creator>Ann</meta:initial-creator><meta:creation-date>2009-03-01T12:30:45</meta:creation-date>"
      "<dc:creator>Bob</dc:creator><dc:date>2010-04-02T08:00:00</dc:date>"
      "<meta:print-date>2011-05-03T09:10:11</meta:print-date><dc:language>de-DE</dc:language>"
      "<meta:keyword>alpha</meta:keyword><meta:keyword>beta</meta:keyword><meta:keyword>alpha</meta:keyword>"
      "<meta:document-statistic meta:table-count=\"1\" meta:image-count=\"2\" meta:draw-count=\"3\" "
      "meta:ole-object-count=\"4\" meta:row-count=\"5\" meta:frame-count=\"6\" meta:object-count=\"7\" "
      "meta:page-count=\"8\" meta:paragraph-count=\"9\" meta:word-count=\"10.5\" meta:character-count=\"11.4\" "
      "meta:cell-count=\"x\"/><meta:user-defined meta:name=\"n\">ignored</meta:user-defined>";
  tsODFProperties props;
  ASSERT_EQ(1, properties(ODFPackage::text().set("meta.xml", metaXml(meta)), &props));
  // `value` refers to the field in `props` and is no copy, so `props` has to outlive the table.
  const struct {
    const char* what;
    const CXString& value;
    const char* expected;
  } texts[] = {
      {"generator", props.generator, "Writer/1.0"},
      {"title", props.title, "The title"},
      {"description", props.description, "About it"},
      {"subject", props.subject, "Its subject"},
      {"initial creator", props.initialCreator, "Ann"},
      {"creation date", props.creationDate, "2009-03-01T12:30:45"},
      {"creator", props.creator, "Bob"},
      {"date", props.date, "2010-04-02T08:00:00"},
      {"print date", props.printDate, "2011-05-03T09:10:11"},
      {"language", props.language, "de-DE"},
  };
  for (const auto& t : texts) EXPECT_EQ(t.expected, utf8(t.value)) << t.what;
  // Keywords keep their order and their repeats, so alpha is listed twice; font names, in
  // contrast, are listed once. The extra parentheses keep the commas inside the braces from
  // splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::string>{"alpha", "beta", "alpha"}), items(props.keywords));
  const std::vector<int32> statistics = {props.tableCount,  props.imageCount,     props.drawCount,
                                         props.oleObjectCount, props.rowCount,    props.frameCount,
                                         props.objectCount,    props.pageCount,   props.paragraphCount,
                                         props.wordCount,      props.characterCount, props.cellCount};
  // Counts are rounded to the nearest whole number: 10.5 gives 11 and 11.4 gives 11 as well. The
  // cell count "x" is no number and gives 0 without failing the read.
  EXPECT_EQ((std::vector<int32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 11, 0}), statistics);
}

TEST_F(OpenDocumentReader, OlderKeywordsAreReadLikeKeywordElements) {
  tsODFProperties props;
  // The older format wraps its keywords in a meta:keywords element, while the newer one puts them
  // directly among the other meta elements. Both have to end in the same CR-separated list,
  // repeats included.
  const std::string meta =
      "<meta:keywords><meta:keyword>one</meta:keyword><meta:keyword>one</meta:keyword>"
      "<meta:keyword>two</meta:keyword></meta:keywords><dc:title>Old</dc:title>";
  // An older package needs more than its media type: the manifest and meta.xml are also replaced
  // by ones written with the older format's namespaces.
  ODFPackage package = ODFPackage::text("application/vnd.sun.xml.writer");
  package.set("META-INF/manifest.xml", manifestOf("application/vnd.sun.xml.writer", kOlderFormat))
      .set("meta.xml", metaXml(meta, kOlderFormat));
  ASSERT_EQ(1, properties(package, &props));
  EXPECT_EQ((std::vector<std::string>{"one", "one", "two"}), items(props.keywords));
  EXPECT_EQ("Old", utf8(props.title));
}

TEST_F(OpenDocumentReader, MetaThatIsMissingOrForeignFailsTheRead) {
  const struct {
    const char* what;
    std::string meta;
  } cases[] = {
      {"missing", ""},
      {"another root", metaXml("<dc:title>t</dc:title>", kOpenDocument, "document-styles")},
      {"not XML", "just words"},
  };
  for (const auto& c : cases) {
    tsODFProperties props;
    // Text from an earlier read. It must be gone even though the read fails, so a caller that
    // reuses its properties never sees the values of another document.
    props.title = CXString("left over");
    EXPECT_EQ(0, properties(ODFPackage::text().set("meta.xml", c.meta), &props)) << c.what;
    EXPECT_TRUE(props.title.isEmpty()) << c.what;
  }
}

// ---- Page geometry

std::string pageStyles(const std::string& masters, const std::string& layouts, const tNamespaces& ns = kOpenDocument,
                       const std::string& root = "document-styles") {
  // The layouts go into the automatic styles and the master pages into the master styles, so the
  // reader has to go from a master page in one group to its layout in the other.
  return stylesXml("<office:automatic-styles>" + layouts + "</office:automatic-styles><office:master-styles>" +
                       masters + "</office:master-styles>",
                   ns, root);
}

std::string layout(const std::string& name, const std::string& width, const std::string& extra = "") {
  // `extra` goes into the same properties element as the width, which lets a test add a height,
  // margins and an orientation.
  return "<style:page-layout style:name=\"" + name + "\"><style:page-layout-properties fo:page-width=\"" + width +
         "\" " + extra + "/></style:page-layout>";
}

std::string master(const std::string& name, const std::string& layoutName) {
  // The layout name ties the two together: a master page gets its size from the page layout whose
  // style:name is the same.
  return "<style:master-page style:name=\"" + name + "\" style:page-layout-name=\"" + layoutName + "\"/>";
}

TEST_F(OpenDocumentReader, PageLengthsInTheirUnits) {
  // Centimetres, millimetres and inches are read, and a centimetre counts as 0.3937 inch: 21cm
  // gives 21 * 0.3937 = 8.2677. A length in points gives 0, as does one without a unit or without
  // a number.
  const struct {
    const char* width;
    double inches;
  } cases[] = {
      {"21cm", 8.2677}, {"210mm", 8.2677}, {"8.5in", 8.5}, {"612pt", 0}, {"21", 0}, {"cm", 0}, {"wide", 0},
  };
  for (const auto& c : cases) {
    tsODFProperties props;
    // A length that cannot be read does not fail the call; only the width stays 0.
    ASSERT_EQ(1, properties(ODFPackage::text().set("styles.xml", pageStyles(master("Standard", "pm1"),
                                                                             layout("pm1", c.width))),
                            &props))
        << c.width;
    EXPECT_NEAR(c.inches, props.width, 0.0001) << c.width;
    // The same length given straight to the conversion, so a wrong width can be traced either to
    // the conversion or to the search for the layout.
    EXPECT_NEAR(c.inches, _stringToInch(CXString(c.width)), 0.0001) << c.width;
  }
}

TEST_F(OpenDocumentReader, TheMasterPageDecidesTheLayout) {
  // Three widths that all differ, so the width alone tells which layout was taken.
  const std::string layouts = layout("a", "1in") + layout("b", "2in") + layout("c", "3in");
  const struct {
    const char* what;
    std::string masters;
    double width;
  } cases[] = {
      {"Standard before Default", master("Other", "a") + master("Standard", "b") + master("Default", "c"), 2},
      {"Default before Standard", master("Other", "a") + master("Default", "c") + master("Standard", "b"), 3},
      {"neither: the first", master("First", "b") + master("Second", "c"), 2},
      {"a layout that is not there", master("Standard", "zz"), 0},
  };
  for (const auto& c : cases) {
    tsODFProperties props;
    // A master page that names a layout which is not there still lets the read succeed; the width
    // is then 0.
    ASSERT_EQ(1, properties(ODFPackage::text().set("styles.xml", pageStyles(c.masters, layouts)), &props)) << c.what;
    EXPECT_DOUBLE_EQ(c.width, props.width) << c.what;
  }
}

TEST_F(OpenDocumentReader, MarginsHeightAndOrientation) {
  tsODFProperties props;
  // Four margins in three units and no two of them equal, so a margin stored in the wrong field is
  // noticed.
  const std::string styles = pageStyles(
      master("Standard", "pm"),
      layout("pm", "11in",
             "fo:page-height=\"8.5in\" fo:margin-top=\"1in\" fo:margin-bottom=\"2cm\" fo:margin-left=\"10mm\" "
             "fo:margin-right=\"0.5in\" style:print-orientation=\"landscape\""));
  ASSERT_EQ(1, properties(ODFPackage::text().set("styles.xml", styles), &props));
  EXPECT_DOUBLE_EQ(11, props.width);
  EXPECT_DOUBLE_EQ(8.5, props.height);
  EXPECT_DOUBLE_EQ(1, props.topMargin);
  // The tolerance is narrow enough to fix the factor itself: 2 * 0.3937 is 0.7874, whereas 2 /
  // 2.54 would be about 0.7874016 and fail.
  EXPECT_NEAR(0.7874, props.bottomMargin, 1e-9);
  EXPECT_NEAR(0.3937, props.leftMargin, 1e-9);
  EXPECT_DOUBLE_EQ(0.5, props.rightMargin);
  EXPECT_EQ(0, props.portrait);
}

TEST_F(OpenDocumentReader, OlderPageMastersGiveTheGeometry) {
  tsODFProperties props;
  // The older format has other names for the same things: style:page-master with style:properties
  // holds the geometry, and the master page points to it by style:page-master-name.
  const std::string styles = stylesXml(
      "<office:automatic-styles><style:page-master style:name=\"pm1\"><style:properties fo:page-width=\"20.999cm\" "
      "fo:page-height=\"29.699cm\" style:print-orientation=\"portrait\"/></style:page-master>"
      "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Default\" "
      "style:page-master-name=\"pm1\"/></office:master-styles>",
      kOlderFormat);
  ODFPackage package = ODFPackage::text("application/vnd.sun.xml.writer");
  package.set("META-INF/manifest.xml", manifestOf("application/vnd.sun.xml.writer", kOlderFormat))
      .set("meta.xml", metaXml("", kOlderFormat))
      .set("styles.xml", styles)
      .set("content.xml", contentXml("<text:p>x</text:p>", kOlderFormat));
  ASSERT_EQ(1, properties(package, &props));
  // 20.999 * 0.3937 is about 8.2673, and the height 29.699 * 0.3937 is about 11.6925.
  EXPECT_NEAR(8.2673, props.width, 0.0001);
  EXPECT_NEAR(11.6925, props.height, 0.0001);
  EXPECT_EQ(1, props.portrait);
}

TEST_F(OpenDocumentReader, StylesThatAreMissingOrForeign) {
  tsODFProperties props;
  EXPECT_EQ(1, properties(ODFPackage::text().set("styles.xml", ""), &props, 100));
  // The page size is 0 here, yet the read has succeeded and the text is still collected.
  EXPECT_EQ(0, props.width);
  EXPECT_EQ("Hello world\r", utf8(props.text));
  // A styles.xml with a foreign root is treated differently: it fails the whole read.
  EXPECT_EQ(0, properties(ODFPackage::text().set("styles.xml", stylesXml("", kOpenDocument, "document-meta")),
                          &props));
}

// ---- Fonts

TEST_F(OpenDocumentReader, FontsFromDeclarationsElseFromTextProperties) {
  // Names a and c declare the same font, which must be listed only once.
  const std::string declared =
      "<office:font-face-decls><style:font-face style:name=\"a\" svg:font-family=\"'Liberation Serif'\"/>"
      "<style:font-face style:name=\"b\" svg:font-family=\"Sans\"/>"
      "<style:font-face style:name=\"c\" svg:font-family=\"'Liberation Serif'\"/></office:font-face-decls>";
  // The same font once with quotes and once without, in two groups of styles. Repeats are looked
  // for after the quotes are removed, so Mono Bold is listed once.
  const std::string styled =
      "<office:styles><style:style style:name=\"s1\"><style:text-properties fo:font-family=\"'Mono Bold'\"/>"
      "</style:style><style:default-style><style:paragraph-properties/><style:text-properties "
      "fo:font-family=\"Mono Bold\"/></style:default-style></office:styles>"
      "<office:automatic-styles><style:style style:name=\"s2\"><style:text-properties fo:font-family=\"Serif\"/>"
      "</style:style></office:automatic-styles>";
  // The styles' own text properties are only a substitute. The first case has declarations and
  // styles together, and neither Mono Bold nor Serif is listed. Quotes are removed inside a name
  // too, so Old'Face becomes OldFace.
  const struct {
    const char* what;
    std::string styles;
    tNamespaces ns;
    std::vector<std::string> fonts;
  } cases[] = {
      {"declared, quotes removed, no repeats", stylesXml(declared + styled), kOpenDocument,
       {"Liberation Serif", "Sans"}},
      {"older declarations",
       stylesXml("<office:font-decls><style:font-decl style:name=\"x\" fo:font-family=\"Old'Face\"/>"
                 "</office:font-decls>",
                 kOlderFormat),
       kOlderFormat, {"OldFace"}},
      {"without declarations: the styles' text properties", stylesXml(styled), kOpenDocument,
       {"Mono Bold", "Serif"}},
  };
  for (const auto& c : cases) {
    tsODFProperties props;
    ASSERT_EQ(1, properties(ODFPackage::text().set("styles.xml", c.styles), &props)) << c.what;
    // The order is compared as well: fonts are listed in the order in which they first occur.
    EXPECT_EQ(c.fonts, items(props.fontNames)) << c.what;
  }
}

// ---- Text

TEST(OpenDocumentText, BodyTextParagraphByParagraph) {
  // Inside a table cell the separators change: the paragraph's CR is left out and a text:tab gives
  // nothing, so c, tab, d becomes "cd". The TAB after each cell and the CR after each row then
  // mark only the table's own structure. Outside tables, two line breaks in a row give a single
  // CR.
  const struct {
    const char* what;
    std::string body;
    // The budget decides whether another piece is begun, not where one is cut. With 10, the piece
    // 12345 leaves 5 and 67890 leaves nothing, so abc is not taken; but a first piece of 50
    // characters comes out whole.
    u32 budget;
    std::string text;
  } cases[] = {
      {"paragraphs and headings end with CR", "<text:h>Head</text:h><text:p>One</text:p><text:p>Two</text:p>", 100,
       "Head\rOne\rTwo\r"},
      {"tabs and spans", "<text:p>a<text:tab/>b <text:span>c</text:span></text:p>", 100, "a\tb c\r"},
      {"a line break is not doubled", "<text:p>a<text:line-break/><text:line-break/>b</text:p>", 100, "a\rb\r"},
      {"tables: TAB after cells, CR after rows",
       "<table:table><table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>"
       "<table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>"
       "<table:table-row><table:table-cell><text:p>c<text:tab/>d</text:p></table:table-cell></table:table-row>"
       "</table:table>",
       100, "a\tb\t\rcd\t\r"},
      {"a 50-character paragraph with a budget of 10 is taken whole, then reading stops",
       "<text:p>" + std::string(50, 'x') + "</text:p><text:p>next</text:p>", 10, std::string(50, 'x') + "\r"},
      {"the budget counts the pieces taken", "<text:p>12345</text:p><text:p>67890</text:p><text:p>abc</text:p>", 10,
       "12345\r67890\r"},
      {"text outside paragraphs, headings and spans is not taken",
       "loose<text:section>also loose<text:p>kept</text:p></text:section><text:a>link</text:a>", 100, "kept\r"},
      {"nested lists keep their paragraphs", "<text:list><text:list-item><text:p>item</text:p></text:list-item>"
       "</text:list>", 100, "item\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, bodyText(contentXml(c.body), c.budget)) << c.what;
}

TEST(OpenDocumentText, DeeplyNestedElementsAreReadWithoutRunningOutOfStack) {
  // As deep as the DOM's reader lets a document be.
  const int depth = 990;
  std::string body = "<text:p>";
  // The spans are nested, not side by side, so the reader has to go down through all 990 levels to
  // reach the single word.
  for (int i = 0; i < depth; ++i) body += "<text:span>";
  body += "deep";
  for (int i = 0; i < depth; ++i) body += "</text:span>";
  body += "</text:p>";
  // Passing through the spans adds no separators and uses up none of the budget; the one CR comes
  // from the paragraph.
  EXPECT_EQ("deep\r", bodyText(contentXml(body), 100));
}

TEST_F(OpenDocumentReader, TextOnlyWithABudgetAndNeverForDatabases) {
  tsODFProperties props;
  ASSERT_EQ(1, properties(ODFPackage::text(), &props, 0));
  EXPECT_TRUE(props.text.isEmpty());
  // A budget of 5 still gives the whole "Hello world", since a piece that has been begun is not
  // cut.
  ASSERT_EQ(1, properties(ODFPackage::text(), &props, 5));
  EXPECT_EQ("Hello world\r", utf8(props.text));
  // Here the budget would be large enough; it is the database media type that keeps the text out.
  ASSERT_EQ(1, properties(ODFPackage::text("application/vnd.sun.xml.base"), &props, 100));
  EXPECT_TRUE(props.text.isEmpty());
}

// ---- Objects and links

TEST_F(OpenDocumentReader, FramesImagesAndLinkedSectionsBecomeObjects) {
  // Four things have to be found: a framed image, an image in a frame inside another frame's text
  // box, a linked section, and an image without a frame. The frame named Box holds no image of its
  // own and must not become an object.
  const std::string body =
      "<text:p><draw:frame draw:style-name=\"fr1\" draw:name=\"Picture 1\" text:anchor-type=\"paragraph\" "
      "svg:width=\"2in\" svg:height=\"25.4mm\" draw:z-index=\"2.6\"><draw:image xlink:href=\"Pictures/1.png\" "
      "xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame></text:p>"
      "<text:p><draw:frame draw:name=\"Box\" text:anchor-type=\"as-char\"><draw:text-box><text:p>"
      "<draw:frame draw:name=\"Inner\"><draw:image xlink:href=\"../img/a%20b.png\"/></draw:frame>"
      "</text:p></draw:text-box></draw:frame></text:p>"
      "<text:section text:name=\"S\"><text:section-source xlink:href=\"../chapter.odt\"/></text:section>"
      "<text:p><draw:image xlink:href=\"http://example.org/x.png\" draw:name=\"loose\"/></text:p>";
  CODFObjectList list;
  ASSERT_EQ(1, objects(ODFPackage::text().set("content.xml", contentXml(body)), &list));
  // The count has to stop the test if it is wrong, because the lines below follow `next` from
  // object to object without checking for the end.
  ASSERT_EQ(4u, list.count());
  const CODFObject* first = list.head();
  EXPECT_EQ("Pictures/1.png", utf8(first->link));
  ASSERT_TRUE(first->frame && first->image);
  EXPECT_EQ("fr1", utf8(first->frame->styleName));
  EXPECT_EQ("Picture 1", utf8(first->frame->name));
  EXPECT_EQ(CODFFrame::kAnchorParagraph, first->frame->anchorType);
  EXPECT_DOUBLE_EQ(2, first->frame->width);
  // 25.4mm is 2.54 * 0.3937 = 0.999998 inch, not exactly 1; the narrow tolerance depends on the
  // same factor as the page lengths.
  EXPECT_NEAR(0.999998, first->frame->height, 1e-9);
  // The z-index is rounded, not cut off: 2.6 gives 3.
  EXPECT_EQ(3, first->frame->zIndex);
  EXPECT_EQ(1, first->image->simple);
  EXPECT_EQ(1, first->image->embed);
  EXPECT_EQ(1, first->image->onLoad);
  const CODFObject* inner = first->next;
  // Links are stored decoded, so %20 has become a space.
  EXPECT_EQ("../img/a b.png", utf8(inner->link));
  EXPECT_EQ("Inner", utf8(inner->frame->name));
  const CODFObject* section = inner->next;
  EXPECT_EQ("../chapter.odt", utf8(section->link));
  // A linked section has only its link, so code that walks the list must expect objects with
  // neither a frame nor an image.
  EXPECT_FALSE(section->frame || section->image);
  // The image outside any frame is listed too, and its name is then found on the image itself.
  EXPECT_FALSE(section->next->frame);
  EXPECT_EQ("loose", utf8(section->next->image->name));

  tsODFProperties props;
  // With links asked for, those that lead out of the package are resolved against the host path.
  // Pictures/1.png lies inside the package and is left out. In ../img/a b.png the first ".." only
  // steps out of the document, so /docs/doc.odt gives /docs/img/a b.png. The web address stays as
  // it is.
  ASSERT_EQ(1, properties(ODFPackage::text().set("content.xml", contentXml(body)), &props, 0, 1, "/docs/doc.odt"));
  EXPECT_EQ((std::vector<std::string>{"/docs/img/a b.png", "/docs/chapter.odt", "http://example.org/x.png"}),
            items(props.links));
}

TEST_F(OpenDocumentReader, ObjectsOfTheStylesAreListedAfterTheBody) {
  // In the file the fill image comes before the master page's logo, but the list has to give them
  // the other way round.
  const std::string styles = stylesXml(
      "<office:styles><draw:fill-image draw:name=\"Fill\" xlink:href=\"Pictures/fill.png\"/></office:styles>"
      "<office:master-styles><style:master-page style:name=\"Standard\"><style:header><text:p><draw:frame "
      "draw:name=\"Logo\"><draw:image xlink:href=\"../logo.png\"/></draw:frame></text:p></style:header>"
      "</style:master-page></office:master-styles>");
  CODFObjectList list;
  ASSERT_EQ(1, objects(ODFPackage::text().set("styles.xml", styles).set(
                           "content.xml", contentXml("<text:p><draw:image xlink:href=\"body.png\"/></text:p>")),
                       &list));
  std::vector<std::string> links;
  for (const CODFObject* o = list.head(); o; o = o->next) links.push_back(utf8(o->link));
  // The body comes first, then the master styles, then the styles, whatever their order in
  // styles.xml.
  EXPECT_EQ((std::vector<std::string>{"body.png", "../logo.png", "Pictures/fill.png"}), links);
  CODFObjectList none;
  // Either file can make the listing fail: here styles.xml has a foreign root, and in the next
  // line content.xml does not parse.
  EXPECT_EQ(0, objects(ODFPackage::text().set("styles.xml", stylesXml("", kOpenDocument, "document-content")), &none));
  EXPECT_EQ(0, objects(ODFPackage::text().set("content.xml", "<broken"), &none));
}

// The objects of a package file the properties were read from are listed
// again without opening it, the same as a package read afresh lists; once
// the file is rewritten (a later modification time) they are read anew.
TEST_F(OpenDocumentReader, ObjectsOfAPackageFileReadBeforeAreListedUntilItChanges) {
  const ODFPackage first = ODFPackage::text().set(
      "content.xml", contentXml("<text:p><draw:frame draw:name=\"A\"><draw:image xlink:href=\"Pictures/a.png\"/>"
                                "</draw:frame><draw:image xlink:href=\"../b.png\"/></text:p>"));
  const ODFPackage second =
      ODFPackage::text().set("content.xml", contentXml("<text:p><draw:image xlink:href=\"Pictures/c.png\"/></text:p>"));
  CODFObjectList afresh;
  // This listing comes from doc.odt through an asset of its own, so it owes nothing to the
  // property read of kept.odt below.
  ASSERT_EQ(1, objects(first, &afresh));

  const std::string path = write("kept.odt", first);
  CTestFileAsset asset(path, true);
  tsODFProperties props;
  ASSERT_EQ(1, getOpenDocumentProperties(&asset, odf, &props, CXString(path.c_str()), 100, 0));
  // The count is taken after the property read, so the comparison below covers only what
  // getObjects itself opens.
  const unsigned opens = asset.dataStreamOpens();
  CODFObjectList kept;
  ASSERT_EQ(1, getObjects(&asset, odf, &kept));
  EXPECT_EQ(opens, asset.dataStreamOpens());
  EXPECT_EQ(linksOf(afresh), linksOf(kept));
  ASSERT_TRUE(kept.head() && kept.head()->frame);
  // The kept list has to hold the frames as well, not just the links, as getObjectName takes a
  // name from the frame.
  EXPECT_EQ("A", utf8(kept.head()->frame->name));

  write("kept.odt", second);
  // The file may be rewritten so soon that its modification time looks unchanged. Moving the time
  // on by a minute makes sure that the change can be seen.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::minutes(1));
  CODFObjectList rewritten;
  // The same asset is asked again, so only the changed file can be the reason for the new answer.
  ASSERT_EQ(1, getObjects(&asset, odf, &rewritten));
  EXPECT_EQ(std::vector<std::string>{"Pictures/c.png"}, linksOf(rewritten));
}

// The property read finds the objects of styles.xml before it parses
// content.xml, and lists them after the body's as a package read afresh
// does, with the same answer where a group of the styles is missing.
TEST_F(OpenDocumentReader, ObjectsKeptByThePropertyReadMatchAFreshListing) {
  const std::string masterFrame =
      "<office:master-styles><style:master-page style:name=\"Standard\"><style:header><text:p><draw:frame "
      "draw:name=\"Logo\"><draw:image xlink:href=\"../logo.png\"/></draw:frame></text:p></style:header>"
      "</style:master-page></office:master-styles>";
  const std::string fill =
      "<office:styles><draw:fill-image draw:name=\"Fill\" xlink:href=\"Pictures/fill.png\"/></office:styles>";
  const std::string body = contentXml("<text:p><draw:image xlink:href=\"body.png\"/></text:p>");
  // A failed listing is not always an empty one: without a styles group the result is 0, but the
  // objects found up to that point stay in the list. Without a body the list stays empty, although
  // the master styles and styles hold objects.
  const struct {
    const char* what;
    ODFPackage package;
    int result;
    std::vector<std::string> links;
  } cases[] = {
      {"the body, then the master styles and styles",
       ODFPackage::text().set("styles.xml", stylesXml(fill + masterFrame)).set("content.xml", body), 1,
       {"body.png", "../logo.png", "Pictures/fill.png"}},
      {"no styles group: those of the master styles, then no more",
       ODFPackage::text().set("styles.xml", stylesXml(masterFrame)).set("content.xml", body), 0,
       {"body.png", "../logo.png"}},
      {"no body: nothing of the styles",
       ODFPackage::text()
           .set("styles.xml", stylesXml(fill + masterFrame))
           .set("content.xml", std::string(kXmlHeader) + "<office:document-content" + declarations(kOpenDocument) +
                                   "><office:automatic-styles/></office:document-content>"),
       0, {}},
  };
  int index = 0;
  for (const auto& c : cases) {
    CODFObjectList afresh;
    EXPECT_EQ(c.result, objects(c.package, &afresh)) << c.what;
    EXPECT_EQ(c.links, linksOf(afresh)) << c.what;
    // Each case gets a file name of its own, so what was kept for one package cannot answer for
    // the next.
    const std::string path = write("kept-" + std::to_string(index++) + ".odt", c.package);
    CTestFileAsset asset(path, true);
    tsODFProperties props;
    // The property read succeeds in all three cases, even where listing the objects returns 0.
    ASSERT_EQ(1, getOpenDocumentProperties(&asset, odf, &props, CXString(path.c_str()), 100, 0)) << c.what;
    const unsigned opens = asset.dataStreamOpens();
    CODFObjectList kept;
    // The kept answer includes the failure: the result has to be the same 0 as for a fresh
    // listing, again without opening the package.
    EXPECT_EQ(c.result, getObjects(&asset, odf, &kept)) << c.what;
    EXPECT_EQ(opens, asset.dataStreamOpens()) << c.what;
    EXPECT_EQ(c.links, linksOf(kept)) << c.what;
  }
}

TEST_F(OpenDocumentReader, OlderLinksAreRewrittenFromTheDocumentsFolder) {
  // In the older format a link is relative to the document's folder, and a leading # marks a
  // member of the package. So ./img/a.png and img/a.png both become ../img/a.png, while
  // #Pictures/1.png only loses its #. A link with a scheme is left alone.
  const std::string body =
      "<text:p><draw:image xlink:href=\"#Pictures/1.png\"/><draw:image xlink:href=\"./img/a.png\"/>"
      "<draw:image xlink:href=\"img/a.png\"/><draw:image xlink:href=\"http://host/b.png\"/>"
      "<draw:image xlink:href=\"%41.png\"/></text:p>";
  ODFPackage package = ODFPackage::text("application/vnd.sun.xml.writer");
  package.set("META-INF/manifest.xml", manifestOf("application/vnd.sun.xml.writer", kOlderFormat))
      .set("meta.xml", metaXml("", kOlderFormat))
      .set("styles.xml", "")
      .set("content.xml", contentXml(body, kOlderFormat));
  CODFObjectList list;
  ASSERT_EQ(1, objects(package, &list));
  std::vector<std::string> links;
  for (const CODFObject* o = list.head(); o; o = o->next) links.push_back(utf8(o->link));
  EXPECT_EQ((std::vector<std::string>{"Pictures/1.png", "../img/a.png", "../img/a.png", "http://host/b.png",
                                      "../A.png"}),
            links);
  tsODFProperties props;
  ASSERT_EQ(1, properties(package, &props, 0, 1, "/work/doc.sxw"));
  // Four links from five images: the picture inside the package is left out, and /work/img/a.png
  // is listed twice because links, unlike fonts, keep their repeats.
  EXPECT_EQ((std::vector<std::string>{"/work/img/a.png", "/work/img/a.png", "http://host/b.png", "/work/A.png"}),
            items(props.links));
}

TEST(OpenDocumentLinks, TextHelpers) {
  // `decoded` is the link after its escapes are read, and `old` is that result converted from the
  // older format. Hex digits count in either case, so %2f and %2F both give a slash. An escape cut
  // short, as in %4, stays as it is.
  const struct {
    const char* in;
    const char* decoded;
    const char* old;
  } cases[] = {
      {"%41", "A", "../A"},          {"a%2fb%2Fc", "a/b/c", "../a/b/c"}, {"%4", "%4", "../%4"},
      {"#Pictures/1.png", "#Pictures/1.png", "Pictures/1.png"},          {"./x", "./x", "../x"},
      {"http:x", "http:x", "http:x"}, {"%zz!", "\x00!", ""},
  };
  for (const auto& c : cases) {
    if (*c.old) {
      EXPECT_EQ(c.decoded, utf8(_URL_Decode(CXString(c.in)))) << c.in;
      // Decoding comes first and the conversion works on its result, so %41 turns into A and then
      // ../A.
      EXPECT_EQ(c.old, utf8(_convertOldLink(_URL_Decode(CXString(c.in))))) << c.in;
    } else {
      // An invalid digit counts as 0: the link keeps its length.
      EXPECT_EQ(2u, _URL_Decode(CXString(c.in)).length()) << c.in;
    }
  }
  // Every single quote is removed, not just a pair around the whole name.
  EXPECT_EQ("Liberation Sans", utf8(_removeQuotes(CXString("'Liberation' 'Sans'"))));
  CXString list;
  // An empty list contains nothing, not even the empty text.
  EXPECT_FALSE(_listContains(list, CXString("")));
  _appendStringAtList(&list, CXString("a"));
  _appendStringAtList(&list, CXString("bc"));
  // The separator goes between items only, so the first item added to an empty list has no CR
  // before it.
  EXPECT_EQ("a\rbc", utf8(list));
  EXPECT_TRUE(_listContains(list, CXString("bc")));
  // Whole items are compared, so b is not found although it is part of bc.
  EXPECT_FALSE(_listContains(list, CXString("b")));
}

TEST(OpenDocumentLinks, PathsFromTheHostAndTheReference) {
  // The first ".." takes the document's own name off the host path and each further one takes off
  // a folder: /d/e/doc.odt with ../../a.png goes to /d/e, then to /d, and gives /d/a.png. A
  // backslash separates folders in the host path too, but the rest of the link is joined with a
  // slash. A host path without a folder leaves just /a.png.
  const struct {
    const char* host;
    const char* link;
    const char* path;
  } cases[] = {
      {"/d/doc.odt", "../img/a.png", "/d/img/a.png"},
      {"/d/e/doc.odt", "../../a.png", "/d/a.png"},
      {"C:\\d\\doc.odt", "../a.png", "C:\\d/a.png"},
      {"/d/doc.odt", "http://x/a.png", "http://x/a.png"},
      {"doc.odt", "../a.png", "/a.png"},
      {"", "..", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.path, utf8(getPathFromHostAndReference(CXString(c.host), CXString(c.link)))) << c.host << c.link;
  }
}

TEST(OpenDocumentLinks, ObjectNamesPreferTheFrameThenTheDisplayName) {
  CODFFrame frame;
  frame.name = CXString("Frame");
  // Three images with less and less to go by: a display name and a name, only a name, and neither
  // of them.
  CODFImage named, displayed, anonymous;
  named.name = CXString("Name");
  displayed.name = CXString("Name");
  displayed.displayName = CXString("Shown");
  CODFObjectList list;
  ASSERT_EQ(1, list.append(CODFObject(CXString("a"), &frame, &displayed)));
  ASSERT_EQ(1, list.append(CODFObject(CXString("b"), nullptr, &displayed)));
  ASSERT_EQ(1, list.append(CODFObject(CXString("c"), nullptr, &named)));
  ASSERT_EQ(1, list.append(CODFObject(CXString("d"), nullptr, &anonymous)));
  ASSERT_EQ(1, list.append(CODFObject(CXString("e"), nullptr, nullptr)));
  // A second object with the link a, whose only name is "Name". The table expects "Frame" for a,
  // so the first object with a link decides.
  ASSERT_EQ(1, list.append(CODFObject(CXString("a"), nullptr, &named)));
  const struct {
    const char* link;
    int found;
    const char* name;
  } cases[] = {{"a", 1, "Frame"}, {"b", 1, "Shown"}, {"c", 1, "Name"}, {"d", 0, ""}, {"e", 0, ""}, {"A", 0, ""}};
  // An object that is found but has no name counts as not found: d has an image without names and
  // e has no image at all. Links are compared with their case, so A does not find a.
  for (const auto& c : cases) {
    CXString name;
    EXPECT_EQ(c.found, getObjectName(list, CXString(c.link), &name)) << c.link;
    if (c.found) {
      EXPECT_EQ(c.name, utf8(name)) << c.link;
    }
  }
  // The list does not merge objects with the same link; both with the link a are counted.
  EXPECT_EQ(6u, list.count());
  list.removeAll();
  EXPECT_EQ(0u, list.count());
  EXPECT_EQ(nullptr, list.head());
}

// ---- Dates

TEST(OpenDocumentDates, LocalTimeAndIncompleteDates) {
  std::tm local = {};
  // tm counts years from 1900 and months from 0, so the 2 below stands for March.
  local.tm_year = 2009 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 1;
  local.tm_hour = 12;
  local.tm_min = 30;
  local.tm_sec = 45;
  // -1 lets mktime find out for itself whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  unsigned seconds = 0;
  ASSERT_EQ(1, ODFDateStringToDate(CXString("2009-03-01T12:30:45"), &seconds));
  // The date is taken as local time. The expected value comes from mktime on the same machine, so
  // the test does not depend on its time zone.
  EXPECT_EQ(unsigned(std::mktime(&local)), seconds);
  // A fraction and a zone letter after the seconds are accepted; only the success is checked here,
  // not the resulting time.
  EXPECT_EQ(1, ODFDateStringToDate(CXString("2009-03-01T12:30:45.25Z"), &seconds));
  // Date and time must be complete down to the seconds, so a date alone fails, and so does a
  // letter in place of a digit.
  for (const char* text : {"2009-03-01", "2009-03-01T12:30", "", "20x9-03-01T12:30:45"}) {
    EXPECT_EQ(0, ODFDateStringToDate(CXString(text), &seconds)) << text;
  }
}

// ---- Bad input and thumbnails

TEST_F(OpenDocumentReader, DamagedMembersGiveClearAnswers) {
  tsODFProperties props;
  // content.xml named in the manifest but not in the package, or broken:
  // the properties stand, there is no text.
  for (const char* content : {"", "<office:document-content><office:body>"}) {
    // Text and links are both asked for, so the read really does need content.xml and still has to
    // succeed without it.
    ASSERT_EQ(1, properties(ODFPackage::text().set("content.xml", content), &props, 100, 1)) << content;
    EXPECT_EQ("A title", utf8(props.title));
    EXPECT_TRUE(props.text.isEmpty());
  }
  CTestFileAsset plain(folder.writeFile("plain.odt", "not a zip at all"));
  int32 type = 0;
  // A file that is no ZIP at all has to give 0 from both functions, unlike a package with one bad
  // member.
  EXPECT_EQ(0, isOpenDocumentAsset(&plain, odf, &type));
  EXPECT_EQ(0, getOpenDocumentProperties(&plain, odf, &props, CXString(), 10, 1));
  // Without a store to open packages with, the answer is 0 as well.
  EXPECT_EQ(0, isOpenDocumentAsset(&plain, nullptr, &type));
}

TEST_F(OpenDocumentReader, ThePackageThumbnailIsDecodedWhenItIsAPicture) {
  // The picture is made with ImageMagick's convert. The test stops here if that fails, because the
  // package below takes the file's bytes as its thumbnail.
  ASSERT_TRUE(runIn(folder, "convert -size 16x24 xc:red thumb.png"));
  ODFPackage package = ODFPackage::text();
  package.set("Thumbnails/thumbnail.png", TestFolder::read(folder.path("thumb.png")));
  CTestFileAsset with(write("with.odt", package));
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(1, getOpenDocumentThumbnail(&with, odf, &pixmap));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  // Width and height differ, so swapping them would be noticed.
  EXPECT_EQ(16u, width);
  EXPECT_EQ(24u, height);
  package.set("Thumbnails/thumbnail.png", "\x89PNG\r\n\x1a\n but not a picture");
  // These bytes begin with the PNG signature, so looking at the start of the member is not enough
  // to refuse them; the picture has to be decoded.
  CTestFileAsset broken(write("broken.odt", package));
  EXPECT_EQ(0, getOpenDocumentThumbnail(&broken, odf, &pixmap));
  CTestFileAsset without(write("without.odt", ODFPackage::text()));
  // A package without a thumbnail gives 0 too, the same answer as for one that cannot be decoded.
  EXPECT_EQ(0, getOpenDocumentThumbnail(&without, odf, &pixmap));
}

// ---- An independent reader

TEST_F(OpenDocumentReader, TheSameWordsAsOdt2txt) {
  // One body with a heading, a span, a tab, a line break, umlauts, a table and a list, so that
  // words next to each kind of separator are compared.
  const std::string body =
      "<text:h text:outline-level=\"1\">Chapter one</text:h><text:p>The quick <text:span>brown</text:span> fox"
      "<text:tab/>jumps over<text:line-break/>the lazy dog.</text:p><text:p>Zwölf Boxkämpfer jagen Viktor</text:p>"
      "<table:table><table:table-row><table:table-cell><text:p>cell one</text:p></table:table-cell>"
      "<table:table-cell><text:p>cell two</text:p></table:table-cell></table:table-row></table:table>"
      "<text:list><text:list-item><text:p>listed words</text:p></text:list-item></text:list>";
  const std::string path = write("words.odt", ODFPackage::text().set("content.xml", contentXml(body)));
  tsODFProperties props;
  CTestFileAsset asset(path);
  // The largest budget, so no text is left out for want of it.
  ASSERT_EQ(1, getOpenDocumentProperties(&asset, odf, &props, CXString(), 0x3FFFFFFF, 0));
  // A width of -1 stops odt2txt from wrapping lines. The file is named without a folder because
  // the command runs in the test's own.
  ASSERT_TRUE(runIn(folder, "odt2txt --encoding=UTF-8 --width=-1 words.odt > words.txt"));
  // The two readers separate words differently, so only the words are compared. The multiset
  // counts repeated words but forgets their order.
  const auto words = [](const std::string& text) {
    std::multiset<std::string> out;
    std::string word;
    // The added space ends the last word, which would otherwise never be stored.
    for (const char c : text + " ") {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        if (!word.empty()) out.insert(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return out;
  };
  std::multiset<std::string> theirs = words(TestFolder::read(folder.path("words.txt")));
  // odt2txt underlines headings with a row of equal signs.
  for (auto it = theirs.begin(); it != theirs.end();) {
    // erase returns the iterator after the removed word, so the loop moves on only once either
    // way. Words made up of nothing but = and - are dropped from odt2txt's side alone, so the body
    // above must not contain any.
    it = it->find_first_not_of("=-") == std::string::npos ? theirs.erase(it) : std::next(it);
  }
  EXPECT_EQ(theirs, words(utf8(props.text)));
}

}  // namespace
}  // namespace odf_test
