// The options wrapper of plug-ins over a session's preferences: one object
// for the six option interfaces, the well-known GUIDs with their sources
// and defaults, where reads and writes go, the lists the managers take, and
// the options tree as XML and as a pack. Cases with a session start the
// library, so each runs in a child process of its own.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "COptionsWrapper.h"
#include "CPreferences.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IDOMDocument.h"
#include "IDOMDocumentType.h"
#include "IDOMElement.h"
#include "support/PackObjects.h"
#include "PrefsTestSupport.h"
#include "RefPack.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "VelmoraNamespaces.h"
#include "ommMemory.h"
#include "xmlDOMUtils.h"
#include "xmlPackXML.h"
#include "xmlRead.h"

namespace {

// The result of `getInactiveAssetStoreList` when the wrapper has no asset handling set. It is kept
// apart from `kcomNotImplemented`, which the setters of the whole tree answer.
constexpr tResultCode kFailed = tResultCode(0x80000008);
// Used both as the 'UID ' of the module entry in `setPack` and as the module ID of the wrappers.
// The two must stay the same text, or a wrapper would not find the options stored for it.
constexpr char kModule[] = "{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}";

// The option GUIDs tested here differ in their first field only, so a case can name one by that
// number alone.
constexpr _GUID optionGUID(u32 first) {
  return {first, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
}
constexpr _GUID kThumbnailSource = optionGUID(0xC50D5C31);
constexpr _GUID kThumbnailSize = optionGUID(0xC50D5C30);
constexpr _GUID kHighQuality = optionGUID(0xC50D5C32);
constexpr _GUID kForceUniqueCategoryName = optionGUID(0xC50D5C3D);
constexpr _GUID kShowWarnings = optionGUID(0xC50D5C42);
// A GUID without a default of its own: it reads 0 until something is written, which makes it fit
// for the write cases.
constexpr _GUID kPlain = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};
// One of the special stores that the inactive list adds by itself. A later case names the same
// GUID as text in upper case.
constexpr _GUID kUrlStore = {0x117F9D51, 0xF36C, 0x11D3, {0x9A, 0xDC, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x86}};

// The key text of an option GUID: its braced text in lower case.
std::string keyOf(const _GUID& id) {
  std::string key = utf8Of(CXString(id));
  // The cast keeps `tolower` defined, since it must not be given a negative `char`. Lower case
  // matters because stored keys are matched as text, and the expected lists are written in lower
  // case too.
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// One entry of an 'SOpt' list, with the key text under 'OpID' and the value under 'OpVl'. A
// selector such as `[OpID]:[key]` in an options path picks it out.
CInterfacePtr<IPack> setting(const std::string& id, int value) {
  CInterfacePtr<IPack> entry = newRec();
  entry->putString("OpID"_4cc, CXString(id.c_str()));
  entry->putLong("OpVl"_4cc, value);
  return entry;
}

// A negative `active` leaves the 'APMA' flag out altogether, which is a third state beside 0 and
// 1: a store entry without the flag counts as active.
CInterfacePtr<IPack> moduleEntry(const char* id, int active) {
  CInterfacePtr<IPack> entry = newRec();
  entry->putString("UID "_4cc, CXString(id));
  if (active >= 0) entry->putLong("APMA"_4cc, active);
  return entry;
}

// The set "Thumbs": thumbnail source `source`, size index 1, line art and
// colour in high quality, the module's options holding `optionKey` = 5,
// and an asset store list of an inactive store and an active one.
CInterfacePtr<IPack> setPack(int source, const std::string& optionKey) {
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString("Thumbs"));
  set->putLong("CTFR"_4cc, source);
  // An index, not a size in pixels: 1 reads back as 128 through the wrapper.
  set->putLong("THSI"_4cc, 1);
  // The three quality flags read back as one number. All three on give 7, the default; with 'TQGS'
  // off the 2 drops out and 5 is left.
  set->putLong("TQLA"_4cc, 1);
  set->putLong("TQGS"_4cc, 0);
  set->putLong("TQCR"_4cc, 1);
  // The module options are built from the inside out: 'SOpt' list, 'SOpG' record, module entry,
  // 'MoPr' list. Each pack is complete before it goes into its parent, so the result does not
  // depend on whether the parent copies it.
  CInterfacePtr<IPack> options = newList();
  options->appendPack(setting(optionKey, 5));
  CInterfacePtr<IPack> general = newRec();
  general->putPack("SOpt"_4cc, options);
  CInterfacePtr<IPack> module = newRec();
  module->putString("UID "_4cc, CXString(kModule));
  module->putPack("SOpG"_4cc, general);
  CInterfacePtr<IPack> modules = newList();
  modules->appendPack(module);
  set->putPack("MoPr"_4cc, modules);
  CInterfacePtr<IPack> stores = newList();
  // Only this first store has the flag 0, so only it may show up among the inactive ones. The
  // second has no flag and must stay out.
  stores->appendPack(moduleEntry("{aaaaaaaa-0000-0000-0000-000000000001}", 0));
  stores->appendPack(moduleEntry("{aaaaaaaa-0000-0000-0000-000000000002}", -1));
  set->putPack("AAAS"_4cc, stores);
  return set;
}

CInterfacePtr<IPack> treeWith(IPack* set) {
  CInterfacePtr<IPack> sets = newList();
  sets->appendPack(set);
  CInterfacePtr<IPack> root = newRec();
  // The root is still an empty record here. Writing by path creates the missing 'SSET' level and
  // puts the list of sets under 'AHST', where a set is then selected by its 'SNam'.
  CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), sets);
  return root;
}

// A session over `tree` and a wrapper of the module in `setName`.
struct Wrapped : SessionWithEnvironments {
  // The base class is built first, so the session over `tree` exists before its preferences are
  // asked for. An empty `setName` gives a wrapper without a set, even when the tree holds one.
  Wrapped(IPack* tree, const char* setName) : SessionWithEnvironments(tree) {
    EXPECT_EQ(1, session->getPreferences(&preferences));
    EXPECT_EQ(1, COptionsWrapper::createOptionsWrapper(preferences, CXString(kModule), 1, CXString(setName), &options));
    // A constructor cannot use the fatal ASSERT macros, so a failed creation is only recorded
    // above. This check then keeps the null `options` from being used.
    if (options) {
      options->QueryInterface(IID_IOptions5, reinterpret_cast<void**>(&byKey));
      options->QueryInterface(IID_IOptionsInternal, reinterpret_cast<void**>(&internal));
    }
  }
  // Letting go of the last reference can save the LRU settings. All three pointers are to one
  // object, so all are dropped here, while `preferences` and the session in the base class are
  // still alive.
  ~Wrapped() {
    internal = nullptr;
    byKey = nullptr;
    options = nullptr;
  }

  // The value starts at -1, which no case expects, so a getter that reports success without
  // writing anything is noticed.
  int integer(const _GUID& id) {
    int value = -1;
    EXPECT_EQ(kcomSuccess, options->getOptionIntegerValue(id, &value));
    return value;
  }
  // Reads by key text through `IOptions5`. This is not the same as reading by GUID: the text gets
  // no built-in default and reads 0 when nothing is stored.
  int integer(const std::string& key) {
    int value = -1;
    EXPECT_EQ(kcomSuccess, byKey->getOptionIntegerValue(CXString(key.c_str()), &value));
    return value;
  }

  // Declared before the interface pointers, so it is destroyed after them.
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<IOptions> options;
  CInterfacePtr<IOptions5> byKey;
  CInterfacePtr<IOptionsInternal> internal;
};

TEST(OptionsWrapper, OneObjectAnswersAllSixInterfaces) {
  inChildProcess([] {
    Wrapped w(treeWith(setPack(0, "k")), "Thumbs");
    ASSERT_TRUE(w.options);
    CInterfacePtr<IUnknown> identity;
    ASSERT_EQ(kcomSuccess, w.options->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    // Under the COM identity rule, asking any interface of an object for `IUnknown` must give the
    // same pointer. Comparing each part's `IUnknown` with the first one shows that the interfaces
    // belong to one object and not to helpers.
    for (const _GUID* iid :
         {&IID_IOptions3, &IID_IOptions4, &IID_IOptionsWrapper, &IID_IOptions5, &IID_IOptionsInternal}) {
      CInterfacePtr<IUnknown> part;
      ASSERT_EQ(kcomSuccess, w.options->QueryInterface(*iid, reinterpret_cast<void**>(&part)));
      CInterfacePtr<IUnknown> same;
      ASSERT_EQ(kcomSuccess, part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&same)));
      EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(same));
    }
    CInterfacePtr<IOptionsWrapper> wrapper;
    ASSERT_EQ(kcomSuccess, w.options->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper)));
    CXString text;
    unsigned type = 9;
    EXPECT_EQ(kcomSuccess, wrapper->getModuleID(&text));
    EXPECT_EQ(kModule, utf8Of(text));
    EXPECT_EQ(kcomSuccess, wrapper->getModuleType(&type));
    EXPECT_EQ(1u, type);
    EXPECT_EQ(kcomSuccess, wrapper->getAssetHandlingSet(&text));
    EXPECT_EQ("Thumbs", utf8Of(text));
    CInterfacePtr<CPreferences> preferences;
    EXPECT_EQ(kcomSuccess, wrapper->getPreferences(&preferences));
    EXPECT_EQ(static_cast<CPreferences*>(w.preferences), static_cast<CPreferences*>(preferences));

    // A child wrapper takes the parent's preferences and set.
    CInterfacePtr<IOptions> child;
    // This overload takes a parent wrapper instead of preferences and has no parameter for the
    // set, so "Thumbs" below can only have come from the parent.
    ASSERT_EQ(1, COptionsWrapper::createOptionsWrapper(w.options, CXString("child"), 1, &child));
    CInterfacePtr<IOptionsWrapper> childWrapper;
    ASSERT_EQ(kcomSuccess, child->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&childWrapper)));
    EXPECT_EQ(kcomSuccess, childWrapper->getAssetHandlingSet(&text));
    EXPECT_EQ("Thumbs", utf8Of(text));
    // The casts pick the overload, as a bare `nullptr` would fit both. Either kind of null source
    // makes the creation answer 0.
    EXPECT_EQ(0, COptionsWrapper::createOptionsWrapper(static_cast<IOptions*>(nullptr), CXString("x"), 1, &child));
    EXPECT_EQ(0, COptionsWrapper::createOptionsWrapper(static_cast<CPreferences*>(nullptr), CXString("x"), 1,
                                                       CXString(), &child));
  });
}

TEST(OptionsWrapper, WellKnownOptionsComeFromTheSetWithTheirMappings) {
  // Pairs of the stored 'CTFR' and the thumbnail source read through the GUID. The numbers are
  // mapped, not passed on: 0 becomes 1 and 2 becomes 0, while 1 and the unlisted 7 both give 2.
  const struct {
    int source;
    int thumbnailSource;
  } cases[] = {{0, 1}, {2, 0}, {1, 2}, {7, 2}};
  for (const auto& c : cases) {
    inChildProcess([c] {
      Wrapped w(treeWith(setPack(c.source, "k")), "Thumbs");
      EXPECT_EQ(c.thumbnailSource, w.integer(kThumbnailSource)) << c.source;
      EXPECT_EQ(128, w.integer(kThumbnailSize));
      EXPECT_EQ(5, w.integer(kHighQuality)) << "line art and colour";
      EXPECT_EQ(1, w.integer(optionGUID(0xC50D5C43))) << "'CUnF' missing reads 1";
      EXPECT_EQ(1, w.integer(optionGUID(0xC50D5C33))) << "no 'CWCT': the default";
    });
  }
}

TEST(OptionsWrapper, WithoutASetTheDefaultsStandAndKeyTextsReadZero) {
  inChildProcess([] {
    // The tree does hold "Thumbs", with size index 1. Only the empty set name keeps it out of
    // play, which is why the size below is the default 256 and not 128.
    Wrapped w(treeWith(setPack(0, "k")), "");
    const struct {
      _GUID id;
      int value;
    } cases[] = {
        {kThumbnailSource, 2},
        {kThumbnailSize, 256},
        {kHighQuality, 7},
        {optionGUID(0xC50D5C47), 1},
        {optionGUID(0xC50D5C3F), 0x1C},
        {optionGUID(0xC50D5C46), 64},
        {optionGUID(0xC50D5C45), 128},
        {optionGUID(0xC50D5C44), 256},
        {kShowWarnings, 1},
        {kForceUniqueCategoryName, 0},
        {kPlain, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, w.integer(c.id)) << keyOf(c.id);
    // The search flags come from the application preferences, which give
    // their own default; the wrapper's stands only when they cannot be read.
    EXPECT_EQ(20, COptionsWrapper::getDefaultValue(optionGUID(0xC50D5C3F)));
    EXPECT_EQ(256, COptionsWrapper::getDefaultValue(kThumbnailSize));
    EXPECT_EQ(0, COptionsWrapper::getDefaultValue(kPlain));
    EXPECT_EQ(0, w.integer(keyOf(kThumbnailSize))) << "the key text has no default";
  });
}

TEST(OptionsWrapper, StoredKeysOverrideDefaultsButNeverForceUniqueCategoryName) {
  inChildProcess([] {
    // The set's module options hold 5 under the key text of this GUID, whose default is 1, so a
    // read of 5 proves that the stored value goes first.
    Wrapped w(treeWith(setPack(0, keyOf(kShowWarnings))), "Thumbs");
    EXPECT_EQ(5, w.integer(kShowWarnings));
    // Written and read back by key text the 4 is there, so the write did take place. The read by
    // GUID still answers 0, because for this one option it does not look at stored values.
    ASSERT_EQ(kcomSuccess, w.byKey->setOptionIntegerValue(CXString(keyOf(kForceUniqueCategoryName).c_str()), 4));
    EXPECT_EQ(4, w.integer(keyOf(kForceUniqueCategoryName)));
    EXPECT_EQ(0, w.integer(kForceUniqueCategoryName));
  });
}

TEST(OptionsWrapper, WritesGoToTheLRUSettingsAndTheSetsOptionsStillWin) {
  inChildProcess([] {
    Wrapped w(treeWith(setPack(0, "shared")), "Thumbs");
    // "shared" already stands at 5 in the set's module options. The write of 8 succeeds but goes
    // to the LRU settings, which are looked at later, so the read below still gives 5.
    ASSERT_EQ(kcomSuccess, w.byKey->setOptionIntegerValue(CXString("shared"), 8));
    ASSERT_EQ(kcomSuccess, w.options->setOptionIntegerValue(kPlain, 3));
    EXPECT_EQ(5, w.integer(std::string("shared"))) << "the module options win";
    EXPECT_EQ(3, w.integer(keyOf(kPlain))) << "a GUID and its key text are one option";
    int changed = 0;
    CInterfacePtr<IOptions4> state;
    ASSERT_EQ(kcomSuccess, w.options->QueryInterface(IID_IOptions4, reinterpret_cast<void**>(&state)));
    EXPECT_EQ(kcomSuccess, state->getChangedState(&changed));
    EXPECT_EQ(1, changed);
    // Counted before the wrapper goes, so that saves made earlier do not matter and the release
    // must add exactly one.
    const size_t before = std::count(w.server.options.events.begin(), w.server.options.events.end(), "save LRUs");
    // Four pointers hold the same object: `state`, `byKey`, `internal` and `options`. With any of
    // them left the wrapper would live on and the save would not come before the count.
    state = nullptr;
    w.byKey = nullptr;
    w.internal = nullptr;
    w.options = nullptr;
    EXPECT_EQ(before + 1,
              size_t(std::count(w.server.options.events.begin(), w.server.options.events.end(), "save LRUs")))
        << "saved when the wrapper goes";
    ASSERT_TRUE(w.server.options.savedLRUs);
  });
}

// The plug-ins of several cataloging threads read one wrapper, and their
// first reads, which take the settings, may come at once.
TEST(OptionsWrapper, ThreadsReadingAFreshWrapperAtOnceEachFindTheOptions) {
  inChildProcess([] {
    Wrapped w(treeWith(setPack(0, "k")), "Thumbs");
    constexpr int kReaders = 6;
    // Only the first reads of a wrapper take the settings, so one wrapper gives one chance for the
    // threads to meet. Each round makes a new one to try again.
    for (int round = 0; round < 40; ++round) {
      CInterfacePtr<IOptions> options;
      ASSERT_EQ(1, COptionsWrapper::createOptionsWrapper(w.preferences, CXString(kModule), 1, CXString("Thumbs"),
                                                         &options));
      CInterfacePtr<IOptions5> byKey;
      ASSERT_EQ(kcomSuccess, options->QueryInterface(IID_IOptions5, reinterpret_cast<void**>(&byKey)));
      std::atomic<int> waiting{kReaders};
      std::atomic<int> wrong{0};
      std::vector<std::thread> readers;
      for (int reader = 0; reader < kReaders; ++reader) {
        readers.emplace_back([&, reader] {
          // A starting gate: each thread lowers `waiting` once and yields until it reaches 0, so
          // the six reads begin close together instead of in the order the threads were started.
          for (--waiting; waiting > 0;) std::this_thread::yield();
          int has = -1, value = -1;
          // Odd readers ask for a key that is not stored and even ones read "k", which is 5. Both
          // the finding and the not finding are thus tried during the first load.
          const bool read = reader % 2 ? byKey->optionHasValue(CXString("absent"), &has) == kcomSuccess && has == 0
                                       : byKey->getOptionIntegerValue(CXString("k"), &value) == kcomSuccess &&
                                             value == 5;
          if (!read) ++wrong;
        });
      }
      // The threads use the locals of this round by reference, so they must end before `wrong` is
      // read and before the pointers go out of scope.
      for (std::thread& reader : readers) reader.join();
      EXPECT_EQ(0, wrong.load()) << round;
    }
  });
}

TEST(OptionsWrapper, WithATemporaryTreeWritesLandInTheSetsModuleOptions) {
  inChildProcess([] {
    CInterfacePtr<IPack> set = setPack(0, "k");
    // The session's own tree has no set named "Thumbs", so whatever the later wrapper finds under
    // that name comes from the temporary tree.
    Wrapped w(treeWith(newRec()), "");
    // Temporary trees are made of change-tracking packs, as the session's
    // own users make them.
    CInterfacePtr<IPack> temporary;
    ASSERT_EQ(1, CRefPack::createFromPack(treeWith(set), &temporary));
    ASSERT_EQ(1, w.session->setTempOptionsPack(temporary));
    CInterfacePtr<IOptions> options;
    // Created after the temporary tree is in place. Unlike the wrapper in `w`, it names a set, and
    // its writes go into that set instead of the LRU settings.
    ASSERT_EQ(1,
              COptionsWrapper::createOptionsWrapper(w.preferences, CXString(kModule), 1, CXString("Thumbs"), &options));
    ASSERT_EQ(kcomSuccess, options->setOptionIntegerValue(kPlain, 12));
    CInterfacePtr<IPack> stored;
    // Follows the levels `setPack` built, down to the entry for `kPlain`, which was not there
    // before the write. The braces, hyphens and hex digits of the GUID texts need no escaping in a
    // path.
    ASSERT_EQ(1, w.session->getOptionsPack(CXString(("/SSET/AHST/[SNam]:[Thumbs]/MoPr/[UID ]:[" + std::string(kModule) +
                                                     "]/SOpG/SOpt/[OpID]:[" + keyOf(kPlain) + "]")
                                                        .c_str()),
                                           &stored));
    int value = 0;
    EXPECT_EQ(kcomSuccess, stored->getLong("OpVl"_4cc, &value));
    EXPECT_EQ(12, value);
    int read = 0;
    EXPECT_EQ(kcomSuccess, options->getOptionIntegerValue(kPlain, &read));
    EXPECT_EQ(12, read);
    // The wrapper is let go before the session drops the temporary tree it was writing to.
    options = nullptr;
    EXPECT_EQ(1, w.session->resetTempOptionsPack());
  });
}

std::vector<std::string> guidsOf(IPack* list) {
  std::vector<std::string> texts;
  unsigned count = 0;
  list->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    // Set anew for each item, so an item that cannot be read appears as the null GUID in the
    // comparison and not as a repeat of the one before.
    _GUID id = NULL_GUID;
    unsigned type = 0;
    // Goes in as the room available in `id`. It is passed by pointer, so it starts from the full
    // size for every item.
    unsigned size = sizeof id;
    list->getIndPtr(i, &type, reinterpret_cast<unsigned char*>(&id), &size);
    texts.push_back(keyOf(id));
  }
  return texts;
}

TEST(OptionsWrapper, TheInactiveListEndsWithTheSpecialStoresTheSetDoesNotName) {
  inChildProcess([] {
    Wrapped w(treeWith(setPack(0, "k")), "Thumbs");
    CInterfacePtr<IPack> list;
    ASSERT_EQ(kcomSuccess, w.internal->getInactiveAssetStoreList(&list));
    // The order counts: first the set's own store flagged 0, then the five special stores. The
    // set's second store, without a flag, is absent.
    EXPECT_EQ(
        (std::vector<std::string>{"{aaaaaaaa-0000-0000-0000-000000000001}", keyOf(kUrlStore),
                                  "{3baa1935-c9c6-11d4-83e5-0080ad78309d}", "{84645ccc-4f85-457f-a4ac-072f60a931f9}",
                                  "{76a5f1a0-1d53-4dee-8fdc-2c1e5bf0ca69}", "{f9d2dac5-fe45-425e-b243-519b43850367}"}),
        guidsOf(list));
    int add = -1;
    EXPECT_EQ(kcomSuccess, w.internal->getAddNewFormatsAutomatically(&add));
    EXPECT_EQ(1, add);
    // Both getters have the same signature, so one loop can call them through member pointers. The
    // explicit `operator->()` yields the raw pointer that `->*` needs.
    for (auto get : {&IOptionsInternal::getFileFormatList, &IOptionsInternal::getFilterList}) {
      CInterfacePtr<IPack> empty;
      ASSERT_EQ(kcomSuccess, (w.internal.operator->()->*get)(&empty));
      unsigned count = 9;
      empty->countItems(&count);
      EXPECT_EQ(0u, count) << "the set has none";
    }
  });
  inChildProcess([] {
    CInterfacePtr<IPack> set = setPack(0, "k");
    CInterfacePtr<IPack> stores = newList();
    // The URL store again, now named by the set as active and in upper case. It must be recognised
    // as the same GUID and left out of the added ones: 5 special stores less 1 gives 4.
    stores->appendPack(moduleEntry("{117F9D51-F36C-11D3-9ADC-0080AD783086}", 1));
    // Takes the place of the list `setPack` stored under the same key, so the store flagged 0
    // there no longer adds to the count.
    set->putPack("AAAS"_4cc, stores);
    Wrapped w(treeWith(set), "Thumbs");
    CInterfacePtr<IPack> list;
    ASSERT_EQ(kcomSuccess, w.internal->getInactiveAssetStoreList(&list));
    EXPECT_EQ(4u, guidsOf(list).size()) << "a named store is inactive only by its flag";
  });
  inChildProcess([] {
    Wrapped w(treeWith(setPack(0, "k")), "");
    CInterfacePtr<IPack> list;
    EXPECT_EQ(kFailed, w.internal->getInactiveAssetStoreList(&list)) << "no set";
    EXPECT_FALSE(list);
  });
}

TEST(OptionsWrapper, AServerProcessHasNoInactiveStoresAndAddsNewFormats) {
  inChildProcess([] {
    // The parts are set up by hand here because the product has to become a server after the
    // session starts and before the wrapper is created, and `Wrapped` does both in one go.
    SessionWithEnvironments bound(treeWith(setPack(0, "k")));
    setProduct("VelmoraServerTest", true);
    CInterfacePtr<CPreferences> preferences;
    ASSERT_EQ(1, bound.session->getPreferences(&preferences));
    CInterfacePtr<IOptions> options;
    ASSERT_EQ(1,
              COptionsWrapper::createOptionsWrapper(preferences, CXString(kModule), 1, CXString("Thumbs"), &options));
    CInterfacePtr<IOptionsInternal> internal;
    ASSERT_EQ(kcomSuccess, options->QueryInterface(IID_IOptionsInternal, reinterpret_cast<void**>(&internal)));
    CInterfacePtr<IPack> list;
    // Success with an empty list, unlike the failure without a set. The set does hold a store
    // flagged 0, so the emptiness comes from the process being a server.
    ASSERT_EQ(kcomSuccess, internal->getInactiveAssetStoreList(&list));
    EXPECT_TRUE(guidsOf(list).empty());
    int add = 0;
    EXPECT_EQ(kcomSuccess, internal->getAddNewFormatsAutomatically(&add));
    EXPECT_EQ(1, add);
    const auto saves = [&] {
      return std::count(bound.server.options.events.begin(), bound.server.options.events.end(), "save LRUs");
    };
    const auto before = saves();
    ASSERT_EQ(kcomSuccess, options->setOptionIntegerValue(kPlain, 2));
    // Checked while the wrapper is still held, so the extra save comes from the write itself and
    // not from the release.
    EXPECT_EQ(before + 1, saves()) << "saved at once";
  });
}

TEST(OptionsWrapper, TheOptionsTreeAsXMLReadsBackToThePack) {
  inChildProcess([] {
    Wrapped w(treeWith(setPack(0, "k")), "Thumbs");
    CInterfacePtr<IOptions3> whole;
    ASSERT_EQ(kcomSuccess, w.options->QueryInterface(IID_IOptions3, reinterpret_cast<void**>(&whole)));
    EXPECT_EQ(kcomNotImplemented, whole->setFromXMLString(CXString("<x/>")));
    EXPECT_EQ(kcomNotImplemented, whole->setFromPack(newRec()));

    CXString withMark;
    CXString xml;
    // The last argument decides on the byte order mark: 0 puts U+FEFF in front, 1 leaves it out,
    // so that text starts directly with the XML declaration.
    ASSERT_EQ(kcomSuccess, whole->getAsXMLString(&withMark, 0));
    ASSERT_EQ(kcomSuccess, whole->getAsXMLString(&xml, 1));
    EXPECT_EQ(0xFEFF, withMark.charAt(0));
    const std::string text = utf8Of(xml);
    EXPECT_EQ(0u, text.rfind("<?xml", 0)) << text.substr(0, 40);

    // The text as it is handed out: UTF-16 with its byte order mark.
    u32 units = 0;
    const unsigned short* const utf16 = withMark.getUCharPtrReadOnly(&units);
    CInterfacePtr<IDOMDocument> document;
    // The string gives its length in UTF-16 units while the parser takes bytes, hence the
    // multiplication. Passing `units` alone would hand over half the text.
    ASSERT_EQ(1, xmlBufferToDocument(utf16, u32(units * sizeof *utf16), &document));
    CInterfacePtr<IDOMDocumentType> type;
    CXString name;
    ASSERT_EQ(kcomSuccess, document->getDocType(&type));
    ASSERT_TRUE(type);
    EXPECT_EQ(kcomSuccess, type->getName(&name));
    EXPECT_EQ("APP_OPTIONS", utf8Of(name));
    CInterfacePtr<IDOMElement> root;
    ASSERT_EQ(kcomSuccess, document->getDocumentElement(&root));
    EXPECT_EQ(kcomSuccess, root->getNamespaceURI(&name));
    EXPECT_EQ(kAppOptionsNamespace, utf8Of(name));
    CInterfacePtr<IDOMElement> packElement;
    // The document element is only a wrapping; the pack itself is its first child element.
    ASSERT_EQ(1, xmlGetFirstElement(root, &packElement));
    unsigned char** read = nullptr;
    ASSERT_EQ(1, xmlNodeToPack(packElement, &read));

    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, whole->getAsPack(&pack));
    unsigned char** bytes = nullptr;
    ASSERT_EQ(kcomSuccess, pack->copyToPackHdl(&bytes));
    // The sizes are compared first, and fatally, so that `memcmp` does not run past the end of a
    // shorter block.
    ASSERT_EQ(ommGetHdlSize(bytes), ommGetHdlSize(read));
    EXPECT_EQ(0, std::memcmp(*bytes, *read, ommGetHdlSize(bytes)));
    // Both blocks are handles, pointers to the pointer to the bytes, and they belong to the test,
    // which has to dispose of them.
    ommDisposeHdl(bytes);
    ommDisposeHdl(read);
  });
}

// Live wrappers keep the class library loaded, as its other components do.
TEST(OptionsWrapper, WrappersCountInTheLibrarysLiveObjects) {
  // `RTLD_NOLOAD` gives a handle only if the library is already in the process, so the question
  // goes to the copy this test uses. It still takes a reference, which `dlclose` gives back at the
  // end.
  void* const library = dlopen(VELMORA_CLASSES_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(nullptr, library);
  auto* const canUnloadNow = reinterpret_cast<tResultCode (*)()>(dlsym(library, "DllCanUnloadNow"));
  ASSERT_NE(nullptr, canUnloadNow);
  // The answer at rest is the yardstick, whatever it is, so objects that are already alive do not
  // upset the comparison.
  const tResultCode idle = canUnloadNow();
  // Preferences without a session are enough for creating a wrapper, so this case needs no child
  // process.
  CPreferences* const unbound = new CPreferences;
  IOptions* options = nullptr;
  ASSERT_EQ(1, COptionsWrapper::createOptionsWrapper(unbound, CXString(kModule), 1, CXString(), &options));
  EXPECT_NE(idle, canUnloadNow());
  options->Release();
  // `unbound` is still alive here and the answer is back at rest, so the change seen above was due
  // to the wrapper alone.
  EXPECT_EQ(idle, canUnloadNow());
  unbound->Release();
  dlclose(library);
}

}  // namespace
