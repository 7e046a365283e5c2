// The OpenDocument filter, created through the component registry from the
// built OdfStore plug-in by class ID and initialised with the filter
// tests' host, which hands out the built ZIP store; its settings live in
// binary module options. Packages are written by the tests' package writer
// and read as files on disk.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IReferencedAssets.h"
#include "OdfTestSupport.h"
#include "OpenDocumentFilter.h"
#include "OpenDocumentOptions.h"
#include "ReadingFilterInterfaces.h"
#include "RecordingAssetInformation.h"
#include "RecordingReferencedAssets.h"
#include "uStringUtils.h"

namespace odf_test {
namespace {

// Tests run the filter against packages written to disk: a test saves settings if it needs them,
// writes a package, has it read as one numbered format row, and compares the result code and the
// values collected in a recording object. The fixture gives each test a new filter and its own
// option store, so settings do not carry over between tests, while cases looped inside one test
// share both. The constants here are indexes into the filter's format table, whose order the first
// test pins down; a row inserted in that table shifts the later numbers used throughout.
enum : unsigned { kOdt = 0, kOtt = 1, kOds = 2, kOdp = 4, kOdg = 6, kOdf = 8, kOdb = 10, kSxw = 11, kSxi = 15 };

std::string takeUTF8(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

class OpenDocumentFilter : public OdfStoreTest {
 protected:
  // The base set-up has to come first because it provides the host passed to initialize. A failed
  // ASSERT in SetUp makes the test framework skip the test body, so no test runs with a null or
  // uninitialised filter.
  void SetUp() override {
    OdfStoreTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(COpenDocument_Filter::guid, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    // This is a second interface on the same filter object, needed only to initialise it; the
    // reference goes at the end of the scope while the member keeps the filter alive.
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &filterOptions));
  }
  // The filter is let go before the base fixture takes down what it set up, the reverse of the
  // order in SetUp.
  void TearDown() override {
    filter = nullptr;
    OdfStoreTest::TearDown();
  }

  // A record taking the filter's fields and the general creation date.
  std::unique_ptr<CRecordingAssetInformation> information() {
    // The set comes from the filter itself, so the record follows a change in the announced fields
    // without an edit here.
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidCreationDate);
    return std::make_unique<CRecordingAssetInformation>(fields);
  }
  // The asset lives on the stack for this one call, so whatever a test checks later must already
  // be in the record.
  tResultCode read(const std::string& path, unsigned format, CRecordingAssetInformation* info) {
    CTestFileAsset asset(path);
    return filter->readAssetInformation(&asset, format, info);
  }
  // Fetches a preview and settles its reference count. On failure the pointer stays null, and
  // assigning it also clears whatever the caller's pointer held, so a stale pixmap from an earlier
  // call cannot pass a check.
  tResultCode preview(const std::string& path, unsigned format, const _GUID& type, CInterfacePtr<IPixmap>& out) {
    CTestFileAsset asset(path);
    void* made = nullptr;
    const tResultCode result = filter->getPreview(&asset, format, type, 64, 64, &made);
    out = static_cast<IPixmap*>(made);
    // Assigning to out took a reference of its own, so the one returned by getPreview is given
    // back here. Releasing before the assignment could destroy the pixmap while it is still
    // needed.
    if (made) static_cast<IPixmap*>(made)->Release();
    return result;
  }
  // Words not listed keep the defaults of a new settings object. The index is not checked, so the
  // list must not be longer than the words array. A failed ASSERT leaves only this helper, and the
  // calling test carries on.
  void setWords(std::initializer_list<u32> words) {
    tsOpenDocumentOptions settings;
    u32 i = 0;
    for (const u32 word : words) settings.words[i++] = word;
    ASSERT_EQ(1, saveSettings(&filterOptions, settings));
  }
  // A text document whose one paragraph holds `length` letters.
  std::string textOf(u32 length, const std::string& mediaType = "application/vnd.oasis.opendocument.text") {
    std::string body;
    // Each span adds ten equal letters, so the length is rounded up to a multiple of ten: 500
    // gives 50 spans, 95 would give 100 letters. The letter moves on with each span and wraps
    // after z, so span 27 is "a" again. Splitting the paragraph into spans gives a length limit
    // places to stop inside it.
    for (u32 i = 0; i < length; i += 10) body += "<text:span>" + std::string(10, 'a' + char(i / 10 % 26)) + "</text:span>";
    return write("text.odt", ODFPackage::text(mediaType).set("content.xml", contentXml("<text:p>" + body + "</text:p>")));
  }

  // initialize receives the address of this member, so it must outlive the filter. Members are
  // destroyed in reverse order, which keeps that true with the options declared first.
  CBinaryOptions filterOptions;
  CInterfacePtr<IFilter1> filter;
};

TEST_F(OpenDocumentFilter, AnswersTheFilterInterfacesWithItsTables) {
  expectReadingFilterInterfacesOnly(filter);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(21u, count);
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  // The order matters as much as the content: the position of an extension is the row number
  // passed to every read. For example "sxi" stands at index 15, the value of kSxi.
  const char* const extensions[] = {"odt", "ott", "ods", "ots", "odp", "otp", "odg", "otg", "odf", "odm", "odb",
                                    "sxw", "stw", "sxc", "stc", "sxi", "sti", "sxd", "std", "sxm", "sxg"};
  for (unsigned i = 0; i < count; ++i) {
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(i, &text));
    // takeUTF8 disposes of the string each time, which is why one variable can serve the three
    // calls in a row without leaking.
    EXPECT_EQ(extensions[i], takeUTF8(text));
    ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(i, &text));
    EXPECT_EQ(std::string("application/") + extensions[i], takeUTF8(text));
    ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(i, 0, &text));
    EXPECT_NE("", takeUTF8(text)) << extensions[i];
  }
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(kSxi, 0, &text));
  EXPECT_EQ("Office XML Presentation", takeUTF8(text));
  // Counts the announced fields, so adding or removing one in the filter means changing this
  // number too.
  EXPECT_EQ(27u, CRecordingAssetInformation::fieldsOf(filter).size());
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("OpenDocument Filter", takeUTF8(name));
  unsigned version = 0;
  ASSERT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  // The two answers are pinned separately: the row reports a setup, yet asking for the dialog
  // returns "not implemented".
  EXPECT_EQ(1, filter->hasSetup(kOdt));
  int changed = 1;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(kOdt, &changed));
}

// Tries each of the 17 media types against all 21 rows, 357 reads, and expects exactly one success
// per type. A writer package is accepted as row 11 and refused as row 12. Rows 12, 14, 16 and 18
// are expected to refuse all the types listed here.
TEST_F(OpenDocumentFilter, TheManifestsTypeDecidesTheFormatRow) {
  const struct {
    const char* mediaType;
    std::vector<unsigned> rows;
  } cases[] = {
      {"application/vnd.oasis.opendocument.text", {0}},
      {"application/vnd.oasis.opendocument.text-template", {1}},
      {"application/vnd.oasis.opendocument.spreadsheet", {2}},
      {"application/vnd.oasis.opendocument.spreadsheet-template", {3}},
      {"application/vnd.oasis.opendocument.presentation", {4}},
      {"application/vnd.oasis.opendocument.presentation-template", {5}},
      {"application/vnd.oasis.opendocument.graphics", {6}},
      {"application/vnd.oasis.opendocument.graphics-template", {7}},
      {"application/vnd.oasis.opendocument.formula", {8}},
      {"application/vnd.oasis.opendocument.text-master", {9}},
      {"application/vnd.sun.xml.base", {10}},
      {"application/vnd.sun.xml.writer", {11}},
      {"application/vnd.sun.xml.calc", {13}},
      {"application/vnd.sun.xml.impress", {15}},
      {"application/vnd.sun.xml.draw", {17}},
      {"application/vnd.sun.xml.math", {19}},
      {"application/vnd.sun.xml.writer.global", {20}},
  };
  for (const auto& c : cases) {
    // The name says spreadsheet whatever the manifest says.
    const std::string path = write("named.ods", ODFPackage::text(c.mediaType));
    for (unsigned row = 0; row < 21; ++row) {
      // A new record for each read keeps values from an accepted row out of the next attempt.
      const auto info = information();
      const bool matches = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
      EXPECT_EQ(matches ? kcomSuccess : kcomFailure, read(path, row, info.get())) << c.mediaType << " row " << row;
    }
  }
}

TEST_F(OpenDocumentFilter, FillsTheRecordFromTheProperties) {
  // The values are chosen to differ from one another, so a property stored under the wrong field
  // shows up. The print date is a bare year on purpose, to test a date that is not complete.
  const std::string meta =
      "<meta:generator>Writer/2</meta:generator><dc:title>Report</dc:title><dc:description>Notes</dc:description>"
      "<dc:subject>Sales</dc:subject><meta:initial-creator>Ann</meta:initial-creator><dc:creator>Bob</dc:creator>"
      "<meta:creation-date>2009-03-01T12:30:45</meta:creation-date><dc:date>2010-04-02T08:00:00</dc:date>"
      "<meta:print-date>2011</meta:print-date><meta:keyword>q1</meta:keyword><meta:keyword>north</meta:keyword>"
      "<meta:document-statistic meta:page-count=\"3\" meta:paragraph-count=\"12\" meta:word-count=\"345\" "
      "meta:character-count=\"2000\"/>";
  // The page size is reached in two steps: the master page "Standard" names layout "p", and that
  // layout holds 8.5in by 11in. The font family carries inner quotes, which must be gone from the
  // recorded font name.
  const std::string styles =
      "<office:font-face-decls><style:font-face style:name=\"A\" svg:font-family=\"'DejaVu Sans'\"/>"
      "</office:font-face-decls><office:styles/><office:automatic-styles><style:page-layout style:name=\"p\">"
      "<style:page-layout-properties fo:page-width=\"8.5in\" fo:page-height=\"11in\"/></style:page-layout>"
      "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
      "style:page-layout-name=\"p\"/></office:master-styles>";
  const std::string path =
      write("report.odt", ODFPackage::text().set("meta.xml", metaXml(meta)).set("styles.xml", stylesXml(styles)));
  const auto info = information();
  ASSERT_EQ(kcomSuccess, read(path, kOdt, info.get()));
  EXPECT_EQ("OpenDocument Text", info->text(g_fidFileFormat));
  EXPECT_EQ("application/odt", info->text(g_fidFormatIdentifier));
  EXPECT_DOUBLE_EQ(8.5, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(11, info->real(g_fidHeight));
  EXPECT_EQ(3, info->integer(g_fidNumberOfPages));
  // The page count of a text document goes to the pages field alone; the slides field must stay
  // unset.
  EXPECT_FALSE(info->has(g_fidNumberOfSlides));
  EXPECT_EQ(12, info->integer(g_fidNumberOfParagraphs));
  EXPECT_EQ(345, info->integer(g_fidNumberOfWords));
  EXPECT_EQ(2000, info->integer(g_fidNumberOfCharacters));
  const struct {
    const _GUID& field;
    const char* text;
  } texts[] = {
      {g_fidCreatingSoftware, "Writer/2"}, {g_fidTitle, "Report"},    {g_fidComments, "Notes"},
      {g_fidSubject, "Sales"},             {g_fidAuthor, "Ann"},      {g_fidLastAuthor, "Bob"},
      {g_fidKeywords, "q1\rnorth"},        {g_fidFontNames, "DejaVu Sans"},
  };
  for (const auto& t : texts) EXPECT_EQ(t.text, info->text(t.field)) << CXString(t.field).getUTF8String();
  // The creation date reaches the announced field and the general one.
  unsigned documentDate = 0, creationDate = 0, editDate = 0;
  // Dates are compared with each other and not with fixed numbers, so the test does not depend on
  // how a date is encoded beyond later dates being larger.
  ASSERT_EQ(kcomSuccess, info->getFieldDateValue(g_fidDocumentCreationDate, &documentDate));
  ASSERT_EQ(kcomSuccess, info->getFieldDateValue(g_fidCreationDate, &creationDate));
  EXPECT_EQ(documentDate, creationDate);
  ASSERT_EQ(kcomSuccess, info->getFieldDateValue(g_fidLastEditDate, &editDate));
  EXPECT_GT(editDate, documentDate);
  // The print date "2011" has no month or day and is left out, not filled up with invented parts.
  EXPECT_FALSE(info->has(g_fidLastPrintDate));
  // No settings were saved in this test, so the defaults apply, and they take no document text.
  EXPECT_FALSE(info->has(g_fidDocumentText));
  for (const _GUID& never : {g_fidRevisionNumber, g_fidTotalEditingTime, g_fidFormatVersion, g_fidProgramVersion}) {
    EXPECT_FALSE(info->has(never)) << CXString(never).getUTF8String();
  }
}

// The same page-count attribute that fills the pages field for a text document must land in the
// slides field for both presentation types, and only there.
TEST_F(OpenDocumentFilter, PresentationsCountSlides) {
  const struct {
    const char* mediaType;
    unsigned format;
  } cases[] = {{"application/vnd.sun.xml.impress", kSxi}, {"application/vnd.oasis.opendocument.presentation", kOdp}};
  for (const auto& c : cases) {
    const std::string path = write("slides.odp", ODFPackage::text(c.mediaType).set(
                                                     "meta.xml", metaXml("<meta:document-statistic meta:page-count=\"7\"/>")));
    const auto info = information();
    ASSERT_EQ(kcomSuccess, read(path, c.format, info.get())) << c.mediaType;
    EXPECT_EQ(7, info->integer(g_fidNumberOfSlides)) << c.mediaType;
    EXPECT_FALSE(info->has(g_fidNumberOfPages)) << c.mediaType;
  }
}

// Each case reads the same 500 letters under other settings. The expected lengths are one above
// the letters taken: 501 for the whole text, 101 for a limit of 100. The word 0xC0000064 is bit
// 31, bit 30 and 0x64, which is 100, so ten of the 50 spans are taken.
TEST_F(OpenDocumentFilter, TheSettingsDecideHowMuchTextIsTaken) {
  const struct {
    const char* what;
    std::vector<u32> words;
    const char* mediaType;
    unsigned format;
    size_t length;
  } cases[] = {
      {"defaults", {}, "application/vnd.oasis.opendocument.text", kOdt, 0},
      {"bit 31: all of it", {0x80000000u}, "application/vnd.oasis.opendocument.text", kOdt, 501},
      {"bits 31 and 30 with 100: about 100", {0xC0000064u}, "application/vnd.oasis.opendocument.text", kOdt, 101},
      {"the text word serves master documents", {0x80000000u}, "application/vnd.oasis.opendocument.text-master", 9,
       501},
      {"a formula never", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
       "application/vnd.oasis.opendocument.formula", kOdf, 0},
      {"a spreadsheet by its own word", {0x80000000u, 0}, "application/vnd.oasis.opendocument.spreadsheet", kOds, 0},
  };
  for (const auto& c : cases) {
    // Starting from a new settings object means an empty word list saves the plain defaults.
    // Saving in each round is required because the option store is shared by the cases and would
    // otherwise keep the previous words.
    tsOpenDocumentOptions settings;
    for (size_t i = 0; i < c.words.size(); ++i) settings.words[i] = c.words[i];
    ASSERT_EQ(1, saveSettings(&filterOptions, settings));
    const std::string path = textOf(500, c.mediaType);
    const auto info = information();
    ASSERT_EQ(kcomSuccess, read(path, c.format, info.get())) << c.what;
    // Multiplying by has() turns an absent field into length 0 whatever text() returns for it, so
    // one number covers both the "no text" and the "some text" cases.
    EXPECT_EQ(c.length, info->text(g_fidDocumentText).size() * info->has(g_fidDocumentText)) << c.what;
  }
}

// Bytes that cannot be unpacked must not make the read fail; it goes on as if the default settings
// had been stored.
TEST_F(OpenDocumentFilter, UnreadableSettingsAreReplacedByTheDefaults) {
  filterOptions.setBytes(GUID_ODF_FILTER_PARAMS, "not a pack");
  const auto info = information();
  ASSERT_EQ(kcomSuccess, read(textOf(50), kOdt, info.get()));
  EXPECT_FALSE(info->has(g_fidDocumentText));
  tsOpenDocumentOptions stored;
  // Set to another value beforehand, so that the check below passes only if loading really fills
  // the word in.
  stored.words[0] = 1;
  ASSERT_EQ(1, loadSettings(&filterOptions, &stored));
  EXPECT_EQ(kODFDefaultOptionWord, stored.words[0]);
  // One write in total after both the read and the load: the defaults are stored once and not
  // again each time the settings are fetched.
  EXPECT_EQ(1u, filterOptions.writes);
}

TEST_F(OpenDocumentFilter, ThumbnailsAndPreviews) {
  // Needs ImageMagick's convert on the machine; without it the test stops here. The 20 by 30 size
  // is unlike the built-in picture's 96 by 128, so the source of a pixmap can be told from its
  // size.
  ASSERT_TRUE(runIn(folder, "convert -size 20x30 xc:blue thumb.png && convert -size 1x1 xc:white dot.png"));
  ODFPackage withThumbnail = ODFPackage::text();
  withThumbnail.set("Thumbnails/thumbnail.png", TestFolder::read(folder.path("thumb.png")));
  const std::string with = write("with.odt", withThumbnail);
  const std::string without = write("without.odt", ODFPackage::text());
  ODFPackage damaged = ODFPackage::text();
  // The data begins with a proper PNG signature and then turns into plain text, so it passes for a
  // PNG at first sight and fails only when decoded.
  damaged.set("Thumbnails/thumbnail.png", "\x89PNG\r\n\x1a\nno picture");
  const std::string broken = write("broken.odt", damaged);
  ODFPackage placeholder = ODFPackage::text();
  placeholder.set("Thumbnails/thumbnail.png", TestFolder::read(folder.path("dot.png")));
  const std::string dot = write("dot.odt", placeholder);
  const auto sizeOf = [](IPixmap* pixmap) {
    unsigned bits = 0, width = 0, height = 0;
    if (!pixmap || pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return std::string("<none>");
    return std::to_string(width) + "x" + std::to_string(height);
  };
  const struct {
    const char* what;
    // A reference to the path strings above, which live until the end of the test and so outlast
    // this table.
    const std::string& path;
    const char* thumbnail;
    tResultCode preview;
  } cases[] = {
      {"its own thumbnail", with, "20x30", kcomSuccess},
      {"none: the built-in picture, no preview", without, "96x128", kcomFailure},
      {"one that does not decode: the built-in picture", broken, "96x128", kcomFailure},
      {"a 1 x 1 placeholder: the built-in picture, no preview", dot, "96x128", kcomFailure},
  };
  // Reading and previewing differ in their fallback: a read still supplies the 96 by 128 built-in
  // picture when there is no usable thumbnail, while a preview fails.
  for (const auto& c : cases) {
    const auto info = information();
    ASSERT_EQ(kcomSuccess, read(c.path, kOdt, info.get())) << c.what;
    EXPECT_EQ(c.thumbnail, sizeOf(info->pixmap(g_fidThumbnail))) << c.what;
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(c.preview, preview(c.path, kOdt, IID_IPixmap, pixmap)) << c.what;
    if (c.preview == kcomSuccess) {
      // The preview was asked for with 64 by 64, yet the picture keeps its own 20 by 30: a smaller
      // thumbnail is not enlarged.
      EXPECT_EQ("20x30", sizeOf(pixmap)) << c.what;
    }
  }
  CInterfacePtr<IPixmap> pixmap;
  // An interface type other than the pixmap's gets its own answer, distinct from the failure for a
  // package without a preview.
  EXPECT_EQ(kcomNotImplemented, preview(with, kOdt, IID_IUnknown, pixmap));
  // The package has a good thumbnail but is a text document, so asking as a spreadsheet fails: the
  // format row is checked for previews as well.
  EXPECT_EQ(kcomFailure, preview(with, kOds, IID_IPixmap, pixmap));
  // Every group has a built-in picture.
  for (const auto& [mediaType, format] : std::vector<std::pair<const char*, unsigned>>{
           {"application/vnd.oasis.opendocument.spreadsheet", kOds},
           {"application/vnd.oasis.opendocument.presentation", kOdp},
           {"application/vnd.oasis.opendocument.graphics", kOdg},
           {"application/vnd.oasis.opendocument.formula", kOdf},
           {"application/vnd.oasis.opendocument.text-master", 9},
           {"application/vnd.sun.xml.base", kOdb}}) {
    const auto info = information();
    ASSERT_EQ(kcomSuccess, read(write("group.odt", ODFPackage::text(mediaType)), format, info.get())) << mediaType;
    EXPECT_EQ("96x128", sizeOf(info->pixmap(g_fidThumbnail))) << mediaType;
  }
}

TEST_F(OpenDocumentFilter, LinksAreHandedOverAsReferencedAssets) {
  const std::string body =
      "<text:p><draw:frame draw:name=\"f\"><draw:image xlink:href=\"../beside.png\"/></draw:frame>"
      "<draw:frame><draw:image xlink:href=\"Pictures/inside.png\"/></draw:frame></text:p>";
  const std::string path = write("linked.odt", ODFPackage::text().set("content.xml", contentXml(body)));
  // Declared before the record, so the sink is destroyed after the record that was given its
  // address.
  CRecordingReferencedAssets sink;
  const auto info = information();
  // The sink has to be offered before the read, since the links are handed over during it.
  info->offerReferencedAssets(&sink);
  ASSERT_EQ(kcomSuccess, read(path, kOdt, info.get()));
  // Counts collections and not links: the two images in the body lead to a single hand-over.
  EXPECT_EQ(1u, sink.collections.size());
  // Without links, or when the record cannot take contained assets,
  // nothing is handed over.
  CRecordingReferencedAssets unlinked, refused;
  const auto plain = information();
  plain->offerReferencedAssets(&unlinked);
  ASSERT_EQ(kcomSuccess, read(write("plain.odt", ODFPackage::text()), kOdt, plain.get()));
  EXPECT_TRUE(unlinked.collections.empty());
  const auto refusing = information();
  refusing->offerReferencedAssets(&refused);
  // The file is the one with links and a sink is on offer, so the refusal of this field is the
  // only thing that can keep the sink empty.
  refusing->refuse(g_fidContainedAssets);
  ASSERT_EQ(kcomSuccess, read(path, kOdt, refusing.get()));
  EXPECT_TRUE(refused.collections.empty());
}

// A package whose manifest or metadata cannot be read is damaged: its
// record has the format its name gives and says what went wrong.
TEST_F(OpenDocumentFilter, BadPackagesGetClearAnswers) {
  const struct {
    const char* what;
    ODFPackage package;
    // This is not what read returns, which is success in all five cases. It marks whether the
    // package counts as damaged and selects the checks made on the record below.
    tResultCode result;
    // Page width in inches, compared only for packages that are not damaged. 8.2677 is 21 cm
    // divided by 2.54, rounded, hence the tolerance in the comparison. The length "21" without a
    // unit is expected to give 0.
    double width;
    bool text;
  } cases[] = {
      {"a manifest that does not parse", ODFPackage::text().set("META-INF/manifest.xml", "<manifest"), kcomFailure, 0, false},
      {"no meta.xml", ODFPackage::text().set("meta.xml", ""), kcomFailure, 0, false},
      {"a content.xml that does not parse", ODFPackage::text().set("content.xml", "<office:document-content"),
       kcomSuccess, 8.2677, false},
      {"content.xml listed but missing", ODFPackage::text().set("content.xml", ""), kcomSuccess, 8.2677, false},
      {"a length without a unit",
       ODFPackage::text().set("styles.xml",
                              stylesXml("<office:automatic-styles><style:page-layout style:name=\"p\">"
                                        "<style:page-layout-properties fo:page-width=\"21\"/></style:page-layout>"
                                        "</office:automatic-styles><office:master-styles><style:master-page "
                                        "style:name=\"Standard\" style:page-layout-name=\"p\"/></office:master-styles>")),
       kcomSuccess, 0, true},
  };
  // Text is switched on for all cases, so a missing text field is due to the unreadable
  // content.xml and not to the settings. The last case shows the text does arrive with this word.
  setWords({0x80000000u});
  for (const auto& c : cases) {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    // The record has to accept this field for the message to reach it, which is why the set is
    // built here and not taken from information().
    fields.add(g_fidReadProblems);
    const auto info = std::make_unique<CRecordingAssetInformation>(fields);
    ASSERT_EQ(kcomSuccess, read(write("bad.odt", c.package), kOdt, info.get())) << c.what;
    const bool damaged = c.result == kcomFailure;
    // Undamaged cases must leave the message empty: a broken or missing content.xml costs the text
    // but is not reported as a damaged package.
    EXPECT_EQ(damaged ? "OpenDocument: the package is damaged or cut short, and its parts cannot be read." : "",
              info->text(g_fidReadProblems))
        << c.what;
    if (damaged) {
      EXPECT_EQ("OpenDocument Text", info->text(g_fidFileFormat)) << c.what;
      EXPECT_FALSE(info->has(g_fidTitle)) << c.what;
    } else {
      EXPECT_EQ("A title", info->text(g_fidTitle)) << c.what;
      EXPECT_NEAR(c.width, info->real(g_fidWidth), 0.0001) << c.what;
      EXPECT_EQ(c.text, info->has(g_fidDocumentText)) << c.what;
    }
  }
  const auto info = information();
  // A file that is no package at all is treated differently from a damaged one: the read itself
  // fails and not a single field is set, not even the format that the name "words.odt" suggests.
  EXPECT_EQ(kcomFailure, read(folder.writeFile("words.odt", "plain words"), kOdt, info.get()));
  EXPECT_EQ(0u, info->count());
}

}  // namespace
}  // namespace odf_test
