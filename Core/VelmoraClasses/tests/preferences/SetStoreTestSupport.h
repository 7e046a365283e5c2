// A started library whose process-wide options store holds a tree of
// named-set lists and module preferences, the lists of such a tree, and the
// names that preference readers give as sets.

#ifndef VELMORA_CLASSES_TESTS_SET_STORE_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_SET_STORE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CStdSet.h"
#include "CUtils.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "RefPack.h"
#include "session/SessionTestSupport.h"
#include "TestStrings.h"
#include "scSessionContext.h"

// A new list pack holding `sets` in order.
inline CInterfacePtr<IPack> listOf(const std::vector<CInterfacePtr<IPack>>& sets) {
  CInterfacePtr<IPack> list = newList();
  for (const CInterfacePtr<IPack>& set : sets) list->appendPack(set);
  return list;
}

// The texts of a set of names, in UTF-8.
inline std::set<std::string> utf8Set(const CStdSet<CXString>& names) {
  std::set<std::string> texts;
  CStdSet<CXString>::CIterator it;
  names.iterator(&it);
  CXString name;
  while (it.next(&name)) texts.insert(utf8Of(name));
  return texts;
}

// A started library whose process-wide store holds the process's user's
// entry (with `userLists` by key, when `withUser`) and the server part
// (with `serverLists`, when `withServer`).
struct SetStore {
  SetStore(bool withUser, bool withServer, const std::vector<std::pair<unsigned, CInterfacePtr<IPack>>>& userLists,
           const std::vector<std::pair<unsigned, CInterfacePtr<IPack>>>& serverLists) {
    EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
    CUtils::getUserOptionsPath(uid, &userPath);
    CInterfacePtr<IPack> plain = newRec();
    if (withServer) {
      CInterfacePtr<IPack> server = newRec();
      for (const auto& [key, list] : serverLists) server->putPack(key, list);
      plain->putPack("SSET"_4cc, server);
    }
    if (withUser) {
      CInterfacePtr<IPack> user = newRec();
      user->putString("UNam"_4cc, CXString("me"));
      for (const auto& [key, list] : userLists) user->putPack(key, list);
      EXPECT_EQ(1, CUtils::setOptionsPackByPath(plain, userPath, user));
    }
    EXPECT_EQ(1, CRefPack::createFromPack(plain, &library.localOptions.tree));
  }

  // The pack at `path` of the store's tree, or null.
  CInterfacePtr<IPack> at(const std::string& path) {
    CuerSilentScope silent;
    CInterfacePtr<IPack> pack;
    CUtils::getOptionsPackByPath(library.localOptions.tree, CXString(path.c_str()), &pack);
    return pack;
  }
  CInterfacePtr<IPack> userList(unsigned key) { return at(utf8Of(userPath) + "/" + utf8Of(CUtils::keyToString(key))); }
  CInterfacePtr<IPack> serverList(unsigned key) { return at("/SSET/" + utf8Of(CUtils::keyToString(key))); }

  std::vector<std::string> storeCalls() const {
    std::vector<std::string> calls;
    for (const std::string& event : library.localOptions.events)
      if (event.rfind("load", 0) != 0) calls.push_back(event);
    return calls;
  }

  StartedLibrary library;
  CXString uid;
  CXString userPath;
};

#endif  // VELMORA_CLASSES_TESTS_SET_STORE_TEST_SUPPORT_H
