// Finding and merging sets in set lists (OptionSets.h): exact names, the
// three duplicate modes and the single default flag a merge leaves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestErrors.h"
#include "options/OptionSets.h"
#include "options/OptionsTestSupport.h"

namespace {

// Checks lookup and merging over small set lists built in memory. defaultSet() builds a set from a
// name, a value and a default flag, and describeDefaults() turns a merged list back into one line
// of text, so a table row can state its whole expected result as a string. One loop builds fresh
// lists for a row, merges the source into the target, and compares the target's text and the
// changed flag with the row.
CInterfacePtr<IPack> defaultSet(const char* name, int value, int isDefault) {
  CInterfacePtr<IPack> set = namedSet(name, value);
  set->putLong("IDEF"_4cc, isDefault);
  return set;
}

// "Name=value" and a "*" for the default, of each set in order.
std::string describeDefaults(IPack* list) {
  std::string text;
  unsigned count = 0;
  list->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    CXString name;
    int isDefault = 0;
    list->getIndPack(i, &set);
    set->getString("SNam"_4cc, &name);
    set->getLong("IDEF"_4cc, &isDefault);
    text += (text.empty() ? "" : " ") + name.getUTF8String() + "=" + std::to_string(setValueOf(set)) +
            (isDefault ? "*" : "");
  }
  uerResetError();
  return text;
}

TEST(OptionSetsTest, NamesAreFoundExactlyAndEntriesWithoutOneArePassedOver) {
  // The nameless entry sits at index 0, so the index 2 expected for "standard" counts it: the
  // index is a position in the list, not among the named sets.
  CInterfacePtr<IPack> nameless = recordPack();
  CInterfacePtr<IPack> list = setListOf({nameless, namedSet("Standard", 1), namedSet("standard", 2)});
  int found = 0;
  unsigned index = 0;
  CInterfacePtr<IPack> set;
  ASSERT_EQ(1, findSetInList(list, "SNam"_4cc, CXString("standard"), &found, &set, &index));
  EXPECT_EQ(1, found);
  EXPECT_EQ(2u, index);
  EXPECT_EQ(2, setValueOf(set));
  // A miss still returns 1 and is reported through `found` alone. The set and index outputs may be
  // null.
  ASSERT_EQ(1, findSetInList(list, "SNam"_4cc, CXString("STANDARD"), &found, nullptr, nullptr));
  EXPECT_EQ(0, found);
}

TEST(OptionSetsTest, MergingByModeKeepsAtMostOneDefault) {
  struct tCase {
    const char* what;
    tHandleDuplicatesMode mode;
    std::vector<CInterfacePtr<IPack>> stored;
    std::vector<CInterfacePtr<IPack>> incoming;
    const char* merged;
    bool changed;
  };
  // In the mode 2 row "Night" and "Night 1" are taken, so the incoming set becomes "Night 2", and
  // it loses its flag because the stored "Night" has one.
  const tCase cases[] = {
      {"mode 0 keeps the stored set", kKeepStoredSet, {defaultSet("Night", 1, 1)}, {defaultSet("Night", 2, 0)},
       "Night=1*", false},
      {"mode 1 replaces in place, keeping the default flag", kReplaceStoredSet,
       {defaultSet("Day", 1, 0), defaultSet("Night", 2, 1), defaultSet("Dusk", 3, 0)}, {defaultSet("Night", 9, 0)},
       "Day=1 Night=9* Dusk=3", true},
      {"mode 2 appends under the first free number", kKeepBothSets,
       {defaultSet("Night", 1, 1), defaultSet("Night 1", 2, 0)}, {defaultSet("Night", 3, 1)},
       "Night=1* Night 1=2 Night 2=3", true},
      {"of two incoming defaults the first stays default", kKeepStoredSet, {defaultSet("Day", 1, 0)},
       {defaultSet("Night", 2, 1), defaultSet("Dusk", 3, 1)}, "Day=1 Night=2* Dusk=3", true},
      {"an incoming default meets a stored one", kKeepStoredSet, {defaultSet("Day", 1, 1)},
       {defaultSet("Night", 2, 1)}, "Day=1* Night=2", true},
  };
  for (const tCase& each : cases) {
    SCOPED_TRACE(each.what);
    CInterfacePtr<IPack> target = setListOf(each.stored);
    CInterfacePtr<IPack> nameless = recordPack();
    CInterfacePtr<IPack> source = setListOf(each.incoming);
    // No expected text has an entry for this set, so a merge must pass over it without counting it
    // as a change.
    source->appendPack(nameless);
    int changed = -1;
    ASSERT_EQ(1, mergeList(source, target, "SNam"_4cc, each.mode, &changed)) << takeError();
    EXPECT_EQ(each.merged, describeDefaults(target));
    EXPECT_EQ(each.changed, changed == 1);
  }
}

}  // namespace
