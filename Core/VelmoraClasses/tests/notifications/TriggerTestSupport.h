// What the trigger tests share: trigger packs built from their parts, and
// an action handler that records what the manager hands it.

#ifndef VELMORACLASSES_TESTS_TRIGGER_TEST_SUPPORT_H
#define VELMORACLASSES_TESTS_TRIGGER_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPack.h"
#include "TriggerManager.h"

// The action GUID whose first word is `marker`.
_GUID actionWithMarker(u32 marker);

// A plain trigger pack: 'Cond' {'Type' type, 'TypD' conditionData when
// given}, 'Actn' {'Actn' actionWithMarker(marker)}, and 'Info' {'Ownr'
// owner} when an owner is given.
CInterfacePtr<IPack> triggerPack(u32 type, const char* owner, u32 marker = 0, IPack* conditionData = nullptr);

// A plain record pack (components factory).
CInterfacePtr<IPack> newRecordPack();

// The keys of a record pack, in order.
std::vector<unsigned> keysOf(IPack* pack);

// Records performAction calls and the references the manager takes.
class FakeActionHandler : public CTriggerActionHandler {
 public:
  struct tCall {
    CInterfacePtr<IPack> info;
    int conditionType;
    CInterfacePtr<IPack> conditionData;
    u32 marker;  // first word of the action GUID
    CInterfacePtr<IPack> actionData;
    CInterfacePtr<IPack> runtimeData;
  };

  void addRef() override { ++addRefs; }
  void release() override { ++releases; }
  void reserved1() override {}
  void reserved2() override {}
  int performAction(IPack* info, int conditionType, IPack* conditionData, const _GUID& action, IPack* actionData,
                    IPack* runtimeData) override;
  int getActions(int conditionType, IPack** actions) override;
  int getClassName(const _GUID& classID, CXString* name) override;
  int getResourceData(const _GUID& classID, const CXString& className, IPack** data) override;

  int addRefs = 0;
  int releases = 0;
  std::vector<tCall> calls;
  std::vector<int> askedConditionTypes;
  std::string resourceClassName;
};

// Installs the handler in the trigger manager for a scope.
class InstalledActionHandler {
 public:
  explicit InstalledActionHandler(FakeActionHandler& handler);
  ~InstalledActionHandler();
  InstalledActionHandler(const InstalledActionHandler&) = delete;
  InstalledActionHandler& operator=(const InstalledActionHandler&) = delete;

 private:
  FakeActionHandler& m_handler;
};

#endif  // VELMORACLASSES_TESTS_TRIGGER_TEST_SUPPORT_H
