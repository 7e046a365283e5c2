// Asset actions as the preferences store them, for the tests that run
// actions: the stages of an action set ('AAPr' processors, 'AAPa'
// packers, 'AASa' savers, each a chain of modules) and the shared list of
// a kind of set under "/SSET". Shared by the class library's action tests
// and the Java bridge's.

#ifndef VELMORA_CLASSES_TESTS_ACTION_SETS_H
#define VELMORA_CLASSES_TESTS_ACTION_SETS_H

#include <vector>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "OrvanGUID.h"

struct tModule {
  _GUID uid;
  // A 'Conf' pack with 'Parm' = this text, unless null.
  const char* parameters = nullptr;
  int showUI = 1;
};

struct tAction {
  const char* name;
  std::vector<tModule> processors;
  std::vector<tModule> packers;
  std::vector<tModule> savers;
  // 'UAHS' and 'AHS '.
  int ownSet = 0;
  const char* setName = nullptr;
  int onError = 0;
  // 'UFFF', 'FFFL' and 'FFEM'.
  int useFormats = 0;
  std::vector<const char*> formats = {};
  int errorMode = 0;
};

// The action set of `action`.
CInterfacePtr<IPack> actionPack(const tAction& action);

// The preferences tree with `sets` as the shared list of `key` ("AASt",
// "AHST").
CInterfacePtr<IPack> sharedSets(unsigned key, const std::vector<CInterfacePtr<IPack>>& sets,
                                IPack* tree = nullptr);

#endif  // VELMORA_CLASSES_TESTS_ACTION_SETS_H
