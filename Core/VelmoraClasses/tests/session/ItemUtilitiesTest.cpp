// The small helpers of the class library: the catalog size-limit test over
// the real error objects, topmost category names, the fallback names of
// special fields, and the item helpers (check-out tests, copying field
// values, the usage log) as far as they run before the items' subsystem.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CItem.h"
#include "CItemCollection.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IOrvanErrorInfo.h"
#include "ModuleIdentity.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "configuration/ResourceFiles.h"
#include "items/CategoryPath.h"
#include "session/AppEnvDoubles.h"
#include "session/SessionTestSupport.h"
#include "support/PackObjects.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kMissingMember = 54;
constexpr unsigned kSetMissing = 33087;

// The numbers of the errors collected so far.
std::vector<unsigned> collectedNumbers() {
  std::vector<unsigned> numbers;
  IOrvanErrorList* list = nullptr;
  if (!uerGetCollectedErrors(&list) || !list) return numbers;
  unsigned count = 0;
  list->countErrors(&count);
  for (unsigned i = 0; i < count; ++i) {
    IOrvanErrorInfo* error = nullptr;
    unsigned number = 0;
    if (comFailed(list->getIndError(i, nullptr, &error)) || !error) continue;
    error->getNumber(&number);
    error->Release();
    numbers.push_back(number);
  }
  list->Release();
  return numbers;
}

// The size limit's error is taken from the thread (collected when asked);
// any other error stays as it was.
TEST(RecordLimit, TakesOnlyTheCatalogSizeLimitsError) {
  struct tCase {
    unsigned raised;  // 0: none
    int collect;
    int reached;
    unsigned pendingAfter;
    std::vector<unsigned> collected;
  };
  const tCase cases[] = {
      {8004, 1, 1, 0, {8004}}, {8004, 0, 1, 0, {}}, {8003, 1, 0, 8003, {}}, {2, 0, 0, 2, {}}, {0, 1, 0, 0, {}}};
  const int previousShow = uerSetShow(kuerShowNever);
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.raised) + (c.collect ? " collected" : ""));
    uerResetError();
    ASSERT_EQ(1, uerBeginCollectingErrors());
    if (c.raised) uerNoError(int(c.raised));
    int reached = -1;
    EXPECT_EQ(1, CUtils::isRecordLimitReached(c.collect, &reached));
    EXPECT_EQ(c.reached, reached);
    EXPECT_EQ(c.collected, collectedNumbers());
    EXPECT_EQ(c.pendingAfter, takeError());
    uerEndCollectingErrors();
  }
  uerNoError(8004);
  EXPECT_EQ(1, CUtils::isRecordLimitReached(0, nullptr)) << "reached may be left out";
  EXPECT_EQ(0u, takeError());
  uerSetShow(previousShow);
}

TEST(CategoryPath, TheTopmostNameReadsItsDoubledColonsBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"Places:Europe:Paris", "Places"},
      {"Single", "Single"},
      {"Time::Space:Later", "Time:Space"},
      {"A::B", "A:B"},
      {"a:::b", "a:"},
      {":Unnamed", ""},
      {"", ""},
      {"::Lead:x", ":Lead"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(expected, utf8Of(topmostCategoryName(CXString(path)))) << path;
  CXString name("unchanged");
  EXPECT_EQ(0, CUtils::getTopmostParentCategory(nullptr, &name));
  EXPECT_EQ("unchanged", utf8Of(name));
}

TEST(SpecialFieldNames, FixedForLanguageZeroLocalisedForOthersAndUntouchedForOtherFields) {
  const std::pair<const _GUID*, const char*> cases[] = {{&g_fidCategories, "Categories"},
                                                        {&g_fidRecordID, "ID"},
                                                        {&g_fidCatalogName, "Catalog Name"},
                                                        {&g_fidHostItemID, "Host Item ID"}};
  for (const auto& [field, expected] : cases) {
    CXString name;
    EXPECT_EQ(1, CUtils::getSpecialFieldNameFallback(*field, 0, &name));
    EXPECT_EQ(expected, utf8Of(name));
  }
  // Other languages take the localised field names.
  CXString english;
  EXPECT_EQ(1, CUtils::getSpecialFieldNameFallback(g_fidCatalogName, 1, &english));
  EXPECT_EQ("Catalog name", utf8Of(english));
  for (const unsigned language : {0u, 1u}) {
    CXString name("as passed");
    EXPECT_EQ(1, CUtils::getSpecialFieldNameFallback(g_fidCheckoutUser, language, &name));
    EXPECT_EQ("as passed", utf8Of(name));
  }
}

// A localised name that the resources lack, or hold empty, fails and
// leaves the name empty; language 0 keeps its fixed names.
TEST(SpecialFieldNames, AMissingOrEmptyLocalisedNameFails) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  std::filesystem::create_directories(folder.path("lib/OrvanLib.lproj/en"));
  folder.writeFile("lib/OrvanLib.lproj/en/FieldNames.Strings.xml",
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE strings>\n<strings>\n<string id=\"" +
                       utf8Of(CXString(g_fidCategories)) + "\">Rubriken</string>\n<string id=\"" +
                       utf8Of(CXString(g_fidRecordID)) + "\"></string>\n</strings>\n");
  const CXString savedPath = getBaseLibraryRsrcFile()->path;
  getBaseLibraryRsrcFile()->path = folder.path("lib/libOrvanLib.so").c_str();
  xStringExit();
  const struct {
    const _GUID* field;
    unsigned language;
    int result;
    const char* name;
  } cases[] = {{&g_fidCategories, 1, 1, "Rubriken"},
               {&g_fidRecordID, 1, 0, ""},
               {&g_fidCatalogName, 1, 0, ""},
               {&g_fidCatalogName, 0, 1, "Catalog Name"}};
  for (const auto& c : cases) {
    CXString name("before");
    EXPECT_EQ(c.result, CUtils::getSpecialFieldNameFallback(*c.field, c.language, &name)) << c.name;
    EXPECT_EQ(c.name, utf8Of(name));
  }
  xStringExit();
  getBaseLibraryRsrcFile()->path = savedPath;
}

class ItemStub : public CItem {
 public:
  ItemStub() : CObjectHeap("Item") {}
  void reset() override {}
};

class MultiCollectionStub : public CMultiItemCollection {
 public:
  MultiCollectionStub() : CObjectHeap("MultiItemCollection") {}
  void reset() override {}
};

class MultiRecordsStub : public CMultiRecordItemCollection {
 public:
  MultiRecordsStub() : CObjectHeap("MultiCatalogCollection") {}
  void reset() override {}
};

// An item without its collection has no layout to check: the check-out
// tests fail and say why.
TEST(CheckOut, TestsOfAnItemWithoutItsCollectionFail) {
  ItemStub* const item = new ItemStub;
  takeError();
  EXPECT_EQ(0, CUtils::isNotCheckedOut(item, 1));
  EXPECT_EQ(kMissingMember, takeError());
  CAsset* asset = nullptr;
  EXPECT_EQ(0, CUtils::getCheckedOutAsset(item, &asset));
  EXPECT_EQ(kMissingMember, takeError());
  EXPECT_EQ(nullptr, asset);
  item->Release();
}

// Copying field values asks the items for their collections first, and
// fails there for items without one.
TEST(CopyFieldValues, ItemsWithoutTheirCollectionsFail) {
  ItemStub* const source = new ItemStub;
  ItemStub* const target = new ItemStub;
  takeError();
  EXPECT_EQ(0, CUtils::copyFieldValues(source, target, CStdSet<_GUID>(), 1, 1));
  EXPECT_EQ(kMissingMember, takeError());
  source->Release();
  target->Release();
}

// Logging usage never fails and leaves no error, whatever the collection.
TEST(UsageLog, NeverFailsAndRecordsNoError) {
  CStdVector<tItemIdentifier> items;
  items.add({1, 10});
  items.add({2, 20});
  MultiCollectionStub* const other = new MultiCollectionStub;
  MultiRecordsStub* const records = new MultiRecordsStub;
  takeError();
  for (CMultiItemCollection* collection :
       {static_cast<CMultiItemCollection*>(nullptr), static_cast<CMultiItemCollection*>(other),
        static_cast<CMultiItemCollection*>(records)}) {
    EXPECT_EQ(1, CUtils::logUsageForItems(collection, items, 1, nullptr));
    EXPECT_EQ(0u, takeError());
  }
  other->Release();
  records->Release();
}

// A set without display names shows its name; a missing set fails with
// 33087 and leaves the name alone.
TEST(NamedSets, DisplayNamesComeFromTheSessionsPreferences) {
  inChildProcess([] {
    StartedLibrary library;
    ServedAssetStoreMgr managers;
    library.localOptions.tree = newRec();
    CInterfacePtr<IPack> templates = newList();
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString("Default"));
    templates->appendPack(set);
    CInterfacePtr<IPack> shared = newRec();
    shared->putPack("MDTL"_4cc, templates);
    library.localOptions.tree->putPack("SSET"_4cc, shared);
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
    CXString name("unchanged");
    EXPECT_EQ(1, CUtils::getSetUIName(session, "MDTL"_4cc, CXString("Default"), &name));
    EXPECT_EQ("Default", utf8Of(name));
    name = CXString("unchanged");
    EXPECT_EQ(0, CUtils::getSetUIName(session, "MDTL"_4cc, CXString("Other"), &name));
    EXPECT_EQ(kSetMissing, takeError());
    EXPECT_EQ("unchanged", utf8Of(name));
    session->clearAllAppEnvs();
  });
}

}  // namespace
