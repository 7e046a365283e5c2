// The PDF image store as the asset-store manager meets it: created through
// the component registry by class ID from the built module, its plug-in
// answers and field table, the references and enumerators it makes, the
// record fields of images, pages and whole files (over real files, and
// over image doubles for dates no file has), and the categories images
// are filed under (two images of a page, eight threads at once, an image
// of a PDF inside a collection, no category list).

#include <gtest/gtest.h>

#include <thread>

#include "AssetAccessStub.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "PdfPageTestSupport.h"
#include "PdfRecordingInformation.h"
#include "PdfRefTestSupport.h"

namespace pdf_image_store_component_test {

// Calls the store does not provide at all answer kNotOffered; calls it provides but cannot carry
// out for the given argument, such as a page where an image is wanted, answer kFailed. The tests
// below keep the two apart.
constexpr tResultCode kFailed = tResultCode(0x80000008);
constexpr tResultCode kNotOffered = tResultCode(0x80000001);

// A one-page document whose page (object 3, without contents) places
// images 4 and 7 as /Im1 and /Im2; objects 5 and 6 are empty dictionaries
// between them, so that the two keys differ by 3 << 16.
std::string twoImagesDocument() {
  // Object numbers follow the order of the add calls, so the two empty dictionaries are what makes
  // the second image object 7. Adding or removing an object before an image breaks the references
  // in the page and the expected keys.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 60 40] >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im1 4 0 R /Im2 7 0 R >> >> >>");
  // One gray pixel of 8 bits needs exactly one byte of data. Both images use the same text, so
  // they differ in object number alone.
  const std::string image = PdfFileWriter::stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80");
  writer.add(image);
  writer.add("<< >>");
  writer.add("<< >>");
  writer.add(image);
  return writer.bytes(1);
}

// An image with the dates a test gives it, hosted by nothing.
class DatedImage final : public CAssetAccessStub, public IPDFImageAssetAccess {
 public:
  DatedImage(u32 key, u32 created) : m_key(key), m_created(created) {}
  // The two bases are separate subobjects, so the casts pick the right pointer for the interface
  // asked for. IUnknown goes through IAssetAccess to give one identity. An unknown ID leaves null
  // in out.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IPDFImageAssetAccess) *out = static_cast<IPDFImageAssetAccess*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The counts are fixed because the object lives on a test's stack and must not be deleted by
  // Release. Interface pointers to it have to be gone before the test function returns.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override {
    *created = m_created;
    *modified = m_created;
    return kcomSuccess;
  }
  tResultCode getImageObjID(unsigned* key) override {
    *key = m_key;
    return kcomSuccess;
  }
  // Reading the record of such an image still succeeds although these four calls fail, so the
  // store can depend on none of them for the fields tested here.
  tResultCode getImageInfo(unsigned*, unsigned*, unsigned*, double*, double*) override { return kFailed; }
  tResultCode getImagePixmap(IPixmap**) override { return kFailed; }
  tResultCode getOPIHiResInfo(unsigned short**) override { return kNotOffered; }
  tResultCode getXMPDataStream(IDataStream**) override { return kFailed; }

 private:
  const u32 m_key;
  const u32 m_created;
};

// Gives each test a fresh store made through the registry and a file Doc.pdf with two images on
// its page. Both members are interfaces of one component; pages, hosts and files come from the
// base fixture.
class PdfImageStoreComponent : public PdfPageTest {
 protected:
  void SetUp() override {
    PdfPageTest::SetUp();
    const osFileSpec module(PDF_STORE_MODULE);
    // Registration has to come before CoCreateInstance, which finds the class by its ID. A failed
    // ASSERT here keeps the test body from running with a null store.
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PDFImageAssetStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    inAsset = part<IAssetStoreInAsset>(store, IID_IAssetStoreInAsset);
    folder.writeFile("Doc.pdf", twoImagesDocument());
  }
  void TearDown() override {
    // Both interface pointers are released before the base fixture is torn down, so the component
    // does not outlive what the base set up.
    inAsset = nullptr;
    store = nullptr;
    PdfPageTest::TearDown();
  }
  void read(IAssetAccess* access, PdfRecordingInformation* information) {
    EXPECT_EQ(kcomSuccess, store->readAssetInformation(access, information));
  }
  // The images of page 1 of the file `name`, enumerated by the store.
  std::vector<tAccessRef> imagesOf(const std::string& name) {
    // A missing page or a refused parser gives an empty list instead of a failure, so callers
    // assert the size before they index the result.
    const tAccessRef onPage = page(1, name);
    CInterfacePtr<IAssetParser> parser;
    if (!onPage || inAsset->openAssetParser(onPage, &parser) != kcomSuccess || !parser) return {};
    return enumerated(parser);
  }

  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
};

TEST_F(PdfImageStoreComponent, TheRegistryFindsItAndItsPlugInAnswers) {
  _GUID found[64];
  unsigned returned = 0, total = 0;
  ASSERT_EQ(1, comregGetComponentsOfCategory(&CATID_AssetStoreModule, found, 64, &returned, &total));
  bool listed = false;
  // Only the first `returned` entries of the array are filled in, so the loop stops there and not
  // at 64.
  for (unsigned i = 0; i < returned; ++i) listed = listed || found[i] == CLSID_PDFImageAssetStore;
  EXPECT_TRUE(listed);
  const CInterfacePtr<IPlugInModule> plugIn = part<IPlugInModule>(store, IID_IPlugInModule);
  // Two unrelated language numbers must give the same name: an unknown language is no error.
  for (const unsigned language : {0u, 77u}) {
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, plugIn->getUIName(language, &name));
    EXPECT_EQ("PDF Image Store", takeText(name));
  }
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(1, plugIn->hasSetup());
  // Starting at 1 shows that the call itself writes the 0, which reports that nothing was changed.
  int changed = 1;
  EXPECT_EQ(kcomSuccess, plugIn->showSetupDialog(&changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(kcomNoInterface, plugIn->initialize(host("Doc.pdf"), nullptr));
}

TEST_F(PdfImageStoreComponent, ItsNineFieldsInTheTablesOrder) {
  const CInterfacePtr<IFieldSupport> fields = part<IFieldSupport>(store, IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flags = part<IFieldSupport2>(store, IID_IFieldSupport2);
  const CInterfacePtr<IFieldSupport4> meanings = part<IFieldSupport4>(store, IID_IFieldSupport4);
  // Row order is part of the test, since row i is compared with the field at index i. The later
  // tests read type 2 with integer(), type 4 with date() and type 9 with wide(). The categories
  // field has type 0, yet its record value is an integer that categoryName turns into a name.
  const struct {
    const _GUID& field;
    unsigned type;
    unsigned flags;
    unsigned interpretation;
  } table[] = {
      {g_fidAssetName, 0, 0x22E, 0},          {g_fidAlmostUniqueAssetID, 2, 0x2A, 0},
      {g_fidAssetCreationDate, 4, 0x28, 0},   {g_fidAssetModificationDate, 4, 0x28, 0},
      {g_fidAssetModificationID, 0, 0x2A, 0}, {g_fidAssetDataSize, 2, 0x2A, 4},
      {g_fidAssetDataSize64Bit, 9, 0x2A, 4},  {g_fidDocumentName, 0, 0x2A, 0},
      {g_fidCategories, 0, 0x55, 0},
  };
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  // Stops the test before table[i] could be read past its end. A new field needs a new row, this
  // count and the index tested after the loop changed together.
  ASSERT_EQ(9u, count);
  for (unsigned i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    _GUID field = NULL_GUID;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
    EXPECT_TRUE(field == table[i].field);
    // No row holds these starting values, so an output the store leaves unwritten fails the
    // comparison.
    unsigned type = 99, flag = 0, interpretation = 99;
    EXPECT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(table[i].type, type);
    EXPECT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(table[i].flags, flag);
    EXPECT_EQ(kcomSuccess, meanings->getValueInterpretation(field, &interpretation));
    EXPECT_EQ(table[i].interpretation, interpretation);
  }
  _GUID beyond = NULL_GUID;
  // Valid indexes run from 0 to 8, so 9 is the first one beyond. A field ID the store does not
  // have gets the same code from getFieldType.
  EXPECT_EQ(kcomIndexOutOfRange, fields->getIndFieldID(9, &beyond));
  unsigned type = 0;
  EXPECT_EQ(kcomIndexOutOfRange, fields->getFieldType(g_fidPageNumber, &type));
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, part<IFieldSupport3>(store, IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", takeText(master));
}

TEST_F(PdfImageStoreComponent, ReferencesAndEnumeratorsOfImagesAlone) {
  const std::vector<tAccessRef> images = imagesOf("Doc.pdf");
  ASSERT_EQ(2u, images.size());
  CInterfacePtr<IAssetParser> parser;
  // Images are enumerated from a page, not from a whole file, so the host is turned down and the
  // parser stays null.
  EXPECT_EQ(kNotOffered, inAsset->openAssetParser(host("Doc.pdf"), &parser));
  EXPECT_FALSE(parser);

  CInterfacePtr<IAssetRef> ref;
  tAccessRef found;
  EXPECT_EQ(kFailed, inAsset->createAssetRef(page(1, "Doc.pdf"), &ref, &found));
  EXPECT_FALSE(ref || found);
  // Two results come back: the reference to the image, and in `found` the access of the page that
  // contains it, as the comparison with page 1 shows.
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(images[1], &ref, &found));
  ASSERT_TRUE(ref && found);
  int same = 0;
  EXPECT_EQ(kcomSuccess, page(1, "Doc.pdf")->isSameAsset(found, &same));
  EXPECT_EQ(1, same);

  CInterfacePtr<IAssetRef> rebuilt;
  // A reference survives saving and loading, but it names the image only within its page:
  // getAccess needs the page access `found` to lead back to images[1].
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(streamOf(saved(ref)), &rebuilt));
  tAccessRef again;
  ASSERT_EQ(kcomSuccess, rebuilt->getAccess(0, found, &again));
  EXPECT_EQ(kcomSuccess, again->isSameAsset(images[1], &same));
  EXPECT_EQ(1, same);
  // `rebuilt` held a valid reference before this call and must be null after the failure.
  EXPECT_EQ(kFailed, store->createAssetRefFromStream(streamOf(""), &rebuilt));
  EXPECT_FALSE(rebuilt);
  // Clears the error state, so that the expected failure above is not carried into later checks.
  uerResetError();

  // The store makes references through inAsset, from an image in its page; the direct ways, by
  // access or by browsing, are not offered, and neither is writing fields back.
  EXPECT_EQ(0, store->canCreateAssetRef());
  EXPECT_EQ(kNotOffered, store->createAssetRef(images[0], &ref));
  tAccessRef browsed;
  EXPECT_EQ(kNotOffered, store->browseForAsset(0, nullptr, &browsed));
  PdfRecordingInformation information;
  EXPECT_EQ(kNotOffered, store->writeAssetInformation(&information, images[0]));
}

u32 keyOf(IAssetAccess* image) {
  unsigned key = 0;
  EXPECT_EQ(kcomSuccess, part<IPDFImageAssetAccess>(image, IID_IPDFImageAssetAccess)->getImageObjID(&key));
  return key;
}

TEST_F(PdfImageStoreComponent, TheFieldsOfImagesPagesAndFiles) {
  const std::vector<tAccessRef> images = imagesOf("Doc.pdf");
  ASSERT_EQ(2u, images.size());
  unsigned created = 0, modified = 0;
  // An image has no dates of its own here; its record is expected to repeat those of the file that
  // holds it.
  ASSERT_EQ(kcomSuccess, host("Doc.pdf")->getAssetDates(&created, &modified));
  PdfRecordingInformation first, second;
  read(images[0], &first);
  read(images[1], &second);
  // The key is the object number shifted left by 16 bits, so object 4 gives 262144 and the name
  // "Image 262144".
  EXPECT_EQ("Image " + std::to_string(4u << 16), first.string(g_fidAssetName));
  EXPECT_EQ(created, first.date(g_fidAssetCreationDate));
  EXPECT_EQ(modified, first.date(g_fidAssetModificationDate));
  EXPECT_EQ(modificationText(modified), first.string(g_fidAssetModificationID));
  // The identifier is the creation date without its hours plus the image key, compared as a signed
  // 32-bit value.
  EXPECT_EQ(int(hourless(created) + keyOf(images[0])), first.integer(g_fidAlmostUniqueAssetID));
  // Both images share the file's date, so it cancels out and the keys' difference remains: 458752
  // - 262144 = 196608, which is 3 << 16.
  EXPECT_EQ(int((7u << 16) - (4u << 16)),
            second.integer(g_fidAlmostUniqueAssetID) - first.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ("Doc.pdf", first.string(g_fidDocumentName));
  // The field table lists both sizes, but an image's record leaves them out instead of giving 0.
  EXPECT_FALSE(first.has(g_fidAssetDataSize));
  EXPECT_FALSE(first.has(g_fidAssetDataSize64Bit));

  const tAccessRef onPage = page(1, "Doc.pdf");
  const u64 size = dataOf(onPage).size();
  PdfRecordingInformation pageFields;
  read(onPage, &pageFields);
  // A page does get its data size, once in 32 bits and once in 64 bits, but it is not filed under
  // a category by this store.
  EXPECT_EQ(int(size), pageFields.integer(g_fidAssetDataSize));
  EXPECT_EQ((long long)size, pageFields.wide(g_fidAssetDataSize64Bit));
  EXPECT_EQ("Doc.pdf", pageFields.string(g_fidDocumentName));
  EXPECT_FALSE(pageFields.has(g_fidCategories));

  PdfRecordingInformation file;
  read(host("Doc.pdf"), &file);
  // A whole file is accepted without an error, yet nothing is written to its record.
  EXPECT_EQ(0u, file.countValues());
  EXPECT_TRUE(file.categories().empty());
  EXPECT_EQ(0u, lastError());
}

TEST_F(PdfImageStoreComponent, TheHoursOfTheCreationDayDoNotChangeTheIdentifier) {
  // Midnight of a day: 1728000000 is a multiple of 86400 and leaves room in 32 bits for the time
  // and the key.
  const u32 day = 20000 * 86400u;
  // The times are 10:17:05 and 23:17:05, so the two differ in the hour alone and have the same
  // key.
  DatedImage morning(5u << 16, day + 10 * 3600 + 17 * 60 + 5), night(5u << 16, day + 23 * 3600 + 17 * 60 + 5);
  PdfRecordingInformation early, late;
  read(&morning, &early);
  read(&night, &late);
  // Minutes and seconds stay in the sum: 1728000000 + 1025 + 327680 = 1728328705 for both images,
  // whatever the hour.
  EXPECT_EQ(int(day + 17 * 60 + 5 + (5u << 16)), early.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(early.integer(g_fidAlmostUniqueAssetID), late.integer(g_fidAlmostUniqueAssetID));
  // The date field itself keeps the full time; the hours are dropped for the identifier only.
  EXPECT_NE(early.date(g_fidAssetCreationDate), late.date(g_fidAssetCreationDate));
}

TEST_F(PdfImageStoreComponent, TwoImagesOfAPageShareOneCategoryMadeOnceEvenByEightThreads) {
  const std::vector<tAccessRef> images = imagesOf("Doc.pdf");
  ASSERT_EQ(2u, images.size());
  PdfRecordingInformation shared;
  // Four threads read each image into the one shared record. The index is captured by value
  // because the loop goes on changing it while threads run.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { store->readAssetInformation(images[size_t(i) % 2], &shared); });
  // The record is examined only after every thread has ended.
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(1u, shared.categories().size());
  // Looking for the category and adding it must act as one step. Otherwise two threads could both
  // find it missing and add it twice, which the number of adds reveals.
  EXPECT_EQ(1, shared.adds.load());
  EXPECT_EQ("PDF Pages:Doc.pdf:Page 1 of Doc.pdf", shared.categories()[0].name);
}

TEST_F(PdfImageStoreComponent, AnImageOfAnEmbeddedDocumentIsFiledUnderBothDocuments) {
  // The collection is built with qpdf, so without that program the test is skipped, not failed.
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  // The inner file has to exist before the collection that embeds it is made.
  folder.writeFile("Inner.pdf", twoImagesDocument());
  collection("Outer.pdf", "three.pdf", {"Inner.pdf"});
  // The way down is collection, embedded document, page, image, with one parser for each step; the
  // last one comes from the store under test.
  const std::vector<tAccessRef> members = itemsOf("Outer.pdf");
  ASSERT_EQ(1u, members.size());
  const CInterfacePtr<IAssetParser> pages = parserOf(members[0]);
  ASSERT_TRUE(pages);
  const std::vector<tAccessRef> innerPages = enumerated(pages);
  ASSERT_EQ(1u, innerPages.size());
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, inAsset->openAssetParser(innerPages[0], &parser));
  const std::vector<tAccessRef> images = enumerated(parser);
  ASSERT_EQ(2u, images.size());
  PdfRecordingInformation information;
  read(images[0], &information);
  // The category path starts at the outer document and goes through the inner one, while the
  // document name field holds the innermost document alone.
  EXPECT_EQ("PDF Pages:Outer.pdf:Inner.pdf:Page 1 of Inner.pdf",
            information.categoryName(information.integer(g_fidCategories)));
  EXPECT_EQ("Inner.pdf", information.string(g_fidDocumentName));
}

TEST_F(PdfImageStoreComponent, WithoutCategoriesNoCategoryAndNoError) {
  const std::vector<tAccessRef> images = imagesOf("Doc.pdf");
  ASSERT_EQ(2u, images.size());
  PdfRecordingInformation without;
  // Must be set before the read, since the store meets the missing category list while it fills
  // the record.
  without.offersCategories = false;
  read(images[0], &without);
  EXPECT_FALSE(without.has(g_fidCategories));
  // The other fields are still written: a missing category list costs the record its category and
  // nothing else tested here.
  EXPECT_TRUE(without.has(g_fidAssetName));
  EXPECT_EQ(0u, lastError());
}

}  // namespace pdf_image_store_component_test
