// The iWork filter, created through the component registry by class ID
// from the built IworkStore plug-in and initialised with the filter tests'
// host, which hands out the built ZIP store and, where a test offers it,
// the PDF filter double. Documents are bundles and ZIP packages the tests
// write; slides and sheets come from the built page store's parser.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppleIWorkFilter.h"
#include "AppleIWorkFilterSettings.h"
#include "AppleIWorkPageAssetRef.h"
#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetStore.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IWorkTestDoubles.h"
#include "IWorkTestSupport.h"
#include "JPEGTestImages.h"
#include "MemoryOptions.h"
#include "ReadingFilterInterfaces.h"
#include "RecordingAssetInformation.h"
#include "TestStreams.h"
#include "upkPack.h"
#include "uStringUtils.h"

namespace iwork_filter_test {
namespace {

using iwork_test::image;
using iwork_test::keynoteXml;
using iwork_test::numbersXml;
using iwork_test::pagesXml;
using iwork_test::paragraphs;
using iwork_test::slide;
using iwork_test::tAccessRef;
using iwork_test::tMembers;

enum : unsigned { kPages = 0, kKeynote = 1, kNumbers = 2, kSlide = 3, kSheet = 4 };
constexpr tResultCode kRefused = tResultCode(0x80000008);

std::string keynoteDeck(const std::string& firstThumbnail = "", const std::string& secondThumbnail = "") {
  return keynoteXml(
      "<key:size sfa:w=\"720\" sfa:h=\"540\"/>"
      "<key:metadata><key:title><sf:string sfa:string=\"Deck\"/></key:title>"
      "<key:authors><sf:string sfa:string=\"Ann\"/></key:authors>"
      "<key:comment><sf:string sfa:string=\"A comment\"/></key:comment>"
      "<key:keywords><sf:string sfa:string=\"red,green\"/></key:keywords></key:metadata>"
      "<key:slide-list>" +
      slide(paragraphs("Alpha"), firstThumbnail) +
      "<key:slide><key:stylesheet><sf:fontName><sf:string sfa:string=\"Helvetica\"/></sf:fontName></key:stylesheet>"
      "<key:page>" +
      paragraphs("Beta") +
      "</key:page><key:notes><sf:text-storage><sf:text-body><sf:p>Remember</sf:p></sf:text-body></sf:text-storage>"
      "</key:notes>" +
      (secondThumbnail.empty() ? "" : "<key:thumbnails><sf:data sf:path=\"" + secondThumbnail + "\"/></key:thumbnails>") +
      "</key:slide></key:slide-list>");
}

class AppleIWorkFilter : public iwork_test::IworkStoreTest {
 protected:
  void SetUp() override {
    IworkStoreTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CAppleIWork_Filter::guid, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &filterOptions));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_AppleKeynoteAssetStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&pageStore)));
    CInterfacePtr<IPlugInModule> store;
    ASSERT_EQ(kcomSuccess, pageStore->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, store->initialize(host.unknown(), &storeOptions));
  }
  void TearDown() override {
    filter = nullptr;
    pageStore = nullptr;
    if (pdf) pdf->ExternalRelease();
    IworkStoreTest::TearDown();
  }

  void offerPdfFilter() {
    pdf = new iwork_test::CPdfFilterDouble;
    host.offerModule(CLSID_PDFFilter, pdf->plugIn());
  }
  std::unique_ptr<CRecordingAssetInformation> information() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidCreationDate);
    fields.add(g_fidComment);
    return std::make_unique<CRecordingAssetInformation>(fields);
  }
  std::vector<tAccessRef> pagesOf(IAssetAccess* document) {
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, iwork_test::interfaceOf<IAssetStoreInAsset>(pageStore, IID_IAssetStoreInAsset)
                               ->openAssetParser(document, &parser));
    std::vector<tAccessRef> found;
    for (tAccessRef page; parser && parser->getNextRelatedAsset(&page, nullptr) == kcomSuccess; page = nullptr) {
      found.push_back(page);
    }
    return found;
  }
  tResultCode preview(IAssetAccess* asset, unsigned format, CInterfacePtr<IPixmap>& out,
                      const _GUID& type = IID_IPixmap) {
    void* made = nullptr;
    const tResultCode result = filter->getPreview(asset, format, type, 64, 64, &made);
    out = static_cast<IPixmap*>(made);
    if (made) static_cast<IPixmap*>(made)->Release();
    return result;
  }
  static unsigned widthOf(IPixmap* pixmap) {
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    return width;
  }
  void setWords(std::initializer_list<u32> words) {
    tsAppleIWorkOptions settings;
    u32 i = 0;
    for (const u32 word : words) settings.words[i++] = word;
    ASSERT_EQ(1, saveSettings(&filterOptions, settings));
  }

  // Stores a pack whose 'MTxt' array is `words`; the bytes stored.
  unsigned storeWordArray(const std::vector<int32>& words) {
    unsigned char** pack = nullptr;
    EXPECT_EQ(1, upkNewRec(&pack));
    EXPECT_EQ(1, upkRecPutPtr(pack, "MTxt"_4cc, "Long"_4cc, words.data(), u32(words.size() * 4)));
    MemoryStream bytes;
    EXPECT_EQ(1, CPackUtils::writePackToDataStream(pack, &bytes));
    upkDispose(pack);
    EXPECT_EQ(kcomSuccess, filterOptions.setOptionBinaryValue(GUID_APPLE_IWORK_FILTER_PARAMS, bytes.bytes.data(),
                                                              unsigned(bytes.bytes.size())));
    return unsigned(bytes.bytes.size());
  }

  CMemoryOptions filterOptions;
  CInterfacePtr<IFilter1> filter;
  CInterfacePtr<IAssetStore> pageStore;
  iwork_test::CPdfFilterDouble* pdf = nullptr;
};

TEST_F(AppleIWorkFilter, AnswersTheFilterInterfacesWithItsTables) {
  expectReadingFilterInterfacesOnly(filter);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(5u, count);
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  const char* const extensions[] = {"pages", "key", "numbers", "", "sheet"};
  const char* const types[] = {"application/iworkspages", "application/iworkskeynote", "application/iworksnumbers",
                               "application/iworkskeynote", "application/iworksnumbers"};
  for (unsigned i = 0; i < count; ++i) {
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(i, &text));
    EXPECT_EQ(extensions[i], iwork_test::utf8Of(text));
    ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(i, &text));
    EXPECT_EQ(types[i], iwork_test::utf8Of(text));
    ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(i, 0, &text));
    EXPECT_NE("", iwork_test::utf8Of(text)) << i;
  }
  unsigned fields = 0;
  CInterfacePtr<IFieldSupport> support;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)));
  EXPECT_EQ(kcomSuccess, support->countFields(&fields));
  EXPECT_EQ(17u, fields);
}

TEST_F(AppleIWorkFilter, EachRowTakesOnlyItsKindOfAsset) {
  const tAccessRef keynote = bundle("deck.key", {{"index.apxl", keynoteDeck()}});
  const tAccessRef pages = zipped("doc.pages", {{"index.xml", pagesXml("")}});
  const tAccessRef numbers = bundle("sheets.numbers", {{"index.xml", numbersXml("<ls:workspace-array><ls:workspace/>"
                                                                                "</ls:workspace-array>")}});
  const tAccessRef other = fileOf(folder.root());
  const std::vector<tAccessRef> slides = pagesOf(keynote), sheets = pagesOf(numbers);
  ASSERT_EQ(2u, slides.size());
  ASSERT_EQ(1u, sheets.size());
  struct tCase {
    const char* name;
    IAssetAccess* asset;
    int accepted;  // the one row that takes it, or -1
  } const cases[] = {{"keynote", keynote, kKeynote}, {"pages", pages, kPages},   {"numbers", numbers, kNumbers},
                     {"slide", slides[1], kSlide},   {"sheet", sheets[0], kSheet}, {"folder", other, -1}};
  for (const tCase& c : cases) {
    for (unsigned format = 0; format < 6; ++format) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(format));
      const auto info = information();
      EXPECT_EQ(int(format) == c.accepted ? kcomSuccess : kRefused, filter->readAssetInformation(c.asset, format, info.get()));
    }
  }
}

TEST_F(AppleIWorkFilter, DocumentFieldsWithDefaultSettings) {
  const tAccessRef deck = zipped("deck.key", {{"index.apxl", keynoteDeck()}});
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(deck, kKeynote, info.get()));
  EXPECT_EQ(2, info->integer(g_fidNumberOfSlides));
  EXPECT_FALSE(info->has(g_fidNumberOfPages));
  EXPECT_DOUBLE_EQ(10.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(7.5, info->real(g_fidHeight));
  EXPECT_EQ("Deck", info->text(g_fidTitle));
  EXPECT_EQ("Ann", info->text(g_fidAuthor));
  EXPECT_EQ("red\rgreen", info->text(g_fidKeywords));
  EXPECT_EQ("A comment", info->text(g_fidComment));
  EXPECT_EQ("A comment", info->text(g_fidComments));
  EXPECT_EQ("Helvetica", info->text(g_fidFontNames));
  EXPECT_EQ("5.0 / '09", info->text(g_fidFormatVersion));
  EXPECT_TRUE(info->has(g_fidLastEditDate));
  EXPECT_TRUE(info->has(g_fidCreationDate));
  // No text and no notes unless the settings ask.
  EXPECT_FALSE(info->has(g_fidDocumentText));
  EXPECT_FALSE(info->has(g_fidNotes));
  EXPECT_FALSE(info->has(g_fidThumbnail));
  EXPECT_EQ("application/iworkskeynote", info->text(g_fidFormatIdentifier));
}

TEST_F(AppleIWorkFilter, SettingsChooseTextAndNotes) {
  const tAccessRef deck = bundle("deck.key", {{"index.apxl", keynoteDeck()}});
  struct tCase {
    u32 word;
    const char* text;   // "<none>" when not written
    const char* notes;
  } const cases[] = {
      {10000, "<none>", "<none>"},
      {0x40000000u, "Alpha\r\rBeta\r", "<none>"},
      {0x80000000u, "<none>", "Remember\r"},
      {0x60000000u, "<none>", "<none>"},
      {0x60000010u, "Alpha\r\rBeta\r", "<none>"},
      {0xC0000000u, "Alpha\r\rBeta\r", "Remember\r"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.word);
    setWords({10000, c.word});
    const auto info = information();
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(deck, kKeynote, info.get()));
    EXPECT_EQ(c.text, info->has(g_fidDocumentText) ? info->text(g_fidDocumentText) : std::string("<none>"));
    EXPECT_EQ(c.notes, info->has(g_fidNotes) ? info->text(g_fidNotes) : std::string("<none>"));
  }
}

TEST_F(AppleIWorkFilter, StoredSettingsOfTooManyWordsAreReplacedByTheDefaults) {
  const unsigned sixWords = storeWordArray({int32(0x40000000), 0, 0, 0, 0, 0});
  tsAppleIWorkOptions settings;
  ASSERT_EQ(1, loadSettings(&filterOptions, &settings));
  for (const u32 word : settings.words) EXPECT_EQ(kiWorkDefaultSetting, word);
  // The defaults went back into the options.
  tsAppleIWorkOptions reread;
  reread.words[0] = 1;
  ASSERT_EQ(1, loadSettings(&filterOptions, &reread));
  EXPECT_EQ(kiWorkDefaultSetting, reread.words[0]);
  unsigned size = 0;
  ASSERT_EQ(kcomSuccess, filterOptions.getOptionBinaryValueSize(GUID_APPLE_IWORK_FILTER_PARAMS, &size));
  EXPECT_EQ(sixWords - 4, size);
  // Fewer words replace only the first ones.
  storeWordArray({7, 8});
  ASSERT_EQ(1, loadSettings(&filterOptions, &settings));
  EXPECT_EQ(7u, settings.words[0]);
  EXPECT_EQ(8u, settings.words[1]);
  EXPECT_EQ(kiWorkDefaultSetting, settings.words[2]);
  EXPECT_EQ(0, loadSettings(&filterOptions, nullptr));
}

TEST_F(AppleIWorkFilter, SmallSizesAreLeftOutAndEmptyDocumentsCountOnePage) {
  const tAccessRef document =
      bundle("doc.pages", {{"index.xml", pagesXml("<sl:slprint-info sl:page-width=\"1\" sl:page-height=\"0.5\"/>")}});
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(document, kPages, info.get()));
  EXPECT_FALSE(info->has(g_fidWidth));
  EXPECT_FALSE(info->has(g_fidHeight));
  EXPECT_EQ(1, info->integer(g_fidNumberOfPages));
  EXPECT_EQ("4.0 / '09", info->text(g_fidFormatVersion));
}

TEST_F(AppleIWorkFilter, SlideRecordsAreOfTheSlideAlone) {
  setWords({10000, 10000, 10000, 0xC0000000u});
  const tAccessRef deck = bundle("deck.key", {{"index.apxl", keynoteDeck()}});
  const std::vector<tAccessRef> slides = pagesOf(deck);
  ASSERT_EQ(2u, slides.size());
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(slides[1], kSlide, info.get()));
  EXPECT_EQ("Beta\r", info->text(g_fidDocumentText));
  EXPECT_EQ("Remember\r", info->text(g_fidNotes));
  EXPECT_EQ(1, info->integer(g_fidNumberOfPages));
  EXPECT_EQ("Deck", info->text(g_fidTitle));
  EXPECT_DOUBLE_EQ(10.0, info->real(g_fidWidth));
}

TEST_F(AppleIWorkFilter, ThePdfPreviewServesTheDocumentAndEachSlideItsPage) {
  offerPdfFilter();
  const tAccessRef deck =
      bundle("deck.key", {{"index.apxl", keynoteDeck()}, {"QuickLook/Preview.pdf", "%PDF-1.4 preview"}});
  CInterfacePtr<IPixmap> picture;
  ASSERT_EQ(kcomSuccess, preview(deck, kKeynote, picture));
  EXPECT_EQ(100u, widthOf(picture));
  const std::vector<tAccessRef> slides = pagesOf(deck);
  ASSERT_EQ(2u, slides.size());
  ASSERT_EQ(kcomSuccess, preview(slides[1], kSlide, picture));
  EXPECT_EQ(101u, widthOf(picture));
  const auto info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(slides[1], kSlide, info.get()));
  ASSERT_TRUE(info->pixmap(g_fidThumbnail));
  EXPECT_EQ(101u, widthOf(info->pixmap(g_fidThumbnail)));
  EXPECT_EQ(kcomNotImplemented, preview(deck, kKeynote, picture, IID_IAssetAccess));
  EXPECT_EQ(kRefused, preview(deck, kPages, picture));
}

TEST_F(AppleIWorkFilter, ASlideBeyondThePreviewsPagesFallsBackToTheThumbnail) {
  offerPdfFilter();
  pdf->pages = 1;
  const std::string jpeg = encodedImage(16, 12, 24);
  const tAccessRef deck = bundle("deck.key", {{"index.apxl", keynoteDeck()},
                                              {"QuickLook/Preview.pdf", "%PDF-1.4 preview"},
                                              {"QuickLook/Thumbnail.jpg", jpeg}});
  const std::vector<tAccessRef> slides = pagesOf(deck);
  ASSERT_EQ(2u, slides.size());
  CInterfacePtr<IPixmap> picture;
  ASSERT_EQ(kcomSuccess, preview(slides[0], kSlide, picture));
  EXPECT_EQ(100u, widthOf(picture));
  ASSERT_EQ(kcomSuccess, preview(slides[1], kSlide, picture));
  EXPECT_EQ(16u, widthOf(picture));
}

TEST_F(AppleIWorkFilter, WithoutASavedPreviewTheFirstSlideThumbnailFoundServes) {
  const std::string small = encodedImage(8, 6, 24), large = encodedImage(16, 12, 24);
  ASSERT_FALSE(small.empty());
  struct tCase {
    const char* name;
    tMembers members;
    unsigned width;  // 0: no picture
  } const cases[] = {
      {"second", {{"index.apxl", keynoteDeck("", "thumbs/st1.jpg")}, {"thumbs/st1.jpg", small}}, 8},
      {"missing", {{"index.apxl", keynoteDeck("thumbs/gone.jpg")}, {"QuickLook/Thumbnail.jpg", large}}, 16},
      {"broken", {{"index.apxl", keynoteDeck("t.jpg")}, {"t.jpg", "not a jpeg"}, {"QuickLook/Thumbnail.jpg", large}},
       16},
      {"none", {{"index.apxl", keynoteDeck()}}, 0},
  };
  offerPdfFilter();  // which finds no preview to draw
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool zip : {false, true}) {
      const std::string file = std::string(c.name) + (zip ? ".zip" : ".key");
      const tAccessRef deck = zip ? zipped(file, c.members) : bundle(file, c.members);
      CInterfacePtr<IPixmap> picture;
      ASSERT_EQ(c.width ? kcomSuccess : kRefused, preview(deck, kKeynote, picture));
      if (c.width) {
        EXPECT_EQ(c.width, widthOf(picture));
      }
      const auto info = information();
      ASSERT_EQ(kcomSuccess, filter->readAssetInformation(deck, kKeynote, info.get()));
      EXPECT_EQ(c.width != 0, info->has(g_fidThumbnail));
    }
  }
}

}  // namespace
}  // namespace iwork_filter_test
