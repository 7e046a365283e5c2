// The Office Open XML filter, created through the component registry from
// the built OoxmlStore plug-in by class ID and initialised with the filter
// tests' host, which hands out the built ZIP store; its settings live in
// binary options in memory. Documents are laid out by the package
// reader's layouts, zipped by zip and delivered by the built POSIX file
// store; pages are those the built page store lists in them. A recording
// information takes the values and answers IReferencedAssets.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IReferencedAssets.h"
#include "MemoryOptions.h"
#include "OfficeOpenXMLFilter.h"
#include "OfficeOpenXMLFilterOptions.h"
#include "OfficeOpenXMLFilterPictures.h"
#include "OfficeOpenXMLFilterTables.h"
#include "OoxmlStoreTestSupport.h"
#include "RecordingReferencedAssets.h"
// By path: the POSIX store tests hold a recording information of that name.
#include "../../../Filters/TestSupport/RecordingAssetInformation.h"
#include "SolidJPEG.h"
#include "TestFileAsset.h"
#include "ZipTestSupport.h"

namespace ooxml_store_test {
namespace {

enum : unsigned { kDocx = 0, kDotx = 1, kXlsx = 2, kXltx = 3, kPptx = 4, kPotx = 5, kPpsx = 6, kXps = 7 };

const char kPNG[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x05\x00\x00\x00\x04\x08\x02\x00"
    "\x00\x00\xc9\x51\x62\x17\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\x38\x21\xa7\x81\x8c\x18\x48\xe4\x03\x00"
    "\xaf\xde\x15\x19\x50\x2e\x70\x95\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
// A 5 x 4 PNG picture.
const std::string kPNGPicture(kPNG, sizeof kPNG - 1);

// A package of each kind, by name and the format that reads it.
struct tKindDocument {
  const char* name;
  PackageLayout layout;
  unsigned format;
};
std::vector<tKindDocument> oneDocumentOfEachKind() {
  return {{"w.docx", PackageLayout::wordDocument(), kDocx},
          {"b.xlsx", PackageLayout::workbook(), kXlsx},
          {"d.pptx", PackageLayout::presentation(), kPptx},
          {"p.xps", PackageLayout::xps(), kXps}};
}

struct tSize {
  unsigned width = 0, height = 0;
  bool operator==(const tSize& other) const { return width == other.width && height == other.height; }
};

tSize sizeOf(IPixmap* pixmap) {
  tSize size;
  unsigned bits = 0;
  if (pixmap) pixmap->getInfo(&bits, &size.width, &size.height);
  return size;
}

std::vector<u8> pixelsOf(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  std::vector<u8> pixels;
  if (!pixmap || pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return pixels;
  pixels.resize(size_t(width) * height * ((bits + 7) / 8));
  if (pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) != kcomSuccess) {
    pixels.clear();
  }
  return pixels;
}

std::vector<u8> iconPixels(u32 format, u32 number) {
  CInterfacePtr<IPixmap> icon;
  EXPECT_EQ(1, iconPicture(format, number, &icon));
  return pixelsOf(icon);
}

// A package relationship to the thumbnail member `path`.
std::string thumbnailRelationship(const std::string& path) {
  return "<Relationship Id=\"rIdThumb\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\" Target=\"" +
         path + "\"/>";
}

// `layout` with `bytes` as its thumbnail member `path`.
PackageLayout withThumbnail(PackageLayout layout, const std::string& path, const std::string& bytes) {
  std::string& rels = layout.members["_rels/.rels"];
  rels.insert(rels.rfind("</Relationships>"), thumbnailRelationship(path));
  layout.members[path] = bytes;
  return layout;
}

class OfficeOpenXMLFilter : public OoxmlStoreTest {
 protected:
  void SetUp() override {
    OoxmlStoreTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(COfficeOpenXML_Filter::guid, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    module = interfaceOf<IPlugInModule>(filter, IID_IPlugInModule);
    ASSERT_TRUE(module);
    ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &filterOptions));
  }
  void TearDown() override {
    module = nullptr;
    filter = nullptr;
    OoxmlStoreTest::TearDown();
  }

  // A record taking the filter's fields and the general comment and
  // creation date.
  std::unique_ptr<CRecordingAssetInformation> information() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidCreationDate);
    fields.add(g_fidComment);
    auto info = std::make_unique<CRecordingAssetInformation>(fields);
    info->offerReferencedAssets(&referenced);
    return info;
  }
  static unsigned date(CRecordingAssetInformation* info, const _GUID& field) {
    unsigned seconds = 0;
    return info->getFieldDateValue(field, &seconds) == kcomSuccess ? seconds : 0;
  }
  void setTextLimit(u32 format, u32 limit) {
    tsOfficeOpenXMLOptions settings;
    settings.textLimits[format] = limit;
    ASSERT_EQ(1, saveSettings(&filterOptions, settings));
  }
  CInterfacePtr<IPixmap> preview(IAssetAccess* access, unsigned format, tResultCode expected) {
    void* made = nullptr;
    EXPECT_EQ(expected, filter->getPreview(access, format, IID_IPixmap, 64, 64, &made));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(made));
    if (made) static_cast<IPixmap*>(made)->Release();
    return pixmap;
  }
  // The pages the page store lists in `document`.
  std::vector<tAccessRef> pagesOf(IAssetAccess* document) { return assetsIn(pages, document); }

  CMemoryOptions filterOptions;
  CRecordingReferencedAssets referenced;
  CInterfacePtr<IFilter1> filter;
  CInterfacePtr<IPlugInModule> module;
};

TEST_F(OfficeOpenXMLFilter, AnswersItsTablesNameAndSettingsQuestions) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(11u, count);
  CInterfacePtr<IFilter4> identifiers = interfaceOf<IFilter4>(filter, IID_IFilter4);
  ASSERT_TRUE(identifiers);
  const struct {
    const char* extension;
    const char* identifier;
    const char* name;
  } rows[] = {
      {"docx/docm", "application/msword", "Word Document"},
      {"dotx/dotm", "application/msword", "Word Template"},
      {"xlsx/xlsm/xlsb", "application/msexcel", "Excel Workbook"},
      {"xltx/xltm", "application/msexcel", "Excel Template"},
      {"pptx/pptm", "application/mspowerpoint", "PowerPoint Presentation"},
      {"potx/potm", "application/mspowerpoint", "PowerPoint Template"},
      {"ppsx", "application/mspowerpoint", "PowerPoint Show"},
      {"xps", "application/xps", "XPS Document"},
      {"", "application/msexcel", "Sheet"},
      {"", "application/mspowerpoint", "Slide"},
      {"", "application/xps", "XPS Page"},
  };
  for (unsigned i = 0; i < count; ++i) {
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(i, &text));
    EXPECT_EQ(rows[i].identifier, utf8Of(text)) << i;
    ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(i, 0, &text));
    EXPECT_EQ(rows[i].name, utf8Of(text)) << i;
    if (*rows[i].extension) {
      ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(i, &text));
      EXPECT_EQ(rows[i].extension, utf8Of(text)) << i;
    }
  }
  EXPECT_EQ(30u, CRecordingAssetInformation::fieldsOf(filter).size());
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("Office Open XML Filter", utf8Of(name));
  unsigned version = 0;
  ASSERT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(1, filter->hasSetup(kDocx));
  int changed = 1;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(kDocx, &changed));
  EXPECT_EQ(0, changed);
}

TEST_F(OfficeOpenXMLFilter, WithoutAManagerBehindTheHostItCannotBeInitialised) {
  CInterfacePtr<IPlugInModule> other;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(COfficeOpenXML_Filter::guid, IID_IPlugInModule,
                                                             reinterpret_cast<void**>(&other)));
  EXPECT_NE(kcomSuccess, other->initialize(nullptr, &filterOptions));
}

TEST_F(OfficeOpenXMLFilter, AWordDocumentGetsItsPropertiesCountsAndDates) {
  const std::string core =
      "<dc:title>Report</dc:title><dc:subject>Sales</dc:subject><dc:creator>Ann</dc:creator>"
      "<cp:keywords>q1</cp:keywords><dc:description>Notes</dc:description>"
      "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><cp:revision>7</cp:revision><cp:category>Internal</cp:category>"
      "<cp:lastPrinted>2011-05-06T07:08:09Z</cp:lastPrinted>"
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2009-03-01T12:30:45Z</dcterms:created>"
      "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2010-04-02T08:00:00Z</dcterms:modified>";
  const std::string extended =
      "<Application>Writer</Application><AppVersion>16.0000</AppVersion><Pages>3</Pages><Words>345</Words>"
      "<Characters>2000</Characters><Paragraphs>12</Paragraphs>";
  PackageLayout layout = PackageLayout::document(core, extended);
  const tAccessRef doc = document(layout, "report.docx");
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(doc, kDocx, info.get()));
  const struct {
    _GUID field;
    const char* value;
  } texts[] = {
      {g_fidFileFormat, "Word Document"},
      {g_fidFormatIdentifier, "application/msword"},
      {g_fidTitle, "Report"},
      {g_fidComment, "Notes"},
      {g_fidComments, "Notes"},
      {g_fidAuthor, "Ann"},
      {g_fidSubject, "Sales"},
      {g_fidKeywords, "q1"},
      {g_fidLastAuthor, "Bob"},
      {g_fidCreatingSoftware, "Writer"},
      {g_fidProgramVersion, "16.0000"},
      {g_fidSupplementalCategories, "Internal"},
  };
  for (const auto& t : texts) EXPECT_EQ(t.value, info->text(t.field)) << t.value;
  const struct {
    _GUID field;
    int value;
  } counts[] = {
      {g_fidNumberOfPages, 3},       {g_fidNumberOfWords, 345},   {g_fidNumberOfCharacters, 2000},
      {g_fidNumberOfParagraphs, 12}, {g_fidRevisionNumber, 7},
  };
  for (const auto& c : counts) EXPECT_EQ(c.value, info->integer(c.field)) << c.value;
  EXPECT_FALSE(info->has(g_fidNumberOfSlides));
  EXPECT_DOUBLE_EQ(144.0, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(144.0, info->real(g_fidVerticalResolution));
  // 2009-03-01T12:30:45Z, 2010-04-02T08:00:00Z, 2011-05-06T07:08:09Z.
  EXPECT_EQ(1235910645u, date(info.get(), g_fidCreationDate));
  EXPECT_EQ(1235910645u, date(info.get(), g_fidDocumentCreationDate));
  EXPECT_EQ(1270195200u, date(info.get(), g_fidLastEditDate));
  EXPECT_EQ(1304665689u, date(info.get(), g_fidLastPrintDate));
  // The default settings take no document text.
  EXPECT_FALSE(info->has(g_fidDocumentText));
  EXPECT_FALSE(info->has(g_fidTotalEditingTime));
}

TEST_F(OfficeOpenXMLFilter, EmptyAndZeroValuesAreNotSet) {
  const tAccessRef doc = document(PackageLayout::document("<dc:title></dc:title>", "<Pages>0</Pages>"), "bare.docx");
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(doc, kDocx, info.get()));
  for (const _GUID& field : {g_fidTitle, g_fidComments, g_fidComment, g_fidAuthor, g_fidKeywords, g_fidWidth,
                             g_fidHeight, g_fidNumberOfPages, g_fidNumberOfWords, g_fidRevisionNumber,
                             g_fidCreationDate, g_fidDocumentCreationDate, g_fidLastEditDate, g_fidPPSlideNotes,
                             g_fidFontNames, g_fidContainedAssets}) {
    EXPECT_FALSE(info->has(field));
  }
  EXPECT_EQ("Word Document", info->text(g_fidFileFormat));
  // No external resources: no collection is handed over.
  EXPECT_TRUE(referenced.collections.empty());
}

TEST_F(OfficeOpenXMLFilter, AFailingOrRefusedFieldDoesNotStopTheOthers) {
  const tAccessRef doc = document(
      PackageLayout::document("<dc:title>Report</dc:title><dc:creator>Ann</dc:creator>", "<Pages>2</Pages>"),
      "report.docx");
  const auto info = information();
  info->failStores(g_fidFileFormat);
  info->failStores(g_fidTitle);
  info->refuse(g_fidThumbnail);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(doc, kDocx, info.get()));
  EXPECT_FALSE(info->has(g_fidTitle));
  EXPECT_FALSE(info->pixmap(g_fidThumbnail));
  EXPECT_EQ("application/msword", info->text(g_fidFormatIdentifier));
  EXPECT_EQ("Ann", info->text(g_fidAuthor));
  EXPECT_EQ(2, info->integer(g_fidNumberOfPages));
}

TEST_F(OfficeOpenXMLFilter, EachKindGetsItsSizeCountsAndTexts) {
  const auto word = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(document(PackageLayout::wordDocument(), "w.docx"), kDocx,
                                                      word.get()));
  EXPECT_DOUBLE_EQ(8.5, word->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(11.0, word->real(g_fidHeight));
  EXPECT_EQ("Calibri\rTimes New Roman", word->text(g_fidFontNames));

  const auto book = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(document(PackageLayout::workbook(), "b.xlsx"), kXlsx,
                                                      book.get()));
  EXPECT_EQ("Excel Workbook", book->text(g_fidFileFormat));
  EXPECT_EQ(3, book->integer(g_fidNumberOfPages));
  EXPECT_FALSE(book->has(g_fidNumberOfSlides));

  const auto deck = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(document(PackageLayout::presentation(), "d.pptx"), kPptx,
                                                      deck.get()));
  EXPECT_EQ("PowerPoint Presentation", deck->text(g_fidFileFormat));
  EXPECT_EQ("application/mspowerpoint", deck->text(g_fidFormatIdentifier));
  EXPECT_EQ(2, deck->integer(g_fidNumberOfSlides));
  EXPECT_FALSE(deck->has(g_fidNumberOfPages));
  EXPECT_DOUBLE_EQ(10.0, deck->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(7.5, deck->real(g_fidHeight));
  // The default settings take no text, but the notes and the fonts, each
  // font once though the master's repeats on every slide.
  EXPECT_EQ(0u, deck->text(g_fidPPSlideNotes).find("Speak")) << deck->text(g_fidPPSlideNotes);
  EXPECT_EQ("Verdana\rGeorgia", deck->text(g_fidFontNames));
  EXPECT_FALSE(deck->has(g_fidDocumentText));

  const auto xps = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(document(PackageLayout::xps(), "p.xps"), kXps, xps.get()));
  EXPECT_EQ("XPS Document", xps->text(g_fidFileFormat));
  EXPECT_EQ("application/xps", xps->text(g_fidFormatIdentifier));
  EXPECT_EQ(3, xps->integer(g_fidNumberOfPages));
}

TEST_F(OfficeOpenXMLFilter, APackageIsReadOnlyInTheFormatOfItsKind) {
  const std::vector<tKindDocument> documents = oneDocumentOfEachKind();
  for (const auto& d : documents) {
    const tAccessRef doc = document(d.layout, d.name);
    for (unsigned format = 0; format < 12; ++format) {
      const auto info = information();
      EXPECT_EQ(format == d.format ? kcomSuccess : kcomFailure, filter->readAssetInformation(doc, format, info.get()))
          << d.name << " as " << format;
      if (format != d.format) {
        EXPECT_EQ(0u, info->count()) << d.name << " as " << format;
      }
    }
  }
}

TEST_F(OfficeOpenXMLFilter, TheTextLimitDecidesTheDocumentText) {
  const auto whole = information();
  const tAccessRef doc = document(PackageLayout::wordDocument(), "w.docx");
  setTextLimit(kDocx, 0x80000000u);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(doc, kDocx, whole.get()));
  const std::string text = whole->text(g_fidDocumentText);
  EXPECT_NE(std::string::npos, text.find("Hello")) << text;
  EXPECT_NE(std::string::npos, text.find("after")) << text;

  setTextLimit(kDocx, 0xC0000003u);
  const auto cut = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(doc, kDocx, cut.get()));
  // Three characters and room for the one page's separator.
  EXPECT_GE(4u, CXString(cut->text(g_fidDocumentText).c_str()).length());
  EXPECT_FALSE(cut->text(g_fidDocumentText).empty());
}

TEST_F(OfficeOpenXMLFilter, TheThumbnailIsThePackagesPictureElseTheIcon) {
  const std::string jpeg = solidJPEG(40, 30, 10, 120, 200);
  // The largest member read: a JPEG padded to 16777214 bytes.
  std::string largest = jpeg;
  largest.resize(size_t(kOOXMLLargestThumbnail), '\0');
  const struct {
    const char* name;
    std::string member;
    tSize size;
  } cases[] = {
      {"a JPEG, used whole", jpeg, {40, 30}},
      {"a PNG", kPNGPicture, {5, 4}},
      {"a JPEG of the largest size read", largest, {40, 30}},
      {"one byte too large", largest + std::string(1, '\0'), {96, 96}},
      {"empty", "", {96, 96}},
      {"no picture", "not a picture at all", {96, 96}},
      {"a JPEG start that does not decode", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'x'), {96, 96}},
      {"a PNG start that does not decode", kPNGPicture.substr(0, 30), {96, 96}},
  };
  for (const auto& c : cases) {
    const tAccessRef doc =
        document(withThumbnail(PackageLayout::document(), "docProps/thumbnail.jpeg", c.member), "t.docx");
    const auto info = information();
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(doc, kDocx, info.get())) << c.name;
    const CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail) << c.name;
    EXPECT_TRUE(c.size == sizeOf(thumbnail)) << c.name << ": " << sizeOf(thumbnail).width;
    if (c.size.width == 96) {
      EXPECT_EQ(iconPixels(kDocx, 0), pixelsOf(thumbnail)) << c.name;
    }
  }
}

TEST_F(OfficeOpenXMLFilter, EachDocumentFormatGetsItsIconWithoutNumber) {
  const std::vector<tKindDocument> documents = oneDocumentOfEachKind();
  for (const auto& d : documents) {
    const auto info = information();
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(document(d.layout, d.name), d.format, info.get()));
    EXPECT_EQ(iconPixels(d.format, 0), pixelsOf(info->pixmap(g_fidThumbnail))) << d.name;
  }
  // The icons differ, so each case above saw its own.
  EXPECT_NE(iconPixels(kDocx, 0), iconPixels(kXlsx, 0));
  EXPECT_NE(iconPixels(kPptx, 0), iconPixels(kXps, 0));
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(0, iconPicture(kOOXMLFormatCount, 0, &none));
}

TEST_F(OfficeOpenXMLFilter, PagesGetThePageViewWithTheirNumberOnTheIcon) {
  const struct {
    const char* name;
    PackageLayout layout;
    unsigned documentFormat, pageFormat;
    const char* formatName;
  } documents[] = {
      {"d.pptx", PackageLayout::presentation(), kPptx, kOOXMLFormatSlide, "Slide"},
      {"b.xlsx", PackageLayout::workbook(), kXlsx, kOOXMLFormatSheet, "Sheet"},
      {"p.xps", PackageLayout::xps(), kXps, kOOXMLFormatXPSPage, "XPS Page"},
  };
  for (const auto& d : documents) {
    const tAccessRef doc = document(d.layout, d.name);
    const std::vector<tAccessRef> found = pagesOf(doc);
    ASSERT_LE(2u, found.size()) << d.name;
    for (unsigned index = 0; index < 2; ++index) {
      const auto info = information();
      ASSERT_EQ(kcomSuccess, filter->readAssetInformation(found[index], d.pageFormat, info.get())) << d.name;
      EXPECT_EQ(d.formatName, info->text(g_fidFileFormat)) << d.name;
      EXPECT_EQ(1, info->integer(g_fidNumberOfPages)) << d.name;
      const std::vector<u8> pixels = pixelsOf(info->pixmap(g_fidThumbnail));
      EXPECT_EQ(iconPixels(d.pageFormat, index + 1), pixels) << d.name << " page " << index;
      EXPECT_NE(iconPixels(d.pageFormat, 0), pixels) << d.name << " page " << index;
      // A page given with a document format, or another page format, is
      // not of that format.
      for (const unsigned other : {d.documentFormat, (d.pageFormat - kOOXMLFirstPageFormat + 1) % 3 + 8}) {
        const auto untouched = information();
        EXPECT_EQ(kcomFailure, filter->readAssetInformation(found[index], other, untouched.get())) << d.name;
        EXPECT_EQ(0u, untouched->count()) << d.name;
      }
    }
    // A document is no page.
    const auto info = information();
    EXPECT_EQ(kcomFailure, filter->readAssetInformation(doc, d.pageFormat, info.get())) << d.name;
  }
}

TEST_F(OfficeOpenXMLFilter, ASlideTakesAPNGThumbnailOfItsPresentationWithoutNumber) {
  const tAccessRef doc =
      document(withThumbnail(PackageLayout::presentation(), "docProps/thumbnail.png", kPNGPicture), "d.pptx");
  const std::vector<tAccessRef> found = pagesOf(doc);
  ASSERT_FALSE(found.empty());
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(found[0], kOOXMLFormatSlide, info.get()));
  CInterfacePtr<IPixmap> plain;
  ASSERT_EQ(1, getPixmapFromAsset(kPNGPicture.data(), u32(kPNGPicture.size()), &plain));
  EXPECT_EQ(pixelsOf(plain), pixelsOf(info->pixmap(g_fidThumbnail)));
  EXPECT_TRUE(sizeOf(plain) == sizeOf(info->pixmap(g_fidThumbnail)));
}

TEST_F(OfficeOpenXMLFilter, APreviewIsTheThumbnailOnly) {
  const std::string jpeg = solidJPEG(40, 30, 10, 120, 200);
  const tAccessRef with = document(withThumbnail(PackageLayout::document(), "docProps/t.jpeg", jpeg), "with.docx");
  EXPECT_TRUE(tSize({40, 30}) == sizeOf(preview(with, kDocx, kcomSuccess)));
  const tAccessRef without = document(PackageLayout::document(), "without.docx");
  EXPECT_FALSE(preview(without, kDocx, kcomFailure));
  EXPECT_FALSE(preview(nullptr, kDocx, kcomFailure));
  EXPECT_FALSE(preview(with, kXlsx, kcomFailure));
  void* made = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(with, kDocx, IID_IUnknown, 64, 64, &made));
  EXPECT_EQ(nullptr, made);
  // The slides of a presentation with a thumbnail preview it; without, none.
  const tAccessRef deck =
      document(withThumbnail(PackageLayout::presentation(), "docProps/t.jpeg", jpeg), "deck.pptx");
  const std::vector<tAccessRef> slides = pagesOf(deck);
  ASSERT_FALSE(slides.empty());
  EXPECT_TRUE(tSize({40, 30}) == sizeOf(preview(slides[0], kOOXMLFormatSlide, kcomSuccess)));
  const std::vector<tAccessRef> plainSlides = pagesOf(document(PackageLayout::presentation(), "plain.pptx"));
  ASSERT_FALSE(plainSlides.empty());
  EXPECT_FALSE(preview(plainSlides[0], kOOXMLFormatSlide, kcomFailure));
}

TEST_F(OfficeOpenXMLFilter, LinkedFilesBesideThePresentationBecomeReferencedAssets) {
  PackageLayout layout = PackageLayout::presentation();
  std::string& rels = layout.members["ppt/slides/_rels/slide1.xml.rels"];
  rels.insert(rels.rfind("</Relationships>"), relationship("rId8", "image", "photo.jpg", true) +
                                                  relationship("rId9", "hyperlink", "report.pdf", true));
  folder.writeFile("photo.jpg", solidJPEG(4, 4, 1, 2, 3));
  folder.writeFile("report.pdf", "%PDF-1.4\n");
  const tAccessRef deck = document(layout, "linked.pptx");
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(deck, kPptx, info.get()));
  ASSERT_EQ(1u, referenced.collections.size());
  std::vector<std::string> names;
  for (const tAccessRef& access : referenced.collections[0]) names.push_back(nameOf(access));
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"photo.jpg", "report.pdf"}), names);

  // A record that does not take the field gets none.
  const auto refusing = information();
  refusing->refuse(g_fidContainedAssets);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(deck, kPptx, refusing.get()));
  EXPECT_EQ(1u, referenced.collections.size());
}

TEST_F(OfficeOpenXMLFilter, BadInputGetsAClearAnswerOrTheDefaults) {
  // No package at all, but named and begun as one: a damaged document of
  // the format its name gives, which its record says, and of no other.
  folder.writeFile("junk.docx", "PK\x03\x04 this is no archive");
  folder.writeFile("junk.zip", "PK\x03\x04 this is no archive");
  const tAccessRef junk = fileOf(folder.path("junk.docx")), zip = fileOf(folder.path("junk.zip"));
  for (unsigned format = 0; format < kOOXMLFormatCount; ++format) {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    CRecordingAssetInformation info(fields);
    EXPECT_EQ(format == kDocx ? kcomSuccess : kcomFailure, filter->readAssetInformation(junk, format, &info))
        << format;
    EXPECT_EQ(format == kDocx ? "Word Document" : "", info.text(g_fidFileFormat));
    EXPECT_EQ(format == kDocx ? "Office Open XML: the package is damaged or cut short, and its parts cannot be read."
                              : "",
              info.text(g_fidReadProblems));
    EXPECT_FALSE(preview(junk, format, kcomFailure));
    EXPECT_EQ(kcomFailure, filter->readAssetInformation(zip, format, information().get())) << format;
  }
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(nullptr, kDocx, information().get()));
  // Parts that do not parse leave their fields, not the format's.
  PackageLayout broken = PackageLayout::document("<dc:title>Cut", "<Pages>4</Pa");
  broken.members["word/document.xml"] = "<w:document xmlns:w=\"urn:w\"><w:body><w:p>";
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(document(broken, "broken.docx"), kDocx, info.get()));
  EXPECT_EQ("Word Document", info->text(g_fidFileFormat));
  EXPECT_EQ(iconPixels(kDocx, 0), pixelsOf(info->pixmap(g_fidThumbnail)));
  // Damaged settings give the defaults, which are written back.
  const std::string damaged = "not a pack";
  filterOptions.binaries[CMemoryOptions::key(GUID_OOXML_FILTER_PARAMS)] = damaged;
  const auto read = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(document(PackageLayout::wordDocument(), "w.docx"), kDocx,
                                                      read.get()));
  EXPECT_FALSE(read->has(g_fidDocumentText));
  EXPECT_NE(damaged, filterOptions.binaries[CMemoryOptions::key(GUID_OOXML_FILTER_PARAMS)]);
  tsOfficeOpenXMLOptions settings;
  settings.textLimits[kDocx] = 0;
  ASSERT_EQ(1, loadSettings(&filterOptions, &settings));
  EXPECT_EQ(kOOXMLDefaultTextLimit, settings.textLimits[kDocx]);
}

TEST_F(OfficeOpenXMLFilter, ABudgetOf100TakesAHundredCharactersOfThreePages) {
  PackageLayout layout = PackageLayout::xps();
  const std::string xmlns = " xmlns=\"http://schemas.microsoft.com/xps/2005/06\"";
  for (const char* page : {"1", "2", "3"}) {
    layout.members["Documents/1/Pages/" + std::string(page) + ".fpage"] =
        "<FixedPage Width=\"96\" Height=\"96\"" + xmlns + "><Glyphs OriginX=\"1\" OriginY=\"10\" "
        "FontRenderingEmSize=\"12\" UnicodeString=\"" + std::string(150, page[0]) + "\"/></FixedPage>";
  }
  std::string& list = layout.members["Documents/1/FixedDocument.fdoc"];
  list.replace(list.find("Pages/missing.fpage"), 19, "Pages/3.fpage");
  const tAccessRef doc = document(layout, "long.xps");
  setTextLimit(kXps, 0xC0000064u);
  const auto cut = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(doc, kXps, cut.get()));
  // The reader spends the budget on the first page; the cut to budget +
  // pages leaves the separators of the pages after it.
  EXPECT_EQ(std::string(100, '1') + "\r\r", cut->text(g_fidDocumentText));
  setTextLimit(kXps, 0x80000000u);
  const auto whole = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(doc, kXps, whole.get()));
  EXPECT_LT(450u, CXString(whole->text(g_fidDocumentText).c_str()).length());
}

// Cell values take nothing of the reader's budget, so a workbook's sheets
// bring more text than the budget; the cut leaves room for the separators.
TEST_F(OfficeOpenXMLFilter, ABudgetOf100CutsAThreeSheetWorkbookTo103Characters) {
  ASSERT_TRUE(pythonIn(folder,
                       "import openpyxl\n"
                       "w = openpyxl.Workbook()\n"
                       "for sheet in [w.active, w.create_sheet('Two'), w.create_sheet('Three')]:\n"
                       "    for row in range(1, 21):\n"
                       "        sheet.cell(row=row, column=1, value=1234567 + row)\n"
                       "w.save('numbers.xlsx')\n"));
  setTextLimit(kXlsx, 0xC0000064u);
  const auto cut = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(fileOf(folder.path("numbers.xlsx")), kXlsx, cut.get()));
  EXPECT_EQ(3, cut->integer(g_fidNumberOfPages));
  EXPECT_EQ(103u, CXString(cut->text(g_fidDocumentText).c_str()).length());
}

TEST_F(OfficeOpenXMLFilter, DocumentsWrittenByPythonGetTheirPropertiesAsWritten) {
  ASSERT_TRUE(pythonIn(folder,
                       "import datetime, docx, openpyxl\n"
                       "d = docx.Document()\n"
                       "d.add_paragraph('Some words here.')\n"
                       "d.core_properties.title = 'Quarterly letter'\n"
                       "d.core_properties.author = 'Ann Author'\n"
                       "d.core_properties.created = datetime.datetime(2020, 1, 2, 3, 4, 5)\n"
                       "d.save('made.docx')\n"
                       "w = openpyxl.Workbook()\n"
                       "w.active['A1'] = 1\n"
                       "w.create_sheet('Second')['B2'] = 2\n"
                       "w.properties.title = 'Numbers'\n"
                       "w.properties.creator = 'Bob Builder'\n"
                       "w.save('made.xlsx')\n"));
  const auto word = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(fileOf(folder.path("made.docx")), kDocx, word.get()));
  EXPECT_EQ("Quarterly letter", word->text(g_fidTitle));
  EXPECT_EQ("Ann Author", word->text(g_fidAuthor));
  // 2020-01-02T03:04:05Z.
  EXPECT_EQ(1577934245u, date(word.get(), g_fidDocumentCreationDate));
  EXPECT_EQ(1577934245u, date(word.get(), g_fidCreationDate));
  EXPECT_TRUE(word->pixmap(g_fidThumbnail));
  const auto book = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(fileOf(folder.path("made.xlsx")), kXlsx, book.get()));
  EXPECT_EQ("Numbers", book->text(g_fidTitle));
  EXPECT_EQ("Bob Builder", book->text(g_fidAuthor));
  EXPECT_EQ(2, book->integer(g_fidNumberOfPages));
}

TEST_F(OfficeOpenXMLFilter, ASlideNumberIsDrawnOnAJPEGThumbnailOfItsPresentation) {
  const std::string jpeg = solidJPEG(200, 150, 255, 255, 255);
  const tAccessRef deck = document(withThumbnail(PackageLayout::presentation(), "docProps/t.jpeg", jpeg), "d.pptx");
  const std::vector<tAccessRef> slides = pagesOf(deck);
  ASSERT_LE(2u, slides.size());
  CInterfacePtr<IPixmap> plain, second;
  ASSERT_EQ(1, getPixmapFromStream(jpeg.data(), u32(jpeg.size()), kOOXMLFormatSlide, 0, &plain));
  ASSERT_EQ(1, getPixmapFromStream(jpeg.data(), u32(jpeg.size()), kOOXMLFormatSlide, 2, &second));
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(slides[1], kOOXMLFormatSlide, info.get()));
  const CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
  EXPECT_TRUE(tSize({200, 150}) == sizeOf(thumbnail));
  EXPECT_EQ(pixelsOf(second), pixelsOf(thumbnail));
  EXPECT_NE(pixelsOf(plain), pixelsOf(thumbnail));
  // The document itself has no number.
  const auto whole = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(deck, kPptx, whole.get()));
  EXPECT_EQ(pixelsOf(plain), pixelsOf(whole->pixmap(g_fidThumbnail)));
}

TEST_F(OfficeOpenXMLFilter, ThreadsReadingAtOnceGetTheSameRecords) {
  const tAccessRef doc = document(
      withThumbnail(PackageLayout::document("<dc:title>Shared</dc:title>"), "docProps/t.jpeg", solidJPEG(8, 6, 1, 2, 3)),
      "shared.docx");
  std::vector<std::string> titles(8);
  std::vector<tSize> sizes(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < titles.size(); ++i) {
    threads.emplace_back([&, i] {
      // Each thread its own file access, as the cataloger's threads have.
      CTestFileAsset asset(folder.path("shared.docx"));
      const auto info = information();
      if (filter->readAssetInformation(&asset, kDocx, info.get()) == kcomSuccess) {
        titles[i] = info->text(g_fidTitle);
        sizes[i] = sizeOf(info->pixmap(g_fidThumbnail));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ("Shared", titles[i]) << i;
    EXPECT_TRUE(tSize({8, 6}) == sizes[i]) << i;
  }
}

}  // namespace
}  // namespace ooxml_store_test
