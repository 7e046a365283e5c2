// Search statistics (StatisticsManager.h) with a stand-in statistics
// catalog and table (real records), the table's own channels and a session
// context for the current user.

#include "StatisticsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "catalogs/CatalogFakes.h"
#include "FieldIdentifiers.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "oiuTime.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

// Each test logs finds through the manager singleton into a fake statistics table, then inspects
// the records the table collected. The fixture wires fake table, string list and catalog together
// before initializing the manager, and closes the manager again while those fakes still exist. A
// logger gathers terms, catalog names and counts, and its log call turns them into at most one
// record. Other tests drive the table's closing and layout channels by hand to check when the
// manager stops collecting or looks its fields up again.
constexpr unsigned kDate = 1, kUser = 2, kCatalogs = 3, kTerms = 4, kBefore = 5, kFound = 6;

class StatisticsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.addField(kDate, g_fidCreationDate, 4, "Created");
    table.addField(kUser, g_fidUserUniqueID, 0, "User");
    table.addField(kCatalogs, g_fidCatalogNames, 7, "Catalogs", "CatalogNames");
    table.addField(kTerms, g_fidSearchTerms, 0, "Terms");
    table.addField(kBefore, g_fidResultCountBeforeLiveFilter, 2, "Before");
    table.addField(kFound, g_fidResultCount, 2, "Found");
    names.entries = {"Pictures"};
    catalog.tables["AssetRecords"] = &table;
    catalog.stringLists["CatalogNames"] = &names;
    // The table and the string list have to be registered in the catalog by now, since
    // initializing against a catalog without the table fails.
    ASSERT_EQ(1, manager.initialize(&catalog));
  }
  // The manager outlives the fixture, so it must let go of the fake catalog and table before they
  // are destroyed. One test has already closed it by this point, which makes this a second close.
  void TearDown() override {
    manager.close();
    uerResetError();
  }

  // Logs one find of `terms` in `catalogs`.
  int find(std::initializer_list<const char*> terms, std::initializer_list<const char*> catalogs, unsigned before = 0,
           unsigned found = 0) {
    // The logger lives only for this call, so a find leaves no current logger on the thread.
    CSearchStatisticsLogger logger;
    for (const char* term : terms) EXPECT_EQ(1, logger.addSearchTerm(CXString(term)));
    for (const char* name : catalogs) EXPECT_EQ(1, logger.addCatalogName(CXString(name)));
    logger.addFoundRecordsBeforeLiveFilter(before);
    logger.addFoundRecords(found);
    return logger.log();
  }

  // Sorting the keys lets callers compare field sets without depending on the order in which the
  // record was filled.
  std::vector<unsigned> fieldsOf(IPack* record) {
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, record->countItems(&count));
    std::vector<unsigned> keys(count);
    for (unsigned i = 0; i < count; ++i) record->getIndKey(i, &keys[i]);
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  std::string termsOf(IPack* record) {
    CXString text;
    EXPECT_EQ(kcomSuccess, record->getString(kTerms, &text));
    return text.getCharBuf();
  }

  CStatisticsManager& manager = *CStatisticsManager::getInstance();
  FakeCatalog catalog;
  FakeTable table;
  FakeStringList names;
};

TEST_F(StatisticsManagerTest, AFindWritesOneRecord) {
  // Taken before the find so that the stored date can be bracketed between two clock readings
  // instead of matched exactly.
  const unsigned before = oiuCurrentTime();
  ASSERT_EQ(1, find({"sun", "beach", "sun", ""}, {"Pictures", "Archive"}, 7, 3));
  ASSERT_EQ(1u, table.added.size());
  IPack* const record = table.added[0];
  EXPECT_EQ((std::vector<unsigned>{kDate, kCatalogs, kTerms, kBefore, kFound}), fieldsOf(record))
      << "no user field without a current user";

  unsigned date = 0;
  ASSERT_EQ(kcomSuccess, record->getLong(kDate, reinterpret_cast<int*>(&date)));
  EXPECT_GE(date, before);
  EXPECT_LE(date, oiuCurrentTime());
  // Four terms went in: the repeated "sun" is written once, the empty term is dropped, and the
  // rest are sorted and joined by a space.
  EXPECT_EQ("beach sun", termsOf(record));
  int count = 0;
  ASSERT_EQ(kcomSuccess, record->getLong(kBefore, &count));
  EXPECT_EQ(7, count);
  ASSERT_EQ(kcomSuccess, record->getLong(kFound, &count));
  EXPECT_EQ(3, count);

  // "Archive" is new to the string list and is appended to it.
  EXPECT_EQ((std::vector<std::string>{"Pictures", "Archive"}), names.entries);
  int ids[4] = {};
  // Goes in as the capacity of ids and comes back as the number of IDs stored.
  unsigned idCount = 4;
  ASSERT_EQ(kcomSuccess, record->getLongArray(kCatalogs, ids, &idCount));
  ASSERT_EQ(2u, idCount);
  // String list IDs count from 1: "Pictures" at index 0 gives 1, and the appended "Archive" at
  // index 1 gives 2.
  EXPECT_EQ(1, ids[0]);
  EXPECT_EQ(2, ids[1]);

  // The same terms in another order give the same text.
  ASSERT_EQ(1, find({"sun", "beach"}, {"Archive"}));
  ASSERT_EQ(2u, table.added.size());
  EXPECT_EQ("beach sun", termsOf(table.added[1]));
  // "Archive" is found in the list this time and not appended again.
  EXPECT_EQ(2u, names.entries.size());
}

TEST_F(StatisticsManagerTest, TheCurrentUserIsWritten) {
  FakeUserContext context("U:dora");
  FakeUserInfo user;
  user.setIUserContext(&context);
  void* made = nullptr;
  ASSERT_EQ(1, scCreateSessionContext(&user, &made));
  ISessionContext* const session = static_cast<ISessionContext*>(made);
  scSetCurrentSessionContext(session);
  // The result is kept and asserted only after the context is cleared, because a failing ASSERT
  // returns at once and would leave this session current for later tests on the thread.
  const int logged = find({"sun"}, {"Pictures"});
  CInterfacePtr<ISessionContext> after;
  scGetCurrentSessionContext(&after);
  scSetCurrentSessionContext(nullptr);
  session->Release();

  ASSERT_EQ(1, logged);
  ASSERT_EQ(1u, table.added.size());
  CXString uid;
  ASSERT_EQ(kcomSuccess, table.added[0]->getString(kUser, &uid));
  EXPECT_STREQ("U:dora", uid.getCharBuf());
  // The record is the server's: added without the user, whose rights in
  // the statistics catalog do not matter, and whose session comes back.
  EXPECT_EQ(std::vector<int>{0}, table.addedWithUser);
  EXPECT_EQ(session, static_cast<ISessionContext*>(after));
}

// Covers no terms, only empty terms, and no catalogs. Each counts as success, so a caller can't
// tell from the result that nothing was stored.
TEST_F(StatisticsManagerTest, AFindWithoutTermsOrCatalogsWritesNothing) {
  EXPECT_EQ(1, find({}, {"Pictures"}));
  EXPECT_EQ(1, find({"", ""}, {"Pictures"}));
  EXPECT_EQ(1, find({"sun"}, {}));
  EXPECT_TRUE(table.added.empty());
}

TEST_F(StatisticsManagerTest, AFieldChangeMakesTheNextLogLookTheFieldsUp) {
  ASSERT_EQ(1, find({"sun"}, {"Pictures"}));
  // Removes the field behind the manager's back. The second record still carries kTerms, which
  // shows the IDs come from the earlier lookup.
  table.fields.erase(kTerms);
  ASSERT_EQ(1, find({"sun"}, {"Pictures"}));
  EXPECT_EQ(fieldsOf(table.added[0]), fieldsOf(table.added[1])) << "without an event the field IDs are kept";

  table.layout.notifyFieldDeleted(&table, 1, CXString("AssetRecords"), g_fidSearchTerms, kTerms);
  ASSERT_EQ(1, find({"sun"}, {"Pictures"}));
  // The new lookup no longer finds the terms field, yet the record is still written with the
  // remaining four fields.
  EXPECT_EQ((std::vector<unsigned>{kDate, kCatalogs, kBefore, kFound}), fieldsOf(table.added[2]));
}

TEST_F(StatisticsManagerTest, TheTableClosingEndsTheCollecting) {
  CSearchStatisticsLogger* current = nullptr;
  // With a null pointer the call asks only whether the manager is collecting; with an out pointer
  // it also needs a current logger on this thread.
  EXPECT_EQ(1, manager.isActive(nullptr));
  EXPECT_EQ(0, manager.isActive(&current)) << "no logger on this thread";
  {
    CSearchStatisticsLogger logger;
    EXPECT_EQ(1, manager.isActive(&current));
    EXPECT_EQ(&logger, current);
  }

  table.closing.notifyHasClosed(&table, 1);
  EXPECT_EQ(0, manager.isActive(nullptr));
  // With a logger present, the 0 below can only come from the closed table, not from a missing
  // logger.
  CSearchStatisticsLogger logger;
  // A marker address that is compared but never dereferenced, showing that an inactive manager
  // leaves the out pointer alone.
  CSearchStatisticsLogger* const untouched = reinterpret_cast<CSearchStatisticsLogger*>(0x10);
  current = untouched;
  EXPECT_EQ(0, manager.isActive(&current));
  EXPECT_EQ(untouched, current);
  EXPECT_EQ(0, table.closing.countUpdateInterfaces()) << "the listener left the table";
  EXPECT_EQ(0, table.layout.countUpdateInterfaces());
  EXPECT_EQ(1, find({"sun"}, {"Pictures"})) << "an inactive manager writes nothing and succeeds";
  EXPECT_TRUE(table.added.empty());
}

TEST_F(StatisticsManagerTest, NestedLoggers) {
  CSearchStatisticsLogger* current = nullptr;
  auto outer = std::make_unique<CSearchStatisticsLogger>();
  {
    CSearchStatisticsLogger inner;
    ASSERT_EQ(1, manager.isActive(&current));
    EXPECT_EQ(&inner, current) << "the newest logger is the current one";
  }
  // The outer logger still exists here, but it does not become current again when the inner one
  // goes.
  EXPECT_EQ(0, manager.isActive(&current)) << "destroying either leaves the thread without one";
  // The pointer held the inner logger before the call, so an active manager without a logger
  // clears it, unlike an inactive one.
  EXPECT_EQ(nullptr, current);
  outer.reset();
  EXPECT_EQ(0, manager.isActive(&current));
}

TEST_F(StatisticsManagerTest, WithoutItsTableTheManagerIsInactive) {
  FakeCatalog empty;
  // The empty catalog has no "AssetRecords" table. The failed call also ends the setup made by the
  // fixture, so the manager does not fall back to the earlier catalog.
  EXPECT_EQ(0, manager.initialize(&empty));
  EXPECT_EQ(0, manager.isActive(nullptr));
  EXPECT_EQ(1, find({"sun"}, {"Pictures"}));
  EXPECT_TRUE(table.added.empty());
  EXPECT_EQ(0, table.closing.countUpdateInterfaces()) << "the previous table is no longer followed";
  manager.close();  // the manager holds the catalog, which goes now
}

}  // namespace
