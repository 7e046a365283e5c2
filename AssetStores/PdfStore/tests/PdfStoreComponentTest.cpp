// The PDF page store as the asset-store manager meets it: created through
// the component registry by class ID from the built module, its plug-in
// answers and field table, the record fields of pages, members and whole
// files (over real files, and over page doubles for keys, ZIP hosts and
// sizes no file has), the categories they are filed under, and the
// references and enumerators it makes.

#include <gtest/gtest.h>

#include <thread>

#include "AssetAccessStub.h"
#include "CStringUtils.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "IPDFDocumentAssetAccess.h"
#include "IPlugInModule.h"
#include "IZipAssetAccess.h"
#include "PDFAssetRef.h"
#include "PdfPageTestSupport.h"
#include "PdfRecordingInformation.h"
#include "comsComponentsFactory.h"

namespace pdf_store_component_test {

// Checks a store instance that the fixture registers, creates and releases around each test,
// mostly by what it writes into a recorder. A call of read() hands the store an access and a
// PdfRecordingInformation; the recorder keeps the fields it receives, and the assertions compare
// them with values worked out here on their own. Accesses are either real files and pages from the
// helpers of PdfPageTest or doubles on the test's stack that answer with chosen numbers. A
// recorder carries its categories from one read to the next, which the lookup and threading tests
// rely on.
constexpr tResultCode kFailed = tResultCode(0x80000008);

// The almost-unique hash of a path's bytes, each taken as a signed value.
int32 nameHash(const std::string& utf8) {
  // The start value of 1 counts towards the result. For "abc" the steps are 1 * 52 + 97 = 149, 149
  // * 52 + 98 = 7846 and 7846 * 52 + 99 = 408091, the number the ZIP case further down expects.
  int32 h = 1;
  // The sum is formed unsigned so that it may wrap, then turned back to signed before the
  // remainder is taken, so the hash can be negative. The signed byte matters above 127: after "d"
  // the hash is 152, and the byte C3 counts as -61, giving 7904 - 61 = 7843 instead of 8099.
  for (const char byte : utf8) h = int32((u32(int32(static_cast<signed char>(byte))) + u32(h) * 52u)) % 1800000271;
  return h;
}

// A ZIP entry holding a PDF, as the archive store will hand it out: its
// path, or a failing getPathname.
class ZipEntryDouble final : public CAssetAccessStub, public IZipAssetAccess {
 public:
  // With `pathFails` set, the path is kept but getPathname reports a failure, so one class serves
  // both kinds of archive entry.
  explicit ZipEntryDouble(std::string path, bool pathFails = false) : m_path(std::move(path)), m_fails(pathFails) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // IUnknown and IAssetAccess are answered with the same pointer, which keeps the object's
    // identity stable although it has two interface bases. No reference is counted here, in
    // keeping with the constant answers of AddRef and Release.
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IZipAssetAccess) *out = static_cast<IZipAssetAccess*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The counts are constants because the object lives on the test's stack: a Release must not
  // delete it, and it has to outlive the pointers handed out.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString("entry.pdf").getNewUString(name) ? kcomSuccess : kFailed;
  }
  int hasDataStream() override { return 0; }
  tResultCode isCrypted(int* crypted) override {
    *crypted = 0;
    return kcomSuccess;
  }
  tResultCode getSizes(u64*, u64*) override { return kFailed; }
  tResultCode getPathname(u16** path) override {
    *path = nullptr;
    // The output is already null at this point, so a caller that gets the failure finds no stale
    // path to free.
    if (m_fails) return kFailed;
    return CXString(m_path.c_str()).getNewUString(path) ? kcomSuccess : kFailed;
  }
  tResultCode getComment(u16**) override { return kFailed; }
  tResultCode getHostAsset(IAssetAccess**) override { return kFailed; }

 private:
  const std::string m_path;
  const bool m_fails;
};

// A page with the key, dates, host and data size a test gives it.
class PageDouble final : public CAssetAccessStub,
                         public IPDFAssetAccess,
                         public IPDFAssetAccess2,
                         public IAssetAccessInAsset {
 public:
  // The host is borrowed, not owned, and may be null for a page without a container. The default
  // size of 100 serves the tests that do not look at the size.
  PageDouble(u32 key, u32 created, u32 modified, IAssetAccess* host, u64 size = 100)
      : m_key(key), m_created(created), m_modified(modified), m_host(host), m_data(size) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // Each interface needs its own cast, since the bases lie at different addresses within the
    // object. IUnknown goes through IAssetAccess so that repeated queries give one identity.
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IPDFAssetAccess) *out = static_cast<IPDFAssetAccess*>(this);
    if (iid == IID_IPDFAssetAccess2) *out = static_cast<IPDFAssetAccess2*>(this);
    if (iid == IID_IAssetAccessInAsset) *out = static_cast<IAssetAccessInAsset*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString("Page 1 of entry.pdf").getNewUString(name) ? kcomSuccess : kFailed;
  }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** stream) override {
    *stream = &m_data;
    return kcomSuccess;
  }
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override {
    *created = m_created;
    *modified = m_modified;
    return kcomSuccess;
  }
  tResultCode getPage(unsigned* page) override {
    *page = 1;
    return kcomSuccess;
  }
  tResultCode getHostAsset(IAssetAccess** host) override {
    *host = m_host;
    // A null host is reported as a failure rather than as success with a null pointer; the cases
    // without an archive take this way.
    return m_host ? kcomSuccess : kFailed;
  }
  tResultCode getPageObjID(unsigned* key) override {
    *key = m_key;
    return kcomSuccess;
  }
  // The wide form spreads the two halves of the 32-bit key: the upper 16 bits move to the upper
  // 32, the lower 16 stay at the bottom. A key of 5 << 16 becomes 5 << 32, so both forms describe
  // the same object.
  tResultCode getPageObjID(unsigned long long* identity) override {
    *identity = (u64(m_key >> 16) << 32) | (m_key & 0xFFFF);
    return kcomSuccess;
  }
  tResultCode getHostAssetAccess(IAssetAccess** host) override { return getHostAsset(host); }

 private:
  const u32 m_key;
  const u32 m_created;
  const u32 m_modified;
  IAssetAccess* const m_host;
  SizedStream m_data;
};

// Holds one store and its in-asset interface for the length of a test. Both pointers refer to the
// same component, and a fresh pair is made for each test.
class PdfStoreComponent : public PdfPageTest {
 protected:
  void SetUp() override {
    PdfPageTest::SetUp();
    const osFileSpec module(PDF_STORE_MODULE);
    // Registration has to come before CoCreateInstance, which finds the class by its ID in the
    // registry. The ASSERT forms stop the set-up at the first failure, before a null store could
    // be used.
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PdfStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    inAsset = part<IAssetStoreInAsset>(store, IID_IAssetStoreInAsset);
  }
  void TearDown() override {
    // The interfaces are let go before the base fixture is torn down, in the reverse order of
    // SetUp, so the component does not outlive what the base provides.
    inAsset = nullptr;
    store = nullptr;
    PdfPageTest::TearDown();
  }
  void read(IAssetAccess* access, PdfRecordingInformation* information) {
    EXPECT_EQ(kcomSuccess, store->readAssetInformation(access, information));
  }
  // Outer.pdf, a collection holding Inner.pdf (three pages).
  bool outerAndInner() {
    // An empty program path means that qpdf was not found when the tests were built; the callers
    // then skip instead of failing.
    if (!*QPDF_PROGRAM) return false;
    // The inner file is written first because collection() is given it by name.
    folder.writeFile("Inner.pdf", threePages().bytes(1));
    collection("Outer.pdf", "three.pdf", {"Inner.pdf"});
    return true;
  }

  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
};

// Looks the class up by category and then checks the COM identity rule: whichever interface one
// starts from, asking for IUnknown has to lead back to the same pointer.
TEST_F(PdfStoreComponent, TheRegistryFindsItByClassAndByCategory) {
  _GUID found[64];
  unsigned returned = 0, total = 0;
  ASSERT_EQ(1, comregGetComponentsOfCategory(&CATID_AssetStoreModule, found, 64, &returned, &total));
  bool listed = false;
  // The result is gathered over the whole list because other modules may be registered in the same
  // category, in an order that the test does not fix.
  for (unsigned i = 0; i < returned; ++i) listed = listed || found[i] == CLSID_PdfStore;
  EXPECT_TRUE(listed);
  const _GUID parts[] = {IID_IPlugInModule,  IID_IFieldSupport, IID_IFieldSupport2,    IID_IFieldSupport3,
                         IID_IFieldSupport4, IID_IAssetStore,   IID_IAssetStoreInAsset};
  const CInterfacePtr<IUnknown> identity = part<IUnknown>(store, IID_IUnknown);
  for (const _GUID& iid : parts) {
    const CInterfacePtr<IUnknown> answer = part<IUnknown>(store, iid);
    ASSERT_TRUE(answer);
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(part<IUnknown>(answer, IID_IUnknown)));
  }
}

// Asks for the plug-in's fixed answers. The language number 77 stands for one without texts, and
// the name still has to come back filled.
TEST_F(PdfStoreComponent, PlugInAnswersAndItsNameFromTheResources) {
  const CInterfacePtr<IPlugInModule> plugIn = part<IPlugInModule>(store, IID_IPlugInModule);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(0, &name));
  EXPECT_EQ("PDF Page Store", takeText(name));
  // A language without texts of its own falls back.
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(77, &name));
  EXPECT_EQ("PDF Page Store", takeText(name));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(1, plugIn->hasSetup());
  EXPECT_EQ(kcomSuccess, plugIn->showAboutDialog());
  // Starting from 1 proves that the dialog call writes its answer: an untouched variable would
  // fail the comparison with 0.
  int changed = 1;
  EXPECT_EQ(kcomSuccess, plugIn->showSetupDialog(&changed));
  EXPECT_EQ(0, changed);
  // A host without an asset-store manager is refused.
  EXPECT_EQ(kcomNoInterface, plugIn->initialize(host("three.pdf"), nullptr));
  EXPECT_EQ(1, store->canBrowseForAsset(0));
  EXPECT_EQ(1, store->canBrowseForMultipleAssets(0));
  unsigned relations = 1;
  EXPECT_EQ(kcomSuccess, store->countSupportedRelations(&relations));
  EXPECT_EQ(0u, relations);
}

// Walks the fields by index and compares each with the table row of the same index, so a reordered
// field fails as much as a changed type or flag.
TEST_F(PdfStoreComponent, ItsTenFieldsInTheTablesOrder) {
  const CInterfacePtr<IFieldSupport> fields = part<IFieldSupport>(store, IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flags = part<IFieldSupport2>(store, IID_IFieldSupport2);
  const CInterfacePtr<IFieldSupport4> meanings = part<IFieldSupport4>(store, IID_IFieldSupport4);
  const struct {
    const _GUID& field;
    unsigned type;
    unsigned flags;
    unsigned interpretation;
  } table[] = {
      {g_fidAssetName, 0, 0x22E, 0},           {g_fidAlmostUniqueAssetID, 2, 0x2A, 0},
      {g_fidAssetCreationDate, 4, 0x28, 0},    {g_fidAssetModificationDate, 4, 0x28, 0},
      {g_fidAssetModificationID, 0, 0x2A, 0},  {g_fidAssetDataSize, 2, 0x2A, 4},
      {g_fidAssetDataSize64Bit, 9, 0x2A, 4},   {g_fidPageNumber, 2, 0x02, 0},
      {g_fidDocumentName, 0, 0x2A, 0},         {g_fidCategories, 0, 0x55, 0},
  };
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  ASSERT_EQ(10u, count);
  for (unsigned i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    _GUID field = NULL_GUID;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
    EXPECT_TRUE(field == table[i].field);
    // Apart from the flags, the start values of 99 differ from the expected numbers, so a call
    // that succeeds without writing its output is noticed even where 0 is expected.
    unsigned type = 99, flag = 0, interpretation = 99, values = 99;
    EXPECT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(table[i].type, type);
    EXPECT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(table[i].flags, flag);
    EXPECT_EQ(kcomSuccess, meanings->getValueInterpretation(field, &interpretation));
    EXPECT_EQ(table[i].interpretation, interpretation);
    EXPECT_EQ(kcomSuccess, fields->countStringEnumValues(field, &values));
    EXPECT_EQ(0u, values);
    int found = 0;
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, fields->getFieldName(field, 0, &found, &name));
    EXPECT_FALSE(takeText(name).empty());
  }
  _GUID beyond = NULL_GUID;
  // With ten fields the last index is 9, so 10 is the first one out of range.
  EXPECT_EQ(kcomIndexOutOfRange, fields->getIndFieldID(10, &beyond));
  unsigned type = 0;
  // A field outside the table gives the same index error as a bad index, although it is looked up
  // by its ID.
  EXPECT_EQ(kcomIndexOutOfRange, fields->getFieldType(g_fidMacFileType, &type));
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, part<IFieldSupport3>(store, IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", takeText(master));
}

TEST_F(PdfStoreComponent, AFileThatIsNoPdfGetsNothingAndAPdfFileItsPageZeroAndCategory) {
  PdfRecordingInformation picture;
  // The length of 11 is given because the bytes contain zeros; without it the string would end
  // after the fourth byte. The content is that of a JPEG start, so the store has to turn it down
  // without recording anything.
  read(hostOf("photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(64, '\0')), &picture);
  EXPECT_EQ(0u, picture.countValues());
  EXPECT_TRUE(picture.categories().empty());

  PdfRecordingInformation file;
  read(host("three.pdf"), &file);
  // The two values are the page number and the category. Page 0 marks the whole file, as real
  // pages count from 1.
  EXPECT_EQ(2u, file.countValues());
  EXPECT_TRUE(file.has(g_fidPageNumber));
  EXPECT_EQ(0, file.integer(g_fidPageNumber));
  EXPECT_EQ("PDF Pages:three.pdf", file.categoryName(file.integer(g_fidCategories)));
  EXPECT_EQ(0u, lastError());
}

// Compares a real page's fields with values fetched from the same page and its file beforehand,
// then reads the page again into a recorder that takes fewer fields.
TEST_F(PdfStoreComponent, APageGetsItsNumberLabelSizesDatesIdentifiersDocumentAndCategory) {
  const tAccessRef first = page(1);
  ASSERT_TRUE(first);
  unsigned created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, host("three.pdf")->getAssetDates(&created, &modified));
  const u64 size = dataOf(first).size();
  unsigned key = 0;
  ASSERT_EQ(kcomSuccess, part<IPDFAssetAccess>(first, IID_IPDFAssetAccess)->getPageObjID(&key));
  // The first page's key is 3 << 16 = 196608. It is checked on its own because the almost-unique
  // ID below is built from it.
  EXPECT_EQ(3u << 16, key);

  PdfRecordingInformation information;
  read(first, &information);
  EXPECT_EQ(1, information.integer(g_fidPageNumber));
  EXPECT_EQ("Page 1 of three.pdf", information.string(g_fidAssetName));
  EXPECT_EQ(int(size), information.integer(g_fidAssetDataSize));
  EXPECT_EQ((long long)size, information.wide(g_fidAssetDataSize64Bit));
  EXPECT_EQ(created, information.date(g_fidAssetCreationDate));
  EXPECT_EQ(modified, information.date(g_fidAssetModificationDate));
  EXPECT_EQ(modificationText(modified), information.string(g_fidAssetModificationID));
  // The identifier is the creation date without its whole hours plus the page key. Minutes and
  // seconds stay in: 05:01:01 on some day counts as 00:01:01 of that day.
  EXPECT_EQ(int(hourless(created) + key), information.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ("three.pdf", information.string(g_fidDocumentName));
  EXPECT_EQ("PDF Pages:three.pdf", information.categoryName(information.integer(g_fidCategories)));
  EXPECT_EQ(10u, information.countValues());

  // Without IAssetInformation4 the 64-bit size is not set; refused fields
  // are not set at all.
  PdfRecordingInformation narrow(false);
  narrow.refuse(g_fidAssetName);
  narrow.refuse(g_fidDocumentName);
  read(first, &narrow);
  EXPECT_FALSE(narrow.has(g_fidAssetDataSize64Bit));
  EXPECT_FALSE(narrow.has(g_fidAssetName));
  EXPECT_FALSE(narrow.has(g_fidDocumentName));
  EXPECT_EQ(int(size), narrow.integer(g_fidAssetDataSize));
}

// Pins down how the almost-unique ID is put together: date plus key for a page without a host,
// path hash plus key for a page within a ZIP entry, and no ID for key 0.
TEST_F(PdfStoreComponent, TheIdentifiersOfPagesDoubles) {
  const u32 day = 20000 * 86400u;
  // Both times carry whole hours that must drop out: `created` becomes day + 61 and `modified`
  // becomes day + 120, with day = 1728000000.
  const u32 created = day + 5 * 3600 + 61, modified = day + 7 * 3600 + 120;
  ZipEntryDouble abc("abc"), accented("d\xC3\xA9j\xC3\xA0/r\xC3\xA9sum\xC3\xA9.pdf"), failing("x", true);
  // Two days of modification in turns: each record gets its own.
  const u32 later = modified + 3 * 86400;
  // The second and third rows differ by three hours of creation and have to give one ID,
  // 1728000061 + 327680 = 1728327741. The ZIP row gives 408091 + 327680 = 735771, with no part of
  // the date in it. Where the path cannot be had, the hash counts as 0 and the key 7 alone
  // remains.
  const struct {
    const char* name;
    u32 key;
    u32 created;
    IAssetAccess* host;
    bool hasID;
    u32 id;
    u32 modified;
  } cases[] = {
      {"a page key of 0 sets no identifier", 0, created, nullptr, false, 0, modified},
      {"the creation date without its hour", 5u << 16, created, nullptr, true, hourless(created) + (5u << 16), later},
      {"another hour of the same day", 5u << 16, created + 3 * 3600, nullptr, true, hourless(created) + (5u << 16),
       modified},
      {"an entry of a ZIP archive", 5u << 16, created, &abc, true, 408091u + (5u << 16), modified},
      {"a path with bytes above 127", 1, created, &accented, true,
       u32(nameHash("d\xC3\xA9j\xC3\xA0/r\xC3\xA9sum\xC3\xA9.pdf")) + 1, later},
      {"an entry without its path", 7, created, &failing, true, 7, modified},
  };
  // A new recorder is made for each row, so a missing ID cannot be hidden by one left from the row
  // before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageDouble page(c.key, c.created, c.modified, c.host);
    PdfRecordingInformation information;
    read(&page, &information);
    EXPECT_EQ(c.hasID, information.has(g_fidAlmostUniqueAssetID));
    if (c.hasID) {
      EXPECT_EQ(int(c.id), information.integer(g_fidAlmostUniqueAssetID));
    }
    EXPECT_EQ(c.created, information.date(g_fidAssetCreationDate));
    EXPECT_EQ(modificationText(c.modified), information.string(g_fidAssetModificationID));
  }
  // Dates differing in their hour alone give the same modification ID.
  EXPECT_EQ(modificationText(modified), modificationText(modified + 5 * 3600));
}

TEST_F(PdfStoreComponent, APageOfMoreThanFourGigabytesGetsTheLowerBitsAndTheWholeSize) {
  // The size is 5 * 2^32 + 1234, so its lower 32 bits are 1234. A store that capped the size at a
  // maximum instead of cutting it would fail the first check.
  const u64 size = (5ull << 32) | 1234;
  PageDouble page(1, 1000, 2000, nullptr, size);
  PdfRecordingInformation information;
  read(&page, &information);
  EXPECT_EQ(1234, information.integer(g_fidAssetDataSize));
  EXPECT_EQ((long long)size, information.wide(g_fidAssetDataSize64Bit));
}

// Follows the category name as documents nest: a page of a plain file is filed under the file, a
// member under its collection, and a page of that member under both names joined by a colon.
TEST_F(PdfStoreComponent, PagesAndMembersAreFiledUnderTheirFilesAndDocuments) {
  PdfRecordingInformation report;
  folder.writeFile("Report.pdf", threePages().bytes(1));
  read(page(3, "Report.pdf"), &report);
  EXPECT_EQ("PDF Pages:Report.pdf", report.categoryName(report.integer(g_fidCategories)));
  // The part above needs no qpdf and has already run when the rest is skipped.
  if (!outerAndInner()) GTEST_SKIP() << "qpdf is not installed";
  const std::vector<tAccessRef> members = itemsOf("Outer.pdf");
  ASSERT_EQ(1u, members.size());
  PdfRecordingInformation nested;
  read(members[0], &nested);
  EXPECT_EQ("PDF Pages:Outer.pdf", nested.categoryName(nested.integer(g_fidCategories)));
  EXPECT_EQ("Inner.pdf", nested.string(g_fidAssetName));
  EXPECT_FALSE(nested.has(g_fidPageNumber));
  const std::vector<tAccessRef> innerPages = enumerated(parserOf(members[0]));
  ASSERT_EQ(3u, innerPages.size());
  // The recorder is used a second time, so its category and document name are now those of the
  // inner page rather than of the member.
  read(innerPages[1], &nested);
  EXPECT_EQ("PDF Pages:Outer.pdf:Inner.pdf", nested.categoryName(nested.integer(g_fidCategories)));
  EXPECT_EQ("Inner.pdf", nested.string(g_fidDocumentName));
}

TEST_F(PdfStoreComponent, ACategoryIsFoundOrAddedOnceEvenByEightThreads) {
  PdfRecordingInformation information;
  // The three-argument form adds the category without touching `adds`. The count of 0 below
  // therefore shows that the store found the existing category and did not try to add it.
  const int existing = information.addCategory("PDF Pages:three.pdf", 0, 0);
  read(page(2), &information);
  EXPECT_EQ(existing, information.integer(g_fidCategories));
  EXPECT_EQ(0, information.adds.load());

  folder.writeFile("shared.pdf", threePages().bytes(1));
  const std::vector<tAccessRef> pages = itemsOf("shared.pdf");
  ASSERT_EQ(3u, pages.size());
  PdfRecordingInformation shared;
  std::vector<std::thread> threads;
  // Eight threads share one recorder and three pages of one file, so they ask for the same
  // category at once. Looking up and adding have to act as one step in the store, or two threads
  // could both miss the name and add it twice.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { store->readAssetInformation(pages[size_t(i) % 3], &shared); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(1u, shared.categories().size());
  EXPECT_EQ(1, shared.adds.load());
}

// A category is an extra: when it cannot be had, the read still succeeds, leaves no error behind
// and sets the other fields.
TEST_F(PdfStoreComponent, WithoutCategoriesOrWhenAddingFailsNoCategoryAndNoError) {
  PdfRecordingInformation without;
  without.offersCategories = false;
  read(page(1), &without);
  EXPECT_FALSE(without.has(g_fidCategories));
  EXPECT_EQ(0u, lastError());
  PdfRecordingInformation failing;
  failing.addFails = true;
  read(page(1), &failing);
  EXPECT_FALSE(failing.has(g_fidCategories));
  EXPECT_EQ(0u, lastError());
  EXPECT_TRUE(failing.has(g_fidPageNumber));
}

// Takes a page reference through its whole life: made together with its host, saved, rebuilt from
// the bytes, and resolved against that host to the page it came from.
TEST_F(PdfStoreComponent, ReferencesComeWithTheirHostAndRebuildFromTheirBytes) {
  const tAccessRef second = page(2);
  ASSERT_TRUE(second);
  CInterfacePtr<IAssetRef> ref;
  tAccessRef found;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(second, &ref, &found));
  ASSERT_TRUE(ref && found);
  int same = 0;
  EXPECT_EQ(kcomSuccess, host("three.pdf")->isSameAsset(found, &same));
  EXPECT_EQ(1, same);

  CInterfacePtr<IDataStream> stored;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stored));
  ASSERT_EQ(kcomSuccess, ref->saveToStream(stored));
  CInterfacePtr<IAssetRef> rebuilt;
  // The test does not rewind the stream between saving and rebuilding, so the store is given it
  // just as saveToStream left it.
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(stored, &rebuilt));
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, rebuilt->getAccess(0, found, &resolved));
  EXPECT_EQ(2u, pageNumber(resolved));

  CInterfacePtr<IDataStream> junk;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&junk));
  ASSERT_EQ(kcomSuccess, junk->write("junk", 4));
  CInterfacePtr<IAssetRef> none;
  EXPECT_EQ(kFailed, store->createAssetRefFromStream(junk, &none));
  EXPECT_FALSE(none);
  // Clears the error state after the deliberate failure, so that it does not reach the checks that
  // follow.
  uerResetError();

  // Only pages and members; the two-argument form is not the way.
  EXPECT_EQ(kcomNotImplemented, inAsset->createAssetRef(host("three.pdf"), &none, &found));
  EXPECT_FALSE(none);
  EXPECT_EQ(kcomNotImplemented, store->createAssetRef(second, &none));
  EXPECT_EQ(kcomSuccess, store->canCreateAssetRef());
}

// A member is resolved against the collection returned with its reference, just as a page is
// against its file; the name shows that the same member comes back.
TEST_F(PdfStoreComponent, AMemberReferenceComesWithItsCollection) {
  if (!outerAndInner()) GTEST_SKIP() << "qpdf is not installed";
  const std::vector<tAccessRef> members = itemsOf("Outer.pdf");
  ASSERT_EQ(1u, members.size());
  CInterfacePtr<IAssetRef> ref;
  tAccessRef found;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(members[0], &ref, &found));
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, ref->getAccess(0, found, &resolved));
  EXPECT_EQ("Inner.pdf", nameOf(resolved));
}

TEST_F(PdfStoreComponent, TheEnumeratorOpensOnPdfFilesOnly) {
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, inAsset->openAssetParser(host("three.pdf"), &parser));
  EXPECT_EQ(3u, enumerated(parser).size());
  const std::string whole = threePages().bytes(1);
  // Three different grounds for refusal: a page is not a file, the picture is not a PDF, and the
  // first third of a PDF has lost the trailer at its end. They share one answer and leave no
  // error, so a caller can go on to ask another store.
  const tAccessRef refused[] = {page(1), hostOf("photo.jpg", "\xFF\xD8\xFF not a document"),
                                hostOf("damaged.pdf", whole.substr(0, whole.size() / 3))};
  for (const tAccessRef& host : refused) {
    CInterfacePtr<IAssetParser> none;
    EXPECT_EQ(kcomNotImplemented, inAsset->openAssetParser(host, &none));
    EXPECT_FALSE(none);
    EXPECT_EQ(0u, lastError());
  }
}

}  // namespace pdf_store_component_test
