// One category view set (CCategoryViewSet.h).

#include "CCategoryViewSet.h"

#include <new>

#include "CPrefsFieldDef.h"
#include "CPrefsFieldList.h"
#include "FieldIdentifiers.h"
#include "preferences/FontPackItems.h"
#include "FourCharCode.h"
#include "preferences/PresentItems.h"

namespace {

constexpr unsigned kFields = "FUID"_4cc;
constexpr unsigned kBackground = "BKCL"_4cc;
constexpr unsigned kFontSize = "FSiz"_4cc;
constexpr unsigned kFontColor = "FCol"_4cc;
constexpr unsigned kRecordCount = "CouR"_4cc;
constexpr unsigned kDynamicLanguage = "DynL"_4cc;
constexpr unsigned kSwitchAutomatically = "ASwC"_4cc;
constexpr unsigned kSwitchMasterCategory = "ASMC"_4cc;
constexpr unsigned kSortField = "SFID"_4cc;
constexpr unsigned kSortDirection = "SFDr"_4cc;
constexpr unsigned kShowLanguages = "ShwL"_4cc;
constexpr unsigned kUseLanguage = "UseL"_4cc;
constexpr unsigned kLanguage = "LaID"_4cc;
constexpr unsigned kAdvanced = "AdvT"_4cc;
constexpr unsigned kRestrictMasters = "RMaC"_4cc;
constexpr unsigned kMasters = "RMCL"_4cc;
constexpr unsigned kUnicodeText = "UChr"_4cc;

constexpr int kDescending = 1;
constexpr unsigned kDefaultLanguage = 1;

// Adds the string items of a list to the CStdSet<CXString> `names`; items
// of other types are passed over.
unsigned char addStringItemProc(unsigned index, unsigned type, unsigned size, const unsigned char* data, void* names,
                                unsigned char* more) {
  return type != kUnicodeText || handleStringListItemProc(index, type, size, data, names, more);
}

}  // namespace

CCategoryViewSet::CCategoryViewSet() : CObjectHeap("CategoryViewSet"), CPrefsSet("CategoryViewSet") {}

int CCategoryViewSet::createCategoryViewSet(CVelmoraSession* session, int childReference, IPack* set,
                                            CCategoryViewSet** out) {
  return handOutInitialized(new (std::nothrow) CCategoryViewSet, out, session, childReference, set);
}

int CCategoryViewSet::valueOr(unsigned key, int fallback) {
  int value = fallback;
  getLongItem(pack(), key, &value);
  return value;
}

int CCategoryViewSet::getFieldList(CPrefsFieldList** out) {
  CInterfacePtr<IPack> fields;
  return getPackItem(pack(), kFields, &fields) &&
         CPrefsFieldList::createFieldList(peekVelmoraSession(), childReference(), fields, out);
}

int CCategoryViewSet::getBackgroundColor(unsigned* color) {
  int stored = 0;
  if (!getLongItem(pack(), kBackground, &stored)) return 0;
  *color = unsigned(stored);
  return 1;
}

int CCategoryViewSet::getFontPack(IPack** font) { return getFontPackFromPack(pack(), font); }

int CCategoryViewSet::getFontName(CXString* name) { return getFontNameFromPack(pack(), name); }

int CCategoryViewSet::getFontSize(unsigned* size) { return getFontNumberFromPack(pack(), kFontSize, size); }

int CCategoryViewSet::getFontColor(unsigned* color) { return getFontNumberFromPack(pack(), kFontColor, color); }

int CCategoryViewSet::getDisplayAssignedRecordCount(int* display) { return getLongItem(pack(), kRecordCount, display); }

int CCategoryViewSet::getDynamicLanguageFieldValues(int* dynamic) {
  *dynamic = valueOr(kDynamicLanguage, 0) != 0 ? 1 : 0;
  return 1;
}

int CCategoryViewSet::getSwitchAutomaticallyToThisSetWhenActivated(int* flag, CXString* masterCategory) {
  if (flag) *flag = valueOr(kSwitchAutomatically, 0);
  if (masterCategory) {
    *masterCategory = CXString();
    getStringItem(pack(), kSwitchMasterCategory, masterCategory);
  }
  return 1;
}

int CCategoryViewSet::getSortingSettings(_GUID* field, int* descending) {
  *field = g_fidCategoryName;
  getGUIDItem(pack(), kSortField, field);
  *descending = valueOr(kSortDirection, 0) == kDescending ? 1 : 0;
  return 1;
}

int CCategoryViewSet::getLanguageSettings(int* showLanguages, int* useLanguage, unsigned* languageID) {
  *showLanguages = 0;
  *useLanguage = 0;
  *languageID = kDefaultLanguage;
  CPresentItems(pack()).read(kShowLanguages, showLanguages).read(kUseLanguage, useLanguage).read(kLanguage, languageID);
  return 1;
}

int CCategoryViewSet::getAdvancedMode(int* advanced) {
  *advanced = valueOr(kAdvanced, 1);
  return 1;
}

int CCategoryViewSet::getShowOnlyTheFollowingMasterCategories(int* restrict, CStdSet<CXString>* names) {
  if (restrict) *restrict = valueOr(kRestrictMasters, 0);
  if (!names) return 1;
  names->clear();
  CInterfacePtr<IPack> masters;
  if (getPackItem(pack(), kMasters, &masters)) masters->enumerateList(addStringItemProc, names);
  return 1;
}
