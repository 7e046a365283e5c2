// The local string-list table: passes every operation to the engine's
// string-list table, relays its events, and detaches only itself.

#include <gtest/gtest.h>

#include "FieldIdentifiers.h"
#include "tables/LocalCatalogTestSupport.h"
#include "TestErrors.h"
#include "uiuLanguage.h"

namespace {

// Checks the local string-list table against the engine table it stands for, with both held side
// by side over one catalog. SetUp finds the engine's list by its field, then asks the catalog for
// the local one by that list's name, so the engine list must come first. Tests act on one side and
// look at the other. There is no connection between them, so events are compared right after the
// call that causes them, without waiting.
class StringListTableLocalTest : public LocalCatalogTest {
 protected:
  void SetUp() override {
    LocalCatalogTest::SetUp();
    catalog = newLocalCatalog();
    ASSERT_TRUE(catalog);
    engineList = listOf(engineOf(catalog), "AssetRecords", g_fidLabel);
    ASSERT_TRUE(engineList);
    ASSERT_EQ(kcomSuccess, engineList->getName(&listName));
    ASSERT_EQ(kcomSuccess, catalog->getStringListTable(listName, &list)) << takeError();
  }

  void TearDown() override {
    // The tables and the catalog are released before the base class takes down what they rest on.
    list = nullptr;
    engineList = nullptr;
    catalog = nullptr;
    LocalCatalogTest::TearDown();
  }

  // Works on either table, so a test chooses the side by its argument.
  int append(IStringListTable* target, const char* text) {
    const CXString entry(text);
    int id = 0;
    EXPECT_EQ(kcomSuccess, target->appendEntry(oiuGetModuleDefaultLanguage(), &entry, &id)) << takeError();
    return id;
  }

  CInterfacePtr<IDatabaseClient> catalog;
  CInterfacePtr<IStringListTable> engineList;
  CInterfacePtr<IStringListTable> list;
  CXString listName;
};

TEST_F(StringListTableLocalTest, OperationsGoToTheEngineList) {
  // The two counts start apart, so they can't agree unless the local call writes its result.
  int engineCount = 0, localCount = -1;
  ASSERT_EQ(kcomSuccess, engineList->countEntries(&engineCount));
  EXPECT_EQ(kcomSuccess, list->countEntries(&localCount));
  EXPECT_EQ(engineCount, localCount);
  const int id = append(list, "Violet");
  int found = 0, foundID = 0;
  EXPECT_EQ(kcomSuccess, engineList->findEntryByName(CXString("Violet"), &foundID, &found));
  EXPECT_EQ(1, found);
  EXPECT_EQ(id, foundID);
}

TEST_F(StringListTableLocalTest, ClosingDetachesOnlyTheLocalList) {
  ASSERT_EQ(kcomSuccess, list->close());
  int valid = 1, count = 0;
  EXPECT_EQ(kcomSuccess, list->isValid(&valid));
  EXPECT_EQ(0, valid);
  // The closed local list refuses reads with error 11, while the engine's list still counts and
  // stays valid.
  EXPECT_EQ(kcomFailure, list->countEntries(&count));
  EXPECT_EQ(11u, takeError());
  EXPECT_EQ(kcomSuccess, engineList->countEntries(&count)) << takeError();
  EXPECT_EQ(kcomSuccess, engineList->isValid(&valid));
  EXPECT_EQ(1, valid);
  CInterfacePtr<IStringListTable> again;
  ASSERT_EQ(kcomSuccess, catalog->getStringListTable(listName, &again));
  // The catalog hands out the same object even after its closing, not a second one. The casts
  // compare the plain pointers.
  EXPECT_EQ(static_cast<IStringListTable*>(list), static_cast<IStringListTable*>(again));
}

TEST_F(StringListTableLocalTest, AnEntryAddedThroughTheEngineReachesTheListenersWithItsIDAndPosition) {
  EventRecorder events;
  events.name(sourceOf(list), "list");
  listen(list, IID_IStringListTableListener, events);
  int count = 0;
  // Read before the append, since the entry's position is the count without it.
  ASSERT_EQ(kcomSuccess, engineList->countEntries(&count));
  const int id = append(engineList, "Violet");
  EXPECT_EQ(std::vector<std::string>{"entryAdded list " + std::to_string(id) + " " + std::to_string(count)},
            events.take());
  stopListening(list, IID_IStringListTableListener, events);
}

// What the local list's listeners hear in a bulk update is what the engine
// list's listeners hear, from the local list.
TEST_F(StringListTableLocalTest, ABulkUpdateRelaysOnlyWhatTheEngineAnnounces) {
  // Only the local list gets a name; the engine list's events carry a question mark for their
  // source.
  EventRecorder local, direct;
  local.name(sourceOf(list), "list");
  listen(list, IID_IStringListTableListener, local);
  listen(engineList, IID_IStringListTableListener, direct);
  ASSERT_EQ(kcomSuccess, list->startBulkUpdate()) << takeError();
  append(list, "Violet");
  append(list, "Amber");
  ASSERT_EQ(kcomSuccess, list->endBulkUpdate()) << takeError();
  std::vector<std::string> expected = direct.take();
  // Without this, two empty lists would compare equal and prove nothing.
  ASSERT_FALSE(expected.empty());
  // Puts the local name in place of the unknown source: "entryAdded ? 12 3" becomes "entryAdded
  // list 12 3". The IDs, positions and order must then match as they are.
  for (std::string& event : expected) event.replace(event.find(" ?"), 2, " list");
  EXPECT_EQ(expected, local.take());
  stopListening(list, IID_IStringListTableListener, local);
  stopListening(engineList, IID_IStringListTableListener, direct);
}

}  // namespace
