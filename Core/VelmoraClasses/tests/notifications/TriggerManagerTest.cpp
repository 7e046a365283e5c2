// The trigger manager (TriggerManager.h) and the condition checkers
// (TriggerConditionChecker.h), with a stand-in catalog and table, real
// records and packs, and a handler that records what it receives.

#include "TriggerManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "catalogs/CatalogFakes.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "TriggerConditionChecker.h"
#include "notifications/TriggerTestSupport.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kAdded = "RCAd"_4cc;
constexpr u32 kDeleted = "RCDl"_4cc;
constexpr u32 kFieldValue = "FVal"_4cc;
constexpr u32 kSettings = "CSCh"_4cc;
// Key in a record's data for the record's own trigger list. The list is stored there as a byte
// array, not as a nested pack.
constexpr u32 kOwnTriggers = 0xFFFFFFFDu;

// Fields of the test table.
constexpr unsigned kName = 1, kRating = 2, kTitle = 3, kFlag = 4, kBig = 5, kReal = 6, kBlob = 7;
// The GUIDs differ in their first part alone, which is enough to tell the fields apart.
constexpr _GUID kRatingGUID = {0x11, 0, 0, {0}}, kTitleGUID = {0x12, 0, 0, {0}}, kOtherGUID = {0x13, 0, 0, {0}};

// Keeps the triggers in the order given, which is the order the tests expect them to run in. It
// uses EXPECT because ASSERT cannot be used in a function that returns a value.
CInterfacePtr<IPack> listOf(std::initializer_list<std::pair<unsigned, CInterfacePtr<IPack>>> triggers) {
  CInterfacePtr<IPack> list = newRecordPack();
  for (const auto& [id, trigger] : triggers) EXPECT_EQ(kcomSuccess, list->putPack(id, trigger));
  return list;
}

// Stores `list` as the record's own trigger list, in the external order.
void putOwnTriggers(IPack* data, IPack* list) {
  // The byte order is changed in a copy, so the caller's list stays readable. A failed ASSERT
  // leaves this helper but not the calling test, which goes on without the list.
  CInterfacePtr<IPack> external;
  ASSERT_EQ(kcomSuccess, list->createCopy(&external));
  ASSERT_EQ(kcomSuccess, external->swap(1));
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  ASSERT_EQ(kcomSuccess, external->getSize(&size));
  ASSERT_EQ(kcomSuccess, external->getPtr(&bytes));
  // The bytes are copied out before releasePtr, since the pointer must not be used after it.
  std::vector<unsigned char> copy(bytes, bytes + size);
  external->releasePtr();
  ASSERT_EQ(kcomSuccess, data->putByteArray(kOwnTriggers, copy.data(), size));
}

// The markers in the order of the calls, so one comparison shows which triggers ran, how often and
// in what order.
std::vector<u32> markersOf(const FakeActionHandler& handler) {
  std::vector<u32> markers;
  for (const auto& call : handler.calls) markers.push_back(call.marker);
  return markers;
}

std::string stringOf(IPack* pack, u32 key) {
  CXString text;
  if (comFailed(pack->getString(key, &text))) return "<none>";
  return text.getCharBuf();
}

int longOf(IPack* pack, u32 key) {
  int value = -1;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value));
  return value;
}

// Shared setup for events sent through the manager: two tables, a catalog with a chain of
// categories, and a handler that is installed for the length of a test. The acting user is Carol,
// while the triggers that have an owner belong to Bob, so the two cannot be mixed up unnoticed.
class TriggerManagerTest : public ::testing::Test {
 protected:
  TriggerManagerTest() : categories("Categories") {
    // The third argument is the field type, which comes back as 'FTyp' in the runtime data: 2 for
    // Rating, 0 for Title.
    records.addField(kName, g_fidRecordName, 0, "Name");
    records.addField(kRating, kRatingGUID, 2, "Rating");
    records.addField(kTitle, kTitleGUID, 0, "Title");
    categories.addField(kName, g_fidCategoryName, 0, "Category name");
    // Each entry maps an ID to its parent and name: 30 lies in 20, 20 in 10, and 10 has parent 0,
    // which ends the chain.
    catalog.categories = {{10, {0, "Top"}}, {20, {10, "Middle"}}, {30, {20, "Leaf"}}};
  }
  // Pack reads that the stand-ins make fail leave their errors behind.
  void TearDown() override { uerResetError(); }

  // With a null name the field is left out altogether, which is not the same as an empty name.
  CInterfacePtr<IPack> values(const char* name, int rating) {
    CInterfacePtr<IPack> data = newRecordPack();
    if (name) {
      EXPECT_EQ(kcomSuccess, data->putString(kName, CXString(name)));
    }
    EXPECT_EQ(kcomSuccess, data->putLong(kRating, rating));
    return data;
  }

  // One instance serves the whole process, so a handler left installed would be seen by later
  // tests.
  CTriggerManager& manager = *CTriggerManager::getInstance();
  FakeCatalog catalog;
  FakeTable records, categories;
  FakeActionHandler handler;
  // Must stay below `handler`: members are destroyed in reverse order, so this uninstalls the
  // handler before it goes away.
  InstalledActionHandler installed{handler};
  CXString user{"U:carol"};
};

TEST_F(TriggerManagerTest, AnAddedRecordRunsTheTablesTriggersOnly) {
  CInterfacePtr<IPack> data = values("Sunset", 3);
  // The record's own list has a matching 'RCAd' trigger, marker 2, which must not run when the
  // record is added.
  putOwnTriggers(data, listOf({{1, triggerPack(kAdded, "U:bob", 2)}}));
  // Index 4 holds the triggers for `records`, index 6 those for `categories`. Marker 3 has the
  // wrong condition type and marker 4 is in the other table's list, which leaves marker 1.
  catalog.lists[4] = listOf({{1, triggerPack(kAdded, "U:bob", 1)}, {2, triggerPack(kDeleted, "U:bob", 3)}});
  catalog.lists[6] = listOf({{1, triggerPack(kAdded, "U:bob", 4)}});

  EXPECT_EQ(1, manager.fireRecordAdded(&catalog, &records, recordWith(data), 42, &user));
  ASSERT_EQ(std::vector<u32>{1}, markersOf(handler));
  const FakeActionHandler::tCall& call = handler.calls[0];
  EXPECT_EQ(int(kAdded), call.conditionType);
  EXPECT_EQ(std::vector<unsigned>{}, keysOf(call.conditionData)) << "an empty record pack stands in for 'TypD'";
  EXPECT_EQ(std::vector<unsigned>{}, keysOf(call.actionData));
  EXPECT_EQ("U:bob", stringOf(call.info, "Ownr"_4cc));
  // The acting user is added beside the owner and does not replace it.
  EXPECT_EQ("U:carol", stringOf(call.info, "InUs"_4cc));

  IPack* const runtime = call.runtimeData;
  // There is no 'oRec' here, as an added record has no old state. The order of the keys is checked
  // too.
  EXPECT_EQ((std::vector<unsigned>{"Ctlg"_4cc, "CtgI"_4cc, "nRec"_4cc, "Tabl"_4cc, "rcID"_4cc, "RNam"_4cc}),
            keysOf(runtime));
  EXPECT_EQ("Pictures", stringOf(runtime, "Ctlg"_4cc));
  EXPECT_EQ(17, longOf(runtime, "CtgI"_4cc));
  EXPECT_EQ("AssetRecords", stringOf(runtime, "Tabl"_4cc));
  EXPECT_EQ(42, longOf(runtime, "rcID"_4cc));
  EXPECT_EQ("Sunset", stringOf(runtime, "RNam"_4cc));
}

TEST_F(TriggerManagerTest, AnUpdateRunsTheOldRecordsOwnTriggersBeforeTheTables) {
  CInterfacePtr<IPack> before = values(nullptr, 3), after = values(nullptr, 4), anyField = newRecordPack();
  // With 'DNUF' true the condition holds for a change in any field, so no 'Fild' is needed.
  ASSERT_EQ(kcomSuccess, anyField->putBool("DNUF"_4cc, 1));
  // The list is put into the old record alone. That marker 2 runs shows that an update takes the
  // record's own triggers from there and not from the new data.
  putOwnTriggers(before, listOf({{1, triggerPack(kFieldValue, "U:bob", 2, anyField)}}));
  catalog.lists[4] =
      listOf({{1, triggerPack(kAdded, "U:bob", 3)}, {2, triggerPack(kFieldValue, "U:bob", 1, anyField)}});

  // The new record comes before the old one here, whereas the constructor of
  // CFieldValueChangedTrigger takes the old values first. Both parameters have the same type, so
  // the compiler does not notice a swap.
  EXPECT_EQ(1, manager.fireRecordUpdated(&catalog, &records, recordWith(after), recordWith(before), 42, &user));
  ASSERT_EQ((std::vector<u32>{2, 1}), markersOf(handler)) << "an 'RCAd' trigger does not run on an update";
  // The same pack in both calls shows that the runtime data was built once and used again for the
  // table's list.
  EXPECT_EQ(static_cast<IPack*>(handler.calls[0].runtimeData), static_cast<IPack*>(handler.calls[1].runtimeData))
      << "one checker for both lists";
  IPack* const runtime = handler.calls[0].runtimeData;
  EXPECT_EQ((std::vector<unsigned>{"Ctlg"_4cc, "CtgI"_4cc, "oRec"_4cc, "nRec"_4cc, "Tabl"_4cc, "FTyp"_4cc, "FNam"_4cc,
                                   "rcID"_4cc, "RNam"_4cc}),
            keysOf(runtime));
  // The changed field is Rating, from 3 to 4, and 2 is the type it got in the fixture. The own
  // trigger list is also gone from the new data, but it is not the field reported.
  EXPECT_EQ(2, longOf(runtime, "FTyp"_4cc));
  CInterfacePtr<IPack> names;
  // 'FNam' is a pack of its own, with the field's name under key 0, while 'FTyp' is a plain
  // number.
  ASSERT_EQ(kcomSuccess, runtime->getPack("FNam"_4cc, &names));
  EXPECT_EQ("Rating", stringOf(names, 0));
  EXPECT_EQ("?", stringOf(runtime, "RNam"_4cc)) << "the record has no name";
}

TEST_F(TriggerManagerTest, ADeletionRunsEachListWithItsOwnChecker) {
  CInterfacePtr<IPack> data = newRecordPack();
  ASSERT_EQ(kcomSuccess, data->putString(kName, CXString("Leaf")));
  putOwnTriggers(data, listOf({{1, triggerPack(kDeleted, "U:bob", 2)}}));
  // `categories` uses the list at index 6. Its trigger has marker 1 and the record's own has
  // marker 2, so the expected {2, 1} means that the own list runs first.
  catalog.lists[6] = listOf({{1, triggerPack(kDeleted, "U:bob", 1)}});

  // 30 is the ID of "Leaf" in the fixture's catalog, so the categories above it can be found from
  // its parent.
  EXPECT_EQ(1, manager.fireRecordDeleted(&catalog, &categories, recordWith(data), 30, &user));
  ASSERT_EQ((std::vector<u32>{2, 1}), markersOf(handler));
  // Unlike in an update, the two lists do not share runtime data. The recorded calls hold on to
  // both packs, so the two addresses can be compared.
  EXPECT_NE(static_cast<IPack*>(handler.calls[0].runtimeData), static_cast<IPack*>(handler.calls[1].runtimeData));
  IPack* const runtime = handler.calls[1].runtimeData;
  EXPECT_EQ((std::vector<unsigned>{"Ctlg"_4cc, "CtgI"_4cc, "Reco"_4cc, "Tabl"_4cc, "ctID"_4cc, "CNam"_4cc, "CPID"_4cc,
                                   "CPth"_4cc}),
            keysOf(runtime));
  EXPECT_EQ("Leaf", stringOf(runtime, "CNam"_4cc));
  int ids[4] = {};
  // Goes in as the room in `ids` and comes back as the number of IDs. From 30 the parents are 20
  // and then 10, so two are returned, turned round to 10, 20; the deleted category itself is not
  // among them.
  unsigned count = 4;
  ASSERT_EQ(kcomSuccess, runtime->getLongArray("CPID"_4cc, ids, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(10, ids[0]) << "the top-most first";
  EXPECT_EQ(20, ids[1]);
  CInterfacePtr<IPack> path;
  CXString top, middle;
  ASSERT_EQ(kcomSuccess, runtime->getPack("CPth"_4cc, &path));
  // The names are read by position and stand in the same order as the IDs in 'CPID'.
  ASSERT_EQ(kcomSuccess, path->getIndString(0, &top));
  ASSERT_EQ(kcomSuccess, path->getIndString(1, &middle));
  EXPECT_STREQ("Top", top.getCharBuf());
  EXPECT_STREQ("Middle", middle.getCharBuf());

  // Without the categories above it, a deleted category's trigger is not
  // performed.
  handler.calls.clear();
  // 30 still names 20 as its parent, but 20 can no longer be looked up, so the path is incomplete.
  // Neither list's trigger runs, and the call still returns 1.
  catalog.categories.erase(20);
  EXPECT_EQ(1, manager.fireRecordDeleted(&catalog, &categories, recordWith(data), 30, &user));
  EXPECT_TRUE(handler.calls.empty());
}

TEST_F(TriggerManagerTest, CatalogSettingsRunTheCatalogsTriggers) {
  // Index 2 holds the catalog's own triggers. Marker 6 waits for an added record and so does not
  // run on a change of settings.
  catalog.lists[2] = listOf({{1, triggerPack(kSettings, nullptr, 5)}, {2, triggerPack(kAdded, nullptr, 6)}});
  EXPECT_EQ(1, manager.fireCatalogSettingsChanged(&catalog, &user));
  ASSERT_EQ(std::vector<u32>{5}, markersOf(handler));
  // No record or table is involved, so the runtime data names the catalog and nothing else.
  EXPECT_EQ((std::vector<unsigned>{"Ctlg"_4cc, "CtgI"_4cc}), keysOf(handler.calls[0].runtimeData));
}

// Every fire operation, on a catalog whose lists hold a trigger of every
// condition type that never fails its condition.
void fireEverything(CTriggerManager& manager, FakeCatalog& catalog, FakeTable& table, CXString& user,
                    std::vector<int>* results) {
  CInterfacePtr<IPack> anyField = newRecordPack(), before = newRecordPack(), after = newRecordPack();
  // `before` stays empty and `after` gets a rating, so the update is a real change and the 'FVal'
  // trigger would run if nothing held it back.
  EXPECT_EQ(kcomSuccess, anyField->putBool("DNUF"_4cc, 1));
  EXPECT_EQ(kcomSuccess, after->putLong(kRating, 1));
  // The same four triggers are put at each index, so an event finds a matching one whichever list
  // it uses.
  for (int source : {2, 4, 6}) {
    catalog.lists[source] = listOf({{1, triggerPack(kAdded, nullptr)},
                                    {2, triggerPack(kDeleted, nullptr)},
                                    {3, triggerPack(kFieldValue, nullptr, 0, anyField)},
                                    {4, triggerPack(kSettings, nullptr)}});
  }
  // The results are appended in the order added, updated, deleted, settings changed. The vector is
  // not cleared first, so a second call adds four more.
  results->push_back(manager.fireRecordAdded(&catalog, &table, recordWith(after), 1, &user));
  results->push_back(manager.fireRecordUpdated(&catalog, &table, recordWith(after), recordWith(before), 1, &user));
  results->push_back(manager.fireRecordDeleted(&catalog, &table, recordWith(after), 1, &user));
  results->push_back(manager.fireCatalogSettingsChanged(&catalog, &user));
}

TEST_F(TriggerManagerTest, ACatalogWithoutTriggersSucceedsWithNothingDone) {
  catalog.offersTriggers = false;
  std::vector<int> results;
  fireEverything(manager, catalog, records, user, &results);
  // Having no triggers to offer is not an error: the four operations return 1, although the lists
  // were filled.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), results);
  EXPECT_TRUE(handler.calls.empty());
}

TEST_F(TriggerManagerTest, AMirroringSlavePerformsNothing) {
  catalog.slave = 1;
  std::vector<int> results;
  fireEverything(manager, catalog, records, user, &results);
  EXPECT_TRUE(handler.calls.empty());

  catalog.slave = 0;
  // Repeats the same events with the one flag changed, which shows that the flag was what kept the
  // first round empty. Each event matches one of the four triggers in its list, and the records
  // have no lists of their own, hence four calls.
  fireEverything(manager, catalog, records, user, &results);
  EXPECT_EQ(4u, handler.calls.size()) << "one trigger per event once the catalog is no slave";
}

// ---- 'FVal' conditions

typedef std::function<void(IPack*)> tFill;

// One row of the condition tests. The three fills each start from an empty pack, so a field that a
// fill does not mention is absent and does not hold a default.
struct tFieldCase {
  const char* name;
  tFill before;
  tFill after;
  tFill condition;
  // Decides both the expected answer and whether runtime data is handed out.
  bool performed;
  // Rows that are not performed have 0 here, which is not read.
  unsigned changedField;  // when performed: the field the runtime data names
};

// Turns a put that returns a result code into a fill that reports a failure by itself, so the rows
// need no checks of their own.
tFill put(std::function<tResultCode(IPack*)> put) {
  return [put](IPack* pack) { EXPECT_EQ(kcomSuccess, put(pack)); };
}
// The order of the two fills matters: it becomes the order of the fields in the pack, on which the
// any-field rows depend.
tFill both(tFill first, tFill second) {
  return [first, second](IPack* pack) {
    first(pack);
    second(pack);
  };
}
// Used for an absent field, for a condition without keys and for a comparison without 'Valu'.
const tFill kNothing = [](IPack*) {};

tFill rating(int value) {
  return put([value](IPack* p) { return p->putLong(kRating, value); });
}
// The lambda keeps just the pointer, so the text must live until the test runs. String literals
// do.
tFill title(const char* text) {
  return put([text](IPack* p) { return p->putString(kTitle, CXString(text)); });
}
// Two puts are folded into one result: if 'Fild' fails, 'Wait' is not tried and the failure is
// reported by put.
tFill watch(unsigned field, int wait) {
  return put([field, wait](IPack* p) {
    return comFailed(p->putLong("Fild"_4cc, int(field))) ? kcomFailure : p->putBool("Wait"_4cc, wait);
  });
}
// 'Fild' field, 'Wait' true and 'Cond' {'Oper' oper, then `value`}.
tFill compare(unsigned field, int oper, tFill value) {
  // 'Wait' is set to true here because the rows with 'Wait' false expect any change of the field
  // to do, without a comparison. `value` may write 'Valu' in whatever type the row needs, or leave
  // it out.
  return both(watch(field, 1), [oper, value](IPack* p) {
    CInterfacePtr<IPack> condition = newRecordPack();
    EXPECT_EQ(kcomSuccess, condition->putLong("Oper"_4cc, oper));
    value(condition);
    EXPECT_EQ(kcomSuccess, p->putPack("Cond"_4cc, condition));
  });
}
tFill valueLong(int value) {
  return put([value](IPack* p) { return p->putLong("Valu"_4cc, value); });
}
tFill valueString(const char* text) {
  return put([text](IPack* p) { return p->putString("Valu"_4cc, CXString(text)); });
}
// The field helpers take the field as a parameter, so the rows can store values of several types
// in the same field.
tFill fieldBool(unsigned field, int value) {
  return put([field, value](IPack* p) { return p->putBool(field, value); });
}
tFill fieldInt64(unsigned field, unsigned long long value) {
  return put([field, value](IPack* p) { return p->putUInt64(field, value); });
}
tFill fieldReal(unsigned field, double value) {
  return put([field, value](IPack* p) { return p->putDouble(field, value); });
}
const tFill kAnyField = put([](IPack* p) { return p->putBool("DNUF"_4cc, 1); });

class FieldValueConditionTest : public TriggerManagerTest, public ::testing::WithParamInterface<tFieldCase> {};

TEST_P(FieldValueConditionTest, Holds) {
  const tFieldCase& c = GetParam();
  // The rows store booleans, 64-bit integers, reals and bytes in this one field of type 1. The
  // comparisons still come out by the stored value, so they follow the type in the pack and not
  // the one in the table.
  records.addField(kFlag, kOtherGUID, 1, "Flag");
  CInterfacePtr<IPack> before = newRecordPack(), after = newRecordPack(), condition = newRecordPack(), runtime;
  c.before(before);
  c.after(after);
  c.condition(condition);
  // The checker is called directly, without the manager or a list, so a row tests the condition
  // alone.
  CFieldValueChangedTrigger checker(&catalog, &records, 9, before, after);
  EXPECT_EQ(c.performed, checker.shouldPerformAction(int(kFieldValue), condition, &runtime) != 0);
  // `runtime` starts out null and must stay so when the condition does not hold.
  EXPECT_EQ(c.performed, runtime != nullptr);
  // Tests the pointer again because a failed EXPECT does not stop the test, and a null pack would
  // be used below.
  if (c.performed && runtime) {
    CInterfacePtr<IPack> names;
    ASSERT_EQ(kcomSuccess, runtime->getPack("FNam"_4cc, &names));
    EXPECT_EQ(records.fields[c.changedField].name, stringOf(names, 0));
    EXPECT_EQ(int(records.fields[c.changedField].type.type), longOf(runtime, "FTyp"_4cc));
  }
}

// In these rows operator 1 is equal, 2 different, 3 less, 4 greater and 5 contains; 6 is unknown
// and does not hold. The new value is the one compared: in "IntegerLess" the rating goes from 5 to
// 2, and 2 < 3 holds, while "IntegerGreaterFails" needs 2 > 3. An operator that a type does not
// support gives false and not an error. A missing 'Valu' counts as true for a boolean and as
// different for a string, but an integer then does not match. With 'Wait' true a removed field
// does not count, as there is no new value.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldValueConditionTest,
    ::testing::Values(
        tFieldCase{"NeitherAnyFieldNorField", rating(1), rating(2), kNothing, false, 0},
        tFieldCase{"FieldRemoved", rating(1), kNothing, watch(kRating, 0), true, kRating},
        tFieldCase{"FieldAdded", kNothing, rating(1), watch(kRating, 0), true, kRating},
        tFieldCase{"SameBytesWrittenAgain", rating(1), rating(1), watch(kRating, 0), false, 0},
        tFieldCase{"OtherFieldChanged", both(rating(1), title("a")), both(rating(1), title("b")), watch(kRating, 0),
                   false, 0},
        tFieldCase{"WaitWithoutConditionChanged", rating(1), rating(2), watch(kRating, 1), true, kRating},
        tFieldCase{"WaitWithoutConditionRemoved", rating(1), kNothing, watch(kRating, 1), false, 0},
        tFieldCase{"ContainsHolds", title("a"), title("the sunset"), compare(kTitle, 5, valueString("sun")), true,
                   kTitle},
        tFieldCase{"ContainsFails", title("a"), title("the sunrise"), compare(kTitle, 5, valueString("set")), false, 0},
        tFieldCase{"ContainsOnAnInteger", rating(1), rating(12), compare(kRating, 5, valueLong(1)), false, 0},
        tFieldCase{"StringEqual", title("a"), title("b"), compare(kTitle, 1, valueString("b")), true, kTitle},
        tFieldCase{"StringDifferentFromMissingValue", title("a"), title("b"), compare(kTitle, 2, kNothing), true,
                   kTitle},
        tFieldCase{"StringLessIsUndefined", title("a"), title("b"), compare(kTitle, 3, valueString("c")), false, 0},
        tFieldCase{"IntegerLess", rating(5), rating(2), compare(kRating, 3, valueLong(3)), true, kRating},
        tFieldCase{"IntegerGreaterFails", rating(5), rating(2), compare(kRating, 4, valueLong(3)), false, 0},
        tFieldCase{"IntegerWithoutValue", rating(5), rating(2), compare(kRating, 1, kNothing), false, 0},
        tFieldCase{"UnknownOperator", rating(5), rating(2), compare(kRating, 6, valueLong(2)), false, 0},
        tFieldCase{"BoolWithoutValueIsTrue", fieldBool(kFlag, 0), fieldBool(kFlag, 1), compare(kFlag, 1, kNothing),
                   true, kFlag},
        tFieldCase{"BoolWithoutValueFalseNew", fieldBool(kFlag, 1), fieldBool(kFlag, 0), compare(kFlag, 1, kNothing),
                   false, 0},
        tFieldCase{"BoolDifferentIsUndefined", fieldBool(kFlag, 1), fieldBool(kFlag, 0), compare(kFlag, 2, kNothing),
                   false, 0},
        tFieldCase{"Integer64Equal", fieldInt64(kFlag, 1), fieldInt64(kFlag, 1ull << 40),
                   compare(kFlag, 1, put([](IPack* p) { return p->putUInt64("Valu"_4cc, 1ull << 40); })), true, kFlag},
        tFieldCase{"RealGreater", fieldReal(kFlag, 1.0), fieldReal(kFlag, 2.5),
                   compare(kFlag, 4, put([](IPack* p) { return p->putDouble("Valu"_4cc, 2.0); })), true, kFlag},
        tFieldCase{"BinaryNeverCompares", kNothing, put([](IPack* p) {
                     // The field is absent before and present after, so it did change. The
                     // expected false therefore comes from the comparison, which byte arrays do
                     // not support.
                     unsigned char bytes[] = {1, 2};
                     return p->putByteArray(kFlag, bytes, 2);
                   }),
                   compare(kFlag, 1, kNothing), false, 0},
        tFieldCase{"AnyFieldTakesTheFirstChangedInNewOrder", both(rating(1), title("a")), both(title("b"), rating(2)),
                   kAnyField, true, kTitle},
        tFieldCase{"AnyFieldSkipsFieldsOnlyTheOldValuesHold", both(rating(1), title("a")), title("a"), kAnyField, false,
                   0},
        tFieldCase{"AnyFieldSeesATypeChange", rating(1), put([](IPack* p) {
                     // These are the bytes of the integer 1 in little-endian order, the same as
                     // the old value's. The type alone differs, and that has to count as a change.
                     unsigned char bytes[4] = {1, 0, 0, 0};
                     return p->putByteArray(kRating, bytes, 4);
                   }),
                   kAnyField, true, kRating}),
    [](const ::testing::TestParamInfo<tFieldCase>& info) { return std::string(info.param.name); });

// Runtime data is kept for each changed field: a second question about Rating gets the same pack,
// one about Title gets another.
TEST_F(TriggerManagerTest, RuntimeDataIsSharedPerField) {
  CInterfacePtr<IPack> before = newRecordPack(), after = newRecordPack();
  // A fill is an ordinary function object and can be applied directly to a pack outside the table
  // of cases.
  rating(1)(before);
  title("a")(before);
  rating(2)(after);
  title("b")(after);
  CInterfacePtr<IPack> watchRating = newRecordPack(), watchTitle = newRecordPack();
  watch(kRating, 0)(watchRating);
  watch(kTitle, 0)(watchTitle);
  CFieldValueChangedTrigger checker(&catalog, &records, 9, before, after);
  CInterfacePtr<IPack> first, second, third;
  ASSERT_NE(0, checker.shouldPerformAction(int(kFieldValue), watchRating, &first));
  ASSERT_NE(0, checker.shouldPerformAction(int(kFieldValue), watchRating, &second));
  EXPECT_EQ(static_cast<IPack*>(first), static_cast<IPack*>(second));
  ASSERT_NE(0, checker.shouldPerformAction(int(kFieldValue), watchTitle, &third));
  EXPECT_NE(static_cast<IPack*>(first), static_cast<IPack*>(third));
  // Read after Title was asked for as well, so this also shows that the first pack was not
  // overwritten.
  EXPECT_EQ(2, longOf(first, "FTyp"_4cc));
  EXPECT_EQ(0, longOf(third, "FTyp"_4cc));
  CInterfacePtr<IPack> untouched;
  // Rating did change, but 'RCAd' is not this checker's condition type, so the answer is 0 and the
  // output stays as it was.
  EXPECT_EQ(0, checker.shouldPerformAction(int(kAdded), watchRating, &untouched));
  EXPECT_EQ(nullptr, static_cast<IPack*>(untouched));
}

// ---- Handler requests

class TriggerManagerHandlerTest : public ::testing::Test {
 protected:
  // The requests that fail on purpose set an error, which must not reach the next test.
  void TearDown() override { uerResetError(); }
};

// Depends on earlier tests having uninstalled their handlers, because the manager is shared by the
// whole process.
TEST_F(TriggerManagerHandlerTest, RequestsWithoutAHandler) {
  CTriggerManager& manager = *CTriggerManager::getInstance();
  CInterfacePtr<IPack> request = newRecordPack(), classData = newRecordPack(), actions, reply;
  // The request carries complete class data, so the failures below come from the missing handler
  // and not from the request.
  ASSERT_EQ(kcomSuccess, classData->putGUID("CLUI"_4cc, actionWithMarker(1)));
  ASSERT_EQ(kcomSuccess, request->putPack("CLDt"_4cc, classData));
  ASSERT_EQ(1, manager.getActions(request, &actions));
  // `count` starts at 1, so the 0 expected below has to be written by the call.
  unsigned type = 0, count = 1;
  ASSERT_EQ(kcomSuccess, actions->getType(&type));
  ASSERT_EQ(kcomSuccess, actions->countItems(&count));
  EXPECT_EQ("list"_4cc, type);
  EXPECT_EQ(0u, count);
  // Both requests have the same signature, so one loop over member pointers covers them.
  for (auto ask : {&CTriggerManager::getClassName, &CTriggerManager::getResourceData}) {
    // Cleared in each round, so that error 37 is known to come from this call and not from the one
    // before.
    uerResetError();
    EXPECT_EQ(0, (manager.*ask)(request, &reply));
    unsigned number = 0;
    uerGetError(&number);
    EXPECT_EQ(37u, number);
  }
}

TEST_F(TriggerManagerHandlerTest, RequestsWithAHandler) {
  CTriggerManager& manager = *CTriggerManager::getInstance();
  FakeActionHandler handler;
  InstalledActionHandler installed(handler);
  CInterfacePtr<IPack> request = newRecordPack(), classData = newRecordPack(), actions, reply, resource;
  // 'CdTp' is the condition type whose actions are wanted; the manager hands it on to the handler.
  ASSERT_EQ(kcomSuccess, request->putLong("CdTp"_4cc, int(kFieldValue)));
  ASSERT_EQ(1, manager.getActions(request, &actions));
  EXPECT_EQ(std::vector<int>{int(kFieldValue)}, handler.askedConditionTypes);

  ASSERT_EQ(kcomSuccess, classData->putGUID("CLUI"_4cc, actionWithMarker(1)));
  // In a request 'CLAN' is the class name that reaches the handler's getResourceData. In the reply
  // of getClassName the same key holds the handler's answer, so "Mailer" does not come back there.
  ASSERT_EQ(kcomSuccess, classData->putString("CLAN"_4cc, CXString("Mailer")));
  ASSERT_EQ(kcomSuccess, request->putPack("CLDt"_4cc, classData));
  ASSERT_EQ(1, manager.getClassName(request, &reply));
  EXPECT_EQ("Action class", stringOf(reply, "CLAN"_4cc));
  ASSERT_EQ(1, manager.getResourceData(request, &resource));
  EXPECT_EQ("Mailer", handler.resourceClassName);

  ASSERT_EQ(kcomSuccess, classData->putGUID("CLUI"_4cc, actionWithMarker(0)));
  // Put in again after the change, so that the request is sure to carry marker 0, which
  // FakeActionHandler treats as an unknown class.
  ASSERT_EQ(kcomSuccess, request->putPack("CLDt"_4cc, classData));
  EXPECT_EQ(0, manager.getClassName(request, &reply)) << "the handler does not know the class";
  EXPECT_EQ(0, manager.getClassName(newRecordPack(), &reply)) << "no class data";
}

// Counts the references the manager takes and gives back. The handlers are local objects, so both
// have to be out of the manager by the end of the test.
TEST_F(TriggerManagerHandlerTest, InstallingHoldsOneReference) {
  CTriggerManager& manager = *CTriggerManager::getInstance();
  FakeActionHandler first, second;
  EXPECT_EQ(1, manager.installActionHandler(&first));
  // Installing the same handler again takes a second reference and gives one back: 2 taken less 1
  // released leaves one held.
  EXPECT_EQ(1, manager.installActionHandler(&first));
  EXPECT_EQ(2, first.addRefs);
  EXPECT_EQ(1, first.releases);
  // The new handler displaces the old one, whose last reference is released: 2 taken, 2 released.
  EXPECT_EQ(1, manager.installActionHandler(&second));
  EXPECT_EQ(2, first.releases);
  // Asking to uninstall a handler that is not the current one returns 1 but changes nothing, so
  // `second` stays installed.
  EXPECT_EQ(1, manager.uninstallActionHandler(&first)) << "not the installed one";
  EXPECT_EQ(2, first.releases);
  EXPECT_EQ(0, second.releases);
  EXPECT_EQ(1, manager.uninstallActionHandler(&second));
  EXPECT_EQ(1, second.releases);
}

}  // namespace
