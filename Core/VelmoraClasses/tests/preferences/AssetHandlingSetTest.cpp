// Asset-handling sets: the typed readers of a set pack, the module and
// format lists it opens, format entry packs made from a filter manager's
// entries (a double of them) and the temporary options tree of one set.
// Sets and lists are made from packs without a session.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "preferences/AssetFormatPacks.h"
#include "CAssetHandlingSet.h"
#include "CGUIDUtils.h"
#include "CModulePreferences.h"
#include "CPrefsAssetFormats.h"
#include "CPrefsGeneralModules.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IFormatEntry.h"
#include "support/PackObjects.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "guidToString.h"

namespace {

constexpr int kUntouched = -77;

// A set object over `pack`, released at the end.
class SetOver {
 public:
  explicit SetOver(IPack* pack) { EXPECT_EQ(1, CAssetHandlingSet::createAssetHandlingSet(nullptr, 0, pack, &m_set)); }
  ~SetOver() { m_set->Release(); }
  SetOver(const SetOver&) = delete;
  SetOver& operator=(const SetOver&) = delete;
  CAssetHandlingSet* operator->() const { return m_set; }
  CAssetHandlingSet* get() const { return m_set; }

 private:
  CAssetHandlingSet* m_set = nullptr;
};

// One integer reader: its key, a stored value and its reading, and what a
// missing (or unreadable) key gives: `fallback`, or a failure when
// `fails`.
struct tReader {
  const char* name;
  unsigned key;
  int stored;
  int reading;
  bool fails;
  int fallback;
  std::function<int(CAssetHandlingSet*, int*)> read;
};

template <class tValue>
std::function<int(CAssetHandlingSet*, int*)> asInt(int (CAssetHandlingSet::*getter)(tValue*)) {
  return [getter](CAssetHandlingSet* set, int* value) {
    tValue read = tValue(*value);
    const int result = (set->*getter)(&read);
    *value = int(read);
    return result;
  };
}

const std::vector<tReader>& readers() {
  using S = CAssetHandlingSet;
  static const std::vector<tReader> all = {
      {"ThumbnailSource", "CTFR"_4cc, 2, 2, true, 0, asInt(&S::getThumbnailSource)},
      {"OptimizeThumbnail", "THOT"_4cc, 5, 5, true, 0, asInt(&S::getOptimizeThumbnail)},
      {"QualityLineart", "TQLA"_4cc, 1, 1, true, 0, asInt(&S::getThumbnailQualityLineart)},
      {"QualityGrayscale", "TQGS"_4cc, 3, 3, true, 0, asInt(&S::getThumbnailQualityGrayscale)},
      {"QualityColor", "TQCR"_4cc, 4, 4, true, 0, asInt(&S::getThumbnailQualityColor)},
      {"AddAndUpdate", "CWCT"_4cc, 6, 6, true, 0, asInt(&S::getAddAndUpdate)},
      {"HandleDuplicates 1", "CDUP"_4cc, 1, 0, true, 0, asInt(&S::getHandleDuplicates)},
      {"HandleDuplicates 0", "CDUP"_4cc, 0, 1, true, 0, asInt(&S::getHandleDuplicates)},
      {"WriteMetadata", "CWMD"_4cc, 3, 3, false, 0, asInt<tWriteMetadataMode>(&S::getWriteMetadata)},
      {"WriteDestination", "WrDs"_4cc, 2, 2, false, 0,
       asInt<tWriteMetadataDestination>(&S::getWriteMetadataDestination)},
      {"UpdateModificationDate", "UAMD"_4cc, 0, 0, false, 1, asInt(&S::getUpdateModificationDateWhenWriteMetadata)},
      {"HandleCategoryNames", "CCNa"_4cc, 9, 9, true, 0, asInt(&S::getHandleCategoryNames)},
      {"CopyToCentral", "CCAL"_4cc, 0, 1, true, 0, asInt(&S::getCopyToCentralAssetLocation)},
      {"DeleteAfterCopy", "DAAC"_4cc, 1, 1, true, 0, asInt(&S::getDeleteAssetAfterCopy)},
      {"ResolveLinked", "CLiA"_4cc, 5, 0, true, 0, asInt(&S::getResolveLinkedAsset)},
      {"CatalogUnknown", "CUnF"_4cc, 7, 1, false, 1, asInt(&S::getCatalogUnknownFormats)},
      {"AddNewFormats", "AANF"_4cc, 0, 0, false, 1, asInt(&S::getAddNewFormatFormatsAutomatically)},
      {"AskVersion 1", "Vglv"_4cc, 1, 0, false, 1, asInt(&S::getAskVersionToGet)},
      {"AskVersion 2", "Vglv"_4cc, 2, 1, false, 1, asInt(&S::getAskVersionToGet)},
      {"UseTemplate", "UMDT"_4cc, 4, 1, false, 0, asInt(&S::getUseMetadataTemplate)},
      {"MissingReferenced", "AXCM"_4cc, 8, 1, false, 0, asInt(&S::getCatalogMissingReferencedAssets)},
      {"SubAssetsToFolder", "CSAF"_4cc, 2, 1, false, 0, asInt(&S::getCopySubAssetsToCollectionFolder)},
  };
  return all;
}

TEST(AssetHandlingSet, EachReaderWithItsKeyPresentAbsentAndUnreadable) {
  for (const tReader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    for (const char* form : {"present", "absent", "unreadable"}) {
      SCOPED_TRACE(form);
      CInterfacePtr<IPack> pack = newRec();
      if (form == std::string("present")) pack->putLong(reader.key, reader.stored);
      if (form == std::string("unreadable")) pack->putString(reader.key, CXString("not a number"));
      SetOver set(pack);
      int value = kUntouched;
      const int result = reader.read(set.get(), &value);
      if (form == std::string("present")) {
        EXPECT_EQ(1, result);
        EXPECT_EQ(reader.reading, value);
      } else if (reader.fails) {
        EXPECT_EQ(0, result);
        EXPECT_EQ(kUntouched, value);
      } else {
        EXPECT_EQ(1, result);
        EXPECT_EQ(reader.fallback, value);
      }
      EXPECT_EQ(0u, takeError());
    }
  }
}

TEST(AssetHandlingSet, StringsListsAndTheMetadataEditorBits) {
  CInterfacePtr<IPack> pack = newRec();
  SetOver empty(pack);
  CXString name("untouched");
  EXPECT_EQ(0, empty->getMetadataTemplateName(&name));
  EXPECT_EQ("untouched", utf8Of(name));
  CInterfacePtr<IPack> list;
  EXPECT_EQ(0, empty->getFormatListAsPack(&list));
  EXPECT_EQ(0, empty->getFilterListAsPack(&list));
  int editor = kUntouched;
  int second = kUntouched;
  ASSERT_EQ(1, empty->getUseMetadataEditor(&editor, &second));
  EXPECT_EQ(0, editor);
  EXPECT_EQ(0, second);

  pack->putString("MDTT"_4cc, CXString("Template"));
  CInterfacePtr<IPack> formats = newList();
  formats->appendString(CXString("format"));
  pack->putPack("AHFo"_4cc, formats);
  pack->putPack("AHFi"_4cc, newList());
  ASSERT_EQ(1, empty->getMetadataTemplateName(&name));
  EXPECT_EQ("Template", utf8Of(name));
  ASSERT_EQ(1, empty->getFormatListAsPack(&list));
  unsigned count = 0;
  list->countItems(&count);
  EXPECT_EQ(1u, count);
  ASSERT_EQ(1, empty->getFilterListAsPack(&list));

  for (const auto& [bits, first, later] : std::vector<std::tuple<int, int, int>>{{3, 1, 1}, {2, 0, 1}, {1, 1, 0}}) {
    pack->putLong("UPrF"_4cc, bits);
    ASSERT_EQ(1, empty->getUseMetadataEditor(&editor, &second));
    EXPECT_EQ(first, editor) << bits;
    EXPECT_EQ(later, second) << bits;
    EXPECT_EQ(1, empty->getUseMetadataEditor(nullptr, &second));
    EXPECT_EQ(later, second);
    EXPECT_EQ(1, empty->getUseMetadataEditor(&editor, nullptr));
    EXPECT_EQ(first, editor);
  }
  EXPECT_EQ(0u, takeError());
}

TEST(AssetHandlingSet, ThumbnailSizesByIndexAndTheCustomSizeWithinItsBounds) {
  struct tCase {
    int index;   // -1000: no 'THSI'
    int custom;  // -1000: no 'THSO'
    int pixels;  // kUntouched: a failure
  };
  for (const tCase& c : std::vector<tCase>{{0, -1000, 64},
                                           {1, -1000, 128},
                                           {2, 5000, 256},
                                           {3, 10, 16},
                                           {3, 5000, 2048},
                                           {3, 300, 300},
                                           {3, -1000, kUntouched},
                                           {4, 300, kUntouched},
                                           {-1, 300, kUntouched},
                                           {-1000, 300, kUntouched}}) {
    CInterfacePtr<IPack> pack = newRec();
    if (c.index != -1000) pack->putLong("THSI"_4cc, c.index);
    if (c.custom != -1000) pack->putLong("THSO"_4cc, c.custom);
    SetOver set(pack);
    int pixels = kUntouched;
    EXPECT_EQ(c.pixels == kUntouched ? 0 : 1, set->getThumbnailSize(&pixels)) << c.index << " " << c.custom;
    EXPECT_EQ(c.pixels, pixels) << c.index << " " << c.custom;
  }
  EXPECT_EQ(0u, takeError());
}

// A module list of three entries: "{0a1b2c3d-...}" named "A" without
// 'APMA'; "not a guid" named "B" with 'APMA' 0; an entry with 'APMA' 3 and
// neither ID nor name.
CInterfacePtr<IPack> moduleList() {
  CInterfacePtr<IPack> first = newRec();
  first->putString("UID "_4cc, CXString("{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}"));
  first->putString("MNam"_4cc, CXString("A"));
  CInterfacePtr<IPack> second = newRec();
  second->putString("UID "_4cc, CXString("not a guid"));
  second->putString("MNam"_4cc, CXString("B"));
  second->putLong("APMA"_4cc, 0);
  CInterfacePtr<IPack> third = newRec();
  third->putLong("APMA"_4cc, 3);
  CInterfacePtr<IPack> list = newList();
  for (IPack* entry : {first.operator->(), second.operator->(), third.operator->()}) list->appendPack(entry);
  return list;
}

struct tModuleKind {
  const char* typeName;
  unsigned key;
  std::function<int(CAssetHandlingSet*, CPrefsGeneralModules**)> open;
};

template <class tList>
std::function<int(CAssetHandlingSet*, CPrefsGeneralModules**)> opener(int (CAssetHandlingSet::*open)(tList**)) {
  return [open](CAssetHandlingSet* set, CPrefsGeneralModules** out) {
    tList* list = nullptr;
    if (!(set->*open)(&list)) return 0;
    *out = list;
    return 1;
  };
}

const std::vector<tModuleKind>& moduleKinds() {
  using S = CAssetHandlingSet;
  static const std::vector<tModuleKind> all = {
      {"PreferencesGeneralModules", "AGPM"_4cc, opener(&S::getGeneralModules)},
      {"PreferencesFilters", "AHFi"_4cc, opener(&S::getFilters)},
      {"PreferencesMetadataBridges", "AAMD"_4cc, opener(&S::getMetadataBridges)},
      {"PreferencesAssetProcessors", "AAAP"_4cc, opener(&S::getAssetProcessors)},
      {"PreferencesAssetStorages", "AAAS"_4cc, opener(&S::getAssetStorages)},
  };
  return all;
}

TEST(AssetHandlingSet, ModuleListsReadTheirEntriesAndCountUnderTheirTypeNames) {
  for (const tModuleKind& kind : moduleKinds()) {
    SCOPED_TRACE(kind.typeName);
    inChildProcess([&kind] {
      CInterfacePtr<IPack> pack = newRec();
      SetOver set(pack);
      CPrefsGeneralModules* modules = nullptr;
      EXPECT_EQ(0, kind.open(set.get(), &modules)) << "the set has no such list";
      pack->putPack(kind.key, moduleList());
      const int before = CObjectHeap::countObjects();
      ASSERT_EQ(1, kind.open(set.get(), &modules));
      EXPECT_EQ(before + 1, CObjectHeap::countObjects());

      unsigned count = 0;
      ASSERT_EQ(1, modules->countModules(&count));
      EXPECT_EQ(3u, count);
      std::vector<int> active;
      for (unsigned i = 0; i < 4; ++i) {
        int flag = kUntouched;
        EXPECT_EQ(1, modules->getIndModuleIsActive(i, &flag));
        active.push_back(flag);
      }
      EXPECT_EQ((std::vector<int>{1, 0, 1, 1}), active) << "past the end reads active";
      CXString text;
      ASSERT_EQ(1, modules->getIndModuleID(1, &text));
      EXPECT_EQ("not a guid", utf8Of(text));
      EXPECT_EQ(0, modules->getIndModuleID(2, &text));
      _GUID id = {};
      ASSERT_EQ(1, modules->getIndModuleID(0, &id));
      CXString back;
      guidToString(id, &back, 0);
      EXPECT_EQ("{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}", utf8Of(back));
      EXPECT_EQ(0, modules->getIndModuleID(1, &id)) << "no GUID text";
      EXPECT_EQ(0, modules->getIndModuleID(2, &id));
      ASSERT_EQ(1, modules->getIndModuleName(1, &text));
      EXPECT_EQ("B", utf8Of(text));
      EXPECT_EQ(0, modules->getIndModuleName(2, &text));
      CInterfacePtr<IPack> entry;
      EXPECT_EQ(0, modules->getIndPack(3, &entry));
      EXPECT_EQ(0u, takeError());

      // The reader is listed under its kind's type name only: stopping
      // that class resets it, letting go of its list.
      CObjectHeap::stop("PreferencesOther");
      EXPECT_EQ(1, modules->countModules(&count));
      CObjectHeap::stop(kind.typeName);
      EXPECT_EQ(0, modules->countModules(&count));
      modules->Release();
      EXPECT_EQ(before, CObjectHeap::countObjects());
    });
  }
}

TEST(AssetHandlingSet, AFormatReaderWithoutAListAndWithOne) {
  inChildProcess([] {
    CPrefsAssetFormats* formats = nullptr;
    EXPECT_EQ(0, CPrefsAssetFormats::createAssetFormats(nullptr, 0, nullptr, &formats));
    CInterfacePtr<IPack> pack = newRec();
    ASSERT_EQ(1, CPrefsAssetFormats::createAssetFormats(nullptr, 0, pack, &formats));
    unsigned count = 0;
    EXPECT_EQ(0, formats->countFormats(&count));
    int active = kUntouched;
    EXPECT_EQ(0, formats->isIndFormatActive(0, &active));
    EXPECT_EQ(kUntouched, active);
    formats->Release();

    CInterfacePtr<IPack> list = newList();
    for (const int flag : {2, 0, -1}) {
      CInterfacePtr<IPack> entry = newRec();
      if (flag >= 0) entry->putLong("FAct"_4cc, flag);
      list->appendPack(entry);
    }
    pack->putPack("AHFo"_4cc, list);
    ASSERT_EQ(1, CPrefsAssetFormats::createAssetFormats(nullptr, 0, pack, &formats));
    ASSERT_EQ(1, formats->countFormats(&count));
    EXPECT_EQ(3u, count);
    std::vector<int> flags;
    for (unsigned i = 0; i < 4; ++i) {
      int flag = kUntouched;
      const int result = formats->isIndFormatActive(i, &flag);
      EXPECT_EQ(flag == kUntouched ? 0 : 1, result);
      flags.push_back(flag);
    }
    EXPECT_EQ((std::vector<int>{1, 0, kUntouched, kUntouched}), flags);
    CInterfacePtr<IPack> entry;
    EXPECT_EQ(1, formats->getIndFormatEntry(1, &entry));
    EXPECT_EQ(0, formats->getIndFormatEntry(3, &entry));
    formats->Release();
    EXPECT_EQ(0u, takeError());
  });
}

TEST(AssetHandlingSet, ModulePreferencesOfASetWithoutThemAreAddedToItsPack) {
  CInterfacePtr<IPack> pack = newRec();
  SetOver set(pack);
  CModulePreferences* preferences = nullptr;
  ASSERT_EQ(1, set->getModulePreferences(CXString("mod"), &preferences));
  CInterfacePtr<IPack> modules;
  ASSERT_EQ(kcomSuccess, pack->getPack("MoPr"_4cc, &modules));
  EXPECT_EQ(std::vector<std::string>{"mod"}, stringsOf(modules, "UID "_4cc));
  preferences->Release();
  EXPECT_EQ(0u, takeError());
}

// The format pack's items as "KEY=value" texts.
std::map<std::string, std::string> itemsOf(IPack* pack) {
  std::map<std::string, std::string> items;
  for (const char* key : {"FFFN", "FFFE", "FFMT", "FFID", "UID "}) {
    CXString text;
    if (pack->getString(fourCharCode(key[0], key[1], key[2], key[3]), &text) == kcomSuccess) items[key] = utf8Of(text);
  }
  for (const char* key : {"FAct", "FIDX", "FSta"}) {
    int value = 0;
    if (pack->getLong(fourCharCode(key[0], key[1], key[2], key[3]), &value) == kcomSuccess)
      items[key] = std::to_string(value);
  }
  return items;
}

TEST(FormatPacks, AFormatEntryPackFromTheFilterManagersEntry) {
  inChildProcess([] {
    CVelmora::g_LanguageID = 7;
    FormatEntryDouble entry;
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, newFormatPack(&entry, &pack));
    EXPECT_EQ((std::map<std::string, std::string>{{"FFFN", "Library's"},
                                                  {"FFFE", ".jpg"},
                                                  {"FFMT", "JPEG"},
                                                  {"FFID", "jpeg"},
                                                  {"UID ", "{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}"},
                                                  {"FAct", "1"},
                                                  {"FIDX", "4"},
                                                  {"FSta", "1"}}),
              itemsOf(pack));

    entry.names.erase(7);
    entry.setup = true;
    entry.identifier = "";
    ASSERT_EQ(1, newFormatPack(&entry, &pack));
    EXPECT_EQ("Neutral", itemsOf(pack)["FFFN"]) << "language 0 when the library's has no name";
    EXPECT_EQ("3", itemsOf(pack)["FSta"]) << "available, with a setup dialog";
    EXPECT_EQ("", itemsOf(pack)["FFID"]);

    // Without its filter or format the entry is inactive to the manager:
    // the stored flag is kept and the setup is not asked for.
    entry.active = 0;
    entry.activeOnly = 1;
    entry.available = 0;
    ASSERT_EQ(1, newFormatPack(&entry, &pack));
    EXPECT_EQ("1", itemsOf(pack)["FAct"]);
    EXPECT_EQ("0", itemsOf(pack)["FSta"]);
    entry.activeOnly = 0;
    entry.available = 1;
    ASSERT_EQ(1, newFormatPack(&entry, &pack));
    EXPECT_EQ("0", itemsOf(pack)["FAct"]);
    EXPECT_EQ("3", itemsOf(pack)["FSta"]);
    EXPECT_EQ(0u, entry.held());
  });
}

TEST(FormatPacks, AnyFailingReadHandsOutNothing) {
  inChildProcess([] {
    CVelmora::g_LanguageID = 7;
    for (const char* read : {"getUIName", "getDefaultExtension", "getDefaultMacType", "getActive", "getActiveOnly",
                             "getAvailable", "getFormatIndexInFilter", "getIdentifier", "getFilterClassID"}) {
      FormatEntryDouble entry;
      entry.active = 0;
      entry.failing = read;
      IPack* pack = nullptr;
      EXPECT_EQ(0, newFormatPack(&entry, &pack)) << read;
      EXPECT_EQ(nullptr, pack) << read;
      EXPECT_EQ(0u, entry.held()) << read;
    }
    FormatEntryDouble nameless;
    nameless.names.clear();
    IPack* pack = nullptr;
    EXPECT_EQ(0, newFormatPack(&nameless, &pack));
    FormatEntryDouble old;
    old.answersEntry2 = false;
    EXPECT_EQ(0, newFormatPack(&old, &pack));
    EXPECT_EQ(nullptr, pack);
    takeError();
  });
}

CInterfacePtr<IPack> entryList(const std::vector<const char*>& names) {
  CInterfacePtr<IPack> list = newList();
  for (const char* name : names) {
    CInterfacePtr<IPack> entry = newRec();
    entry->putString("UID "_4cc, CXString(name));
    list->appendPack(entry);
  }
  return list;
}

TEST(FormatPacks, TheTemporaryTreeHoldsOneSetWithCopiesOfTheCallersLists) {
  for (const bool withFormats : {true, false}) {
    SCOPED_TRACE(withFormats);
    CInterfacePtr<IPack> formats = entryList({"f1", "f2"});
    CInterfacePtr<IPack> modules = entryList({"m1"});
    CXString name;
    CInterfacePtr<IPack> tree;
    ASSERT_EQ(1, createTempOptions(withFormats ? formats.operator->() : nullptr, 5, modules, &name, &tree));
    _GUID id;
    ASSERT_EQ(1, CGUIDUtils::convertStringToGUID(name, &id));
    CXString lower;
    guidToString(id, &lower, 0);
    EXPECT_EQ(utf8Of(lower), utf8Of(name));

    EXPECT_EQ(std::vector<std::string>{"SSET"}, keyNamesOf(tree));
    CInterfacePtr<IPack> server;
    CInterfacePtr<IPack> sets;
    ASSERT_EQ(1, CUtils::getOptionsPackByPath(tree, CXString("/SSET"), &server));
    EXPECT_EQ(std::vector<std::string>{"AHST"}, keyNamesOf(server));
    ASSERT_EQ(1, CUtils::getOptionsPackByPath(tree, CXString("/SSET/AHST"), &sets));
    unsigned count = 0;
    sets->countItems(&count);
    EXPECT_EQ(1u, count);
    CInterfacePtr<IPack> set;
    ASSERT_EQ(1, CUtils::getOptionsPackByPath(tree, CXString("/SSET/AHST/[SNam]:[") + name + "]", &set));
    EXPECT_EQ((std::vector<std::string>{"SNam", "AANF", "AHFo", "MoPr"}), keyNamesOf(set));
    int add = 0;
    set->getLong("AANF"_4cc, &add);
    EXPECT_EQ(5, add);

    formats->appendPack(newRec());
    modules->appendPack(newRec());
    CInterfacePtr<IPack> storedFormats;
    CInterfacePtr<IPack> storedModules;
    ASSERT_EQ(kcomSuccess, set->getPack("AHFo"_4cc, &storedFormats));
    ASSERT_EQ(kcomSuccess, set->getPack("MoPr"_4cc, &storedModules));
    const std::vector<std::string> copied =
        withFormats ? std::vector<std::string>{"f1", "f2"} : std::vector<std::string>{};
    EXPECT_EQ(copied, stringsOf(storedFormats, "UID "_4cc));
    EXPECT_EQ(std::vector<std::string>{"m1"}, stringsOf(storedModules, "UID "_4cc));
  }
  CXString name("untouched");
  IPack* tree = nullptr;
  EXPECT_EQ(0, createTempOptions(nullptr, 1, nullptr, &name, &tree)) << "module preferences are required";
  EXPECT_EQ("untouched", utf8Of(name));
  EXPECT_EQ(0u, takeError());
}

}  // namespace
