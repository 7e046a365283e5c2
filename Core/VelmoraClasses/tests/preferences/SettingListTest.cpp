// Setting lists: values by option GUID and by option text over a module's
// options list, and the recently used settings of a module saved through
// the process-wide options store (no session: until the options wrapper
// lands no session can bind a preference object). Cases that start the
// library run in child processes of their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLRUSettings.h"
#include "CModuleOptionsList.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IRefPack.h"
#include "support/PackObjects.h"
#include "session/SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "guidToString.h"
#include "scSessionContext.h"

namespace {

// The same GUID as the two texts below. The fourth group of the text, 8c9d, is the first two bytes
// of the array, and the last group is the other six.
constexpr _GUID kOption = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};
// A named array and not a literal, because ByText takes it as a template argument and a string
// literal cannot be one.
constexpr char kOptionText[] = "{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}";
constexpr char kOptionUpper[] = "{0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3}";

// A module options list over a new list, released at the end.
class OptionsList {
 public:
  // Without `list` the options list starts empty; with one it works on the entries given, which
  // lets a test prepare entries that the setters would not make.
  explicit OptionsList(IPack* list = nullptr) {
    EXPECT_EQ(1, CModuleOptionsList::createOptionsList(nullptr, 0, CXString("mod"), list, &m_list));
  }
  ~OptionsList() { m_list->Release(); }
  // A copy would hold the same pointer and release it a second time.
  OptionsList(const OptionsList&) = delete;
  OptionsList& operator=(const OptionsList&) = delete;

  CModuleOptionsList* operator->() const { return m_list; }

  // The options' IDs in list order.
  std::vector<std::string> ids() const {
    CInterfacePtr<IPack> list;
    EXPECT_EQ(1, m_list->getIPack(&list));
    // An entry without an 'OpID' still takes a place in the result, as an empty string.
    return stringsOf(list, "OpID"_4cc);
  }

  // Reads the state from the list pack itself. It stays -1 when that pack has no IRefPack, so a
  // list that tracks nothing is not reported as unchanged.
  int changedState() const {
    CInterfacePtr<IPack> list;
    CInterfacePtr<IRefPack> tracking;
    int changed = -1;
    m_list->getIPack(&list);
    if (list->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking)) == kcomSuccess)
      tracking->getChangedState(&changed);
    return changed;
  }

  // Used after a test has filled its list, since the setters that fill it mark it as changed too.
  void clearChangedState() const {
    CInterfacePtr<IPack> list;
    CInterfacePtr<IRefPack> tracking;
    m_list->getIPack(&list);
    if (list->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking)) == kcomSuccess)
      tracking->setChangedState(0);
  }

 private:
  CModuleOptionsList* m_list = nullptr;
};

// The value operations by option GUID or by its text, alike.
struct ByGUID {
  static int setInteger(CSettingList* list, int value) { return list->setOptionIntegerValue(kOption, value); }
  static int setString(CSettingList* list, const char* value) {
    return list->setOptionStringValue(kOption, CXString(value));
  }
  static int setBytes(CSettingList* list, const void* data, unsigned size) {
    return list->setOptionBinaryValue(kOption, data, size);
  }
  static int getInteger(CSettingList* list, int* value) { return list->getOptionIntegerValue(kOption, value); }
  static int getString(CSettingList* list, CXString* value) { return list->getOptionStringValue(kOption, value); }
  static int getBytes(CSettingList* list, void* buffer, unsigned bufferSize, unsigned* size) {
    return list->getOptionBinaryValue(kOption, buffer, bufferSize, size);
  }
  // The call's result and its answer are separate: it returns 1 for a missing option too and
  // writes 0 to `has`. The -1 stays visible if nothing was written.
  static int has(CSettingList* list) {
    int has = -1;
    EXPECT_EQ(1, list->optionHasValue(kOption, &has));
    return has;
  }
  static int remove(CSettingList* list) { return list->deleteOption(kOption); }
};

template <const char* Text>
struct ByText {
  static CXString id() { return CXString(Text); }
  static int setInteger(CSettingList* list, int value) { return list->setOptionIntegerValue(id(), value); }
  static int setString(CSettingList* list, const char* value) {
    return list->setOptionStringValue(id(), CXString(value));
  }
  static int setBytes(CSettingList* list, const void* data, unsigned size) {
    return list->setOptionBinaryValue(id(), data, size);
  }
  static int getInteger(CSettingList* list, int* value) { return list->getOptionIntegerValue(id(), value); }
  static int getString(CSettingList* list, CXString* value) { return list->getOptionStringValue(id(), value); }
  static int getBytes(CSettingList* list, void* buffer, unsigned bufferSize, unsigned* size) {
    return list->getOptionBinaryValue(id(), buffer, bufferSize, size);
  }
  static int has(CSettingList* list) {
    int has = -1;
    EXPECT_EQ(1, list->optionHasValue(id(), &has));
    return has;
  }
  static int remove(CSettingList* list) { return list->deleteOption(id()); }
};

template <class Access>
class SettingValues : public testing::Test {};

// The upper-case text is a type of its own, so the whole test also runs with an ID spelled
// differently from the lower-case one.
typedef testing::Types<ByGUID, ByText<kOptionText>, ByText<kOptionUpper>> tAccesses;
TYPED_TEST_SUITE(SettingValues, tAccesses);

// Takes one option through an integer, a string and a binary value. After each setter the getter
// of the former type has to fail, which shows that the old value was replaced and not kept beside
// the new one.
TYPED_TEST(SettingValues, ValuesOfEachTypeReadBackAndASetterReplacesTheType) {
  // Clears errors left from before, so that the check at the end covers this test alone: a missing
  // option or a wrong type returns 0 but must raise no error.
  uerResetError();
  OptionsList list;
  int number = 0;
  CXString text;
  EXPECT_EQ(0, TypeParam::has(list.operator->()));
  EXPECT_EQ(0, TypeParam::getInteger(list.operator->(), &number));

  ASSERT_EQ(1, TypeParam::setInteger(list.operator->(), 5));
  EXPECT_EQ(1, TypeParam::has(list.operator->()));
  ASSERT_EQ(1, TypeParam::getInteger(list.operator->(), &number));
  EXPECT_EQ(5, number);
  EXPECT_EQ(0, TypeParam::getString(list.operator->(), &text)) << "an integer is no string";

  ASSERT_EQ(1, TypeParam::setString(list.operator->(), "Blue"));
  ASSERT_EQ(1, TypeParam::getString(list.operator->(), &text));
  EXPECT_EQ("Blue", utf8Of(text));
  EXPECT_EQ(0, TypeParam::getInteger(list.operator->(), &number));

  const unsigned char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(1, TypeParam::setBytes(list.operator->(), bytes, sizeof bytes));
  unsigned char buffer[4] = {};
  unsigned size = 0;
  // A buffer that is too small is no failure: the first 4 of the 10 bytes are copied and `size`
  // tells the full 10, so a caller has to compare it with its buffer.
  ASSERT_EQ(1, TypeParam::getBytes(list.operator->(), buffer, sizeof buffer, &size));
  EXPECT_EQ(10u, size);
  EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4}), std::vector<unsigned char>(buffer, buffer + 4));
  size = 0;
  // With no buffer the call only asks for the size, which is how a caller learns how much to
  // allocate.
  ASSERT_EQ(1, TypeParam::getBytes(list.operator->(), nullptr, 0, &size));
  EXPECT_EQ(10u, size);
  EXPECT_EQ(0, TypeParam::getString(list.operator->(), &text));

  // One option, whichever way it was named.
  EXPECT_EQ(1u, list.ids().size());
  // Reads by the upper-case text whatever TypeParam stored with, so an option set by GUID has to
  // be found by its text as well.
  ASSERT_EQ(1, list->getOptionBinaryValue(CXString(kOptionUpper), nullptr, 0, &size));
  EXPECT_EQ(1, TypeParam::remove(list.operator->()));
  EXPECT_EQ(0, TypeParam::has(list.operator->()));
  EXPECT_EQ(1, TypeParam::remove(list.operator->())) << "a missing option deletes fine";
  EXPECT_EQ(0u, takeError());
}

// IDs are compared without regard to case, but string values with it. Setting "A" to 1 again
// changes nothing and keeps the spelling "a", while "X" for "x" is a new value.
TEST(SettingList, AnEqualValueChangesNothingAndAChangedSettingEndsUpLast) {
  OptionsList list;
  ASSERT_EQ(1, list->setOptionIntegerValue(CXString("a"), 1));
  ASSERT_EQ(1, list->setOptionStringValue(CXString("b"), CXString("x")));
  list.clearChangedState();
  EXPECT_EQ(1, list->setOptionIntegerValue(CXString("A"), 1));
  EXPECT_EQ(1, list->setOptionStringValue(CXString("B"), CXString("x")));
  EXPECT_EQ(0, list.changedState());
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), list.ids());

  EXPECT_EQ(1, list->setOptionStringValue(CXString("b"), CXString("X")));
  EXPECT_EQ(1, list->setOptionIntegerValue(CXString("A"), 2));
  // Traced from ["a", "b"]: the new "b" goes to the end, where it already was; then "A" = 2
  // removes "a" and is appended with its new spelling, which gives ["b", "A"].
  EXPECT_EQ((std::vector<std::string>{"b", "A"}), list.ids());
  EXPECT_NE(0, list.changedState());
}

// The getters stop at the first entry without an 'OpID', so "x" behind it is not found although it
// is there. Deleting looks further and removes it, which leaves the nameless entry alone.
TEST(SettingList, AFirstEntryWithoutAnIDHidesTheRestFromTheGettersButNotFromDelete) {
  CInterfacePtr<IPack> entries = newList();
  CInterfacePtr<IPack> nameless = newRec();
  nameless->putLong("OpVl"_4cc, 1);
  CInterfacePtr<IPack> named = newRec();
  named->putString("OpID"_4cc, CXString("x"));
  named->putLong("OpVl"_4cc, 2);
  entries->appendPack(nameless);
  entries->appendPack(named);
  uerResetError();
  OptionsList list(entries);
  int value = 0;
  int has = -1;
  EXPECT_EQ(0, list->getOptionIntegerValue(CXString("x"), &value));
  EXPECT_EQ(1, list->optionHasValue(CXString("x"), &has));
  // Not found is still a successful answer here: the call returns 1 and only `has` says 0, while
  // the getter above returns 0.
  EXPECT_EQ(0, has);
  EXPECT_EQ(1, list->deleteOption(CXString("x")));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(std::vector<std::string>{""}, list.ids());
  // Clears what reading the missing ID in ids() may have left; the list's own errors were checked
  // before that.
  takeError();
}

// A bare CSettingList has no list pack. Setters then return 1 though nothing is stored, so their
// result does not prove that a value was kept; getters, deleteOption and getIPack return 0.
TEST(SettingList, WithoutAListSettersStoreNothingAndSucceed) {
  auto* const bare = new CSettingList("BareSettings");
  int value = 0;
  EXPECT_EQ(1, bare->setOptionIntegerValue(CXString("a"), 1));
  EXPECT_EQ(1, bare->setOptionStringValue(kOption, CXString("s")));
  EXPECT_EQ(0, bare->getOptionIntegerValue(CXString("a"), &value));
  EXPECT_EQ(0, bare->deleteOption(CXString("a")));
  CInterfacePtr<IPack> list;
  EXPECT_EQ(0, bare->getIPack(&list));
  // The object is counted by references, so it is given up with Release and not with delete.
  bare->Release();
}

// The last argument chooses the case of the hex digits: 0 gives lower and 1 upper. The braces and
// hyphens are the same in both.
TEST(GUIDToString, GivesTheBracedTextInEitherCase) {
  CXString text;
  ASSERT_EQ(1, guidToString(kOption, &text, 0));
  EXPECT_EQ(kOptionText, utf8Of(text));
  ASSERT_EQ(1, guidToString(kOption, &text, 1));
  EXPECT_EQ(kOptionUpper, utf8Of(text));
}

// A started library whose process-wide store holds the entry of the
// process's user (named "me"), with 'MLRU' entries for "mod.a" (its list
// holding "old" = 1) and "other" when `withModules`.
struct RecentlyUsed {
  explicit RecentlyUsed(bool withModules) {
    // The library is a member and so has already started when the constructor's body runs. The
    // user's ID comes first because the path of the entry is made from it.
    EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
    CInterfacePtr<IPack> user = newRec();
    user->putString("UNam"_4cc, CXString("me"));
    if (withModules) {
      CInterfacePtr<IPack> mlru = newList();
      mlru->appendPack(moduleEntry("mod.a", "old"));
      mlru->appendPack(moduleEntry("other", nullptr));
      user->putPack("MLRU"_4cc, mlru);
    }
    // The tree has to be there before the user's entry can be put at its path.
    library.localOptions.tree = newRec();
    CXString path;
    CUtils::getUserOptionsPath(uid, &path);
    EXPECT_EQ(1, CUtils::setOptionsPackByPath(library.localOptions.tree, path, user));
  }

  static CInterfacePtr<IPack> moduleEntry(const char* module, const char* option) {
    CInterfacePtr<IPack> entry = newRec();
    CInterfacePtr<IPack> settings = newList();
    // Without an option the entry still gets its 'LRUs' list, only an empty one.
    if (option) {
      CInterfacePtr<IPack> setting = newRec();
      setting->putString("OpID"_4cc, CXString(option));
      setting->putLong("OpVl"_4cc, 1);
      settings->appendPack(setting);
    }
    entry->putString("UID "_4cc, CXString(module));
    entry->putPack("LRUs"_4cc, settings);
    return entry;
  }

  // The module names of a saved 'MLRU', in order.
  static std::vector<std::string> modulesOf(IPack* mlru) { return stringsOf(mlru, "UID "_4cc); }

  // Looks in the store's record of events, so it also sees a save that was made by a Release and
  // not by a direct call.
  bool saved() const {
    for (const std::string& event : library.localOptions.events)
      if (event == "save LRUs") return true;
    return false;
  }

  // Declared first, so it is started before the strings are made and ends after they are gone.
  StartedLibrary library;
  CXString uid;
};

// Releasing the settings is what saves them, and only if they changed. Setting "old" to the 1 it
// already has is no change, so the first object saves nothing; the second adds "new" and does.
TEST(LRUSettings, AChangedListIsSavedLastInTheUsersListAndAReadOneNot) {
  inChildProcess([] {
    RecentlyUsed recent(true);
    CLRUSettings* settings = nullptr;
    ASSERT_EQ(1, CLRUSettings::createSettings(nullptr, 0, CXString("MOD.A"), &settings));
    int value = 0;
    ASSERT_EQ(1, settings->getOptionIntegerValue(CXString("old"), &value)) << "the module's list, ignoring case";
    EXPECT_EQ(1, value);
    EXPECT_EQ(1, settings->setOptionIntegerValue(CXString("old"), 1));
    settings->Release();
    EXPECT_FALSE(recent.saved()) << "only read";

    ASSERT_EQ(1, CLRUSettings::createSettings(nullptr, 0, CXString("MOD.A"), &settings));
    EXPECT_EQ(1, settings->setOptionIntegerValue(CXString("new"), 7));
    // Must come before the checks on the store and before `recent` goes away, since the save
    // happens in this call.
    settings->Release();
    ASSERT_TRUE(recent.saved());
    IPack* const mlru = recent.library.localOptions.savedLRUs;
    ASSERT_TRUE(mlru);
    // The module's entry moves from the front to the end and takes the spelling it was opened
    // with: "mod.a", "other" becomes "other", "MOD.A".
    EXPECT_EQ((std::vector<std::string>{"other", "MOD.A"}), RecentlyUsed::modulesOf(mlru));
    CInterfacePtr<IPack> last;
    ASSERT_EQ(kcomSuccess, mlru->getIndPack(1, &last));
    int type = -1;
    // The fixture's entries have no 'MTyp', so finding one shows that the save wrote this entry
    // itself.
    EXPECT_EQ(kcomSuccess, last->getLong("MTyp"_4cc, &type));
    EXPECT_EQ(0, type);

    // The user entry went into the tree: a new object finds the setting.
    ASSERT_EQ(1, CLRUSettings::createSettings(nullptr, 0, CXString("mod.a"), &settings));
    ASSERT_EQ(1, settings->getOptionIntegerValue(CXString("new"), &value));
    EXPECT_EQ(7, value);
    settings->Release();
  });
}

// The user's entry has no 'MLRU' at all, so saving has to make that list as well as the module's
// entry in it. Here save() is called directly and not left to Release.
TEST(LRUSettings, AUserWithoutRecentlyUsedSettingsGetsAListForTheModule) {
  inChildProcess([] {
    RecentlyUsed recent(false);
    CLRUSettings* settings = nullptr;
    ASSERT_EQ(1, CLRUSettings::createSettings(nullptr, 0, CXString("mod.b"), &settings));
    EXPECT_EQ(1, settings->setOptionStringValue(CXString("s"), CXString("v")));
    EXPECT_EQ(1, settings->save());
    ASSERT_TRUE(recent.library.localOptions.savedLRUs);
    EXPECT_EQ(std::vector<std::string>{"mod.b"}, RecentlyUsed::modulesOf(recent.library.localOptions.savedLRUs));
    settings->Release();
  });
}

// The changed state is cleared even when the store refuses, so the value 2 is not offered again:
// the second save() returns 1 without reaching the store, and a caller has to act on the first 0.
TEST(LRUSettings, AFailedSaveClearsTheChangedState) {
  inChildProcess([] {
    RecentlyUsed recent(true);
    recent.library.localOptions.savesLRUs = false;
    CLRUSettings* settings = nullptr;
    ASSERT_EQ(1, CLRUSettings::createSettings(nullptr, 0, CXString("mod.a"), &settings));
    // The value has to differ from the stored 1, or there would be nothing to save and the refusal
    // would not be reached.
    EXPECT_EQ(1, settings->setOptionIntegerValue(CXString("old"), 2));
    EXPECT_EQ(0, settings->save());
    EXPECT_EQ(1, settings->save()) << "nothing left to save";
    settings->Release();
    int saves = 0;
    // Counted after the Release, so a retry made there would show as a second event. The
    // comparison adds 1 for a matching event and 0 for others.
    for (const std::string& event : recent.library.localOptions.events) saves += event == "save LRUs";
    EXPECT_EQ(1, saves);
    EXPECT_EQ(0u, takeError());
  });
}

}  // namespace
