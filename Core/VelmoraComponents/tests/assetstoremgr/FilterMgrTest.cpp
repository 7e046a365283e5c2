// The filter side of the asset-store manager: the format list built from
// the test filters (FilterMgrTestFilters.h) and a set's saved list, its
// entries, and reading, writing and previews through the filters, with the
// component made by the class library for a set.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AssetAccessStub.h"
#include "AssetLeadingBytes.h"
#include "AssetStoreTestPlugIns.h"
#include "FilterMgrTestFilters.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "IMultiTypeAsset.h"
#include "IRemoteAssetAccess.h"
#include "InformationTarget.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "assetstoremgr/MultiTypeAsset.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The error expected beside kcomFailure when no filter in the list served a read, a write or a
// preview. It has the type of a result code, so the tests cast it to unsigned to compare it with
// takeError.
constexpr tResultCode kNoFilterError = 89;

// Sessions of these tests load the module of test filters. A test that needs a further module adds
// it to m_filterModules before it calls withSession.
class FilterMgr : public AssetStoreMgrTest {
 protected:
  FilterMgr() { m_filterModules = {FILTER_MGR_TEST_FILTERS_MODULE}; }
};

// Asks the manager for its filter interface. A null manager or a refused query gives an empty
// pointer, which most callers check with ASSERT_TRUE before they go on.
CInterfacePtr<IFilterMgr> filterMgrOf(IAssetStoreMgr* manager) {
  CInterfacePtr<IFilterMgr> filters;
  if (manager) manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters));
  return filters;
}

// Takes over a string that a getter returned: the text is copied out before the units are
// disposed, so the pointer must not be used afterwards except as the target of a new call. A null
// string reads as "(null)", which keeps it apart from an empty one.
std::string taken(unsigned short* units) {
  const std::string text = units ? utf8Of(CXString(units)) : std::string("(null)");
  uStringDispose(units);
  return text;
}

// One entry as the tests compare it: filter, extension, type, active,
// active flag and availability.
struct tEntryState {
  _GUID filter;
  std::string extension;
  std::string macType;
  int active;
  // The stored flag by itself, while active also depends on availability. A saved format that its
  // filter no longer declares shows active 0, activeOnly 1 and available 0.
  int activeOnly;
  int available;
  // The default compares all six members, so one comparison of two vectors checks the order of the
  // entries as well as their contents.
  bool operator==(const tEntryState&) const = default;
};

// GoogleTest finds this operator through the namespace of tEntryState, so the two must stay
// together. Without it a failed comparison would print the bytes of the structure.
std::ostream& operator<<(std::ostream& out, const tEntryState& state) {
  return out << utf8Of(CXString(state.filter)) << " " << state.extension << "/" << state.macType << " active "
             << state.active << "/" << state.activeOnly << " available " << state.available;
}

// Collects the state from two interfaces, since the stored flag and the availability are answered
// by IFormatEntry2 only. An extension or type that cannot be read stays empty and shows up in the
// comparison, while a failure of the other getters is reported here.
tEntryState formatStateOf(IFormatEntry* entry) {
  tEntryState state{};
  CInterfacePtr<IFormatEntry2> entry2;
  EXPECT_EQ(kcomSuccess, entry->QueryInterface(IID_IFormatEntry2, reinterpret_cast<void**>(&entry2)));
  unsigned short* text = nullptr;
  EXPECT_EQ(kcomSuccess, entry->getFilterClassID(&state.filter));
  if (!comFailed(entry->getDefaultExtension(&text))) state.extension = taken(text);
  if (!comFailed(entry->getDefaultMacType(&text))) state.macType = taken(text);
  EXPECT_EQ(kcomSuccess, entry->getActive(&state.active));
  EXPECT_EQ(kcomSuccess, entry2->getActiveOnly(&state.activeOnly));
  EXPECT_EQ(kcomSuccess, entry2->getAvailable(&state.available));
  return state;
}

// Reads the count once and then each entry by index. As long as every entry can be fetched,
// position i in the result is index i in the manager, and several tests use it that way. An entry
// that is missing is reported and left out.
std::vector<tEntryState> formatEntriesOf(IFilterMgr* filters) {
  std::vector<tEntryState> states;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, filters->countFormatEntries(&count));
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IFormatEntry> entry;
    EXPECT_EQ(kcomSuccess, filters->getIndFormatEntry(i, &entry));
    if (entry) states.push_back(formatStateOf(entry));
  }
  return states;
}

// The order in which the manager holds its modules. The tests do not presume one but build their
// expected lists from this answer. A module whose identifier cannot be read stands as NULL_GUID.
std::vector<_GUID> moduleOrder(IFilterMgr* filters) {
  std::vector<_GUID> order;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, filters->countModules(&count));
  for (unsigned i = 0; i < count; ++i) {
    _GUID id = NULL_GUID;
    EXPECT_EQ(kcomSuccess, filters->getIndModuleClassID(i, &id));
    order.push_back(id);
  }
  return order;
}

// The formats each test filter declares, in table order, with whether
// they have a priority.
struct tDeclared {
  const char* extension;
  const char* macType;
  bool priority;
};
// Both Magic filters declare the same two formats, so a list holds them twice, told apart by the
// filter. Any other identifier gives no formats and so adds nothing to an expected list.
std::vector<tDeclared> declaredBy(const _GUID& filter) {
  if (filter == kMagicFilter || filter == kMagicTooFilter) return {{"mgc", "MAGC", false}, {"mgp", "MAGP", true}};
  if (filter == kRefusingFilter) return {{"ref", "REFU", false}};
  if (filter == kThrowingFilter) return {{"thr", "THRW", false}};
  return {};
}

// An in-memory asset whose data is `bytes`, through the manager.
CInterfacePtr<IAssetAccess> assetOf(IAssetStoreMgr* manager, const std::string& bytes) {
  CInterfacePtr<IDataStream> data;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&data));
  EXPECT_EQ(kcomSuccess, data->write(bytes.data(), bytes.size()));
  // Writing leaves the position behind the last byte, so the stream is set back to its start
  // before the manager takes the data from it.
  EXPECT_EQ(kcomSuccess, data->setPos(0));
  CInterfacePtr<IAssetAccess> asset;
  EXPECT_EQ(kcomSuccess, manager->createTempAssetAccessFromData(nullptr, data, nullptr, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, &asset));
  return asset;
}

// Builds the text that InformationTarget is expected to record for a value: the identifier of the
// source, an equals sign and the value itself.
std::string valueOf(const _GUID& source, const char* text) { return utf8Of(CXString(source)) + "=" + text; }

}  // namespace

TEST_F(FilterMgr, WithoutASavedListEveryDeclaredFormatIsListedWithPriorityFormatsAtTheFront) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(s.manager("Photos"));
    ASSERT_TRUE(filters);
    std::vector<tEntryState> expected;
    for (const _GUID& filter : moduleOrder(filters)) {
      for (const tDeclared& format : declaredBy(filter)) {
        const tEntryState state{filter, format.extension, format.macType, 1, 1, 1};
        // A priority format goes before everything listed so far, so later filters end up in front
        // of earlier ones. With the modules in the order Magic, Magic Too, Refusing, Throwing the
        // list becomes Too mgp, Magic mgp, Magic mgc, Too mgc, ref, thr.
        if (format.priority)
          expected.insert(expected.begin(), state);
        else
          expected.push_back(state);
      }
    }
    // Two formats from each Magic filter and one each from the refusing and the throwing filter.
    // The fixed count keeps the comparison below from passing with two empty lists.
    EXPECT_EQ(6u, expected.size());
    EXPECT_EQ(expected, formatEntriesOf(filters));

    IPlugInModule* module = nullptr;
    // The module that could not be loaded is not to be had by its identifier. The call fails with
    // error 85, and takeError clears that before the next checks.
    EXPECT_EQ(kcomFailure, filters->getFilterModuleByClassID(kFailingModule, &module));
    EXPECT_EQ(85u, takeError());
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, filters->getFilterName(kRefusingFilter, 0, &name));
    EXPECT_EQ("Refusing", taken(name));
    // Moving and removing entries are answered as not implemented, and saving succeeds. The second
    // comparison of the list shows that none of the three calls changed it.
    EXPECT_EQ(kcomNotImplemented, filters->moveFormatEntry(0, 1));
    CInterfacePtr<IFilterMgr3> filters3;
    ASSERT_EQ(kcomSuccess, filters->QueryInterface(IID_IFilterMgr3, reinterpret_cast<void**>(&filters3)));
    EXPECT_EQ(kcomNotImplemented, filters3->removeFormatEntry(0));
    EXPECT_EQ(kcomSuccess, filters->saveFormatList());
    EXPECT_EQ(expected, formatEntriesOf(filters));
  });
}

TEST_F(FilterMgr, WithoutNewFormatsAndASavedListNothingIsListedAndNoFileIsRead) {
  // The sixth value, 0, keeps new formats out of the list. Where it is left as {}, as in the test
  // above, the declared formats are added.
  withSession({{"Photos", {}, {}, {}, {}, 0, 0}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
    ASSERT_TRUE(filters);
    EXPECT_TRUE(formatEntriesOf(filters).empty());
    InformationTarget info(InformationTarget::kSourceWithGetter, true);
    // The data is of a kind that the Magic filters recognise, and they are loaded. The read still
    // fails, because only filters with an entry in the list are tried.
    EXPECT_EQ(kcomFailure, filters->readAssetInformation(assetOf(manager, "MAGC data"), &info));
    EXPECT_EQ(unsigned(kNoFilterError), takeError());
  });
}

TEST_F(FilterMgr, SavedRecordsKeepTheirOrderAndFlagsOneEntryPerKey) {
  // This filter cannot be loaded, so its saved record stands for a filter that is no longer
  // installed.
  const _GUID uninstalled = kFailingModule;
  // Five records give three entries. The one of the missing filter is dropped. "Magic saved" and
  // "Magic again" have the same key, since filter, extension and type are compared trimmed and
  // without regard to case, so the first stays with its flag 1 and the second is ignored.
  const std::vector<tSavedFormat> saved = {
      {kRefusingFilter, "Refused", "ref", "REFU", 0},
      {uninstalled, "Gone", "gon", "GONE", 1},
      // Case and surrounding white space make no other key.
      {kMagicFilter, "Magic saved", " MGC\t", "magc\r\n", 1},
      {kMagicFilter, "Magic again", "mgc", "MAGC", 0},
      {kMagicFilter, "Old magic", "old", "OLDM", 1},
  };
  withSession({{"Photos", {}, {}, {}, saved, 0}}, false, [](tSession& s) {
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(s.manager("Photos"));
    ASSERT_TRUE(filters);
    const std::vector<tEntryState> expected = {
        {kRefusingFilter, "ref", "REFU", 0, 0, 1},
        // The filter's own extension and type once it is found again.
        {kMagicFilter, "mgc", "MAGC", 1, 1, 1},
        // No longer declared: the saved texts, unavailable and inactive.
        {kMagicFilter, "old", "OLDM", 0, 1, 0},
    };
    EXPECT_EQ(expected, formatEntriesOf(filters));

    CInterfacePtr<IFormatEntry> old;
    // Index 2 is the saved format that Magic no longer declares. Its display name can only come
    // from the saved record, whereas the name of the filter comes from the filter.
    ASSERT_EQ(kcomSuccess, filters->getIndFormatEntry(2, &old));
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, old->getUIName(7, &name));
    EXPECT_EQ("Old magic", taken(name));
    EXPECT_EQ(kcomSuccess, old->getFilterName(7, &name));
    EXPECT_EQ("Magic", taken(name)) << "a filter that is loaded names itself";
    // With no declared format behind the entry there is no signature to give. Nothing is taken
    // from name here, because the call failed.
    EXPECT_EQ(kcomFailure, old->getDefaultMacSignature(&name));
    EXPECT_EQ(85u, takeError());
    // Switching on an unavailable entry returns success but leaves error 6, and its state stays as
    // it was. Switching it off is accepted without an error and changes the stored flag from 1 to
    // 0.
    EXPECT_EQ(kcomSuccess, old->setActive(1));
    EXPECT_EQ(6u, takeError());
    // The parentheses round the braces are needed: the preprocessor would otherwise split the
    // initialiser at its commas into further macro arguments.
    EXPECT_EQ((tEntryState{kMagicFilter, "old", "OLDM", 0, 1, 0}), formatStateOf(old));
    EXPECT_EQ(kcomSuccess, old->setActive(0));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ((tEntryState{kMagicFilter, "old", "OLDM", 0, 0, 0}), formatStateOf(old));
  });
}

TEST_F(FilterMgr, AnEntryAsksItsFilterForALocalisedNameOnceAndForItsIdentifier) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(s.manager("Photos"));
    ASSERT_TRUE(filters);
    const std::vector<tEntryState> entries = formatEntriesOf(filters);
    for (unsigned i = 0; i < entries.size(); ++i) {
      // Only the mgc entry of the first Magic filter is looked at. Its index in the copied list is
      // also its index in the manager.
      if (!(entries[i].filter == kMagicFilter) || entries[i].extension != "mgc") continue;
      CInterfacePtr<IFormatEntry> entry;
      ASSERT_EQ(kcomSuccess, filters->getIndFormatEntry(i, &entry));
      unsigned short* name = nullptr;
      ASSERT_EQ(kcomSuccess, entry->getUIName(0, &name));
      const std::string neutral = taken(name);
      // The number after the # is left open, since the checks do not depend on how often the
      // filter was asked before. The second call has to return the very same text, number
      // included.
      EXPECT_EQ(0u, neutral.find("Magic mgc L0 #")) << neutral;
      ASSERT_EQ(kcomSuccess, entry->getUIName(0, &name));
      EXPECT_EQ(neutral, taken(name)) << "language 0 never asks the filter";
      // Both rounds must answer with #1: the first asks the filter for language 7, and the second
      // gets the name that the entry has kept.
      for (int twice = 0; twice < 2; ++twice) {
        ASSERT_EQ(kcomSuccess, entry->getUIName(7, &name));
        EXPECT_EQ("Magic mgc L7 #1", taken(name));
      }
      CInterfacePtr<IFormatEntry2> entry2;
      ASSERT_EQ(kcomSuccess, entry->QueryInterface(IID_IFormatEntry2, reinterpret_cast<void**>(&entry2)));
      CXString identifier;
      EXPECT_EQ(kcomSuccess, entry2->getIdentifier(&identifier));
      EXPECT_EQ("image/x-magic", utf8Of(identifier));
      CInterfacePtr<IPlugInModule> filter;
      EXPECT_EQ(kcomSuccess, entry->getFilter(&filter));
      EXPECT_TRUE(filter);
    }
  });
}

TEST_F(FilterMgr, ReadingGivesEveryRecognisingFilterItsTurnThenTheGenericFilter) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
    ASSERT_TRUE(filters);
    // Both Magic filters in the order of their first entry in the list.
    std::vector<std::string> magicValues;
    // One value is expected for each list entry, not for each filter. With its two formats a Magic
    // filter is called twice, which makes four values, in the order of the list.
    for (const tEntryState& entry : formatEntriesOf(filters)) {
      const std::string value = valueOf(entry.filter, entry.filter == kMagicFilter ? "Magic" : "Magic Too");
      if ((entry.filter == kMagicFilter || entry.filter == kMagicTooFilter)) magicValues.push_back(value);
    }
    ASSERT_EQ(4u, magicValues.size()) << "two formats each, both given the file";

    const _GUID callerSource = {0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}};
    InformationTarget info(InformationTarget::kSourceWithGetter, true);
    // The target starts with a source set by its caller. The filters set their own while they
    // write, so the check of current() shows that the manager put the caller's back.
    info.preset(callerSource);
    EXPECT_EQ(kcomSuccess, filters->readAssetInformation(assetOf(manager, "MAGC data"), &info));
    std::vector<std::string> expected = magicValues;
    expected.push_back(valueOf(CLSID_ConfigurableImport, "generic"));
    EXPECT_EQ(expected, info.values) << "the throwing filter does not end the walk";
    EXPECT_EQ(callerSource, info.current());

    CInterfacePtr<IFilterMgr3> filters3;
    ASSERT_EQ(kcomSuccess, filters->QueryInterface(IID_IFilterMgr3, reinterpret_cast<void**>(&filters3)));
    // The reading call of IFilterMgr3 leaves out the generic filter, so only the four Magic values
    // arrive. This target is made without the getter for its source, and the last mark is then
    // "none".
    InformationTarget withoutGeneric(InformationTarget::kSourceOnly, true);
    EXPECT_EQ(kcomSuccess, filters3->readAssetInformation(assetOf(manager, "MAGC data"), &withoutGeneric));
    EXPECT_EQ(magicValues, withoutGeneric.values);
    EXPECT_EQ("none", withoutGeneric.marks.back());
  });
}

TEST_F(FilterMgr, AnUnrecognisedFileIsTheGenericFiltersOnlyWhenAllFormatsAreCataloged) {
  // The sets differ in their last value alone, which says whether files of all formats are
  // cataloged. The same text fails in the first set and reaches the generic filter in the second.
  withSession({{"Known", {}, {}, {}, {}, {}, 0}, {"All", {}, {}, {}, {}, {}, 1}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> known = s.manager("Known");
    InformationTarget unread(InformationTarget::kSourceWithGetter, true);
    EXPECT_EQ(kcomFailure, filterMgrOf(known)->readAssetInformation(assetOf(known, "plain text"), &unread));
    EXPECT_EQ(unsigned(kNoFilterError), takeError());
    EXPECT_TRUE(unread.values.empty());

    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("All");
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
    ASSERT_TRUE(filters);
    InformationTarget generic(InformationTarget::kSourceWithGetter, true);
    EXPECT_EQ(kcomSuccess, filters->readAssetInformation(assetOf(manager, "plain text"), &generic));
    EXPECT_EQ(0u, takeError()) << "the filters' failures leave no error";
    EXPECT_EQ(std::vector<std::string>{valueOf(CLSID_ConfigurableImport, "generic")}, generic.values);

    CInterfacePtr<IFilterMgr3> filters3;
    ASSERT_EQ(kcomSuccess, filters->QueryInterface(IID_IFilterMgr3, reinterpret_cast<void**>(&filters3)));
    InformationTarget withoutGeneric(InformationTarget::kSourceWithGetter, true);
    // Even where all formats are cataloged, this call has no generic filter to fall back on, so
    // the unrecognised text ends with the same error as in the first set.
    EXPECT_EQ(kcomFailure, filters3->readAssetInformation(assetOf(manager, "plain text"), &withoutGeneric));
    EXPECT_EQ(unsigned(kNoFilterError), takeError());
    EXPECT_TRUE(withoutGeneric.values.empty());
  });
}

TEST_F(FilterMgr, AnInactiveOrUnavailableEntryIsNeverCalled) {
  // The first entry is switched off. The third is switched on but unavailable, because its filter
  // does not declare the format. Only the second may be called, so there is one value of Magic Too
  // and then the generic one.
  const std::vector<tSavedFormat> saved = {
      {kMagicFilter, "Magic", "mgc", "MAGC", 0},
      {kMagicTooFilter, "Magic Too", "mgc", "MAGC", 1},
      {kMagicTooFilter, "Old", "old", "OLDM", 1},
  };
  withSession({{"Photos", {}, {}, {}, saved, 0}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
    ASSERT_TRUE(filters);
    InformationTarget info(InformationTarget::kSourceWithGetter, true);
    EXPECT_EQ(kcomSuccess, filters->readAssetInformation(assetOf(manager, "MAGC"), &info));
    EXPECT_EQ(
        (std::vector<std::string>{valueOf(kMagicTooFilter, "Magic Too"), valueOf(CLSID_ConfigurableImport, "generic")}),
        info.values)
        << "a file that some filter recognised is the generic filter's too";
  });
}

// A write-back's answer does not depend on whether the list ends with an
// entry that is walked or one that is not.
TEST_F(FilterMgr, AWriteBackFailsOnlyWhenAFilterFailedAndNoneWrote) {
  const std::vector<tSavedFormat> endsWalked = {
      {kMagicFilter, "Magic", "mgc", "MAGC", 1},
      {kRefusingFilter, "Refusing", "ref", "REFU", 1},
  };
  std::vector<tSavedFormat> endsSkipped = endsWalked;
  // The added entry is inactive, so the walk passes over it at the very end. The results must be
  // the same as for the list without it.
  endsSkipped.push_back({kThrowingFilter, "Throwing", "thr", "THRW", 0});
  const std::vector<tSavedFormat> refusingOnly = {{kRefusingFilter, "Refusing", "ref", "REFU", 1}};
  withSession({{"Walked", {}, {}, {}, endsWalked, 0},
               {"Skipped", {}, {}, {}, endsSkipped, 0},
               {"Refusing", {}, {}, {}, refusingOnly, 0}},
              false, [](tSession& s) {
                struct tCase {
                  const char* set;
                  const char* data;
                  tResultCode result;
                  unsigned error;
                };
                // For "MAGC" the Magic filter writes, and that settles the result. For "text" it
                // fails and nobody else writes, so the call fails. The list with the refusing
                // filter alone has no failure to report and succeeds.
                const tCase cases[] = {
                    {"Walked", "MAGC", kcomSuccess, 0},
                    {"Skipped", "MAGC", kcomSuccess, 0},
                    {"Walked", "text", kcomFailure, unsigned(kNoFilterError)},
                    {"Skipped", "text", kcomFailure, unsigned(kNoFilterError)},
                    // Nobody failed: nothing to write is no failure.
                    {"Refusing", "text", kcomSuccess, 0},
                };
                for (const tCase& c : cases) {
                  SCOPED_TRACE(std::string(c.set) + " " + c.data);
                  const CInterfacePtr<IAssetStoreMgr> manager = s.manager(c.set);
                  const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
                  ASSERT_TRUE(filters);
                  InformationTarget info(InformationTarget::kSourceWithGetter, true);
                  // Taking the error after each call, expected or not, keeps it from being counted
                  // against the next case.
                  EXPECT_EQ(c.result, filters->writeAssetInformation(&info, assetOf(manager, c.data)));

                  EXPECT_EQ(c.error, takeError());
                }
              });
}

TEST_F(FilterMgr, AnUpdateRebuildsTheListWhileAnEntryOfTheOldOneGoesOnAnswering) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(s.manager("Photos"));
    ASSERT_TRUE(filters);
    CInterfacePtr<IFormatEntry> kept;
    ASSERT_EQ(kcomSuccess, filters->getIndFormatEntry(0, &kept));
    // The flag is changed in the entry only and the list is not saved, so the rebuild takes the
    // set's own value again.
    EXPECT_EQ(kcomSuccess, kept->setActive(0));
    EXPECT_EQ(kcomSuccess, filters->updateFormatList());
    CInterfacePtr<IFormatEntry> rebuilt;
    ASSERT_EQ(kcomSuccess, filters->getIndFormatEntry(0, &rebuilt));
    // The old entry is still held here, so its memory cannot have been used for the new one.
    // Different addresses therefore do mean different objects.
    EXPECT_NE(kept.operator->(), rebuilt.operator->());
    EXPECT_EQ(1, formatStateOf(rebuilt).active) << "the flag came again from the set";
    // The entry that has left the list keeps its own flag and is still available. Code that holds
    // an entry across an update can go on using it.
    EXPECT_EQ(0, formatStateOf(kept).activeOnly);
    EXPECT_EQ(1, formatStateOf(kept).available);
  });
}

TEST_F(FilterMgr, ReadersOnManyThreadsFinishWhileTheListIsRebuilt) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
    ASSERT_TRUE(filters);
    std::vector<CInterfacePtr<IAssetAccess>> assets;
    // The assets are made before any thread starts, one for each reader, so the threads share only
    // the manager and its list.
    for (int i = 0; i < 8; ++i) assets.push_back(assetOf(manager, "MAGC " + std::to_string(i)));
    std::atomic<bool> reading{true};
    std::atomic<int> failures{0};
    // Rebuilds the list without a pause until the flag is cleared, so that reads and updates
    // overlap as often as possible.
    std::thread updater([&] {
      while (reading) filters->updateFormatList();
    });
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i) {
      // The index is captured by value because the loop goes on changing it. Everything else is
      // captured by reference and outlives the threads, as they are joined below.
      readers.emplace_back([&, i] {
        for (int round = 0; round < 20; ++round) {
          InformationTarget info(InformationTarget::kSourceWithGetter, true);
          // A complete read gives five values: four from the two Magic filters and one from the
          // generic filter. Another number would mean that a reader walked a list that was only
          // partly built. Failures are counted here and checked once, on the test's own thread.
          if (filters->readAssetInformation(assets[i], &info) != kcomSuccess || info.values.size() != 5) ++failures;
        }
      });
    }
    // The readers are joined first, so the updates go on until the last read is done. The flag
    // must be cleared before the updater is joined, or that join would never return.
    for (std::thread& reader : readers) reader.join();
    reading = false;
    updater.join();
    EXPECT_EQ(0, failures.load());
  });
}

TEST_F(FilterMgr, AMultiTypeAssetSharesOneStreamAndReportsUnknownCodes) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    const CInterfacePtr<IAssetAccess> asset = assetOf(manager, "0123456789");
    CInterfacePtr<IAssetAccess> wrapper;
    ASSERT_EQ(1, CMultiTypeAsset::newObject(asset, asset, manager, &wrapper));
    CInterfacePtr<IDataStream> first, second;
    ASSERT_EQ(kcomSuccess, wrapper->getDataStream(0, &first));
    ASSERT_EQ(kcomSuccess, wrapper->getDataStream(0, &second));
    char byte = 0;
    // The first stream is moved to 5 and the second still reads '0'. Then the first reads '5', so
    // the read through the second has not moved it either.
    EXPECT_EQ(kcomSuccess, first->setPos(5));
    EXPECT_EQ(kcomSuccess, second->read(&byte, 1));
    EXPECT_EQ('0', byte) << "each reader has its own position";
    EXPECT_EQ(kcomSuccess, first->read(&byte, 1));
    EXPECT_EQ('5', byte);

    unsigned short* type = nullptr;
    unsigned short* creator = nullptr;
    // The in-memory asset has no type or creator of its own, and the wrapper answers with four
    // question marks for both instead of failing.
    ASSERT_EQ(kcomSuccess, wrapper->getMacFileInfo(&type, &creator));
    EXPECT_EQ("????", taken(type));
    EXPECT_EQ("????", taken(creator));

    CInterfacePtr<IMultiTypeAsset> multi;
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IMultiTypeAsset, reinterpret_cast<void**>(&multi)));
    CInterfacePtr<IAssetAccess> original;
    EXPECT_EQ(kcomSuccess, multi->getOriginalAsset(&original));
    // The wrapper hands back the very asset it was made with, so the addresses can be compared.
    EXPECT_EQ(asset.operator->(), original.operator->());
  });
}

// The first bytes of a wrapped asset, as every format test reads them:
// kept from the first question, a longer run read anew, and read again
// once a writer may have changed them.
TEST_F(FilterMgr, AMultiTypeAssetKeepsTheFirstBytesOfItsDataForTheFormatTests) {
  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    // The data is 904 bytes longer than the part that is kept, so a request can end inside that
    // part, at its end or beyond it. The fill repeats every 251 bytes, not at a power of two:
    // offset 256 holds 5 and not 0, so a block read from the wrong place shows.
    std::string bytes(kAssetLeadingBytesKept + 904, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
    const CInterfacePtr<IAssetAccess> asset = assetOf(manager, bytes);
    const CInterfacePtr<IAssetAccess> shortAsset = assetOf(manager, "0123456789");
    CInterfacePtr<IAssetAccess> wrapper, shortWrapper;
    ASSERT_EQ(1, CMultiTypeAsset::newObject(asset, asset, manager, &wrapper));
    ASSERT_EQ(1, CMultiTypeAsset::newObject(shortAsset, shortAsset, manager, &shortWrapper));
    ASSERT_TRUE(partOf<IAssetLeadingBytes>(wrapper, IID_IAssetLeadingBytes));
    EXPECT_FALSE(partOf<IAssetLeadingBytes>(asset, IID_IAssetLeadingBytes)) << "the plain asset reads its stream";
    // Reads with a buffer of the size asked for and then cuts it to the number of bytes received.
    // A short read thus shows as a shorter string and not as trailing zeros.
    const auto leading = [](IAssetAccess* from, u64 size) {
      std::string read(size, '\0');
      u64 got = 0;
      EXPECT_EQ(1, readAssetLeadingBytes(from, read.data(), size, &got));
      read.resize(got);
      return read;
    };
    // The sizes lie below, at and just above the kept length, and beyond the end of the data. The
    // plain assets are in the table because they must give the same bytes without keeping any. A
    // 10-byte asset asked for more gives its 10 bytes and still succeeds.
    const struct {
      IAssetAccess* asset;
      u64 size;
      std::string expected;
    } rows[] = {
        {wrapper, 5, bytes.substr(0, 5)},
        {wrapper, kAssetLeadingBytesKept, bytes.substr(0, kAssetLeadingBytesKept)},
        {wrapper, kAssetLeadingBytesKept + 1, bytes.substr(0, kAssetLeadingBytesKept + 1)},
        {wrapper, 2 * kAssetLeadingBytesKept, bytes},
        {asset, 5, bytes.substr(0, 5)},
        {asset, 2 * kAssetLeadingBytesKept, bytes},
        {shortWrapper, 4, "0123"},
        {shortWrapper, kAssetLeadingBytesKept, "0123456789"},
        {shortAsset, kAssetLeadingBytesKept, "0123456789"},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.size);
      EXPECT_EQ(row.expected, leading(row.asset, row.size));
    }
    // The count starts at 1 so that the 0 found afterwards must have been written by the call,
    // which fails because there is no asset.
    u64 got = 1;
    EXPECT_EQ(0, readAssetLeadingBytes(nullptr, nullptr, 4, &got));
    EXPECT_EQ(0u, got);

    // A writer's stream drops what was kept; so does the manager's close.
    CInterfacePtr<IDataStream> writer;
    // Mode 1 opens the stream for writing. The rows above have left "0123456789" kept in this
    // wrapper, so reading "AB23" shows that the kept bytes were dropped.
    ASSERT_EQ(kcomSuccess, shortWrapper->getDataStream(1, &writer));
    ASSERT_EQ(kcomSuccess, writer->setPos(0));
    ASSERT_EQ(kcomSuccess, writer->write("AB", 2));
    writer = nullptr;
    EXPECT_EQ("AB23", leading(shortWrapper, 4));
    // This time the write goes to the plain asset, behind the wrapper's back. The wrapper goes on
    // answering "AB23" until closeCachedDataStream makes it read again, and then the data begins
    // with "CD23".
    ASSERT_EQ(kcomSuccess, shortAsset->getDataStream(1, &writer));
    ASSERT_EQ(kcomSuccess, writer->setPos(0));
    ASSERT_EQ(kcomSuccess, writer->write("CD", 2));
    writer = nullptr;
    EXPECT_EQ("AB23", leading(shortWrapper, 4)) << "kept while the wrapper's stream is open";
    CInterfacePtr<IMultiTypeAsset> multi;
    ASSERT_EQ(kcomSuccess, shortWrapper->QueryInterface(IID_IMultiTypeAsset, reinterpret_cast<void**>(&multi)));
    EXPECT_EQ(kcomSuccess, multi->closeCachedDataStream());
    EXPECT_EQ("CD23", leading(shortWrapper, 4));
  });
}

TEST_F(FilterMgr, APreviewComesFromTheFirstFilterThatMakesOneThroughAReusableWrapper) {
  withSession({{"Photos", {}, {}, {}, {}, {}, 0}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
    ASSERT_TRUE(filters);
    // Which Magic filter stands first depends on the order of the modules, so the expected name is
    // taken from the front of the list.
    const _GUID first = formatEntriesOf(filters).front().filter;
    const std::string firstName = first == kMagicFilter ? "Magic" : "Magic Too";
    const CInterfacePtr<IAssetAccess> asset = assetOf(manager, "MAGC");
    // A plain pointer, because the same variable is passed in and out. Null asks the manager to
    // make a wrapper. The caller then owns a reference, passes the wrapper back for the next
    // preview and releases it at the end.
    IAssetAccess* wrapper = nullptr;
    void* preview = nullptr;
    ASSERT_EQ(kcomSuccess, filters->getPreview(asset, NULL_GUID, 64, 64, &preview, &wrapper));
    // The test filters return a character string in place of an image, so the preview itself tells
    // which filter made it.
    EXPECT_EQ(firstName, static_cast<const char*>(preview));
    ASSERT_NE(nullptr, wrapper);
    CInterfacePtr<IMultiTypeAsset> multi;
    EXPECT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IMultiTypeAsset, reinterpret_cast<void**>(&multi)));
    IAssetAccess* const handedOut = wrapper;
    // Cleared so that the second check cannot pass on the first preview.
    preview = nullptr;
    ASSERT_EQ(kcomSuccess, filters->getPreview(asset, NULL_GUID, 64, 64, &preview, &wrapper));
    EXPECT_EQ(handedOut, wrapper) << "the caller's wrapper is used again";
    EXPECT_EQ(firstName, static_cast<const char*>(preview));
    wrapper->Release();

    // A caller that does not want to keep the wrapper passes null for its address.
    EXPECT_EQ(kcomSuccess, filters->getPreview(asset, NULL_GUID, 64, 64, &preview, nullptr));
    EXPECT_EQ(kcomFailure, filters->getPreview(assetOf(manager, "text"), NULL_GUID, 64, 64, &preview, nullptr));
    EXPECT_EQ(unsigned(kNoFilterError), takeError());
  });
}

// An asset as a client holds one of another host: its bytes are read
// here, and its server renders a preview on request (a text here).
class RemoteAssetDouble : public CAssetAccessStub, public IRemoteAssetAccess {
 public:
  explicit RemoteAssetDouble(IAssetAccess* local) : m_local(local) {}

  // The object has two interface bases at different addresses, so each identifier needs the cast
  // to its own base. IUnknown is answered through IAssetAccess each time, which gives the object
  // one identity. An unknown identifier leaves null and takes no reference.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IRemoteAssetAccess) *out = static_cast<IRemoteAssetAccess*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  // Only counts and never deletes, since the tests create this object on the stack. The count
  // starts at 1 for the test itself.
  u32 Release() override { return --m_count; }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** stream) override { return m_local->getDataStream(mode, stream); }
  tResultCode getRemotePreview(const _GUID&, IUnknown** preview) override {
    // Counted before the answer is chosen, so refused requests are included.
    ++asked;
    // The refusal passes 6 to uerNoError, a number that differs from kNoFilterError, so the test
    // can tell whether the server's failure replaced the error of the walk.
    if (!rendered) {
      uerNoError(6);
      return kcomFailure;
    }
    *preview = reinterpret_cast<IUnknown*>(const_cast<char*>("Server"));
    return kcomSuccess;
  }

  // A test clears this to make the server refuse.
  bool rendered = true;
  unsigned asked = 0;

 private:
  CInterfacePtr<IAssetAccess> m_local;
  u32 m_count = 1;
};

// When no filter here makes the preview of another host's asset, its
// server's preview is taken, and its failure leaves the walk's own error.
TEST_F(FilterMgr, AnAssetOfAnotherHostThatNoFilterReadsGetsItsServersPreview) {
  withSession({{"Photos", {}, {}, {}, {}, {}, 0}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
    ASSERT_TRUE(filters);
    RemoteAssetDouble unread(assetOf(manager, "text"));
    void* preview = nullptr;
    // The text after << is evaluated only when the assertion fails, so on success takeError has
    // not run yet and the check for error 0 below still sees the real state.
    ASSERT_EQ(kcomSuccess, filters->getPreview(&unread, NULL_GUID, 64, 64, &preview, nullptr)) << takeError();
    EXPECT_STREQ("Server", static_cast<const char*>(preview));
    EXPECT_EQ(0u, takeError());
    unread.rendered = false;
    EXPECT_EQ(kcomFailure, filters->getPreview(&unread, NULL_GUID, 64, 64, &preview, nullptr));
    EXPECT_EQ(unsigned(kNoFilterError), takeError());
    // One request for each of the two calls: the server is asked once even when it refuses.
    EXPECT_EQ(2u, unread.asked);

    // The Magic filters recognise this data, so the preview is made locally and the server is not
    // asked at all.
    RemoteAssetDouble read(assetOf(manager, "MAGC"));
    ASSERT_EQ(kcomSuccess, filters->getPreview(&read, NULL_GUID, 64, 64, &preview, nullptr)) << takeError();
    EXPECT_EQ(0u, read.asked) << "a filter here made it";
  });
}

TEST_F(FilterMgr, AMultiTypeAssetMakesOneTemporaryCopyPerInterfaceAndDeletesItLast) {
  withSession({}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<IAssetAccess> wrapper;
    ASSERT_EQ(1, CMultiTypeAsset::newObject(assetOf(manager, "data"), nullptr, manager, &wrapper));
    CInterfacePtr<IUnknown> first, second;
    // The in-memory asset has no file to offer, so the wrapper has a store make a temporary copy
    // that answers this interface.
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&first)));
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&second)));
    // Reaches through the answer to the copy itself, which counts its deletions. Equal pointers
    // from both answers show that no second copy was made.
    CInterfacePtr<ITestStoreAsset> copy;
    ASSERT_EQ(kcomSuccess, first->QueryInterface(IID_ITestStoreAsset, reinterpret_cast<void**>(&copy)));
    CInterfacePtr<ITestStoreAsset> again;
    ASSERT_EQ(kcomSuccess, second->QueryInterface(IID_ITestStoreAsset, reinterpret_cast<void**>(&again)));
    EXPECT_EQ(copy.operator->(), again.operator->()) << "one copy serves both queries";
    // The other references go first. The copy must still not be deleted at this point, because the
    // wrapper is alive and may be asked for it again.
    first = nullptr;
    second = nullptr;
    again = nullptr;
    EXPECT_EQ(0u, copy->deleteCalls());
    // The test's own reference keeps the copy object in memory, so its count can still be read
    // after the wrapper is gone.
    wrapper = nullptr;
    EXPECT_EQ(1u, copy->deleteCalls()) << "the last release removes the copy";
  });
}

// Every filter asks the asset for what it reads through; an interface no
// store could make a copy answering is not asked of the stores again.
TEST_F(FilterMgr, AMultiTypeAssetAsksTheStoresOnceForAnInterfaceNoneMakes) {
  withSession({}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    const std::vector<CInterfacePtr<ITestAssetStoreModule>> stores = modulesAnswering(manager, IID_IAssetStore);
    ASSERT_FALSE(stores.empty());
    // All stores are set to fail, or one of them could still make the copy. The list must not be
    // empty, as the test would then say nothing about asking them.
    for (const CInterfacePtr<ITestAssetStoreModule>& store : stores) store->setStoreAnswers(kcomFailure, kcomSuccess, true);
    CInterfacePtr<IAssetAccess> wrapper;
    ASSERT_EQ(1, CMultiTypeAsset::newObject(assetOf(manager, "data"), nullptr, manager, &wrapper));
    CInterfacePtr<IUnknown> file;
    EXPECT_EQ(kcomNoInterface, wrapper->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)));
    // The stores would now succeed, so the second refusal can only come from what the wrapper
    // remembers. That no store holds a temporary asset confirms that none was asked to make one
    // again.
    for (const CInterfacePtr<ITestAssetStoreModule>& store : stores) store->setStoreAnswers(kcomSuccess, kcomSuccess, true);
    EXPECT_EQ(kcomNoInterface, wrapper->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)))
        << "the stores are not asked again for this asset";
    for (const CInterfacePtr<ITestAssetStoreModule>& store : stores) EXPECT_FALSE(store->lastTemporary());

    // The refusal is remembered by the wrapper and not by the manager: a new wrapper round equal
    // data gets its copy.
    CInterfacePtr<IAssetAccess> another;
    ASSERT_EQ(1, CMultiTypeAsset::newObject(assetOf(manager, "data"), nullptr, manager, &another));
    EXPECT_EQ(kcomSuccess, another->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)))
        << "another asset asks them";
  });
}

namespace {

// The entry at the position of the first entry of `filter`.
CInterfacePtr<IFormatEntry> entryOf(IFilterMgr* filters, const _GUID& filter) {
  const std::vector<tEntryState> states = formatEntriesOf(filters);
  CInterfacePtr<IFormatEntry> entry;
  for (unsigned i = 0; i < states.size() && !entry; ++i) {
    if (states[i].filter == filter) filters->getIndFormatEntry(i, &entry);
  }
  return entry;
}

// The display name for language 0, used to see whether an entry has renewed its names.
std::string neutralName(IFormatEntry* entry) {
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, entry->getUIName(0, &name));
  return taken(name);
}

}  // namespace

TEST_F(FilterMgr, ASetupDialogThatChangedSomethingRebuildsTheList) {
  withSession({{"Photos", {}, {}, {}, {}, {}, 0}}, false, [](tSession& s) {
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(s.manager("Photos"));
    ASSERT_TRUE(filters);
    // The field namesKept says whether the entry held from before the dialog still shows its old
    // name afterwards.
    struct tCase {
      _GUID filter;
      bool namesKept;
    };
    // The throwing filter's dialog adds a format, which may have moved
    // this one: its names wait for the rebuilt list.
    for (const tCase& c : {tCase{kRefusingFilter, false}, tCase{kThrowingFilter, true}}) {
      SCOPED_TRACE(utf8Of(CXString(c.filter)));
      // Fetched again in each round, because the dialog of the round before has replaced the list.
      const CInterfacePtr<IFormatEntry> entry = entryOf(filters, c.filter);
      ASSERT_TRUE(entry);
      const std::string before = neutralName(entry);
      EXPECT_EQ(kcomSuccess, entry->hasSetup());
      int changed = 0;
      EXPECT_EQ(kcomSuccess, entry->showSetupDialog(&changed));
      EXPECT_EQ(1, changed);
      // The refusing filter's entry renews its name at once, whereas the throwing filter's entry
      // keeps the old one. Comparing the two truth values covers both cases in one line.
      EXPECT_EQ(c.namesKept, neutralName(entry) == before) << before;
      // The held entry stays alive during the comparison, so a different address proves that the
      // list was built anew.
      const CInterfacePtr<IFormatEntry> rebuilt = entryOf(filters, c.filter);
      EXPECT_NE(entry.operator->(), rebuilt.operator->());
    }

    const CInterfacePtr<IFormatEntry> beforeNew = entryOf(filters, kMagicFilter);
    // Asking for a new entry rebuilds the list too, even though no dialog is involved here.
    EXPECT_EQ(kcomSuccess, filters->newFormatEntry());
    EXPECT_NE(beforeNew.operator->(), entryOf(filters, kMagicFilter).operator->());
  });
}

TEST_F(FilterMgr, AUserCancelRaisedByAFilterEndsTheReadWithThatFiltersResult) {
  // All formats are cataloged in this set, so the generic filter would have its turn if the cancel
  // did not stop the walk.
  withSession({{"Photos", {}, {}, {}, {}, {}, 1}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(manager);
    ASSERT_TRUE(filters);
    InformationTarget info(InformationTarget::kSourceWithGetter, true);
    // The result is the one that the cancelling filter returned, not kcomFailure, and the cancel
    // remains as error 1 instead of being replaced by kNoFilterError.
    EXPECT_EQ(kcomNotImplemented, filters->readAssetInformation(assetOf(manager, "STOP"), &info));
    EXPECT_EQ(1u, takeError());
    const std::string first = utf8Of(CXString(formatEntriesOf(filters).front().filter));
    // Two marks are expected: the source of the first filter in the list and then "none". The
    // source is thus cleared even when the read is broken off.
    EXPECT_EQ((std::vector<std::string>{first, "none"}), info.marks) << "no filter after it, nor the generic one";
  });
}

// The asset-store tests' filter module answers no IFilter1: wherever the
// registry puts it, the filters after it add nothing and leave their saved
// entries unavailable.
TEST_F(FilterMgr, AModuleThatIsNoFilterEndsTheUpdateOfTheList) {
  // Must come before withSession, which opens the session with the modules named by then.
  m_filterModules.push_back(TEST_FILTERS_MODULE);
  const std::vector<tSavedFormat> saved = {{kRefusingFilter, "Refusing", "ref", "REFU", 1}};
  withSession({{"Photos", {}, {}, {}, saved, 1}}, false, [](tSession& s) {
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(s.manager("Photos"));
    ASSERT_TRUE(filters);
    const std::vector<_GUID> order = moduleOrder(filters);
    // The rest of the test rests on this module being among the loaded ones. Without the check the
    // loop below would run to its end and describe an ordinary update.
    ASSERT_NE(order.end(), std::find(order.begin(), order.end(), kTestFilter));
    // The saved record alone, as it stands if the update ends before it reaches the refusing
    // filter: the stored flag is still 1, but the entry is unavailable and therefore not active.
    std::vector<tEntryState> expected = {{kRefusingFilter, "ref", "REFU", 0, 1, 0}};
    for (const _GUID& filter : order) {
      // The expected list stops growing where the update does. Filters behind this module are
      // loaded but contribute no formats.
      if (filter == kTestFilter) break;
      for (const tDeclared& format : declaredBy(filter)) {
        const tEntryState state{filter, format.extension, format.macType, 1, 1, 1};
        if (filter == kRefusingFilter)
          expected[0] = state;
        else if (format.priority)
          expected.insert(expected.begin(), state);
        else
          expected.push_back(state);
      }
    }
    EXPECT_EQ(expected, formatEntriesOf(filters));
  });
}

namespace {

// The access of a native file store: its file access is `file`, and its
// data opens with `openAnswer` (a failure without a stream).
class NativeFileDouble : public CAssetAccessStub, public INativeFileAssetAccess {
 public:
  NativeFileDouble(IAssetAccess* file, tResultCode openAnswer) : m_file(file), m_openAnswer(openAnswer) {}

  // Answers for the asset and for the native file, but not for IID_IUnixFileAssetAccess. The
  // wrapper has to get that one from the file access.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_INativeFileAssetAccess) *out = static_cast<INativeFileAssetAccess*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  // Never deletes, because the test keeps this object on the stack.
  u32 Release() override { return --m_count; }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream**) override {
    // Counts the attempts to open the data, and every attempt gets the answer given to the
    // constructor. The stream pointer is left untouched.
    ++openCalls;
    return m_openAnswer;
  }
  tResultCode getFileAssetAccess(IAssetAccess** file) override {
    *file = CInterfacePtr<IAssetAccess>(m_file).detach();
    return kcomSuccess;
  }
  tResultCode getFolderStructure(tFolderStructure* structure) override {
    *structure = 0;
    return kcomSuccess;
  }

  unsigned openCalls = 0;

 private:
  CInterfacePtr<IAssetAccess> m_file;
  const tResultCode m_openAnswer;
  u32 m_count = 1;
};

}  // namespace

TEST_F(FilterMgr, ANativeFileIsAFileThroughItsFileAccessAndIsOpenedBeforeAnyFilterRuns) {
  withSession({}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<IAssetAccess> file;
    // The test makes a real temporary file copy itself, to serve as the file behind the native
    // asset.
    ASSERT_EQ(kcomSuccess,
              manager->createTempAssetAccessCopy(assetOf(manager, "data"), IID_IUnixFileAssetAccess, &file));
    CInterfacePtr<IUnknown> unixFile;
    ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&unixFile)));

    // A code that no other test in this group uses, so finding it as the result of the read shows
    // that the answer of the open was passed on unchanged.
    constexpr tResultCode kCannotOpen = tResultCode(0x80000042u);
    NativeFileDouble native(file, kCannotOpen);
    CInterfacePtr<IAssetAccess> wrapper;
    ASSERT_EQ(1, CMultiTypeAsset::newObject(&native, nullptr, manager, &wrapper));
    CInterfacePtr<IUnknown> answered;
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&answered)));
    // Equal addresses rule out a temporary copy: the wrapper went through getFileAssetAccess to
    // the file the test made.
    EXPECT_EQ(unixFile.operator->(), answered.operator->()) << "the file access itself, not a copy";
    // Both references are dropped before the read, so that the wrapper made here plays no part in
    // it.
    answered = nullptr;
    wrapper = nullptr;

    InformationTarget info(InformationTarget::kSourceWithGetter, true);
    EXPECT_EQ(kCannotOpen, filterMgrOf(manager)->readAssetInformation(&native, &info));
    // A single open in the whole test: the query above needed none, and the failed read did not
    // try again. The empty marks show that no filter had set its source by then.
    EXPECT_EQ(1u, native.openCalls);
    EXPECT_TRUE(info.marks.empty());
    // The test asked for this copy itself, so it also has to delete the file. No wrapper does it
    // here.
    EXPECT_EQ(kcomSuccess, file->deleteAsset());
  });
}
