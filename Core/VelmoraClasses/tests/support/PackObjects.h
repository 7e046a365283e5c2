// New empty pack objects of the components factory, for tests that build
// trees of options, and what their lists hold.

#ifndef VELMORA_CLASSES_TESTS_PACK_OBJECTS_H
#define VELMORA_CLASSES_TESTS_PACK_OBJECTS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CUtils.h"
#include "IPack.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

inline CInterfacePtr<IPack> newRec() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

inline CInterfacePtr<IPack> newList() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&pack));
  return pack;
}

// The keys of a record pack as text, in order.
inline std::vector<std::string> keyNamesOf(IPack* pack) {
  std::vector<std::string> keys;
  unsigned count = 0;
  pack->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    pack->getIndKey(i, &key);
    keys.push_back(utf8Of(CUtils::keyToString(key)));
  }
  return keys;
}

// Puts under `key` a text of 20 characters: too long an item for any
// reader of a number or a GUID.
inline void putUnreadable(IPack* pack, unsigned key) { pack->putString(key, CXString("not a number or GUID")); }

// The string items `key` of a list's entries, in order ("" where an entry
// has none); nothing for a null list.
inline std::vector<std::string> stringsOf(IPack* list, unsigned key) {
  std::vector<std::string> found;
  unsigned count = 0;
  if (list) list->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    CXString text;
    list->getIndPack(i, &entry);
    if (entry) entry->getString(key, &text);
    found.push_back(utf8Of(text));
  }
  return found;
}

#endif  // VELMORA_CLASSES_TESTS_PACK_OBJECTS_H
