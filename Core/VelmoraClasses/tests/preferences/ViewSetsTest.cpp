// Record and category view sets: the preferred view, the options of each
// view found ignoring case with their defaults, fonts, label colours,
// sorting, languages and master categories. Set objects are bound to no
// session and read the packs they are given.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CCategoryViewSet.h"
#include "CPrefsFieldList.h"
#include "CRecordViewSet.h"
#include "CUtils.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "preferences/SetStoreTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

constexpr char kReportView[] = "com.orvan.recordviewsets.views.ReportView";
constexpr char kDetailsView[] = "com.orvan.recordviewsets.views.DetailsView";
// {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}
constexpr _GUID kSomeField = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

CInterfacePtr<CRecordViewSet> recordViewSet(IPack* pack) {
  CInterfacePtr<CRecordViewSet> set;
  EXPECT_EQ(1, CRecordViewSet::createRecordViewSet(nullptr, 0, pack, &set));
  return set;
}

CInterfacePtr<CCategoryViewSet> categoryViewSet(IPack* pack) {
  CInterfacePtr<CCategoryViewSet> set;
  EXPECT_EQ(1, CCategoryViewSet::createCategoryViewSet(nullptr, 0, pack, &set));
  return set;
}

// A record view set whose 'VwLs' holds an element without 'VUID', the
// details view (its identifier in lower case) with `options`, and a bare
// "Bare" view without options.
CInterfacePtr<IPack> setWithViewOptions(IPack* options) {
  CInterfacePtr<IPack> views = newList();
  views->appendPack(newRec());
  CInterfacePtr<IPack> details = newRec();
  CXString lower(kDetailsView);
  lower.toLower();
  details->putString("VUID"_4cc, lower);
  details->putPack("SOpG"_4cc, options);
  views->appendPack(details);
  CInterfacePtr<IPack> bare = newRec();
  bare->putString("VUID"_4cc, CXString("Bare"));
  views->appendPack(bare);
  CInterfacePtr<IPack> set = newRec();
  set->putPack("VwLs"_4cc, views);
  return set;
}

std::string fontOf(CRecordViewSet* set, const char* view, bool asFieldNameFont = false) {
  CXString name("stale");
  unsigned size = 99;
  unsigned style = 99;
  unsigned color = 99;
  const int ok = asFieldNameFont ? set->getShowFieldNameFont(CXString(view), &name, &size, &style, &color)
                                 : set->getFont(CXString(view), &name, &size, &style, &color);
  return std::to_string(ok) + " '" + utf8Of(name) + "' " + std::to_string(size) + " " + std::to_string(style) +
         " " + std::to_string(color);
}

TEST(RecordViewSet, ThePreferredViewIsOneOfSixIdentifiersComparedExactly) {
  struct tCase {
    const char* stored;
    int result;
    tPreferredView view;
  };
  const std::vector<tCase> cases = {
      {kReportView, 1, kPreferredViewReport},
      {"com.orvan.recordviewsets.views.ThumbnailView", 1, kPreferredViewThumbnail},
      {"com.orvan.recordviewsets.views.PaletteMode", 1, kPreferredViewPalette},
      {"com.orvan.recordviewsets.views.reportview", 1, kPreferredViewNone},
      {"SomethingElse", 1, kPreferredViewNone},
      {nullptr, 0, kPreferredViewNone},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    CInterfacePtr<IPack> pack = newRec();
    if (c.stored) pack->putString("AuVw"_4cc, CXString(c.stored));
    tPreferredView view = kPreferredViewInfo;
    EXPECT_EQ(c.result, recordViewSet(pack)->getPreferredView(&view));
    EXPECT_EQ(c.view, view);
  }
  CInterfacePtr<IPack> automatic = newRec();
  automatic->putLong("Auto"_4cc, 5);
  int use = -1;
  ASSERT_EQ(1, recordViewSet(automatic)->getUsePreferredView(&use));
  EXPECT_EQ(1, use);
  ASSERT_EQ(1, recordViewSet(newRec())->getUsePreferredView(&use));
  EXPECT_EQ(0, use);
  EXPECT_EQ(0u, takeError());
}

// Each per-view reader: what it gives for the stored options of the
// details view and for a view without options (its default).
TEST(RecordViewSet, ViewOptionsAreFoundIgnoringCaseAndMissingOnesGiveTheDefaults) {
  CInterfacePtr<IPack> options = newRec();
  for (const auto& [key, value] : std::vector<std::pair<unsigned, int>>{{"BKCL"_4cc, 0x112233},
                                                                        {"AlBC"_4cc, 0x445566},
                                                                        {"UABC"_4cc, 3},
                                                                        {"SHFR"_4cc, 0},
                                                                        {"IMSP"_4cc, 12},
                                                                        {"SHFN"_4cc, 4},
                                                                        {"SHFV"_4cc, 5},
                                                                        {"UFVO"_4cc, 6},
                                                                        {"ThPs"_4cc, 3},
                                                                        {"ShTR"_4cc, 0},
                                                                        {"DynL"_4cc, 8}}) {
    options->putLong(key, value);
  }
  CInterfacePtr<CRecordViewSet> set = recordViewSet(setWithViewOptions(options));
  typedef int (CRecordViewSet::*tIntReader)(const CXString&, int*);
  struct tReader {
    const char* name;
    std::function<std::string(const char* view)> read;
    std::string stored;
    std::string fallback;
  };
  const auto integer = [&set](tIntReader reader) {
    return [&set, reader](const char* view) {
      int value = -7;
      const int read = ((*set).*reader)(CXString(view), &value);
      return std::to_string(read) + " " + std::to_string(value);
    };
  };
  const std::vector<tReader> readers = {
      {"background",
       [&set](const char* view) {
         unsigned color = 0;
         set->getBackgroundColor(CXString(view), &color);
         return std::to_string(color);
       },
       std::to_string(0x112233), std::to_string(0xEEEEEE)},
      {"background colours",
       [&set](const char* view) {
         unsigned color = 0;
         unsigned alternate = 0;
         int use = -1;
         const int ok = set->getBackgroundColors(CXString(view), &color, &alternate, &use);
         return std::to_string(ok) + " " + std::to_string(color) + " " + std::to_string(alternate) + " " +
                std::to_string(use);
       },
       "1 " + std::to_string(0x112233) + " " + std::to_string(0x445566) + " 3",
       "1 " + std::to_string(0xEEEEEE) + " " + std::to_string(0xEEEEEE) + " 0"},
      {"frame", integer(&CRecordViewSet::getShowFrame), "1 0", "1 1"},
      {"spacing", integer(&CRecordViewSet::getSpacing), "1 12", "1 0"},
      {"field names", integer(&CRecordViewSet::getShowFieldNames), "1 1", "1 0"},
      {"field values", integer(&CRecordViewSet::getShowFieldValues), "1 1", "1 0"},
      {"overlaid", integer(&CRecordViewSet::getWantsOverlayedFields), "1 1", "1 0"},
      {"thumbnail position", integer(&CRecordViewSet::getThumbnailPosition), "1 3", "1 1"},
      {"thumbnail", integer(&CRecordViewSet::getShowThumbnail), "1 0", "1 1"},
      {"alignment", integer(&CRecordViewSet::getFieldnameAlignment), "1 1", "1 1"},
      {"own name font", integer(&CRecordViewSet::getUseCustomFieldnameFont), "1 0", "1 0"},
      {"dynamic language", integer(&CRecordViewSet::getDynamicLanguageFieldValues), "1 1", "1 0"},
      {"font", [&set](const char* view) { return fontOf(set, view); }, "1 '' 7 0 0", "1 '' 7 0 0"},
  };
  for (const tReader& reader : readers) {
    SCOPED_TRACE(reader.name);
    EXPECT_EQ(reader.stored, reader.read(kDetailsView));
    EXPECT_EQ(reader.fallback, reader.read("Bare")) << "a view without options";
    EXPECT_EQ(reader.fallback, reader.read(kReportView)) << "a view the set does not name";
  }
  CInterfacePtr<IPack> found;
  EXPECT_EQ(1, set->getModuleOptions(CXString(kDetailsView), &found));
  EXPECT_EQ(0, set->getModuleOptions(CXString("Bare"), &found));
  EXPECT_EQ(0, recordViewSet(newRec())->getModuleOptions(CXString(kDetailsView), &found)) << "no 'VwLs'";
  EXPECT_EQ(0u, takeError());
}

TEST(RecordViewSet, InvertedFlagsReadTheirStoredValueUpsideDown) {
  struct tCase {
    unsigned key;
    int stored;  // -1: missing
    int expected;
  };
  const std::vector<tCase> cases = {
      {"FNAl"_4cc, 0, 1}, {"FNAl"_4cc, 2, 0},  {"FNAl"_4cc, -1, 1},
      {"UFFF"_4cc, 0, 1}, {"UFFF"_4cc, 5, 0},  {"UFFF"_4cc, -1, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(utf8Of(CUtils::keyToString(c.key)) + " " + std::to_string(c.stored));
    CInterfacePtr<IPack> options = newRec();
    if (c.stored >= 0) options->putLong(c.key, c.stored);
    CInterfacePtr<CRecordViewSet> set = recordViewSet(setWithViewOptions(options));
    int value = -1;
    const int ok = c.key == "FNAl"_4cc ? set->getFieldnameAlignment(CXString(kDetailsView), &value)
                                       : set->getUseCustomFieldnameFont(CXString(kDetailsView), &value);
    EXPECT_EQ(1, ok);
    EXPECT_EQ(c.expected, value);
  }
}

TEST(RecordViewSet, FontsSkipMissingKeysAndStopAtTheFirstUnreadableOne) {
  struct tCase {
    const char* name;
    std::vector<std::pair<unsigned, int>> numbers;
    bool withName;
    bool unreadableSize;
    std::string expected;
  };
  const std::vector<tCase> cases = {
      {"all four", {{"FSiz"_4cc, 12}, {"FSty"_4cc, 2}, {"FCol"_4cc, 255}}, true, false, "1 'Arial' 12 2 255"},
      {"missing name and style", {{"FSiz"_4cc, 12}, {"FCol"_4cc, 255}}, false, false, "1 '' 12 0 255"},
      {"unreadable size", {{"FSty"_4cc, 2}, {"FCol"_4cc, 255}}, true, true, "1 'Arial' 7 0 0"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPack> font = newRec();
    if (c.withName) font->putString("FNam"_4cc, CXString("Arial"));
    if (c.unreadableSize) putUnreadable(font, "FSiz"_4cc);
    for (const auto& [key, value] : c.numbers) font->putLong(key, value);
    CInterfacePtr<IPack> options = newRec();
    options->putPack("UNXF"_4cc, font);
    CInterfacePtr<CRecordViewSet> set = recordViewSet(setWithViewOptions(options));
    EXPECT_EQ(c.expected, fontOf(set, kDetailsView));
    EXPECT_EQ(c.expected, fontOf(set, kDetailsView, true)) << "the field-name font is the same";
  }
  EXPECT_EQ(0u, takeError());
}

TEST(RecordViewSet, LabelColoursTakeOnlyAStoredOneAndAFieldGivenAsGUIDText) {
  struct tCase {
    const char* name;
    int use;           // -1: missing
    const char* field;  // null: missing
    int mode;          // -1: missing
    int expectedUse;
    _GUID expectedField;
    int expectedMode;
  };
  const std::vector<tCase> cases = {
      {"all set", 1, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", 1, 1, kSomeField, 1},
      {"lower-case GUID text", 1, "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", 2, 1, kSomeField, 0},
      {"use 2", 2, nullptr, -1, 0, g_fidLabel, 0},
      {"no GUID text", 1, "Label", 1, 1, g_fidLabel, 1},
      {"nothing stored", -1, nullptr, -1, 0, g_fidLabel, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPack> options = newRec();
    if (c.use >= 0) options->putLong("UsLC"_4cc, c.use);
    if (c.field) options->putString("LCFU"_4cc, CXString(c.field));
    if (c.mode >= 0) options->putLong("LCMd"_4cc, c.mode);
    CInterfacePtr<CRecordViewSet> set = recordViewSet(setWithViewOptions(options));
    int use = -1;
    _GUID field = {};
    int mode = -1;
    ASSERT_EQ(1, set->getUseLabelColor(CXString(kDetailsView), &use, &field, &mode));
    EXPECT_EQ(c.expectedUse, use);
    EXPECT_EQ(utf8Of(CXString(c.expectedField)), utf8Of(CXString(field)));
    EXPECT_EQ(c.expectedMode, mode);
    ASSERT_EQ(1, set->getUseLabelColor(CXString(kDetailsView), &use, &field, nullptr)) << "without a mode";
    EXPECT_EQ(c.expectedUse, use);
  }
  int use = -1;
  _GUID field = {};
  ASSERT_EQ(1, recordViewSet(newRec())->getUseLabelColor(CXString("Bare"), &use, &field, nullptr));
  EXPECT_EQ(0, use);
  EXPECT_TRUE(field == g_fidLabel);
  EXPECT_EQ(0u, takeError());
}

TEST(RecordViewSet, AViewsFieldListIsItsFieldPacks) {
  CInterfacePtr<IPack> fields = newList();
  CInterfacePtr<IPack> field = newRec();
  field->putString("GUID"_4cc, CXString(kSomeField));
  fields->appendPack(field);
  CInterfacePtr<IPack> options = newRec();
  options->putPack("FUID"_4cc, fields);
  CInterfacePtr<CRecordViewSet> set = recordViewSet(setWithViewOptions(options));
  CInterfacePtr<CPrefsFieldList> list;
  ASSERT_EQ(1, set->getFieldList(CXString(kDetailsView), &list));
  unsigned count = 0;
  ASSERT_EQ(1, list->countFields(&count));
  EXPECT_EQ(1u, count);
  CInterfacePtr<CPrefsFieldList> none;
  EXPECT_EQ(0, recordViewSet(setWithViewOptions(newRec()))->getFieldList(CXString(kDetailsView), &none));
  EXPECT_EQ(0, set->getFieldList(CXString("Bare"), &none));
}

// The language settings: "<show> <use> <language>", or "failed".
std::string languagesOf(CCategoryViewSet* set) {
  int show = -1;
  int use = -1;
  unsigned language = 0;
  if (!set->getLanguageSettings(&show, &use, &language)) return "failed";
  return std::to_string(show) + " " + std::to_string(use) + " " + std::to_string(language);
}

TEST(CategoryViewSet, AnEmptySetGivesTheDefaultsAndFailsTheReadersWithout) {
  CInterfacePtr<CCategoryViewSet> set = categoryViewSet(newRec());
  int value = -1;
  ASSERT_EQ(1, set->getDynamicLanguageFieldValues(&value));
  EXPECT_EQ(0, value);
  CXString master("stale");
  ASSERT_EQ(1, set->getSwitchAutomaticallyToThisSetWhenActivated(&value, &master));
  EXPECT_EQ(0, value);
  EXPECT_EQ("", utf8Of(master));
  _GUID field = {};
  ASSERT_EQ(1, set->getSortingSettings(&field, &value));
  EXPECT_TRUE(field == g_fidCategoryName);
  EXPECT_EQ(0, value);
  EXPECT_EQ("0 0 1", languagesOf(set));
  ASSERT_EQ(1, set->getAdvancedMode(&value));
  EXPECT_EQ(1, value);
  CStdSet<CXString> names;
  names.add(CXString("stale"));
  ASSERT_EQ(1, set->getShowOnlyTheFollowingMasterCategories(&value, &names));
  EXPECT_EQ(0, value);
  EXPECT_EQ(0u, names.size());

  CInterfacePtr<CPrefsFieldList> list;
  EXPECT_EQ(0, set->getFieldList(&list));
  unsigned number = 0;
  EXPECT_EQ(0, set->getBackgroundColor(&number));
  EXPECT_EQ(0, set->getFontName(&master));
  EXPECT_EQ(0, set->getFontSize(&number));
  EXPECT_EQ(0, set->getFontColor(&number));
  EXPECT_EQ(0, set->getDisplayAssignedRecordCount(&value));
  EXPECT_EQ(0u, takeError());
}

TEST(CategoryViewSet, StoredSettingsAreRead) {
  CInterfacePtr<IPack> pack = newRec();
  CInterfacePtr<IPack> font = newRec();
  font->putString("FNam"_4cc, CXString("Serif"));
  font->putLong("FSiz"_4cc, 11);
  font->putLong("FCol"_4cc, 0x00FF00);
  pack->putPack("UNXF"_4cc, font);
  pack->putPack("FUID"_4cc, newList());
  for (const auto& [key, value] : std::vector<std::pair<unsigned, int>>{{"BKCL"_4cc, 0x123456},
                                                                        {"CouR"_4cc, 3},
                                                                        {"DynL"_4cc, 9},
                                                                        {"ASwC"_4cc, 2},
                                                                        {"ShwL"_4cc, 1},
                                                                        {"UseL"_4cc, 2},
                                                                        {"LaID"_4cc, 7},
                                                                        {"AdvT"_4cc, 0},
                                                                        {"RMaC"_4cc, 4}}) {
    pack->putLong(key, value);
  }
  pack->putString("ASMC"_4cc, CXString("People"));
  pack->putGUID("SFID"_4cc, kSomeField);
  pack->putLong("SFDr"_4cc, 1);
  CInterfacePtr<IPack> masters = newList();
  masters->appendString(CXString("Places"));
  int number = 5;
  masters->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(&number), sizeof number);
  pack->putPack("RMCL"_4cc, masters);
  CInterfacePtr<CCategoryViewSet> set = categoryViewSet(pack);

  unsigned color = 0;
  ASSERT_EQ(1, set->getBackgroundColor(&color));
  EXPECT_EQ(0x123456u, color);
  CXString text;
  ASSERT_EQ(1, set->getFontName(&text));
  EXPECT_EQ("Serif", utf8Of(text));
  unsigned size = 0;
  ASSERT_EQ(1, set->getFontSize(&size));
  EXPECT_EQ(11u, size);
  ASSERT_EQ(1, set->getFontColor(&color));
  EXPECT_EQ(0x00FF00u, color);
  CInterfacePtr<CPrefsFieldList> list;
  EXPECT_EQ(1, set->getFieldList(&list));
  int value = 0;
  ASSERT_EQ(1, set->getDisplayAssignedRecordCount(&value));
  EXPECT_EQ(3, value);
  ASSERT_EQ(1, set->getDynamicLanguageFieldValues(&value));
  EXPECT_EQ(1, value);
  ASSERT_EQ(1, set->getSwitchAutomaticallyToThisSetWhenActivated(&value, &text));
  EXPECT_EQ("2 People", std::to_string(value) + " " + utf8Of(text));
  ASSERT_EQ(1, set->getSwitchAutomaticallyToThisSetWhenActivated(nullptr, nullptr)) << "null outputs are skipped";
  _GUID field = {};
  ASSERT_EQ(1, set->getSortingSettings(&field, &value));
  EXPECT_TRUE(field == kSomeField);
  EXPECT_EQ(1, value) << "descending";
  EXPECT_EQ("1 2 7", languagesOf(set));
  ASSERT_EQ(1, set->getAdvancedMode(&value));
  EXPECT_EQ(0, value);
  CStdSet<CXString> names;
  ASSERT_EQ(1, set->getShowOnlyTheFollowingMasterCategories(&value, &names));
  EXPECT_EQ(4, value);
  EXPECT_EQ((std::set<std::string>{"Places"}), utf8Set(names)) << "the integer item is passed over";
  ASSERT_EQ(1, set->getShowOnlyTheFollowingMasterCategories(nullptr, nullptr));
}

TEST(CategoryViewSet, OnlyADirectionOfOneSortsDownwardsAndLanguagesStopAtAnUnreadableKey) {
  for (const auto& [stored, descending] : std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {0, 0}, {-1, 0}}) {
    CInterfacePtr<IPack> pack = newRec();
    pack->putLong("SFDr"_4cc, stored);
    _GUID field = {};
    int value = -1;
    ASSERT_EQ(1, categoryViewSet(pack)->getSortingSettings(&field, &value));
    EXPECT_EQ(descending, value) << stored;
  }
  CInterfacePtr<IPack> pack = newRec();
  pack->putLong("ShwL"_4cc, 1);
  putUnreadable(pack, "UseL"_4cc);
  pack->putLong("LaID"_4cc, 7);
  EXPECT_EQ("1 0 1", languagesOf(categoryViewSet(pack)));
}

}  // namespace
