// Trigger test support (TriggerTestSupport.h).

#include "notifications/TriggerTestSupport.h"

#include <gtest/gtest.h>

#include "FourCharCode.h"
#include "comsComponentsFactory.h"

// The marker goes into Data1 and the rest is fixed, so two actions are equal exactly when their
// markers are. Tests read the marker back from Data1.
_GUID actionWithMarker(u32 marker) { return _GUID{marker, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}}; }

CInterfacePtr<IPack> newRecordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// Builds 'Cond' and 'Actn', and adds 'Info' last if there is an owner. A null owner or null
// condition data leaves its key out instead of storing an empty pack, which is how tests get
// ownerless triggers and conditions without 'TypD'.
CInterfacePtr<IPack> triggerPack(u32 type, const char* owner, u32 marker, IPack* conditionData) {
  CInterfacePtr<IPack> trigger = newRecordPack(), condition = newRecordPack(), action = newRecordPack();
  EXPECT_EQ(kcomSuccess, condition->putLong("Type"_4cc, int(type)));
  if (conditionData) {
    EXPECT_EQ(kcomSuccess, condition->putPack("TypD"_4cc, conditionData));
  }
  EXPECT_EQ(kcomSuccess, action->putGUID("Actn"_4cc, actionWithMarker(marker)));
  EXPECT_EQ(kcomSuccess, trigger->putPack("Cond"_4cc, condition));
  EXPECT_EQ(kcomSuccess, trigger->putPack("Actn"_4cc, action));
  if (owner) {
    CInterfacePtr<IPack> info = newRecordPack();
    EXPECT_EQ(kcomSuccess, info->putString("Ownr"_4cc, CXString(owner)));
    EXPECT_EQ(kcomSuccess, trigger->putPack("Info"_4cc, info));
  }
  return trigger;
}

// Returns the keys in the pack's own order, unsorted, so comparing the result also checks the
// order.
std::vector<unsigned> keysOf(IPack* pack) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->countItems(&count));
  std::vector<unsigned> keys(count);
  for (unsigned i = 0; i < count; ++i) EXPECT_EQ(kcomSuccess, pack->getIndKey(i, &keys[i]));
  return keys;
}

int FakeActionHandler::performAction(IPack* info, int conditionType, IPack* conditionData, const _GUID& action,
                                     IPack* actionData, IPack* runtimeData) {
  // The packs are recorded as interface pointers and not as copies, so tests can check whether two
  // calls got the same runtime data.
  calls.push_back({CInterfacePtr<IPack>(info), conditionType, CInterfacePtr<IPack>(conditionData), action.Data1,
                   CInterfacePtr<IPack>(actionData), CInterfacePtr<IPack>(runtimeData)});
  return 0;
}

int FakeActionHandler::getActions(int conditionType, IPack** actions) {
  askedConditionTypes.push_back(conditionType);
  return !comFailed(createRecPackInstance(actions));
}

int FakeActionHandler::getClassName(const _GUID& classID, CXString* name) {
  // Data1 of 0, as made by actionWithMarker(0), plays the class that the handler does not know.
  if (classID.Data1 == 0) return 0;
  *name = "Action class";
  return 1;
}

int FakeActionHandler::getResourceData(const _GUID&, const CXString& className, IPack** data) {
  // Kept so that a test can see which class name the manager took from the request.
  resourceClassName = className.getCharBuf();
  return !comFailed(createRecPackInstance(data));
}

// Keeps a reference to the handler, which must therefore outlive this object.
InstalledActionHandler::InstalledActionHandler(FakeActionHandler& handler) : m_handler(handler) {
  CTriggerManager::getInstance()->installActionHandler(&handler);
}

// Leaves the shared manager without this handler, even when a failed ASSERT ends the test early.
InstalledActionHandler::~InstalledActionHandler() {
  CTriggerManager::getInstance()->uninstallActionHandler(&m_handler);
}
