// The triggers of a record table's records (VleTable.h) on a real catalog:
// trigger IDs from the clock, the ownership and administrator rules of
// each change, what a user reads back, the refusals, the stored field and
// the mirror's copy.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tables/RecordTableTestSupport.h"
#include "TestStrings.h"
#include "TriggerList.h"
#include "comsComponentsFactory.h"

namespace {

// The part after the last colon is the name that describe() prints, so the expected lists say
// "ann" and "bob". The session's user owns what kAnn owns; kBob's triggers are the foreign ones.
constexpr const char* kAnn = "U:{7}:ann";
constexpr const char* kBob = "U:{8}:bob";

// Tests set the time by assigning this global, which testClock hands to the trigger list, so the
// expected IDs are exact and no test waits for real time.
u32 g_now = 0;
u32 testClock() { return g_now; }

// A trigger owned by `owner` whose condition type is `type`.
CInterfacePtr<IPack> triggerPack(const char* owner, unsigned type) {
  CInterfacePtr<IPack> trigger, info, condition;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&trigger));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&info));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&condition));
  EXPECT_EQ(kcomSuccess, info->putString("Ownr"_4cc, CXString(owner)));
  // The four-character type is stored as an integer, which describe() turns back into its letters.
  EXPECT_EQ(kcomSuccess, condition->putLong("Type"_4cc, int(type)));
  EXPECT_EQ(kcomSuccess, trigger->putPack("Info"_4cc, info));
  EXPECT_EQ(kcomSuccess, trigger->putPack("Cond"_4cc, condition));
  return trigger;
}

// "ID owner type" for each trigger of the list, in list order.
std::string describe(IPack* list) {
  std::string text;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    CInterfacePtr<IPack> trigger, info, condition;
    EXPECT_EQ(kcomSuccess, list->getIndKey(i, &key));
    EXPECT_EQ(kcomSuccess, list->getPack(key, &trigger));
    // These two results go unchecked: a part that stays null is skipped below, leaving an empty
    // owner or a type of 0 in the text.
    trigger->getPack("Info"_4cc, &info);
    trigger->getPack("Cond"_4cc, &condition);
    CXString owner;
    int type = 0;
    if (info) info->getString("Ownr"_4cc, &owner);
    if (condition) condition->getLong("Type"_4cc, &type);
    if (!text.empty()) text += ",";
    const std::string name = utf8Of(owner);
    // For "U:{7}:ann" the last colon is at 5, so the text from 6 on, "ann", is kept. Without a
    // colon, npos + 1 wraps to 0 and the whole name is kept.
    text += std::to_string(key) + " " + name.substr(name.rfind(':') + 1) + " ";
    // The highest byte comes first, so 0x52434164 prints as "RCAd". The cast to unsigned keeps a
    // type with its top bit set from shifting in sign bits.
    for (const int shift : {24, 16, 8, 0}) text += char((unsigned(type) >> shift) & 0xFF);
  }
  return text;
}

// Each test starts with one record, `id`, that has no triggers. Changes go through the table under
// a SessionScope the test opens itself; stored() then shows the whole list and visible() the part
// the session's user may read.
class VleTableTriggersTest : public RecordTableTest {
 protected:
  void SetUp() override {
    RecordTableTest::SetUp();
    CTriggerList::setClock(testClock);
    g_now = 1000;
    // Every trigger change needs this table permission; a test that takes it away gets
    // kdbeErrPermissionDenied.
    context.tablePermissions = {"Photos/$ModifyItemTriggers"};
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    ASSERT_EQ(kcomSuccess, record->putString(1, CXString("photo")));
    ASSERT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
  }
  void TearDown() override {
    // The clock is set on the class, not on a table, so it would otherwise stay in place for the
    // tests that follow.
    CTriggerList::setClock(nullptr);
    RecordTableTest::TearDown();
  }

  // The stored trigger list, whoever owns the triggers.
  std::string stored() {
    CInterfacePtr<IPack> list;
    EXPECT_EQ(1, table->getRecordTriggers_alreadyLocked(id, nullptr, &list)) << takeError();
    // "?" marks a missing list, as opposed to an empty one, which describes as "".
    return list ? describe(list) : "?";
  }
  // What the session's user reads.
  std::string visible() {
    CInterfacePtr<IPack> list;
    EXPECT_EQ(1, table->getTriggers(id, &list)) << takeError();
    return list ? describe(list) : "?";
  }
  int hasTriggersField() {
    CInterfacePtr<IPack> pack;
    // If no pack comes back the result stays -1, which matches neither the 0 nor the 1 that tests
    // expect.
    int has = -1;
    EXPECT_EQ(1, table->getRecordPermissions_alreadyLocked(id, &pack, nullptr)) << takeError();
    if (pack) pack->hasKey(CVleTable::kTriggersField, &has);
    return has;
  }
  unsigned install(const char* owner, unsigned type) {
    unsigned triggerID = 0;
    EXPECT_EQ(1, table->installTrigger(id, triggerPack(owner, type), &triggerID)) << takeError();
    return triggerID;
  }

  int id = 0;
};

TEST_F(VleTableTriggersTest, NewIDsComeFromTheClockOrFollowTheLastTakenInTheSameSecond) {
  SessionScope current(&user);
  EXPECT_EQ(1000u, install(kAnn, "RCAd"_4cc));
  EXPECT_EQ(1001u, install(kAnn, "RCDl"_4cc));
  g_now = 1001;
  // The clock says 1001, but that ID was given out while it still said 1000, so the new trigger
  // gets the next one, 1002.
  EXPECT_EQ(1002u, install(kAnn, "FVal"_4cc)) << "1001 is taken";
  g_now = 5000;
  EXPECT_EQ(5000u, install(kAnn, "CSCh"_4cc));
  EXPECT_EQ("1000 ann RCAd,1001 ann RCDl,1002 ann FVal,5000 ann CSCh", stored());
}

TEST_F(VleTableTriggersTest, ChangesFollowOwnershipUnlessTheUserIsATriggerAdministrator) {
  typedef std::function<int(CVleTable*, int)> tChange;
  struct tCase {
    const char* name;
    int administrator;
    tChange change;
    const char* after;
  };
  // Each case starts from ann's 1000 and bob's 1001. A replaced trigger keeps its place and takes
  // the new pack's owner, while a new ID goes to the end even when it is lower, as 42 does.
  const std::vector<tCase> cases = {
      {"own removed by ID", 0, [](CVleTable* t, int r) { return t->removeTriggerByID(r, 1000); }, "1001 bob RCDl"},
      {"foreign kept", 0, [](CVleTable* t, int r) { return t->removeTriggerByID(r, 1001); },
       "1000 ann RCAd,1001 bob RCDl"},
      {"unknown ID", 0, [](CVleTable* t, int r) { return t->removeTriggerByID(r, 7); }, "1000 ann RCAd,1001 bob RCDl"},
      {"administrator removes foreign", 1, [](CVleTable* t, int r) { return t->removeTriggerByID(r, 1001); },
       "1000 ann RCAd"},
      {"own removed by pack", 0,
       [](CVleTable* t, int r) { return t->removeTrigger(r, triggerPack(kAnn, "RCAd"_4cc)); }, "1001 bob RCDl"},
      {"foreign pack kept", 0,
       [](CVleTable* t, int r) { return t->removeTrigger(r, triggerPack(kBob, "RCDl"_4cc)); },
       "1000 ann RCAd,1001 bob RCDl"},
      {"own replaced", 0, [](CVleTable* t, int r) { return t->saveTrigger(r, 1000, triggerPack(kAnn, "FVal"_4cc)); },
       "1000 ann FVal,1001 bob RCDl"},
      {"foreign not replaced", 0,
       [](CVleTable* t, int r) { return t->saveTrigger(r, 1001, triggerPack(kAnn, "FVal"_4cc)); },
       "1000 ann RCAd,1001 bob RCDl"},
      {"administrator replaces foreign", 1,
       [](CVleTable* t, int r) { return t->saveTrigger(r, 1001, triggerPack(kAnn, "FVal"_4cc)); },
       "1000 ann RCAd,1001 ann FVal"},
      {"new ID saved", 0, [](CVleTable* t, int r) { return t->saveTrigger(r, 42, triggerPack(kAnn, "CSCh"_4cc)); },
       "1000 ann RCAd,1001 bob RCDl,42 ann CSCh"},
  };
  for (const tCase& c : cases) {
    SessionScope current(&user);
    context.catalogPermissions = {};
    ASSERT_EQ(1, table->saveTrigger(id, 1000, triggerPack(kAnn, "RCAd"_4cc))) << takeError();
    // Ann may save a trigger owned by bob here without being an administrator because ID 1001 is
    // not in the list yet; ownership is checked against the trigger already stored.
    ASSERT_EQ(1, table->saveTrigger(id, 1001, triggerPack(kBob, "RCDl"_4cc))) << takeError();
    // Removing an ID that isn't there succeeds and changes nothing, so this is harmless when no
    // case has left 42 behind.
    ASSERT_EQ(1, table->removeTriggerByID(id, 42)) << takeError();
    ASSERT_EQ("1000 ann RCAd,1001 bob RCDl", stored()) << c.name << ": the list before";
    if (c.administrator) context.catalogPermissions = {"$TriggerAdmin"};
    // A change refused for ownership still returns 1; only the unchanged list shows the refusal.
    EXPECT_EQ(1, c.change(table.get(), id)) << c.name << ": " << takeError();
    EXPECT_EQ(c.after, stored()) << c.name;
    // Bob's trigger can be removed only as administrator. Both IDs must go before the next pass: a
    // leftover 1001 would stand ahead of a newly saved 1000 and break the expected order.
    context.catalogPermissions = {"$TriggerAdmin"};
    ASSERT_EQ(1, table->removeTriggerByID(id, 1001)) << takeError();
    ASSERT_EQ(1, table->removeTriggerByID(id, 1000)) << takeError();
  }
}

TEST_F(VleTableTriggersTest, AUserReadsOnlyHisOwnTriggersAnAdministratorAll) {
  SessionScope current(&user);
  install(kAnn, "RCAd"_4cc);
  install(kBob, "RCDl"_4cc);
  install(kAnn, "FVal"_4cc);
  EXPECT_EQ("1000 ann RCAd,1002 ann FVal", visible());
  context.catalogPermissions = {"$TriggerAdmin"};
  EXPECT_EQ("1000 ann RCAd,1001 bob RCDl,1002 ann FVal", visible());
}

TEST_F(VleTableTriggersTest, RefusedChangesFailAndLeaveTheRecordAlone) {
  struct tCase {
    const char* name;
    unsigned productPermissions;
    std::vector<std::string> tablePermissions;
    unsigned error;
    const char* parameter;
  };
  // Each case lacks just one of the two rights, so the error shows which check refused.
  // "$ModifyItem" alone does not cover triggers.
  const std::vector<tCase> cases = {
      {"no write access", 0, {"Photos/$ModifyItemTriggers"}, unsigned(kdbeErrReadOnly), ""},
      {"no permission", kuiWriteAccess, {"Photos/$ModifyItem"}, unsigned(kdbeErrPermissionDenied),
       "$ModifyItemTriggers"},
  };
  {
    SessionScope current(&user);
    install(kAnn, "RCAd"_4cc);
  }
  for (const tCase& c : cases) {
    user.productPermissions = c.productPermissions;
    context.tablePermissions = c.tablePermissions;
    SessionScope current(&user);
    const std::vector<std::function<int()>> changes = {
        [&] { return table->installTrigger(id, triggerPack(kAnn, "FVal"_4cc), nullptr); },
        [&] { return table->saveTrigger(id, 1000, triggerPack(kAnn, "FVal"_4cc)); },
        [&] { return table->removeTriggerByID(id, 1000); },
        [&] { return table->removeTrigger(id, triggerPack(kAnn, "RCAd"_4cc)); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
      // Clears any earlier error, so that the code and parameter checked below come from this
      // change.
      uerResetError();
      EXPECT_EQ(0, changes[i]()) << c.name << " " << i;
      EXPECT_EQ(c.parameter, pendingErrorParam()) << c.name << " " << i;
      EXPECT_EQ(c.error, takeError()) << c.name << " " << i;
    }
    // The list can still be read in both cases, though the user may not change it.
    EXPECT_EQ("1000 ann RCAd", stored()) << c.name;
  }
}

TEST_F(VleTableTriggersTest, AReadOnlyCatalogRefusesChanges) {
  {
    SessionScope current(&user);
    install(kAnn, "RCAd"_4cc);
  }
  // The installing session has already ended in the block above; the table is closed and released
  // before the catalog is reopened under it.
  ASSERT_EQ(1, table->close()) << takeError();
  table.reset();
  reopenReadOnly();
  loadTable();
  SessionScope current(&user);
  EXPECT_EQ(0, table->removeTriggerByID(id, 1000));
  EXPECT_EQ(unsigned(kdbeErrReadOnly), takeError());
  EXPECT_EQ("1000 ann RCAd", visible());
}

TEST_F(VleTableTriggersTest, TriggersSurviveAReopenAndTheLastRemovalDropsTheField) {
  CFakeMirrorHandler mirror;
  // Mirroring is switched on after SetUp added the record, so the first mirror call counted is the
  // one for the trigger.
  database.mirrored = 1;
  SessionScope current(&user);
  EXPECT_EQ(0, hasTriggersField());
  install(kAnn, "RCAd"_4cc);
  ASSERT_EQ(1u, mirror.calls().size());
  EXPECT_EQ("update", mirror.calls()[0].operation);
  reloadTable();
  EXPECT_EQ("1000 ann RCAd", visible());
  EXPECT_EQ(1, hasTriggersField());
  // The owner matches and only the type differs, FVal against RCAd, which is enough for the pack
  // not to match. The call still succeeds.
  EXPECT_EQ(1, table->removeTrigger(id, triggerPack(kAnn, "FVal"_4cc))) << takeError();
  EXPECT_EQ(1u, mirror.calls().size()) << "a pack equal to no trigger writes nothing";
  EXPECT_EQ(1, table->removeTriggerByID(id, 1000)) << takeError();
  EXPECT_EQ(2u, mirror.calls().size());
  // An emptied list is not stored: the record loses the field, as before the first trigger, yet
  // readers still get an empty list.
  EXPECT_EQ(0, hasTriggersField());
  EXPECT_EQ("", visible());
}

}  // namespace
