// The page and media stores as the asset-store manager and the cataloger
// use them: the plug-ins made by class ID through the component registry,
// their field tables, and the record fields and categories they fill,
// read into the POSIX store tests' recording information (which answers
// IAssetInformation4 and ICategoryList, or neither when told so).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "OoxmlStoreTestSupport.h"
#include "OpenXMLPresentationLayout.h"
#include "OpenXMLWorker.h"
#include "TestUnknown.h"
// The POSIX store tests' record, which files assets under categories.
#include "../../PosixFileStore/tests/CategoryRecording.h"

namespace ooxml_store_test {
namespace {

// The key hash as the stores' records carry it, computed here in 64 bits:
// each UTF-8 byte signed, the product wrapped to 32 bits, the remainder
// taking the dividend's sign.
int32 keyHash(const std::string& key) {
  // Each step multiplies by 52 and adds the byte. For "AB" that is 1 * 52 + 65 = 117, then 117 *
  // 52 + 66 = 6150, the value one of the tests checks first.
  int32 h = 1;
  for (const char c : key) {
    // Multiplying in 64 bits and narrowing through u32 avoids signed overflow, which C++ leaves
    // undefined. An h of 50000000 gives 2600000000, which becomes -1694967296.
    const int32 product = int32(u32(int64(h) * 52));
    const int64 sum = int64(product) + int64(static_cast<signed char>(c));
    // The sum can leave the 32-bit range by a little, so it is narrowed before the remainder is
    // taken. The result lies between -1800000270 and 1800000270.
    h = int32(int32(sum) % 1800000271);
  }
  return h;
}

// A core properties part with a modification date and nothing else, so the one date a test sets is
// the one it can expect back.
std::string coreDated(const std::string& modified) {
  return coreProperties("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + modified + "</dcterms:modified>");
}

// The presentation with core dates.
PackageLayout datedDeck(const std::string& modified) {
  PackageLayout layout = presentationPackage();
  layout.members["docProps/core.xml"] = coreDated(modified);
  return layout;
}

// The fixture for reading records. A test zips a package into the test folder, takes pages or
// media from the stores' parsers, has pageStore or mediaStore fill a CategoryRecording, and then
// compares the fields the record received.
class OfficeOpenXMLStores : public OoxmlStoreTest {
 protected:
  std::vector<tAccessRef> pagesOf(IAssetAccess* documentAsset) { return assetsIn(pages, documentAsset); }
  // The text expected for a modification ID. It formats the seconds as given, so the caller takes
  // off the hours first.
  std::string modificationID(unsigned seconds) {
    CXString text;
    EXPECT_EQ(1, CStringUtils::formatDateTimeUniversal(seconds, &text));
    return text.getUTF8String();
  }
};

// One fresh instance of each plug-in goes through the whole test: three refused initializations
// and then a good one on the same object, which shows that a refusal does not spoil it. The field
// table is then compared in order as well as in content, so moving a field in a store means moving
// it here too.
TEST_F(OfficeOpenXMLStores, ThePlugInsNeedAManagerAndNameThemselvesAndTheirFields) {
  CTestUnknown notAManager;
  const struct {
    const char* what;
    const _GUID& classID;
    const char* name;
    std::vector<_GUID> fields;
  } stores[] = {
      {"pages", CLSID_OfficeOpenXMLPageAssetStore, "Office Open XML Pages",
       {g_fidAssetName, g_fidAlmostUniqueAssetID, g_fidAssetModificationDate, g_fidAssetModificationID,
        g_fidAssetDataSize, g_fidAssetDataSize64Bit, g_fidPageNumber, g_fidDocumentName, g_fidCategories}},
      {"media", CLSID_OfficeOpenXMLMediaAssetStore, "Office Open XML Media",
       {g_fidAssetName, g_fidAlmostUniqueAssetID, g_fidAssetModificationDate, g_fidAssetModificationID,
        g_fidAssetDataSize, g_fidAssetDataSize64Bit, g_fidDocumentName, g_fidCategories}},
  };
  // Type and flags by field, shared by both stores. The media store has no page number, so the
  // rows are looked up by field ID and not by position.
  const struct {
    const _GUID& field;
    unsigned type, flags;
  } kinds[] = {{g_fidAssetName, 0, 0x22E},         {g_fidAlmostUniqueAssetID, 2, 0x2A},
               {g_fidAssetModificationDate, 4, 0x28}, {g_fidAssetModificationID, 0, 0x2A},
               {g_fidAssetDataSize, 2, 0x2A},       {g_fidAssetDataSize64Bit, 9, 0x2A},
               {g_fidPageNumber, 2, 0x2},           {g_fidDocumentName, 0, 0x2A},
               {g_fidCategories, 0, 0x55}};
  for (const auto& s : stores) {
    SCOPED_TRACE(s.what);
    CInterfacePtr<IPlugInModule> fresh;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(s.classID, IID_IPlugInModule, reinterpret_cast<void**>(&fresh)));
    // Without options, without a host, and with a host object that is no manager.
    EXPECT_EQ(kRefused, fresh->initialize(host.unknown(), nullptr));
    EXPECT_EQ(kRefused, fresh->initialize(nullptr, &storeOptions));
    EXPECT_EQ(kRefused, fresh->initialize(&notAManager, &storeOptions));
    EXPECT_EQ(kcomSuccess, fresh->initialize(host.unknown(), &storeOptions));
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, fresh->getUIName(0, &name));
    EXPECT_EQ(s.name, utf8Of(name));
    unsigned version = 0;
    ASSERT_EQ(kcomSuccess, fresh->getVersion(&version));
    EXPECT_EQ(1u, version);
    EXPECT_EQ(1, fresh->hasSetup());
    // The plug-in says it has a setup and yet does not implement the dialog; both answers are
    // pinned here.
    int changed = 0;
    EXPECT_EQ(kcomNotImplemented, fresh->showSetupDialog(&changed));

    const CInterfacePtr<IFieldSupport> fields = interfaceOf<IFieldSupport>(fresh, IID_IFieldSupport);
    const CInterfacePtr<IFieldSupport2> flags = interfaceOf<IFieldSupport2>(fresh, IID_IFieldSupport2);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, fields->countFields(&count));
    // Has to stop the test on a mismatch, because the loop below indexes s.fields with the
    // plug-in's count.
    ASSERT_EQ(s.fields.size(), count);
    for (unsigned i = 0; i < count; ++i) {
      _GUID field = {};
      // The type starts at 99, which no row of `kinds` expects, so a call that succeeds without
      // writing it is noticed.
      unsigned type = 99, flag = 0;
      ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
      EXPECT_TRUE(field == s.fields[i]) << i;
      for (const auto& k : kinds) {
        if (!(k.field == field)) continue;
        ASSERT_EQ(kcomSuccess, fields->getFieldType(field, &type));
        EXPECT_EQ(k.type, type) << i;
        ASSERT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
        EXPECT_EQ(k.flags, flag) << i;
      }
    }
    unsigned short* master = nullptr;
    ASSERT_EQ(kcomSuccess,
              interfaceOf<IFieldSupport3>(fresh, IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
    EXPECT_EQ("$Categories", utf8Of(master));
  }
}

// A store has to turn down an asset of another kind with "not implemented" and leave both outputs
// empty. The one good call then shows which asset comes back as the container.
TEST_F(OfficeOpenXMLStores, EachStoreMakesReferencesOfItsOwnAssetsOnly) {
  const tAccessRef presentation = document(presentationPackage(), "deck.pptx");
  const tAccessRef slide = pagesOf(presentation)[2];
  const tAccessRef picture = assetsIn(media, slide)[0];
  // The rows hold plain pointers; the references declared above keep the assets alive while the
  // loop runs.
  const struct {
    const char* what;
    IAssetStoreInAsset* store;
    IAssetAccess* access;
  } wrong[] = {{"a picture to the page store", pages, picture},
               {"a document to the page store", pages, presentation},
               {"a slide to the media store", media, slide},
               {"nothing to the media store", media, nullptr}};
  for (const auto& c : wrong) {
    CInterfacePtr<IAssetRef> ref;
    tAccessRef container;
    EXPECT_EQ(kcomNotImplemented, c.store->createAssetRef(c.access, &ref, &container)) << c.what;
    EXPECT_FALSE(ref) << c.what;
    EXPECT_FALSE(container) << c.what;
  }
  CInterfacePtr<IAssetRef> ref;
  tAccessRef container;
  ASSERT_EQ(kcomSuccess, media->createAssetRef(picture, &ref, &container));
  int same = 0;
  ASSERT_EQ(kcomSuccess, container->isSameAsset(slide, &same));
  EXPECT_EQ(1, same) << "a picture's host is its page";
  // The form without a container is not implemented even for the page store's own slide.
  EXPECT_EQ(kcomNotImplemented, pageStore->createAssetRef(slide, &ref)) << "references are made in their host";
  // The bytes come from a reference that was saved properly, so the refusal is due to the host,
  // which offers no ZIP store, and not to the data.
  CFilterTestHost withoutZip;
  const CInterfacePtr<IAssetStore> lonely = made(CLSID_OfficeOpenXMLPageAssetStore, &withoutZip);
  MemoryStream stream;
  stream.bytes = saved(referenceOf(pages, slide));
  EXPECT_EQ(kRefused, lonely->createAssetRefFromStream(&stream, &ref)) << "no ZIP store";
}

// Follows one slide through three reads: as first written, after the slides in front of it are
// gone, and into a record that refuses some fields.
TEST_F(OfficeOpenXMLStores, APageGetsItsNamesIDsDatesNumberAndCategory) {
  // A name with bytes above 127, which the hash takes as negative.
  const std::string documentName = "caf\xC3\xA9.pptx";
  const tAccessRef presentation = document(datedDeck("2024-05-01T10:25:30Z"), documentName);
  // Index 2 is the third slide. The four numbers that follow from it are easily mixed up: index 2
  // in the old-version ID, slide id 258 in the current ID, and 3 both as page number and in the
  // name.
  const tAccessRef slide = pagesOf(presentation)[2];
  ASSERT_EQ(6150, keyHash("AB")) << "the hash these IDs are checked against";
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(slide, &record));
  EXPECT_EQ("Slide 3 of " + documentName, record.string(g_fidAssetName));
  // The current ID hashes the document name with the slide's id, the older one the name with its
  // index. Only the first survives when slides in front are deleted.
  EXPECT_EQ(keyHash(documentName + ":ID258"), record.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(keyHash(documentName + ":2"), record.integer(g_fidAlmostUniqueAssetIDOldVersion));
  EXPECT_EQ(1714559130u, record.date(g_fidAssetModificationDate));
  // 1714559130 is 10:25:30 on 1 May 2024. Ten hours less leaves 00:25:30 of the same day, and that
  // is what the ID spells out.
  EXPECT_EQ(modificationID(1714559130u - 10 * 3600), record.string(g_fidAssetModificationID));
  EXPECT_EQ(3, record.integer(g_fidPageNumber));
  EXPECT_EQ(documentName, record.string(g_fidDocumentName));
  EXPECT_EQ("Presentation:" + documentName, record.category());

  // The same slide after the two in front of it were deleted: found by its
  // id, its old-version ID follows its index.
  COpenXMLWorker worker;
  ASSERT_EQ(1, worker.init(presentation, CXString()));
  ASSERT_EQ(1, worker.presDeleteSlides(0, 1));
  MemoryStream out;
  ASSERT_EQ(1, worker.writeToStream(&out, 0));
  // The shortened package is written under the same name, because the document name is part of
  // both hashes; another name would change the ID that has to stay equal.
  const tAccessRef shorter = fileOf(folder.writeFile(documentName, out.bytes));
  CategoryRecording again;
  ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(pagesOf(shorter)[0], &again));
  EXPECT_EQ(record.integer(g_fidAlmostUniqueAssetID), again.integer(g_fidAlmostUniqueAssetID));
  // The slide that had index 2 now has index 0.
  EXPECT_EQ(keyHash(documentName + ":0"), again.integer(g_fidAlmostUniqueAssetIDOldVersion));
  EXPECT_NE(record.integer(g_fidAlmostUniqueAssetIDOldVersion), again.integer(g_fidAlmostUniqueAssetIDOldVersion));

  CategoryRecording refusing;
  // Fields the record will not take are passed over: the read still succeeds and the others
  // arrive.
  refusing.refused = {CXString(g_fidAlmostUniqueAssetIDOldVersion).getCharBuf(),
                      CXString(g_fidDocumentName).getCharBuf()};
  ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(slide, &refusing));
  EXPECT_FALSE(refusing.has(g_fidAlmostUniqueAssetIDOldVersion));
  EXPECT_FALSE(refusing.has(g_fidDocumentName));
  EXPECT_TRUE(refusing.has(g_fidAlmostUniqueAssetID));
}

// 10:25:30 and 09:25:30 on the same day both come down to 00:25:30 and give one ID, though the
// dates differ; the next day gives another. The three documents have different names, so the equal
// IDs also show that the name plays no part.
TEST_F(OfficeOpenXMLStores, TheModificationIDLeavesOutTheHourOfTheDay) {
  CategoryRecording ten, nine, otherDay;
  ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(
                             pagesOf(document(datedDeck("2024-05-01T10:25:30Z"), "ten.pptx"))[0], &ten));
  ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(
                             pagesOf(document(datedDeck("2024-05-01T09:25:30Z"), "nine.pptx"))[0], &nine));
  ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(
                             pagesOf(document(datedDeck("2024-05-02T10:25:30Z"), "next.pptx"))[0], &otherDay));
  EXPECT_NE(ten.date(g_fidAssetModificationDate), nine.date(g_fidAssetModificationDate));
  EXPECT_EQ(ten.string(g_fidAssetModificationID), nine.string(g_fidAssetModificationID));
  EXPECT_NE(ten.string(g_fidAssetModificationID), otherDay.string(g_fidAssetModificationID));
}

// Here the document itself is read and not one of its pages. Kinds that have pages get page number
// 0, which no page has since pages count from 1, and a category made of the kind and the document
// name.
TEST_F(OfficeOpenXMLStores, DocumentsWithPagesGetPageNumberZeroAndTheirKindsCategory) {
  const struct {
    const char* what;
    PackageLayout layout;
    const char* name;
    std::string category;  // "<none>" when the page store leaves it
  } cases[] = {
      {"workbook", PackageLayout::workbook(), "book.xlsx", "Spreadsheet:book.xlsx"},
      {"presentation", presentationPackage(), "deck.pptx", "Presentation:deck.pptx"},
      {"XPS document", PackageLayout::xps(), "doc.xps", "XPS Document:doc.xps"},
      {"word-processing document", PackageLayout::wordDocument(), "letter.docx", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CategoryRecording record;
    ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(document(c.layout, c.name), &record));
    EXPECT_EQ(c.category, record.category());
    // The page number and the category go together: a document gets both or neither.
    EXPECT_EQ(c.category != "<none>", record.has(g_fidPageNumber));
    if (record.has(g_fidPageNumber)) {
      EXPECT_EQ(0, record.integer(g_fidPageNumber));
    }
  }
  CategoryRecording record;
  // A file that is no package is no error for the store. The read succeeds and leaves the record
  // empty.
  ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(fileOf(folder.writeFile("plain.txt", "x")), &record));
  EXPECT_EQ(0u, record.countValues());

  const std::vector<tAccessRef> sheets = pagesOf(document(PackageLayout::workbook(), "book.xlsx"));
  ASSERT_EQ(3u, sheets.size());
  for (size_t i = 0; i < sheets.size(); ++i) {
    CategoryRecording sheet;
    ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(sheets[i], &sheet));
    // Sheets count from 1 in the record, though the parser gives them from index 0, and they share
    // their workbook's category.
    EXPECT_EQ(int(i + 1), sheet.integer(g_fidPageNumber));
    EXPECT_EQ("Spreadsheet:book.xlsx", sheet.category());
  }
}

// Reads a slide's picture, a Word document's picture, and then both documents themselves, since
// the media store files a category for a Word document but none for a presentation.
TEST_F(OfficeOpenXMLStores, MediaGetTheirSizesHashDatesAndTheCategoryOfTheirHost) {
  const tAccessRef presentation = document(presentationPackage(), "deck.pptx");
  const tAccessRef slide3 = pagesOf(presentation)[2];
  // The second picture of slide 3 is its own one, ppt/media/only3.png. It is fourth in the
  // document's media list, hence the name "Image 4".
  const tAccessRef picture = assetsIn(media, slide3)[1];
  unsigned created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, picture->getAssetDates(&created, &modified));
  // Once with a record that takes 64-bit sizes and once with one that does not; the 32-bit size
  // has to be there both times.
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "64-bit sizes" : "32-bit sizes only");
    CategoryRecording record(wide);
    ASSERT_EQ(kcomSuccess, mediaStore->readAssetInformation(picture, &record));
    EXPECT_EQ("Image 4", record.string(g_fidAssetName));
    // The length of the picture's text, "picture of slide three".
    EXPECT_EQ(22, record.integer(g_fidAssetDataSize));
    EXPECT_EQ(wide, record.has(g_fidAssetDataSize64Bit));
    if (wide) {
      EXPECT_EQ(22, record.wide(g_fidAssetDataSize64Bit));
    }
    // The key is the document name and the member's path. The slide the picture was reached
    // through is not in it.
    EXPECT_EQ(keyHash("deck.pptx:ppt/media/only3.png"), record.integer(g_fidAlmostUniqueAssetID));
    EXPECT_EQ(modified, record.date(g_fidAssetModificationDate));
    // Takes off the whole hours of the day and keeps minutes and seconds. At 10:25:30 the day is
    // 37530 seconds old; 37530 / 3600 is 10 in whole numbers, so 36000 are subtracted and 1530
    // remain.
    EXPECT_EQ(modificationID(modified - (modified % 86400) / 3600 * 3600), record.string(g_fidAssetModificationID));
    EXPECT_EQ("deck.pptx", record.string(g_fidDocumentName));
    // The category is nested: kind, document, and then the slide the picture sits on. For the Word
    // picture below the document is the host, so the last level falls away.
    EXPECT_EQ("Presentation:deck.pptx:Slide 3 of deck.pptx", record.category());
  }

  PackageLayout letter = PackageLayout::wordDocument();
  // Puts bytes behind the picture path, so that the media parser has exactly one picture to yield.
  letter.members["word/media/photo.png"] = "photo bytes";
  const tAccessRef word = document(letter, "letter.docx");
  const std::vector<tAccessRef> pictures = assetsIn(media, word);
  ASSERT_EQ(1u, pictures.size());
  CategoryRecording inWord, documentItself, plain;
  ASSERT_EQ(kcomSuccess, mediaStore->readAssetInformation(pictures[0], &inWord));
  EXPECT_EQ("Word Document:letter.docx", inWord.category());
  ASSERT_EQ(kcomSuccess, mediaStore->readAssetInformation(word, &documentItself));
  EXPECT_EQ("Word Document:letter.docx", documentItself.category());
  ASSERT_EQ(kcomSuccess, mediaStore->readAssetInformation(presentation, &plain));
  EXPECT_EQ(0u, plain.countValues()) << "a presentation's own category is the page store's";
}

TEST_F(OfficeOpenXMLStores, WithoutACategoryListNoCategoryIsMade) {
  CategoryRecording record;
  // Must be set before the read, as the store looks for the category list while it fills the
  // record.
  record.offersCategories = false;
  ASSERT_EQ(kcomSuccess, pageStore->readAssetInformation(
                             pagesOf(document(presentationPackage(), "deck.pptx"))[0], &record));
  EXPECT_EQ("<none>", record.category());
  EXPECT_TRUE(record.categories().empty());
  EXPECT_EQ(1, record.integer(g_fidPageNumber)) << "the other fields are filled";
}

// Eight slides need the same category in one shared record. If looking for it and making it were
// not one step for the threads, the record would end up with more than one.
TEST_F(OfficeOpenXMLStores, EightThreadsCatalogingPagesOfOneNewDocumentMakeItsCategoryOnce) {
  PresentationOptions eight;
  eight.slides = 8;
  const std::vector<tAccessRef> slides = pagesOf(document(presentationPackage(eight), "eight.pptx"));
  ASSERT_EQ(8u, slides.size());
  CategoryRecording record;
  readAllAtOnce(pageStore, slides, &record);
  const auto made = record.categories();
  ASSERT_EQ(1u, made.size());
  EXPECT_EQ("Presentation:eight.pptx", made[0].name);
}

}  // namespace
}  // namespace ooxml_store_test
