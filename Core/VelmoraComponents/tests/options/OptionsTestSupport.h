// What the tests of the options store share: named sets, a user who is no
// administrator with set permissions of its own, and the process taken for
// a server for the length of a scope (the set permissions apply only there).

#ifndef VELMORACOMPONENTS_TESTS_OPTIONS_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_OPTIONS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IUserContext.h"
#include "TestErrors.h"
#include "options/RoleTestSupport.h"
#include "options/UserContextWrapper.h"
#include "updProductInfo.h"

// The layout version no migration step is due for.
inline constexpr int kCurrentSetLayout = 0x80502;

inline constexpr char kOptionsClerkUID[] = "U:{5e1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:clerk";

// A set of the current layout named `name` whose 'Valu' tells it from
// others of that name.
inline CInterfacePtr<IPack> namedSet(const char* name, int value) {
  CInterfacePtr<IPack> set = recordPack();
  set->putString("SNam"_4cc, CXString(name));
  set->putLong("Vers"_4cc, kCurrentSetLayout);
  set->putLong("Valu"_4cc, value);
  return set;
}

// The set's 'Valu', -1 (no error left) without one.
inline int setValueOf(IPack* set) {
  int value = -1;
  if (!set || comFailed(set->getLong("Valu"_4cc, &value))) {
    uerResetError();
    return -1;
  }
  return value;
}

inline CInterfacePtr<IPack> setListOf(const std::vector<CInterfacePtr<IPack>>& sets) {
  CInterfacePtr<IPack> list = listPack();
  for (IPack* set : sets) list->appendPack(set);
  return list;
}

// "Name=value" of each entry in order, blank-separated; "-" for an entry
// without a name.
inline std::string describeSets(IPack* list) {
  std::string text;
  unsigned count = 0;
  list->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    CXString name;
    list->getIndPack(i, &set);
    if (!text.empty()) text += " ";
    text += comFailed(set->getString("SNam"_4cc, &name)) ? std::string("-") : name.getUTF8String();
    text += "=" + std::to_string(setValueOf(set));
  }
  uerResetError();
  return text;
}

// A user who is no administrator and may change the shared record view
// set "Portraits" but neither create shared ones nor see "Landscapes".
inline CInterfacePtr<IUserContext> clerkContext() {
  CInterfacePtr<IPack> pack = recordPack();
  pack->putLong("UFlg"_4cc, 0);
  pack->putString("LNam"_4cc, CXString("clerk"));
  pack->putString("UsID"_4cc, CXString(kOptionsClerkUID));
  pack->putPack("SPrm"_4cc, propertiesPack({{11, "$ModifySharedRecordViewSet"}}, std::vector<int>{11}));
  pack->putPack("RCVW"_4cc, propertiesPack({{20, "Portraits"}, {21, "Landscapes"}}, std::vector<int>{},
                                           tCatalogIDs{{"Archive", {20}}}));
  CInterfacePtr<IUserContext> context;
  auto* const wrapper = new CUserContextWrapper;
  EXPECT_EQ(1, wrapper->initialize(pack)) << takeError();
  wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context));
  wrapper->ExternalRelease();
  return context;
}

// The process is a server while the scope lasts.
class ServerProcessScope {
 public:
  ServerProcessScope() {
    tProductInfo* previous = nullptr;
    int wasSet = 0;
    updGetInfo(&previous, &wasSet);
    m_kept = *previous;
    tProductInfo server = m_kept;
    server.isServer = 1;
    updSetInfo(&server);
  }
  ~ServerProcessScope() { updSetInfo(&m_kept); }
  ServerProcessScope(const ServerProcessScope&) = delete;
  ServerProcessScope& operator=(const ServerProcessScope&) = delete;

 private:
  tProductInfo m_kept;
};

#endif  // VELMORACOMPONENTS_TESTS_OPTIONS_TEST_SUPPORT_H
