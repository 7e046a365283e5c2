// The entries of a user or role list pack as the tests compare them:
// "<display name> <unique ID>" from each record's 'DNam' and 'UnID'.

#ifndef VELMORACOMPONENTS_TESTS_LIST_ENTRIES_H
#define VELMORACOMPONENTS_TESTS_LIST_ENTRIES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestStrings.h"

inline std::vector<std::string> listEntries(IPack* list) {
  std::vector<std::string> entries;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    CXString name, uniqueID;
    EXPECT_EQ(kcomSuccess, list->getIndPack(index, &entry));
    if (!entry) continue;
    EXPECT_EQ(kcomSuccess, entry->getString("DNam"_4cc, &name));
    EXPECT_EQ(kcomSuccess, entry->getString("UnID"_4cc, &uniqueID));
    entries.push_back(utf8Of(name) + " " + utf8Of(uniqueID));
  }
  return entries;
}

#endif  // VELMORACOMPONENTS_TESTS_LIST_ENTRIES_H
