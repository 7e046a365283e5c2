// Record filter, print, workspace, metadata template and asset action sets:
// their readers' defaults and stored values, the order of record filters,
// and the module chains of asset actions. Set objects are bound to no
// session and read the packs they are given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CAssetAction.h"
#include "CMetadataTemplate.h"
#include "CPrefsFieldList.h"
#include "CPrintSet.h"
#include "CRecordFilterSet.h"
#include "CWorkspaceSet.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "support/PackObjects.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

// {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}
constexpr _GUID kOtherRelation = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
// {0A1B2C3E-4E5F-6071-8293-A4B5C6D7E8F9}
constexpr _GUID kAnotherRelation = {0x0A1B2C3E, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
constexpr char kModuleText[] = "{11111111-2222-3333-4444-555555555555}";
constexpr _GUID kModuleID = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

template <class tSet>
CInterfacePtr<tSet> setOver(int (*factory)(CVelmoraSession*, int, IPack*, tSet**), IPack* pack) {
  CInterfacePtr<tSet> set;
  EXPECT_EQ(1, factory(nullptr, 0, pack, &set));
  return set;
}

CInterfacePtr<CRecordFilterSet> filterSet(IPack* pack) {
  return setOver(&CRecordFilterSet::createRecordFilterSet, pack);
}

CInterfacePtr<CRecordFilterSet> filterOf(const _GUID& relation, int direction, int scope) {
  CInterfacePtr<IPack> pack = newRec();
  pack->putGUID("Rela"_4cc, relation);
  pack->putLong("Dir "_4cc, direction);
  pack->putLong("Scop"_4cc, scope);
  return filterSet(pack);
}

TEST(RecordFilterSet, AnEmptySetFollowsContainedAssetsOneStepWithoutRestriction) {
  CInterfacePtr<CRecordFilterSet> set = filterSet(newRec());
  _GUID relation = {};
  ASSERT_EQ(1, set->getAssetRelationID(&relation));
  EXPECT_TRUE(relation == ID_AssetRelationContains);
  CXString text("stale");
  ASSERT_EQ(1, set->getTargetTableName(&text));
  EXPECT_EQ("", utf8Of(text));
  CRecordFilterSet::tDirection direction = CRecordFilterSet::kTowardsContainers;
  ASSERT_EQ(1, set->getDirection(&direction));
  EXPECT_EQ(CRecordFilterSet::kTowardsContained, direction);
  CRecordFilterSet::tScope scope = CRecordFilterSet::tScope(4);
  ASSERT_EQ(1, set->getScope(&scope));
  EXPECT_EQ(CRecordFilterSet::kOneStep, scope);
  CRecordFilterSet::tTypeRestrictionMode mode = CRecordFilterSet::kOnlyListedTypes;
  ASSERT_EQ(1, set->getTypeRestrictionMode(&mode));
  EXPECT_EQ(CRecordFilterSet::kNoTypeRestriction, mode);
  CStdSet<_GUID> types;
  types.add(kOtherRelation);
  ASSERT_EQ(1, set->getTypeRestrictions(&types));
  EXPECT_EQ(0u, types.size());
  int use = -1;
  ASSERT_EQ(1, set->getQueryString(&use, &text));
  EXPECT_EQ(0, use);
  EXPECT_EQ(0u, takeError());
}

TEST(RecordFilterSet, StoredSettingsAreReadAndTheRestrictionNeedsBothKeys) {
  struct tMode {
    int restrict;  // -1: missing
    int mode;      // -1: missing
    CRecordFilterSet::tTypeRestrictionMode expected;
  };
  for (const tMode& c : std::vector<tMode>{{1, 0, CRecordFilterSet::kOnlyListedTypes},
                                           {1, 1, CRecordFilterSet::kOnlyOtherTypes},
                                           {0, 1, CRecordFilterSet::kNoTypeRestriction},
                                           {1, -1, CRecordFilterSet::kNoTypeRestriction},
                                           {-1, 0, CRecordFilterSet::kNoTypeRestriction}}) {
    CInterfacePtr<IPack> pack = newRec();
    if (c.restrict >= 0) pack->putLong("Rstr"_4cc, c.restrict);
    if (c.mode >= 0) pack->putLong("RMod"_4cc, c.mode);
    CRecordFilterSet::tTypeRestrictionMode mode = CRecordFilterSet::tTypeRestrictionMode(9);
    ASSERT_EQ(1, filterSet(pack)->getTypeRestrictionMode(&mode));
    EXPECT_EQ(c.expected, mode) << c.restrict << " " << c.mode;
  }
  for (const auto& [useQuery, expected] : std::vector<std::pair<int, std::string>>{{1, "1 Name == x"}, {2, "0 kept"}}) {
    CInterfacePtr<IPack> pack = newRec();
    pack->putLong("UQue"_4cc, useQuery);
    pack->putString("Quer"_4cc, CXString("Name == x"));
    int use = -1;
    CXString query("kept");
    ASSERT_EQ(1, filterSet(pack)->getQueryString(&use, &query));
    EXPECT_EQ(expected, std::to_string(use) + " " + utf8Of(query));
  }
  // The types: an element without 'UID ' is passed over, one whose 'UID '
  // cannot be read ends the list.
  CInterfacePtr<IPack> types = newList();
  for (const _GUID* type : {&kOtherRelation, static_cast<const _GUID*>(nullptr), &kAnotherRelation}) {
    CInterfacePtr<IPack> element = newRec();
    if (type) element->putGUID("UID "_4cc, *type);
    types->appendPack(element);
  }
  CInterfacePtr<IPack> unreadable = newRec();
  putUnreadable(unreadable, "UID "_4cc);
  types->appendPack(unreadable);
  CInterfacePtr<IPack> after = newRec();
  after->putGUID("UID "_4cc, kModuleID);
  types->appendPack(after);
  CInterfacePtr<IPack> pack = newRec();
  pack->putPack("RTyp"_4cc, types);
  pack->putString("TabN"_4cc, CXString("Keywords"));
  pack->putGUID("Rela"_4cc, ID_AssetRelationHasVariant);
  CInterfacePtr<CRecordFilterSet> set = filterSet(pack);
  CStdSet<_GUID> read;
  ASSERT_EQ(1, set->getTypeRestrictions(&read));
  EXPECT_EQ(2u, read.size());
  EXPECT_TRUE(read.contains(kOtherRelation) && read.contains(kAnotherRelation));
  CXString table;
  ASSERT_EQ(1, set->getTargetTableName(&table));
  EXPECT_EQ("Keywords", utf8Of(table));
  _GUID relation = {};
  ASSERT_EQ(1, set->getAssetRelationID(&relation));
  EXPECT_TRUE(relation == ID_AssetRelationHasVariant);
}

std::vector<CRecordFilterSet*> sorted(std::vector<CRecordFilterSet*> sets) {
  std::qsort(sets.data(), sets.size(), sizeof(CRecordFilterSet*), CRecordFilterSet::compareRecordFilters);
  return sets;
}

TEST(RecordFilterSet, FiltersSortByRelationThenDirectionThenScope) {
  CInterfacePtr<CRecordFilterSet> contains = filterSet(newRec());
  CInterfacePtr<CRecordFilterSet> variant = filterOf(ID_AssetRelationHasVariant, 0, 0);
  CInterfacePtr<CRecordFilterSet> other = filterOf(kOtherRelation, 0, 0);
  EXPECT_EQ((std::vector<CRecordFilterSet*>{variant, contains, other}), sorted({contains, variant, other}));
  EXPECT_EQ((std::vector<CRecordFilterSet*>{variant, contains, other}), sorted({other, contains, variant}));

  CInterfacePtr<CRecordFilterSet> scopeTwo = filterOf(ID_AssetRelationReferences, 1, 2);
  CInterfacePtr<CRecordFilterSet> scopeOne = filterOf(ID_AssetRelationReferences, 1, 1);
  CRecordFilterSet* const two = scopeTwo;
  CRecordFilterSet* const one = scopeOne;
  EXPECT_EQ(1, CRecordFilterSet::compareRecordFilters(&two, &one));
  EXPECT_EQ(-1, CRecordFilterSet::compareRecordFilters(&one, &two));
  EXPECT_EQ(0, CRecordFilterSet::compareRecordFilters(&one, &one));

  CInterfacePtr<CRecordFilterSet> last = filterOf(ID_AssetRelationMatchesAllAssignedCategories, 0, 0);
  CInterfacePtr<CRecordFilterSet> selected = filterOf(ID_AssetRelationIsSelected, 0, 0);
  CInterfacePtr<CRecordFilterSet> subTable = filterOf(ID_RecordRelationIsSubTableContents, 0, 0);
  CInterfacePtr<CRecordFilterSet> alternate = filterOf(ID_AssetRelationHasAlternate, 0, 0);
  EXPECT_EQ((std::vector<CRecordFilterSet*>{alternate, one, subTable, selected, last, other}),
            sorted({other, last, selected, subTable, one, alternate}));
}

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Over random relations (listed ones, two others), directions and scopes,
// the comparison is antisymmetric and transitive, so that sorting is
// well-defined.
TEST(RecordFilterSet, TheOrderIsConsistentOverRandomFilters) {
  const _GUID* const relations[] = {&ID_AssetRelationHasVariant,
                                    &ID_AssetRelationHasAlternate,
                                    &ID_AssetRelationContains,
                                    &ID_AssetRelationReferences,
                                    &ID_RecordRelationIsSubTableContents,
                                    &ID_AssetRelationIsSelected,
                                    &ID_AssetRelationMatchesOneAssignedCategory,
                                    &ID_AssetRelationMatchesAllAssignedCategories,
                                    &kOtherRelation,
                                    &kAnotherRelation};
  std::mt19937 random(20261217);
  std::vector<CInterfacePtr<CRecordFilterSet>> held;
  std::vector<CRecordFilterSet*> sets;
  for (int i = 0; i < 24; ++i) {
    held.push_back(filterOf(*relations[random() % std::size(relations)], int(random() % 3) - 1, int(random() % 3)));
    sets.push_back(held.back());
  }
  const auto compare = [](CRecordFilterSet* a, CRecordFilterSet* b) {
    return sign(CRecordFilterSet::compareRecordFilters(&a, &b));
  };
  for (CRecordFilterSet* a : sets) {
    for (CRecordFilterSet* b : sets) {
      ASSERT_EQ(compare(a, b), -compare(b, a));
      for (CRecordFilterSet* c : sets) {
        if (compare(a, b) <= 0 && compare(b, c) <= 0) {
          ASSERT_LE(compare(a, c), 0);
        }
      }
    }
  }
  const std::vector<CRecordFilterSet*> order = sorted(sets);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LE(compare(order[i - 1], order[i]), 0);
}

TEST(PrintSet, AnEmptySetIsAnA4PortraitPageWith20mmMargins) {
  CInterfacePtr<CPrintSet> empty = setOver(&CPrintSet::createPrintSet, newRec());
  CInterfacePtr<IPack> pack = newRec();
  const unsigned lengths[] = {"PMTp"_4cc, "PMLf"_4cc, "PMBt"_4cc, "PMRt"_4cc, "PgWt"_4cc, "PgHt"_4cc};
  for (unsigned i = 0; i < std::size(lengths); ++i) pack->putDouble(lengths[i], 1.5 + i);
  pack->putLong("POrt"_4cc, 1);
  pack->putLong("Mode"_4cc, 2);
  pack->putLong("SpMd"_4cc, 3);
  pack->putString("SSpS"_4cc, CXString("Compact"));
  pack->putString("SSpV"_4cc, CXString("Details"));
  CInterfacePtr<CPrintSet> stored = setOver(&CPrintSet::createPrintSet, pack);
  const auto describe = [](CPrintSet* set) {
    std::string text;
    for (auto reader : {&CPrintSet::getTopMargin, &CPrintSet::getLeftMargin, &CPrintSet::getBottomMargin,
                        &CPrintSet::getRightMargin, &CPrintSet::getPageWidth, &CPrintSet::getPageHeight}) {
      double value = -1;
      const int read = (set->*reader)(&value);
      text += std::to_string(read) + ":" + std::to_string(value) + " ";
    }
    for (auto reader : {&CPrintSet::getLandscape, &CPrintSet::getLayoutMode, &CPrintSet::getSimpleMode}) {
      int value = -1;
      const int read = (set->*reader)(&value);
      text += std::to_string(read) + ":" + std::to_string(value) + " ";
    }
    for (auto reader : {&CPrintSet::getSpecificRVS, &CPrintSet::getSpecificViewMode}) {
      CXString value("stale");
      const int read = (set->*reader)(&value);
      text += std::to_string(read) + ":'" + utf8Of(value) + "' ";
    }
    return text;
  };
  EXPECT_EQ("1:20.000000 1:20.000000 1:20.000000 1:20.000000 1:210.000000 1:297.000000 1:0 1:0 1:0 1:'' 1:'' ",
            describe(empty));
  EXPECT_EQ("1:1.500000 1:2.500000 1:3.500000 1:4.500000 1:5.500000 1:6.500000 1:1 1:2 1:3 1:'Compact' 1:'Details' ",
            describe(stored));
}

TEST(WorkspaceSet, TheDefaultMarkTheLayoutAndTheServerFlag) {
  CInterfacePtr<IPack> pack = newRec();
  pack->putBool("IUDW"_4cc, 1);
  CInterfacePtr<IPack> layout = newRec();
  layout->putLong("Wndw"_4cc, 3);
  pack->putPack("Layo"_4cc, layout);
  CInterfacePtr<CWorkspaceSet> set;
  ASSERT_EQ(1, CWorkspaceSet::createWorkspaceSet(nullptr, 0, pack, 1, &set));
  EXPECT_EQ(1, set->isServerSet());
  int isDefault = -1;
  ASSERT_EQ(1, set->getIsDefaultWorkspace(&isDefault));
  EXPECT_EQ(1, isDefault);
  CInterfacePtr<IPack> read;
  ASSERT_EQ(1, set->getLayoutPack(&read));
  int window = 0;
  read->getLong("Wndw"_4cc, &window);
  EXPECT_EQ(3, window) << "handed out as stored";

  CInterfacePtr<CWorkspaceSet> bare;
  ASSERT_EQ(1, CWorkspaceSet::createWorkspaceSet(nullptr, 0, newRec(), 0, &bare));
  EXPECT_EQ(0, bare->isServerSet());
  ASSERT_EQ(1, bare->getIsDefaultWorkspace(&isDefault));
  EXPECT_EQ(0, isDefault);
  EXPECT_EQ(0, bare->getLayoutPack(&read));
  CWorkspaceSet* none = nullptr;
  EXPECT_EQ(0, CWorkspaceSet::createWorkspaceSet(nullptr, 0, nullptr, 0, &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(0u, takeError());
}

TEST(MetadataTemplate, ATemplateWithoutEntriesGivesAnEmptyListItDoesNotKeep) {
  CInterfacePtr<IPack> pack = newRec();
  CInterfacePtr<CMetadataTemplate> bare = setOver(&CMetadataTemplate::createMetadataTemplate, pack);
  CInterfacePtr<CPrefsFieldList> fields;
  ASSERT_EQ(1, bare->getFieldList(&fields));
  unsigned count = 9;
  ASSERT_EQ(1, fields->countFields(&count));
  EXPECT_EQ(0u, count);
  int has = 1;
  pack->hasKey("Enty"_4cc, &has);
  EXPECT_EQ(0, has) << "the new list is not stored";

  CInterfacePtr<IPack> entries = newList();
  CInterfacePtr<IPack> entry = newRec();
  entry->putString("GUID"_4cc, CXString(kModuleText));
  entries->appendPack(entry);
  pack->putPack("Enty"_4cc, entries);
  CInterfacePtr<CPrefsFieldList> stored;
  ASSERT_EQ(1, setOver(&CMetadataTemplate::createMetadataTemplate, pack)->getFieldList(&stored));
  ASSERT_EQ(1, stored->countFields(&count));
  EXPECT_EQ(1u, count);
}

CInterfacePtr<IPack> moduleEntry(int position, const char* name) {
  CInterfacePtr<IPack> entry = newRec();
  if (position >= 0) entry->putLong("Pos "_4cc, position);
  entry->putString("MNam"_4cc, CXString(name));
  return entry;
}

TEST(AssetAction, ModulesAreSelectedByTheirPositionNotTheirPlace) {
  CInterfacePtr<IPack> processors = newList();
  CInterfacePtr<IPack> second = moduleEntry(2, "Second");
  second->putLong("ShUI"_4cc, 0);
  processors->appendPack(second);
  processors->appendPack(moduleEntry(-1, "Unplaced"));
  CInterfacePtr<IPack> first = moduleEntry(0, "First");
  first->putString("UID "_4cc, CXString(kModuleText));
  putUnreadable(first, "ShUI"_4cc);
  CInterfacePtr<IPack> parameters = newRec();
  parameters->putLong("Qual"_4cc, 80);
  first->putPack("Conf"_4cc, parameters);
  processors->appendPack(first);
  CInterfacePtr<IPack> pack = newRec();
  pack->putPack("AAPr"_4cc, processors);
  pack->putPack("AASa"_4cc, newList());
  CInterfacePtr<CAssetAction> action = setOver(&CAssetAction::createAssetAction, pack);

  CXString name;
  ASSERT_EQ(1, action->getIndModuleName(kAssetActionProcessor, 0, &name));
  EXPECT_EQ("First", utf8Of(name));
  ASSERT_EQ(1, action->getIndModuleName(kAssetActionProcessor, 2, &name));
  EXPECT_EQ("Second", utf8Of(name));
  EXPECT_EQ(0, action->getIndModuleName(kAssetActionProcessor, 1, &name));
  EXPECT_EQ(0, action->getIndModuleName(kAssetActionPacker, 0, &name)) << "no packers";
  EXPECT_EQ(0, action->getIndModuleName(tAssetActionModule(3), 0, &name));
  _GUID id = {};
  ASSERT_EQ(1, action->getIndModuleID(kAssetActionProcessor, 0, &id));
  EXPECT_TRUE(id == kModuleID);
  EXPECT_EQ(0, action->getIndModuleID(kAssetActionProcessor, 2, &name)) << "no 'UID '";
  CInterfacePtr<IPack> read;
  ASSERT_EQ(1, action->getIndModuleParameters(kAssetActionProcessor, 0, &read));
  int quality = 0;
  read->getLong("Qual"_4cc, &quality);
  EXPECT_EQ(80, quality);
  EXPECT_EQ(0, action->getIndModuleParameters(kAssetActionProcessor, 2, &read));

  int show = -1;
  for (const auto& [index, expected] : std::vector<std::pair<unsigned, int>>{{0, 1}, {2, 0}, {1, 1}}) {
    ASSERT_EQ(1, action->getIndModuleShowUI(kAssetActionProcessor, index, &show));
    EXPECT_EQ(expected, show) << index << ": unreadable and missing entries show the interface";
  }
  unsigned count = 9;
  for (const auto& [kind, expected] : std::vector<std::pair<int, unsigned>>{{0, 3}, {1, 0}, {2, 0}, {3, 0}}) {
    ASSERT_EQ(1, action->getCountModules(tAssetActionModule(kind), &count));
    EXPECT_EQ(expected, count) << kind;
  }
  EXPECT_EQ(0u, takeError());
}

TEST(AssetAction, SettingsAndTheFileFormatFilter) {
  CInterfacePtr<CAssetAction> empty = setOver(&CAssetAction::createAssetAction, newRec());
  int value = -1;
  CXString text("stale");
  ASSERT_EQ(1, empty->getAssetHandlingSet(&value, &text));
  EXPECT_EQ("0 ''", std::to_string(value) + " '" + utf8Of(text) + "'");
  ASSERT_EQ(1, empty->getOnError(&value));
  EXPECT_EQ(0, value);
  ASSERT_EQ(1, empty->getUseFileFormatFilter(&value));
  EXPECT_EQ(0, value);
  CAssetAction::tFileFormatErrorMode mode = CAssetAction::tFileFormatErrorMode(5);
  ASSERT_EQ(1, empty->getFileFormatErrorMode(&mode));
  EXPECT_EQ(CAssetAction::kFileFormatErrorDefault, mode);
  CStdSet<CXString> formats;
  EXPECT_EQ(0, empty->getFileFormatFilters(&formats));

  CInterfacePtr<IPack> pack = newRec();
  pack->putLong("UAHS"_4cc, 1);
  pack->putString("AHS "_4cc, CXString("Photos"));
  pack->putLong("OnEr"_4cc, 4);
  pack->putLong("UFFF"_4cc, 2);
  pack->putLong("FFEM"_4cc, 3);
  CInterfacePtr<IPack> list = newList();
  list->appendString(CXString("JPEG"));
  list->appendString(CXString("TIFF"));
  pack->putPack("FFFL"_4cc, list);
  CInterfacePtr<CAssetAction> action = setOver(&CAssetAction::createAssetAction, pack);
  ASSERT_EQ(1, action->getAssetHandlingSet(&value, &text));
  EXPECT_EQ("1 'Photos'", std::to_string(value) + " '" + utf8Of(text) + "'");
  ASSERT_EQ(1, action->getAssetHandlingSet(nullptr, nullptr));
  ASSERT_EQ(1, action->getOnError(&value));
  EXPECT_EQ(1, value);
  ASSERT_EQ(1, action->getUseFileFormatFilter(&value));
  EXPECT_EQ(1, value);
  ASSERT_EQ(1, action->getFileFormatErrorMode(&mode));
  EXPECT_EQ(3, int(mode));
  ASSERT_EQ(1, action->getFileFormatFilters(&formats));
  EXPECT_EQ(2u, formats.size());
  EXPECT_TRUE(formats.contains(CXString("JPEG")) && formats.contains(CXString("TIFF")));
}

}  // namespace
