// Module preferences: the 'MoPr' list of the user's entry, of the server
// part and of a given pack, the module's record found ignoring case, its
// display settings with their defaults, and its option list changed in
// place. Objects are bound without a session, over the process-wide store,
// whose tree is a change-tracking tree; each case runs in a child process.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CModuleOptionsList.h"
#include "CModulePreferences.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "RefPack.h"
#include "session/SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "scSessionContext.h"

namespace {

// Expected from takeError after a call with a display kind that the method does not handle.
// Elsewhere the tests expect 0 there, even after some calls that fail.
constexpr unsigned kInvalidParameter = 1003;
constexpr unsigned kModules = "MoPr"_4cc;
// A four-character code needs four characters, so the blank after "UID" is part of the key.
constexpr unsigned kModuleID = "UID "_4cc;
// Tags a pack with a number, so that a test can tell which of several similar packs a getter
// returned.
constexpr unsigned kMark = "Mark"_4cc;

CInterfacePtr<IPack> marked(int mark) {
  CInterfacePtr<IPack> pack = newRec();
  pack->putLong(kMark, mark);
  return pack;
}

// A module record of `id` with the display group `display` (none when null)
// and, when `option` is given, an option list holding it = 1.
CInterfacePtr<IPack> moduleRecord(const char* id, IPack* display, const char* option = nullptr) {
  CInterfacePtr<IPack> record = newRec();
  record->putString(kModuleID, CXString(id));
  // Null leaves 'SDis' out, while an empty record stores an 'SDis' with nothing in it. Getters
  // give their defaults in both situations.
  if (display) record->putPack("SDis"_4cc, display);
  // The option lies three levels down: 'SOpG' holds 'SOpt', a list whose records pair 'OpID' with
  // 'OpVl'. Without an option no 'SOpG' is stored, and getOptionsList fails on such a record.
  if (option) {
    CInterfacePtr<IPack> setting = newRec();
    setting->putString("OpID"_4cc, CXString(option));
    setting->putLong("OpVl"_4cc, 1);
    CInterfacePtr<IPack> options = newList();
    options->appendPack(setting);
    CInterfacePtr<IPack> general = newRec();
    general->putPack("SOpt"_4cc, options);
    record->putPack("SOpG"_4cc, general);
  }
  return record;
}

// Stored display settings, none of them at its default.
CInterfacePtr<IPack> storedDisplay() {
  // Switches that default to 1 are stored as 0, and those that default to 0 as 7 or 9, so that
  // both states are seen. The six sizes all differ, so a getter that reads the wrong size key
  // gives a wrong number.
  CInterfacePtr<IPack> display = newRec();
  for (const auto& [key, value] : std::vector<std::pair<const char*, int>>{{"CWAS", 0},
                                                                           {"MrgC", 7},
                                                                           {"MrgR", 7},
                                                                           {"RWAS", 0},
                                                                           {"RASS", 0},
                                                                           {"CASS", 0},
                                                                           {"CWAT", 5},
                                                                           {"RWAT", 5},
                                                                           {"RWAA", 9},
                                                                           {"RVAA", 9},
                                                                           {"CWAA", 9},
                                                                           {"PWAA", 9},
                                                                           {"PVAA", 9},
                                                                           {"THSS", 10},
                                                                           {"THSM", 20},
                                                                           {"THSL", 30},
                                                                           {"PVSS", 11},
                                                                           {"PVSM", 21},
                                                                           {"PVSL", 31}}) {
    // The _4cc suffix works on literals alone, so a key taken from the table is put together from
    // its four characters.
    display->putLong(fourCharCode(key[0], key[1], key[2], key[3]), value);
  }
  // The marks tell the three audio packs apart: 1 for the record window, 2 for the record view and
  // 3 for the category window.
  display->putPack("RWSA"_4cc, marked(1));
  display->putPack("RVSA"_4cc, marked(2));
  display->putPack("CWSA"_4cc, marked(3));
  return display;
}

CInterfacePtr<IPack> modulesOf(const std::vector<CInterfacePtr<IPack>>& records) {
  CInterfacePtr<IPack> list = newList();
  for (const CInterfacePtr<IPack>& record : records) list->appendPack(record);
  return list;
}

// A started library whose store holds the process's user's entry and the
// server part, each with `modules` as its 'MoPr' when given.
struct ModuleStore {
  explicit ModuleStore(IPack* userModules = nullptr, IPack* sharedModules = nullptr) {
    CXString uid;
    // `library` is a member, so it has been started before this body runs. The entry is stored
    // under the UID of the user this process runs as, the one the user preferences are later
    // looked up for.
    EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
    CUtils::getUserOptionsPath(uid, &userPath);
    CInterfacePtr<IPack> plain = newRec();
    CInterfacePtr<IPack> server = newRec();
    // A null argument leaves 'MoPr' out completely, which is not the same as an empty list:
    // creating preferences adds a record when the list is missing, but not when it exists without
    // the module.
    if (sharedModules) server->putPack(kModules, sharedModules);
    plain->putPack("SSET"_4cc, server);
    CInterfacePtr<IPack> user = newRec();
    if (userModules) user->putPack(kModules, userModules);
    EXPECT_EQ(1, CUtils::setOptionsPackByPath(plain, userPath, user));
    // The plain tree is filled first and converted once at the end, so the tree handed to the
    // library already holds both the user's entry and the server part.
    EXPECT_EQ(1, CRefPack::createFromPack(plain, &library.localOptions.tree));
  }

  CInterfacePtr<IPack> at(const CXString& path) {
    // The result code is dropped and the lookup runs silently, so a missing path shows as an empty
    // pointer. modulesIn accepts that.
    CuerSilentScope silent;
    CInterfacePtr<IPack> pack;
    CUtils::getOptionsPackByPath(library.localOptions.tree, path, &pack);
    return pack;
  }

  StartedLibrary library;
  CXString userPath;
};

// The module IDs of a 'MoPr' list, in order.
std::vector<std::string> idsOf(IPack* modules) { return stringsOf(modules, kModuleID); }

// The three parents: the user's entry, the server part and a given pack.
struct tParent {
  const char* name;
  // `given` matters to the third parent alone; the other two find their place through the
  // process-wide store.
  std::function<int(ModuleStore&, IPack* given, const char* id, CModulePreferences**)> create;
  // Fetches the parent afresh from the store's tree, so a test checks what was stored and does not
  // depend on the preferences object.
  std::function<CInterfacePtr<IPack>(ModuleStore&, IPack* given)> parent;
};

const std::vector<tParent>& parents() {
  // The table is static because the tests pass references to its entries into the child process
  // callbacks.
  static const std::vector<tParent> all = {
      {"user",
       [](ModuleStore&, IPack*, const char* id, CModulePreferences** out) {
         return CModulePreferences::createUserModulePreferences(nullptr, 0, CXString(id), out);
       },
       [](ModuleStore& store, IPack*) { return store.at(store.userPath); }},
      {"shared",
       [](ModuleStore&, IPack*, const char* id, CModulePreferences** out) {
         return CModulePreferences::createSharedModulePreferences(nullptr, 0, CXString(id), out);
       },
       [](ModuleStore& store, IPack*) { return store.at(CXString("/SSET")); }},
      {"given",
       [](ModuleStore&, IPack* given, const char* id, CModulePreferences** out) {
         return CModulePreferences::createModulePreferences(nullptr, 0, given, CXString(id), out);
       },
       [](ModuleStore&, IPack* given) { return CInterfacePtr<IPack>(given); }},
  };
  return all;
}

CInterfacePtr<IPack> modulesIn(IPack* parent) {
  CInterfacePtr<IPack> modules;
  // A parent without 'MoPr' leaves the pointer empty, which is how the tests recognise that
  // nothing was written.
  if (parent) parent->getPack(kModules, &modules);
  return modules;
}

TEST(ModulePreferences, AParentWithoutModulePreferencesGetsTheModulesRecord) {
  for (const tParent& parent : parents()) {
    SCOPED_TRACE(parent.name);
    inChildProcess([&parent] {
      ModuleStore store;
      CInterfacePtr<IPack> given;
      ASSERT_EQ(1, CBasePrefs::createRecPack(&given));
      CModulePreferences* preferences = nullptr;
      // The empty ID is refused before anything is added; otherwise the parent would already have
      // a 'MoPr' list at the next check.
      EXPECT_EQ(0, parent.create(store, given, "", &preferences)) << "an empty module ID";
      EXPECT_FALSE(modulesIn(parent.parent(store, given)));
      // With a real ID the call creates the missing list and puts one record for the module into
      // it.
      ASSERT_EQ(1, parent.create(store, given, "Mod.X", &preferences));
      EXPECT_EQ(std::vector<std::string>{"Mod.X"}, idsOf(modulesIn(parent.parent(store, given))));
      unsigned pixels = 0;
      // The preview getter fails when the module has no record, so getting the default of 450
      // proves that the record just added is the one being read.
      ASSERT_EQ(1, preferences->getPreviewSize(kImageSizeLarge, &pixels)) << "the new record is found";
      EXPECT_EQ(450u, pixels);
      CModuleOptionsList* options = nullptr;
      // Creating the preferences adds the module's record but no option list. Such a list has to
      // be stored before it can be fetched.
      EXPECT_EQ(0, preferences->getOptionsList(&options)) << "no 'SOpG' yet";
      // The create calls hand the caller a counted reference in a raw pointer, so each object has
      // to be released by hand.
      preferences->Release();
      EXPECT_EQ(0u, takeError());
    });
  }
}

TEST(ModulePreferences, TheModulesRecordIsFoundIgnoringCaseInEachParent) {
  for (const tParent& parent : parents()) {
    SCOPED_TRACE(parent.name);
    inChildProcess([&parent] {
      // A function and not a shared value: each parent gets records of its own, so an option added
      // under one parent cannot appear under another and hide a mistake.
      const auto modules = [] {
        return modulesOf({moduleRecord("other", storedDisplay()), moduleRecord("Mod.A", nullptr, "x")});
      };
      ModuleStore store(modules(), modules());
      CInterfacePtr<IPack> given;
      // This parent is converted to a change-tracking pack before 'MoPr' is put in, so the given
      // pack is of the same kind as the store's tree.
      ASSERT_EQ(1, CRefPack::createFromPack(newRec(), &given));
      given->putPack(kModules, modules());
      CModulePreferences* preferences = nullptr;
      // The ID differs from the stored "Mod.A" in case alone, and the matching record is second in
      // the list, so taking the first record would be noticed.
      ASSERT_EQ(1, parent.create(store, given, "MOD.a", &preferences));
      unsigned pixels = 0;
      ASSERT_EQ(1, preferences->getThumbnailSize(kImageSizeMedium, &pixels));
      // "Mod.A" has no display settings and gives the default of 128. The record before it would
      // have given 20.
      EXPECT_EQ(128u, pixels) << "not the other module's setting";
      CModuleOptionsList* options = nullptr;
      ASSERT_EQ(1, preferences->getOptionsList(&options));
      int value = 0;
      ASSERT_EQ(1, options->getOptionIntegerValue(CXString("x"), &value));
      EXPECT_EQ(1, value);
      // The option list is the parent's own: a change shows there.
      ASSERT_EQ(1, options->setOptionIntegerValue(CXString("y"), 2));
      options->Release();
      preferences->Release();
      CInterfacePtr<IPack> record;
      // Positions start at 0, so 1 is "Mod.A". The record is read again from the parent, and its
      // option list is then reached by the same keys that moduleRecord used.
      ASSERT_EQ(kcomSuccess, modulesIn(parent.parent(store, given))->getIndPack(1, &record));
      CInterfacePtr<IPack> general;
      CInterfacePtr<IPack> list;
      ASSERT_EQ(kcomSuccess, record->getPack("SOpG"_4cc, &general));
      ASSERT_EQ(kcomSuccess, general->getPack("SOpt"_4cc, &list));
      unsigned count = 0;
      list->countItems(&count);
      // One option was there from the start and "y" was added through the option list object, so a
      // count of 2 shows that the object works on the parent's own list.
      EXPECT_EQ(2u, count);
      // Still two records with their first spelling: looking up "MOD.a" neither added a record nor
      // renamed the one it found.
      EXPECT_EQ(std::vector<std::string>({"other", "Mod.A"}), idsOf(modulesIn(parent.parent(store, given))));
      EXPECT_EQ(0u, takeError());
    });
  }
}

// A getter's reading of the stored settings and its default.
struct tDisplayGetter {
  const char* name;
  std::function<int(CModulePreferences*, int*)> get;
  // What the getter returns for the stored settings, which need not be the stored number: 'MrgC'
  // holds 7 but is read as 1.
  int stored;
  int fallback;
};

TEST(ModulePreferences, DisplayGettersReadTheirSettingsOrGiveTheirDefaults) {
  // The size getters take an extra argument and write an unsigned value. This wraps one getter and
  // one size into the shape that the table uses for every entry.
  const auto size = [](int (CModulePreferences::*getter)(tImageViewSize, unsigned*), tImageViewSize which) {
    return [getter, which](CModulePreferences* p, int* value) {
      unsigned pixels = 0;
      const int result = (p->*getter)(which, &pixels);
      *value = int(pixels);
      return result;
    };
  };
  // Fixes the display kind in the same way, so that one audio getter can fill five rows.
  const auto play = [](tDisplayViewKind kind) {
    return [kind](CModulePreferences* p, int* value) { return p->getPlayFirstAudioField(kind, value); };
  };
  // Stored numbers come back in two ways. The merge and audio switches turn any of the stored 7s
  // and 9s into 1, while the two always-on-top settings return their 5 unchanged, as the sizes do.
  // A caller must not expect just 0 or 1 from always-on-top.
  const std::vector<tDisplayGetter> getters = {
      {"CategoryShowAllInOneWindow", &CModulePreferences::getCategoryShowAllInOneWindow, 0, 1},
      {"MergeCategoryInformation", &CModulePreferences::getMergeCategoryInformation, 1, 0},
      {"MergeRecordInformation", &CModulePreferences::getMergeRecordInformation, 1, 0},
      {"RecordShowAllInOneWindow", &CModulePreferences::getRecordShowAllInOneWindow, 0, 1},
      {"RecordSynchronizeToSelection", &CModulePreferences::getRecordSynchronizeToSelection, 0, 1},
      {"CategorySynchronizeToSelection", &CModulePreferences::getCategorySynchronizeToSelection, 0, 1},
      {"CategoryInfoWindowAlwaysOnTop", &CModulePreferences::getCategoryInfoWindowAlwaysOnTop, 5, 1},
      {"RecordInfoWindowAlwaysOnTop", &CModulePreferences::getRecordInfoWindowAlwaysOnTop, 5, 1},
      {"PlayFirstAudio record window", play(kDisplayRecordWindow), 1, 0},
      {"PlayFirstAudio record view", play(kDisplayRecordView), 1, 0},
      {"PlayFirstAudio category window", play(kDisplayCategoryWindow), 1, 0},
      {"PlayFirstAudio preview window", play(kDisplayPreviewWindow), 1, 0},
      {"PlayFirstAudio preview view", play(kDisplayPreviewView), 1, 0},
      {"Thumbnail small", size(&CModulePreferences::getThumbnailSize, kImageSizeSmall), 10, 64},
      {"Thumbnail medium", size(&CModulePreferences::getThumbnailSize, kImageSizeMedium), 20, 128},
      {"Thumbnail large", size(&CModulePreferences::getThumbnailSize, kImageSizeLarge), 30, 256},
      {"Preview small", size(&CModulePreferences::getPreviewSize, kImageSizeSmall), 11, 200},
      {"Preview medium", size(&CModulePreferences::getPreviewSize, kImageSizeMedium), 21, 300},
      {"Preview large", size(&CModulePreferences::getPreviewSize, kImageSizeLarge), 31, 450},
  };
  inChildProcess([&getters] {
    // Both modules are in one list. "plain" has an empty 'SDis', so its answers come from the
    // defaults although its record exists.
    ModuleStore store(modulesOf({moduleRecord("stored", storedDisplay()), moduleRecord("plain", newRec())}));
    CModulePreferences* stored = nullptr;
    CModulePreferences* plain = nullptr;
    ASSERT_EQ(1, CModulePreferences::createUserModulePreferences(nullptr, 0, CXString("stored"), &stored));
    ASSERT_EQ(1, CModulePreferences::createUserModulePreferences(nullptr, 0, CXString("plain"), &plain));
    for (const tDisplayGetter& getter : getters) {
      SCOPED_TRACE(getter.name);
      int value = -1;
      ASSERT_EQ(1, getter.get(stored, &value));
      EXPECT_EQ(getter.stored, value);
      // Set back before the second read, so that a getter which writes nothing cannot pass with
      // the value left from the first.
      value = -1;
      ASSERT_EQ(1, getter.get(plain, &value));
      EXPECT_EQ(getter.fallback, value);
    }
    EXPECT_EQ(0u, takeError());
    stored->Release();
    plain->Release();
  });
}

TEST(ModulePreferences, SizesAndAudioSettingsAtTheirEdges) {
  inChildProcess([] {
    ModuleStore store(modulesOf({moduleRecord("stored", storedDisplay())}));
    CModulePreferences* stored = nullptr;
    CModulePreferences* missing = nullptr;
    ASSERT_EQ(1, CModulePreferences::createUserModulePreferences(nullptr, 0, CXString("stored"), &stored));
    ASSERT_EQ(1, CModulePreferences::createUserModulePreferences(nullptr, 0, CXString("absent"), &missing));
    // The second object added no record: the list already existed.
    unsigned pixels = 0;
    // "absent" was created successfully although it has no record, so a result of 1 from the
    // create call does not mean that the module has settings.
    ASSERT_EQ(1, missing->getThumbnailSize(kImageSizeMedium, &pixels)) << "no record: the default";
    EXPECT_EQ(128u, pixels);
    // With the record missing, the two size getters differ: the thumbnail getter gives its
    // default, while the preview getter returns 0 and leaves the caller's 7 untouched. A caller of
    // the latter has to check the result.
    pixels = 7;
    EXPECT_EQ(0, missing->getPreviewSize(kImageSizeMedium, &pixels)) << "no record: a failure";
    EXPECT_EQ(7u, pixels);
    // The custom size has no stored number of its own, so both getters succeed with 0 pixels for
    // it, and callers must be ready for that 0.
    ASSERT_EQ(1, stored->getThumbnailSize(kImageSizeCustom, &pixels));
    EXPECT_EQ(0u, pixels);
    // A number outside the known sizes is refused, unlike the custom size.
    EXPECT_EQ(0, stored->getThumbnailSize(tImageViewSize(4), &pixels));
    pixels = 7;
    ASSERT_EQ(1, stored->getPreviewSize(kImageSizeCustom, &pixels));
    EXPECT_EQ(0u, pixels);
    // None of the size calls above recorded an error, not even the two that returned 0.
    EXPECT_EQ(0u, takeError());

    int play = -1;
    // An unknown kind still returns 1 and writes 0, so the recorded error is the sole sign that
    // the argument was wrong.
    EXPECT_EQ(1, stored->getPlayFirstAudioField(tDisplayViewKind(7), &play));
    EXPECT_EQ(0, play);
    EXPECT_EQ(kInvalidParameter, takeError());

    // Each kind has a pack of its own in the stored settings, and the marks show which one came
    // back: 1, 2 and 3 stand for 'RWSA', 'RVSA' and 'CWSA'.
    for (const auto& [kind, mark] : std::vector<std::pair<tDisplayViewKind, int>>{
             {kDisplayRecordWindow, 1}, {kDisplayRecordView, 2}, {kDisplayCategoryWindow, 3}}) {
      CInterfacePtr<IPack> settings;
      ASSERT_EQ(1, stored->getAudioFieldSettings(kind, &settings)) << kind;
      int found = 0;
      settings->getLong(kMark, &found);
      EXPECT_EQ(mark, found);
      CInterfacePtr<IPack> none;
      // Without a record there are no audio settings to return and no default, so the call fails;
      // the check for 0 further down shows that it records no error.
      EXPECT_EQ(0, missing->getAudioFieldSettings(kind, &none));
    }
    CInterfacePtr<IPack> record;
    CInterfacePtr<IPack> category;
    // These two calls take no kind. The marks show that they read the window settings: the record
    // call returns 1 and not the view's 2, the category call returns 3.
    ASSERT_EQ(1, stored->getRecordAudioSettings(&record));
    ASSERT_EQ(1, stored->getCategoryAudioSettings(&category));
    int recordMark = 0;
    int categoryMark = 0;
    record->getLong(kMark, &recordMark);
    category->getLong(kMark, &categoryMark);
    EXPECT_EQ(1, recordMark);
    EXPECT_EQ(3, categoryMark);
    EXPECT_EQ(0u, takeError());
    CInterfacePtr<IPack> preview;
    // The preview window has a switch for playing audio but no settings pack, so asking for one is
    // an invalid parameter. Here the call returns 0, unlike the switch getter with an unknown
    // kind.
    EXPECT_EQ(0, stored->getAudioFieldSettings(kDisplayPreviewWindow, &preview));
    EXPECT_EQ(kInvalidParameter, takeError());
    stored->Release();
    missing->Release();
  });
}

TEST(ModulePreferences, AUserWithoutAnEntryHasNoModulePreferences) {
  inChildProcess([] {
    StartedLibrary library;
    // An empty tree has neither an entry for the user nor "/SSET", so the first two calls have no
    // parent to add a record to. The third gets a null parent directly.
    library.localOptions.tree = newRec();
    CModulePreferences* preferences = nullptr;
    // The three failures are expected and their errors are not examined, so they run in a silent
    // scope.
    CuerSilentScope silent;
    EXPECT_EQ(0, CModulePreferences::createUserModulePreferences(nullptr, 0, CXString("mod"), &preferences));
    EXPECT_EQ(0, CModulePreferences::createSharedModulePreferences(nullptr, 0, CXString("mod"), &preferences));
    EXPECT_EQ(0, CModulePreferences::createModulePreferences(nullptr, 0, nullptr, CXString("mod"), &preferences));
  });
}

}  // namespace
