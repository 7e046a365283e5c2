// Trigger lists (TriggerList.h): IDs, ownership on removal, replacement and
// filtering, and the walk of a list against an event.

#include "TriggerList.h"

#include <gtest/gtest.h>

#include "catalogs/CatalogFakes.h"
#include "FourCharCode.h"
#include "IRefPack.h"
#include "TriggerConditionChecker.h"
#include "notifications/TriggerTestSupport.h"
#include "uerErrors.h"

namespace {

constexpr u32 kSettings = "CSCh"_4cc;

// Fixes the clock at 1000, so that the IDs given to new triggers can be compared with exact
// numbers. The clock is set through a static function and so outlives a single list; TearDown
// hands it null and clears the error state, so that neither reaches the next test.
class TriggerListTest : public ::testing::Test {
 protected:
  static u32 fixedClock() { return 1000; }
  void SetUp() override { CTriggerList::setClock(fixedClock); }
  void TearDown() override {
    CTriggerList::setClock(nullptr);
    uerResetError();
  }

  // Lists get this user by address. As a fixture member it outlives the lists that the test bodies
  // create.
  CXString alice{"U:alice"};
};

TEST_F(TriggerListTest, NewIDsStartAtTheClockAndSkipTakenOnes) {
  CInterfacePtr<IPack> list = newRecordPack();
  // Takes the ID one above the clock. The first new trigger gets 1000; the second finds 1000 and
  // 1001 taken and gets 1002; the third gets 1003.
  ASSERT_EQ(kcomSuccess, list->putPack(1001, triggerPack(kSettings, "U:alice")));
  CTriggerList triggers(list, &alice, 0);
  unsigned first = 0, second = 0, third = 0;
  int succeeded = 0;
  ASSERT_EQ(1, triggers.installTrigger(triggerPack(kSettings, "U:alice"), &succeeded, &first));
  EXPECT_EQ(1, succeeded);
  // Passes null for the success flag, which the caller may leave out.
  ASSERT_EQ(1, triggers.installTrigger(triggerPack(kSettings, "U:alice"), nullptr, &second));
  CInterfacePtr<IPack> info = newRecordPack(), data = newRecordPack();
  // This overload takes the parts one by one, so the owner has to be put into the info pack by
  // hand, where triggerPack does it for the other two.
  ASSERT_EQ(kcomSuccess, info->putString("Ownr"_4cc, alice));
  ASSERT_EQ(1, triggers.installTrigger(info, kSettings, data, actionWithMarker(7), nullptr, nullptr, &third));
  EXPECT_EQ(1000u, first);
  EXPECT_EQ(1002u, second) << "1001 is taken";
  EXPECT_EQ(1003u, third);

  // The built trigger has the parts it was given and leaves out the others.
  CInterfacePtr<IPack> stored, condition, action;
  // Reads from `list` and not through `triggers`: installing writes into the pack that the
  // constructor was given.
  ASSERT_EQ(kcomSuccess, list->getPack(1003, &stored));
  // keysOf keeps the order of the pack, so this checks the order of the parts as well as their
  // presence.
  EXPECT_EQ((std::vector<unsigned>{"Info"_4cc, "Cond"_4cc, "Actn"_4cc}), keysOf(stored));
  ASSERT_EQ(kcomSuccess, stored->getPack("Cond"_4cc, &condition));
  ASSERT_EQ(kcomSuccess, stored->getPack("Actn"_4cc, &action));
  EXPECT_EQ((std::vector<unsigned>{"Type"_4cc, "TypD"_4cc}), keysOf(condition));
  EXPECT_EQ((std::vector<unsigned>{"Actn"_4cc}), keysOf(action));
}

// Removing trigger 5 (owned by `owner`, no 'Info' when null) as Alice.
struct tRemoval {
  // Becomes the last part of the test's name, so it must consist of letters, digits and
  // underscores and be unique within the suite.
  const char* name;
  const char* owner;
  int administrator;
  int result;
  // Compared with the output flag when the call succeeds, and with the remaining list in either
  // case.
  int removed;
};

class TriggerRemovalTest : public TriggerListTest, public ::testing::WithParamInterface<tRemoval> {};

TEST_P(TriggerRemovalTest, ByIDAndByPack) {
  const tRemoval& c = GetParam();
  // Both overloads must give the same answer. The list is built anew for each pass, because a
  // removal changes it.
  for (bool byPack : {false, true}) {
    // Markers 1 and 2 make the two triggers differ. In the "Owner" case they would otherwise be
    // equal, and the pass by pack could not tell 5 from 6.
    CInterfacePtr<IPack> list = newRecordPack(), trigger = triggerPack(kSettings, c.owner, 1);
    ASSERT_EQ(kcomSuccess, list->putPack(5, trigger));
    ASSERT_EQ(kcomSuccess, list->putPack(6, triggerPack(kSettings, "U:alice", 2)));
    CTriggerList triggers(list, &alice, c.administrator);
    // -1 is neither of the two expected values, so a flag that was not written is noticed.
    int removed = -1;
    EXPECT_EQ(c.result,
              byPack ? triggers.removeTrigger(trigger, &removed, nullptr) : triggers.removeTrigger(5, &removed))
        << (byPack ? "by pack" : "by ID");
    // After a failed call the flag is left unchecked; the list below still shows that nothing was
    // removed.
    if (c.result) {
      EXPECT_EQ(c.removed, removed);
    }
    CInterfacePtr<IPack> after;
    ASSERT_EQ(1, triggers.getTriggerList(&after));
    // Bob's trigger is still handed out to Alice here: getTriggerList does not filter by itself,
    // removeForeignTriggers has to be called first.
    EXPECT_EQ(c.removed ? std::vector<unsigned>{6} : (std::vector<unsigned>{5, 6}), keysOf(after));
  }
}

// A trigger of another user and one without an owner are told apart: for a plain user the first
// gives result 1 with nothing removed, the second gives result 0.
INSTANTIATE_TEST_SUITE_P(Cases, TriggerRemovalTest,
                         ::testing::Values(tRemoval{"Owner", "U:alice", 0, 1, 1},
                                           tRemoval{"OtherUsersTrigger", "U:bob", 0, 1, 0},
                                           tRemoval{"AdministratorRemovesAny", "U:bob", 1, 1, 1},
                                           tRemoval{"OwnerlessNeedsAdministrator", nullptr, 0, 0, 0},
                                           tRemoval{"AdministratorRemovesOwnerless", nullptr, 1, 1, 1}),
                         [](const ::testing::TestParamInfo<tRemoval>& info) { return std::string(info.param.name); });

TEST_F(TriggerListTest, RemovingWhatIsNotThereSucceedsWithoutRemoving) {
  CInterfacePtr<IPack> list = newRecordPack();
  ASSERT_EQ(kcomSuccess, list->putPack(5, triggerPack(kSettings, "U:alice", 1)));
  CTriggerList triggers(list, &alice, 0);
  int removed = -1;
  EXPECT_EQ(1, triggers.removeTrigger(9, &removed));
  EXPECT_EQ(0, removed);
  removed = -1;
  // Owner and condition equal those of the stored trigger and just the action's marker differs, so
  // a match by pack has to take the action into account.
  EXPECT_EQ(1, triggers.removeTrigger(triggerPack(kSettings, "U:alice", 2), &removed, nullptr));
  EXPECT_EQ(0, removed);
  EXPECT_EQ(std::vector<unsigned>{5}, keysOf(list));
}

TEST_F(TriggerListTest, ForeignAndOwnerlessTriggersAreFilteredOut) {
  CInterfacePtr<IPack> list = newRecordPack();
  // "U:alicia" shares its first six characters with the user's name, so the names must be compared
  // to the end. The IDs follow the index: 10 and 13 are Alice's, 12 has no owner.
  const char* owners[] = {"U:alice", "U:bob", nullptr, "U:alice", "U:alicia"};
  for (unsigned i = 0; i < 5; ++i) ASSERT_EQ(kcomSuccess, list->putPack(10 + i, triggerPack(kSettings, owners[i])));

  CTriggerList administrator(list, &alice, 1);
  EXPECT_EQ(1, administrator.removeForeignTriggers());
  CInterfacePtr<IPack> all;
  ASSERT_EQ(1, administrator.getTriggerList(&all));
  EXPECT_EQ((std::vector<unsigned>{10, 11, 12, 13, 14}), keysOf(all));

  CTriggerList user(list, &alice, 0);
  // The result 0 does not mean that filtering stopped at the ownerless trigger 12: the foreign
  // trigger 14 behind it is gone as well.
  EXPECT_EQ(0, user.removeForeignTriggers()) << "the ownerless trigger is reported";
  CInterfacePtr<IPack> own;
  ASSERT_EQ(1, user.getTriggerList(&own));
  EXPECT_EQ((std::vector<unsigned>{10, 13}), keysOf(own));
  CInterfacePtr<IRefPack> tracking;
  EXPECT_EQ(kcomSuccess, own->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking)))
      << "the filtered list is the converted one";
}

// Saving over trigger 5 (owned by `owner`) as Alice.
struct tSave {
  const char* name;
  const char* owner;
  int administrator;
  // Seen from the marker stored under ID 5: 2 is the new trigger, 1 the old one.
  bool replaced;
};

class TriggerSaveTest : public TriggerListTest, public ::testing::WithParamInterface<tSave> {};

TEST_P(TriggerSaveTest, ReplacesOnlyWhatTheUserMayChange) {
  const tSave& c = GetParam();
  CInterfacePtr<IPack> list = newRecordPack();
  ASSERT_EQ(kcomSuccess, list->putPack(5, triggerPack(kSettings, c.owner, 1)));
  CTriggerList triggers(list, &alice, c.administrator);
  // The result is 1 even where the old trigger stays in place, so it does not tell the caller
  // whether the trigger was stored.
  EXPECT_EQ(1, triggers.saveTrigger(5, triggerPack(kSettings, "U:alice", 2)));
  EXPECT_EQ(1, triggers.saveTrigger(6, triggerPack(kSettings, "U:alice", 3))) << "a new ID is added";

  CInterfacePtr<IPack> stored, action;
  _GUID guid{};
  ASSERT_EQ(kcomSuccess, list->getPack(5, &stored));
  ASSERT_EQ(kcomSuccess, stored->getPack("Actn"_4cc, &action));
  ASSERT_EQ(kcomSuccess, action->getGUID("Actn"_4cc, &guid));
  EXPECT_EQ(c.replaced ? 2u : 1u, guid.Data1);
  EXPECT_EQ((std::vector<unsigned>{5, 6}), keysOf(list));
}

// An ownerless trigger counts as one the user may not change. Unlike in a removal, this does not
// make the call fail.
INSTANTIATE_TEST_SUITE_P(Cases, TriggerSaveTest,
                         ::testing::Values(tSave{"Owner", "U:alice", 0, true}, tSave{"OtherUser", "U:bob", 0, false},
                                           tSave{"Ownerless", nullptr, 0, false},
                                           tSave{"Administrator", "U:bob", 1, true}),
                         [](const ::testing::TestParamInfo<tSave>& info) { return std::string(info.param.name); });

TEST_F(TriggerListTest, ADamagedTriggerEndsTheWalk) {
  FakeCatalog catalog;
  FakeActionHandler handler;
  // Declared after `handler` and therefore destroyed before it, so the handler is uninstalled
  // while it still exists.
  InstalledActionHandler installed(handler);
  CInterfacePtr<IPack> list = newRecordPack(), damaged = triggerPack(kSettings, "U:bob", 2);
  ASSERT_EQ(kcomSuccess, list->putPack(1, triggerPack(kSettings, nullptr, 1)));
  ASSERT_EQ(kcomSuccess, damaged->deleteItem("Cond"_4cc));
  ASSERT_EQ(kcomSuccess, list->putPack(2, damaged));
  // Trigger 3 is intact and would match the event. That its marker is missing from the calls shows
  // that the walk ended at 2 and did not just skip it.
  ASSERT_EQ(kcomSuccess, list->putPack(3, triggerPack(kSettings, "U:bob", 3)));

  CCatalogSettingsChangedTrigger checker(&catalog);
  // Alice is no administrator and trigger 1 has no owner, yet it runs: the ownership rules for
  // removing and saving do not hold back the walk.
  CTriggerList(list, &alice, 0).process(checker);
  ASSERT_EQ(1u, handler.calls.size());
  EXPECT_EQ(1u, handler.calls[0].marker);
  // A trigger without 'Info' gets one with nothing but 'InUs'.
  CXString user;
  EXPECT_EQ(std::vector<unsigned>{"InUs"_4cc}, keysOf(handler.calls[0].info));
  ASSERT_EQ(kcomSuccess, handler.calls[0].info->getString("InUs"_4cc, &user));
  EXPECT_EQ(alice, user);
  CInterfacePtr<IPack> first;
  ASSERT_EQ(kcomSuccess, list->getPack(1, &first));
  EXPECT_EQ((std::vector<unsigned>{"Cond"_4cc, "Actn"_4cc}), keysOf(first)) << "the list itself is not changed";
}

}  // namespace
