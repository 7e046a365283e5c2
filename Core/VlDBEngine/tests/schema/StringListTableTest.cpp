// The string-list table (StringListTable.h) over a real catalog and its
// master table: IDs that are never handed out twice, texts by language,
// where additions go, the notices and the bulk update, repair, clone and
// copy, concurrent additions, closing and reopening.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CLocaleDescriptor.h"
#include "CStdSet.h"
#include "database/DatabaseTestSupport.h"
#include "FourCharCode.h"
#include "schema/StringListTable.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uiuLanguage.h"

namespace {

typedef std::vector<int> tIDs;
// An entry as stored: its ID and its texts by language, in their order.
typedef std::vector<std::pair<unsigned, std::string>> tTexts;
// A vector rather than a map, so that an ID can stand in the list twice and the order is kept as
// given; the repair test stores two entries with ID 5.
typedef std::vector<std::pair<int, tTexts>> tEntries;

// The table is reference counted, so the unique_ptr gives back its reference through
// ExternalRelease instead of deleting the object.
struct StringListRelease {
  void operator()(CStringListTable* table) const { table->ExternalRelease(); }
};
typedef std::unique_ptr<CStringListTable, StringListRelease> tStringList;

// Records the notices of a string-list table in the order they come, and
// the closing notices apart.
class NoticeRecorder : public IStringListTableListener, public IClosingListener {
 public:
  // Each interface is answered with the pointer of its own base class, since the two bases are
  // separate subobjects. A request for IUnknown gets the listener's pointer, so the object has one
  // identity however it is asked.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IStringListTableListener) {
      *out = static_cast<IStringListTableListener*>(this);
    } else if (iid == IID_IClosingListener) {
      *out = static_cast<IClosingListener*>(this);
    } else {
      *out = nullptr;
      return kcomNoInterface;
    }
    return kcomSuccess;
  }
  // The recorder is a member of the fixture, not a heap object. Its references are not counted,
  // and the constant 1 tells a caller that the object is still there after any Release.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  // A notice becomes one line of text with its numbers, such as "added 3 at 0", so a test compares
  // kind, ID, position and order in a single vector.
  tResultCode stringListTableEntryAdded(long long source, int32 id, int32 position) override {
    return note(source, "added " + std::to_string(id) + " at " + std::to_string(position));
  }
  tResultCode stringListTableEntryUpdated(long long source, int32 id) override {
    return note(source, "updated " + std::to_string(id));
  }
  tResultCode stringListTableEntryDeleted(long long source, int32 id) override {
    return note(source, "deleted " + std::to_string(id));
  }
  tResultCode stringListTableEntryEntriesChanged(long long source) override { return note(source, "changed"); }
  // Closing notices go into the same list as the others and are told apart by their prefix, so
  // their place among the other notices shows as well.
  tResultCode hasClosed(long long source, int32 catalog) override {
    return note(source, "closed " + std::to_string(catalog));
  }

  // The notices so far, which are then forgotten.
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The exchange returns the old vector and leaves an empty one, so a test that calls take()
    // between two steps sees just the notices of the second step.
    return std::exchange(m_notices, {});
  }
  // Filled by note() and not emptied by take(), so it covers the whole test. It is read without
  // the mutex, so read it when no other thread can send a notice.
  std::set<long long> sources;

 private:
  tResultCode note(long long source, std::string text) {
    // Notices can come from several threads at once, as when a bulk update is ended from four of
    // them, so both containers change under the mutex.
    std::lock_guard<std::mutex> guard(m_mutex);
    sources.insert(source);
    m_notices.push_back(std::move(text));
    return kcomSuccess;
  }

  std::mutex m_mutex;
  std::vector<std::string> m_notices;
};

// Every test starts with an empty string list "Ratings" in a fresh catalog, opened as `table` and
// with its notices recorded. `master` is used to look at, or to prepare, what is stored beneath
// the table.
class StringListTableTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    // The 2 is the table type of a string list, the same number that getType_alreadyLocked answers
    // in the type test below.
    ASSERT_EQ(1, master->createTableEntry("Ratings", 2)) << takeError();
    table = open("Ratings");
  }
  void TearDown() override {
    // The table works on the fixture's database, so it is released before the base class takes
    // that database down.
    table.reset();
    MasterTableTest::TearDown();
  }

  // Gives a loaded table: the name is set before the load, which needs it to find the list. EXPECT
  // is used instead of ASSERT because an ASSERT cannot stand in a function that returns a value.
  tStringList open(const char* name) {
    // The one database object serves in two roles here, as the database and, through the cast, as
    // the master table.
    tStringList list(new CStringListTable(&database, static_cast<IMasterTable*>(&database)));
    EXPECT_EQ(1, list->setName(name));
    EXPECT_EQ(1, list->load(nullptr));
    CInterfacePtr<IUpdateSource> source;
    EXPECT_EQ(kcomSuccess, list->ExternalQueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    // The same recorder is registered for every table opened here. When a test opens "Source" too,
    // notices of both tables land in one list, and only `sources` tells the senders apart.
    EXPECT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IStringListTableListener,
                                                           static_cast<IStringListTableListener*>(&notices)));
    EXPECT_EQ(kcomSuccess,
              source->registerUpdateInterface(IID_IClosingListener, static_cast<IClosingListener*>(&notices)));
    return list;
  }

  int append(const char* text, unsigned language = 0) {
    // The additions leave the ID untouched when they are refused, so -1 tells a failed append from
    // ID 0, which is the first valid one.
    int id = -1;
    const CXString value = text;
    EXPECT_EQ(1, table->appendEntry(language, &value, &id)) << takeError();
    return id;
  }
  // The IDs in list order.
  tIDs ids(CStringListTable* list = nullptr) {
    // Without an argument the fixture's table is read; a default argument cannot name the member
    // itself, so null stands for it.
    list = list ? list : table.get();
    int count = 0;
    EXPECT_EQ(1, list->countEntries(&count)) << takeError();
    tIDs result;
    for (int i = 0; i < count; ++i) {
      int id = 0, inLanguage = 0;
      CXString text;
      EXPECT_EQ(1, list->getIndEntry(i, 0, &id, &text, &inLanguage)) << takeError();
      result.push_back(id);
    }
    return result;
  }
  int highestID(const char* name = "Ratings") {
    int highest = 0;
    // Asks the master table and not the table object, so the tests see the number that is stored
    // and that a reopened table will start from.
    EXPECT_EQ(1, master->getStringListTableMaxID(name, &highest)) << takeError();
    return highest;
  }
  // Writes the list as it stands, bypassing the table.
  void store(const tEntries& entries, const char* name = "Ratings") {
    // The stored form is a list pack of record packs. An entry holds its ID under SLID and, under
    // SLVl, a further record pack with the languages as keys and the texts as values. A test that
    // depends on the highest ID sets it after this call.
    CInterfacePtr<IPack> list;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
    for (const auto& [id, texts] : entries) {
      CInterfacePtr<IPack> entry, values;
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&entry));
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&values));
      // A failing ASSERT returns from store() alone; the calling test is marked as failed but goes
      // on.
      for (const auto& [language, text] : texts) ASSERT_EQ(kcomSuccess, values->putString(language, text.c_str()));
      ASSERT_EQ(kcomSuccess, entry->putLong("SLID"_4cc, id));
      // The texts are complete before they go into the entry, and the entry before it goes into
      // the list, so the result does not depend on whether a pack is copied or shared when it is
      // put.
      ASSERT_EQ(kcomSuccess, entry->putPack("SLVl"_4cc, values));
      ASSERT_EQ(kcomSuccess, list->appendPack(entry));
    }
    ASSERT_EQ(1, master->putStringList(name, list)) << takeError();
  }
  // The texts of the entry with the ID, by language.
  std::map<unsigned, std::string> textsOf(CStringListTable* list, int id) {
    CInterfacePtr<IPack> entries, texts;
    std::map<unsigned, std::string> result;
    EXPECT_EQ(1, list->getEntriesPack(&entries)) << takeError();
    // In this pack the entries are keyed by ID, so no search through the list is needed. An ID
    // that is missing gives an empty map and no test failure.
    if (!entries || comFailed(entries->getPack(u32(id), &texts))) return result;
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, texts->countItems(&count));
    for (unsigned i = 0; i < count; ++i) {
      unsigned language = 0;
      CXString text;
      // The keys of an entry's pack are its languages: the key is read by position first, then the
      // text by that key.
      EXPECT_EQ(kcomSuccess, texts->getIndKey(i, &language));
      EXPECT_EQ(kcomSuccess, texts->getString(language, &text));
      result[language] = utf8Of(text);
    }
    return result;
  }

  // Declared before `table`, so it is destroyed after it: members go in reverse order, and the
  // table has this object registered as a listener.
  NoticeRecorder notices;
  tStringList table;
};

// ---- IDs

TEST_F(StringListTableTest, NewIDsFollowTheHighestEverHandedOutAndAreNeverReused) {
  EXPECT_EQ(0, append("Poor"));
  EXPECT_EQ(1, append("Fair"));
  EXPECT_EQ(2, append("Good"));
  EXPECT_EQ(3, append("Great"));
  const CXString given = "Superb";
  ASSERT_EQ(1, table->appendEntryGivenID(0, &given, 10)) << takeError();
  // An ID given by the caller moves the highest ID one past itself: 10 stores 11, and the next
  // addition gets 11 + 1 = 12.
  EXPECT_EQ(11, highestID());
  EXPECT_EQ(12, append("Best"));
  ASSERT_EQ(1, table->deleteEntryByID(12)) << takeError();
  // The entry with ID 12 is gone, yet the next ID is 13, because the stored highest ID does not go
  // down with a deletion.
  EXPECT_EQ(13, append("Top"));
  // deleteEntry takes a position, not an ID. Position 0 happens to hold ID 0 here, while ID 10 is
  // at position 4 - 1 = 3 afterwards.
  ASSERT_EQ(1, table->deleteEntry(0)) << takeError();
  EXPECT_EQ((tIDs{1, 2, 3, 10, 13}), ids());
}

TEST_F(StringListTableTest, AGivenIDInUseIsRefusedWithNothingWritten) {
  append("Poor");
  append("Fair");
  const int highest = highestID();
  const CXString text = "Again";
  // Position 0 is in range, so the refusal comes from ID 1 alone, which "Fair" already has.
  EXPECT_EQ(0, table->insertEntryGivenID(0, &text, 0, 1));
  EXPECT_EQ(unsigned(kdbeErrEntryIDInUse), takeError());
  EXPECT_EQ((tIDs{0, 1}), ids());
  EXPECT_EQ(highest, highestID());
  // Just the two appends were noticed: the refused insertion sends nothing.
  EXPECT_EQ((std::vector<std::string>{"added 0 at 0", "added 1 at 1"}), notices.take());
}

// ---- Texts

TEST_F(StringListTableTest, ATextFallsBackToTheDefaultAndWithoutOneIsQuestionMarks) {
  // Entry 4 has a text in language 7 and a default text, which is the one under language 0. Entry
  // 5 has no default, so it has nothing to fall back to.
  store({{4, {{7, "Rot"}, {0, "Red"}}}, {5, {{7, "Blau"}}}});
  const struct {
    int id;
    unsigned language;
    int works;
    const char* text;
    int inLanguage;
  } cases[] = {
      {4, 7, 1, "Rot", 1}, {4, 0, 1, "Red", 1}, {4, 9, 1, "Red", 0},
      {5, 7, 1, "Blau", 1}, {5, 9, 0, "???", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " in " + std::to_string(c.language));
    CXString text;
    // Starts at a value that is neither 0 nor 1, so a call that does not set it is caught, also in
    // the failing case.
    int inLanguage = -1;
    EXPECT_EQ(c.works, table->getEntryByID(c.id, c.language, &text, &inLanguage));
    EXPECT_EQ(c.works ? 0u : unsigned(kdbeErrNotFound), takeError());
    EXPECT_EQ(c.text, utf8Of(text));
    EXPECT_EQ(c.inLanguage, inLanguage);
  }
  CXString text;
  int inLanguage = 0;
  // ID 6 is not in the list at all, which gives the same error as an entry without a usable text.
  EXPECT_EQ(0, table->getEntryByID(6, 0, &text, &inLanguage));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  // Whether the text is in the language is the caller's to ask.
  EXPECT_EQ(1, table->getEntryByID(4, 9, &text, nullptr));
  EXPECT_EQ("Red", utf8Of(text));
  int id = 0;
  EXPECT_EQ(1, table->getIndEntry(0, 7, &id, &text, nullptr));
}

TEST_F(StringListTableTest, AnAddedEntryHasItsTextInItsLanguageAndAsDefault) {
  const int id = append("Rot", 7);
  // One append in language 7 writes two texts, so a reader in another language finds the default
  // at once.
  EXPECT_EQ((std::map<unsigned, std::string>{{0, "Rot"}, {7, "Rot"}}), textsOf(table.get(), id));
  const CXString red = "Red";
  // An update writes just the language it names: adding a text in language 9 leaves the default at
  // "Rot", and the later update of language 0 leaves the others.
  ASSERT_EQ(1, table->updateEntry(id, 9, &red)) << takeError();
  EXPECT_EQ((std::map<unsigned, std::string>{{0, "Rot"}, {7, "Rot"}, {9, "Red"}}), textsOf(table.get(), id));
  ASSERT_EQ(1, table->updateEntry(id, 0, &red)) << takeError();
  EXPECT_EQ("Red", textsOf(table.get(), id)[0]);
  EXPECT_EQ(0, table->updateEntry(id + 1, 0, &red));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
}

TEST_F(StringListTableTest, FindingByNamePrefersAMatchInTheThreadsLanguage) {
  const unsigned wanted = uiuGetModuleDefaultLanguage();
  // The offsets keep the three languages different from each other whatever the module's default
  // language is.
  const unsigned other = wanted + 100, another = wanted + 200;
  // In "after a default match" entry 1 matches by its default text and entry 2 by a text in
  // another language, and entry 2 is found although it comes later. In "one in the language" the
  // match in the wanted language wins over the earlier entry 1.
  const struct {
    const char* name;
    tEntries entries;
    const char* text;
    int found;
    int id;
  } cases[] = {
      {"the first match", {{1, {{other, "Rot"}}}, {2, {{another, "Rot"}}}}, "Rot", 1, 1},
      {"one in the language", {{1, {{other, "Rot"}}}, {2, {{wanted, "Rot"}}}, {3, {{another, "Rot"}}}}, "Rot", 1, 2},
      {"after a default match", {{1, {{0, "Rot"}}}, {2, {{other, "Rot"}}}}, "Rot", 1, 2},
      {"the first text that matches", {{1, {{other, "Rot"}, {wanted, "Rot"}}}, {2, {{another, "Rot"}}}}, "Rot", 1, 1},
      {"letter case counts", {{1, {{wanted, "Rot"}}}}, "rot", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.entries);
    int id = -1, found = -1;
    // Finding nothing is not a failure: the call returns 1 with found at 0 and the ID at -1, so a
    // caller has to look at found.
    ASSERT_EQ(1, table->findEntryByName(c.text, &id, &found)) << takeError();
    EXPECT_EQ(c.found, found);
    EXPECT_EQ(c.id, id);
  }
}

// ---- Where additions go

TEST_F(StringListTableTest, AdditionsGoToTheirPlaceAndRefusedOnesUseNoID) {
  const CXString text = "New";
  const struct {
    const char* name;
    // The table is passed in, while `text` is captured by reference and so has to outlive the
    // cases.
    std::function<int(CStringListTable&, int*)> add;
    tIDs order;  // after the addition to the list 0, 1, 2
    unsigned error;
  } cases[] = {
      {"append", [&](CStringListTable& t, int* id) { return t.appendEntry(0, &text, id); }, {0, 1, 2, 3}, 0},
      {"insert first", [&](CStringListTable& t, int* id) { return t.insertEntry(0, &text, 0, id); }, {3, 0, 1, 2}, 0},
      {"insert at the count", [&](CStringListTable& t, int* id) { return t.insertEntry(0, &text, 3, id); },
       {0, 1, 2, 3}, 0},
      {"insert past the count", [&](CStringListTable& t, int* id) { return t.insertEntry(0, &text, 4, id); },
       {0, 1, 2}, kdbeErrOutOfRange},
      {"insert before the first", [&](CStringListTable& t, int* id) { return t.insertEntry(0, &text, -1, id); },
       {0, 1, 2}, kdbeErrOutOfRange},
      {"before an entry",
       [&](CStringListTable& t, int* id) { return t.insertEntryAtEntry(0, &text, 1, kDirectionBefore, id); },
       {0, 3, 1, 2}, 0},
      {"after an entry",
       [&](CStringListTable& t, int* id) { return t.insertEntryAtEntry(0, &text, 1, kDirectionAfter, id); },
       {0, 1, 3, 2}, 0},
      {"after the last entry",
       [&](CStringListTable& t, int* id) { return t.insertEntryAtEntry(0, &text, 2, kDirectionAfter, id); },
       {0, 1, 2, 3}, 0},
      {"next to a missing entry",
       [&](CStringListTable& t, int* id) { return t.insertEntryAtEntry(0, &text, 9, kDirectionAfter, id); },
       {0, 1, 2}, kdbeErrNotFound},
      {"in no direction",
       [&](CStringListTable& t, int* id) { return t.insertEntryAtEntry(0, &text, 1, tDirection(2), id); },
       {0, 1, 2}, kdbeErrOutOfRange},
      {"without a text", [&](CStringListTable& t, int* id) { return t.appendEntry(0, nullptr, id); }, {0, 1, 2},
       kdbeErrOutOfRange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list goes back to A, B, C with the IDs 0, 1, 2 for every case, so no case builds on the
    // one before.
    store({{0, {{0, "A"}}}, {1, {{0, "B"}}}, {2, {{0, "C"}}}});
    // Without this reset the second successful case would get ID 4, and the expected orders count
    // on 3.
    ASSERT_EQ(1, master->setStringListTableMaxID("Ratings", 2));
    notices.take();
    int id = -1;
    EXPECT_EQ(c.error ? 0 : 1, c.add(*table, &id));
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(c.order, ids());
    if (c.error) {
      // A refused addition leaves the caller's ID variable alone and does not use up a number: the
      // highest ID is still 2.
      EXPECT_EQ(-1, id);
      EXPECT_EQ(2, highestID());
      EXPECT_TRUE(notices.take().empty());
    } else {
      // The position in the notice follows from the expected order: for {0, 3, 1, 2} the new ID 3
      // is at index 1, so the notice reads "added 3 at 1".
      const int position = int(std::find(c.order.begin(), c.order.end(), 3) - c.order.begin());
      EXPECT_EQ(3, id);
      EXPECT_EQ((std::vector<std::string>{"added 3 at " + std::to_string(position)}), notices.take());
    }
  }
}

TEST_F(StringListTableTest, DeletingByPositionChecksTheRange) {
  append("A");
  // With one entry just position 0 exists. Position 1, equal to the count, is accepted by an
  // insertion but refused here, since there is nothing to delete.
  for (const int position : {-1, 1}) {
    EXPECT_EQ(0, table->deleteEntry(position)) << position;
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  }
  int id = 0, inLanguage = 0;
  CXString text;
  EXPECT_EQ(0, table->getIndEntry(1, 0, &id, &text, &inLanguage));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  EXPECT_EQ(0, table->deleteEntryByID(5));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  EXPECT_EQ((tIDs{0}), ids());
}

// ---- Notices

TEST_F(StringListTableTest, EveryChangeIsNoticedAndAnUnchangedTextIsNot) {
  const int first = append("A");
  const int second = append("B");
  const CXString same = "B", other = "Bee";
  // Writing the text that the entry already has succeeds and sends no notice.
  ASSERT_EQ(1, table->updateEntry(second, 0, &same));
  ASSERT_EQ(1, table->updateEntry(second, 0, &other));
  // The deletion is by position, but the notice names the ID of the entry that went.
  ASSERT_EQ(1, table->deleteEntry(0));
  ASSERT_EQ(1, table->deleteEntryByID(second));
  EXPECT_EQ((std::vector<std::string>{"added 0 at 0", "added 1 at 1", "updated 1", "deleted 0", "deleted 1"}),
            notices.take());
  // The recorder saw one source, the table itself, so a listener can tell by this number which
  // table a notice is about.
  EXPECT_EQ((std::set<long long>{CUpdateSource::sourceOf(table.get())}), notices.sources);
  EXPECT_EQ(0, first);
}

TEST_F(StringListTableTest, ABulkUpdateSendsOneNoticeAtItsEndInsteadOfEachChange) {
  // Ending a bulk update that was never started succeeds and does nothing, so the call needs no
  // check beforehand.
  ASSERT_EQ(1, table->endBulkUpdate());
  EXPECT_TRUE(notices.take().empty()) << "no bulk update ran";
  ASSERT_EQ(1, table->startBulkUpdate());
  append("A");
  append("B");
  append("C");
  const CXString text = "Bee";
  ASSERT_EQ(1, table->updateEntry(1, 0, &text));
  ASSERT_EQ(1, table->deleteEntry(0));
  EXPECT_TRUE(notices.take().empty());
  ASSERT_EQ(1, table->endBulkUpdate());
  EXPECT_EQ((std::vector<std::string>{"changed"}), notices.take());
  // Notices are single again after the end. The list holds the IDs 1 and 2 by now, so "D" gets ID
  // 3 at position 2.
  append("D");
  EXPECT_EQ((std::vector<std::string>{"added 3 at 2"}), notices.take());
}

TEST_F(StringListTableTest, ABulkUpdateEndedFromManyThreadsAtOnceSendsOneNotice) {
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(1, table->startBulkUpdate());
    // Lives for one round; the threads hold a reference to it and are joined before the round
    // ends.
    std::atomic<bool> go{false};
    std::vector<std::thread> enders;
    for (int i = 0; i < 4; ++i) {
      // The threads wait for `go` so that they call endBulkUpdate at nearly the same moment
      // instead of one after the other as they are created.
      enders.emplace_back([&] {
        while (!go) std::this_thread::yield();
        table->endBulkUpdate();
      });
    }
    go = true;
    for (std::thread& ender : enders) ender.join();
    // All four calls may come in while the bulk update is running, but only one may find it so and
    // send the notice.
    EXPECT_EQ((std::vector<std::string>{"changed"}), notices.take()) << "round " << round;
  }
}

TEST_F(StringListTableTest, TwoThreadsAppendingToOneListGetDistinctIDs) {
  constexpr int kEach = 40;
  // One vector per thread, so the threads need no lock for their results.
  std::vector<int> got[2];
  std::vector<std::thread> writers;
  for (int t = 0; t < 2; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs.
    writers.emplace_back([&, t] {
      const CXString text = t ? "right" : "left";
      for (int i = 0; i < kEach; ++i) {
        int id = -1;
        // A failed append adds nothing to the vector, so it shows up later as a size below kEach.
        if (table->appendEntry(0, &text, &id)) got[t].push_back(id);
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  std::set<int> all(got[0].begin(), got[0].end());
  all.insert(got[1].begin(), got[1].end());
  EXPECT_EQ(size_t(kEach), got[0].size());
  EXPECT_EQ(size_t(kEach), got[1].size());
  // A set drops duplicates, so two equal IDs would leave fewer than 80 in it.
  EXPECT_EQ(size_t(2 * kEach), all.size());
  EXPECT_EQ(size_t(2 * kEach), ids().size());
  // 80 entries get the IDs 0 to 79 without a gap, so the highest is 79.
  EXPECT_EQ(2 * kEach - 1, highestID());
}

// ---- Repair, clone, copy

TEST_F(StringListTableTest, RepairKeepsTheLaterOfTwoEntriesWithOneID) {
  // ID 5 is at positions 1 and 3. Repair drops the first of the two and keeps the later one in its
  // own place, which gives 1, 2, 5, 3.
  store({{1, {{0, "A"}}}, {5, {{0, "first"}}}, {2, {{0, "B"}}}, {5, {{0, "second"}}}, {3, {{0, "C"}}}});
  ASSERT_EQ(1, master->setStringListTableMaxID("Ratings", 9));
  TestProgress progress;
  ASSERT_EQ(1, table->repair_alreadyLocked(&progress, nullptr)) << takeError();
  EXPECT_EQ((tIDs{1, 2, 5, 3}), ids());
  EXPECT_EQ("second", textsOf(table.get(), 5)[0]);
  // The progress counts all five stored entries, the dropped one included.
  EXPECT_EQ(5u, progress.position);
  EXPECT_EQ(9, highestID()) << "a highest ID above the list's stays";
}

// A list whose IDs outgrew the stored highest ID would hand out an ID it
// holds: repair raises the highest ID to the list's.
TEST_F(StringListTableTest, RepairRaisesAHighestIDThatTheListOutgrew) {
  store({{8, {{0, "A"}}}, {2, {{0, "B"}}}});
  ASSERT_EQ(1, master->setStringListTableMaxID("Ratings", 3));
  // Progress and cancellation are optional, so null is passed for both. The highest ID goes from 3
  // to 8, and the next entry gets 9.
  ASSERT_EQ(1, table->repair_alreadyLocked(nullptr, nullptr)) << takeError();
  EXPECT_EQ(9, append("C"));
}

TEST_F(StringListTableTest, ACloneTakesTheIDsAndTheTextsOfInstalledLanguagesAndTheDefault) {
  CStdSet<unsigned> installed;
  ASSERT_EQ(1, CLocaleDescriptor::getInstalledLanguageIDs(&installed));
  CStdSet<unsigned>::CIterator it;
  unsigned language = 0, installedLanguage = 0;
  ASSERT_EQ(1, installed.iterator(&it));
  while (it.next(&language)) installedLanguage = installedLanguage ? installedLanguage : language;
  // A language that the test expects not to be installed; the next line stops the test if it is,
  // since the clone would then rightly keep its text.
  const unsigned foreign = 0xBEEF;
  ASSERT_FALSE(installed.contains(foreign));

  ASSERT_EQ(1, master->createTableEntry("Source", 2));
  tTexts four = {{foreign, "far"}, {0, "Four"}};
  // A machine may report no installed language; the clone is then checked by its default text
  // alone.
  if (installedLanguage) four.emplace_back(installedLanguage, "Vier");
  store({{4, four}, {2, {{0, "Two"}}}}, "Source");
  tStringList source = open("Source");
  // This entry has to vanish: the clone replaces the list instead of adding to it. The highest ID
  // becomes 4, the largest among the IDs taken over.
  append("Old");
  ASSERT_EQ(1, table->cloneFrom_alreadyLocked(&source->m_xITablePrivate)) << takeError();
  EXPECT_EQ((tIDs{4, 2}), ids());
  EXPECT_EQ(4, highestID());
  std::map<unsigned, std::string> expected = {{0, "Four"}};
  if (installedLanguage) expected[installedLanguage] = "Vier";
  EXPECT_EQ(expected, textsOf(table.get(), 4));

  // Written beneath the open source table. The only text of entry 7 is in a language that the
  // clone leaves out, and without a default nothing would remain of the entry, so the clone is
  // refused.
  store({{7, {{foreign, "far"}}}}, "Source");
  EXPECT_EQ(0, table->cloneFrom_alreadyLocked(&source->m_xITablePrivate));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError()) << "an entry without a default text";
  source.reset();
}

TEST_F(StringListTableTest, ACopyOnlyReportsTheSourcesEntries) {
  ASSERT_EQ(1, master->createTableEntry("Source", 2));
  store({{4, {{0, "Four"}}}, {2, {{0, "Two"}}}}, "Source");
  tStringList source = open("Source");
  TestProgress progress;
  // The progress reports a cancellation from the start. The copy still returns 1, counts both
  // entries and passes the cancellation on through its last argument.
  progress.canceled = 1;
  int canceled = 0;
  ASSERT_EQ(1, table->copyFrom_alreadyLocked(&source->m_xITablePrivate, &progress, &canceled)) << takeError();
  EXPECT_EQ(2u, progress.position);
  EXPECT_EQ(1, canceled);
  EXPECT_EQ(tIDs{}, ids());
  source.reset();
}

// ---- Life of the table

TEST_F(StringListTableTest, EntriesAndTheHighestIDSurviveAReopen) {
  append("Rot", 7);
  append("Blau");
  ASSERT_EQ(1, table->deleteEntryByID(1));
  table.reset();
  // The table object is released before the catalog is reloaded, and a new one is opened on the
  // stored data.
  reload();
  table = open("Ratings");
  EXPECT_EQ((tIDs{0}), ids());
  EXPECT_EQ((std::map<unsigned, std::string>{{0, "Rot"}, {7, "Rot"}}), textsOf(table.get(), 0));
  // ID 1 was deleted before the reopen, yet the new entry gets 2: the highest ID comes from the
  // catalog and is not worked out from the entries that are left.
  EXPECT_EQ(2, append("Gelb"));
}

TEST_F(StringListTableTest, AfterCloseTheTableIsInvalidAndEveryOperationReports8026) {
  append("A");
  // Drops the notice of the append, so that the next take() holds the closing notice alone.
  notices.take();
  ASSERT_EQ(1, table->close());
  EXPECT_EQ((std::vector<std::string>{"closed " + std::to_string(database.databaseID)}), notices.take());
  int valid = 1, count = 0, id = 0, inLanguage = 0, found = 0;
  CXString text;
  const CXString value = "B";
  // isValid is the one call here that still succeeds after the close; it returns 1 and reports the
  // state through its argument.
  EXPECT_EQ(1, table->isValid(&valid));
  EXPECT_EQ(0, valid);
  const std::pair<const char*, std::function<int()>> operations[] = {
      {"countEntries", [&] { return table->countEntries(&count); }},
      {"getIndEntry", [&] { return table->getIndEntry(0, 0, &id, &text, &inLanguage); }},
      {"findEntryByName", [&] { return table->findEntryByName("A", &id, &found); }},
      {"appendEntry", [&] { return table->appendEntry(0, &value, &id); }},
      {"updateEntry", [&] { return table->updateEntry(0, 0, &value); }},
      {"deleteEntry", [&] { return table->deleteEntry(0); }},
  };
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(0, operation()) << name;
    EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError()) << name;
  }
  // The refused operations send no notices either.
  EXPECT_TRUE(notices.take().empty());
}

TEST_F(StringListTableTest, TheTableAnswersAsATableOfType2WithoutRecords) {
  append("A");
  append("B");
  CInterfacePtr<ITablePrivate> tablePrivate;
  CInterfacePtr<IUnknown> identity, list;
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&tablePrivate)));
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_IStringListTable, reinterpret_cast<void**>(&list)));
  // Asking for IUnknown and for the string-list interface has to give the same pointer, since COM
  // compares objects by their IUnknown pointer.
  EXPECT_EQ(identity.operator->(), list.operator->());
  unsigned char type = 0;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, tablePrivate->getType_alreadyLocked(&type));
  EXPECT_EQ(2, type);
  EXPECT_EQ(kcomSuccess, tablePrivate->countRecords_alreadyLocked(-2, &count));
  EXPECT_EQ(2u, count);
  // A string list answers the common table interface but has no records to update, so the call
  // fails with an error of its own instead of doing nothing quietly.
  EXPECT_EQ(kcomFailure, tablePrivate->updateRecord_func_alreadyLocked(1, nullptr));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  // Removing the table also takes its name out of the master table, so the name check that follows
  // no longer finds it.
  ASSERT_EQ(kcomSuccess, tablePrivate->remove()) << takeError();
  EXPECT_EQ(0, master->checkTableName("Ratings"));
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
}

}  // namespace
