// One record view set (CRecordViewSet.h).

#include "CRecordViewSet.h"

#include <iterator>
#include <new>

#include "CGUIDUtils.h"
#include "CPrefsFieldList.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "preferences/PresentItems.h"

namespace {

constexpr unsigned kUsePreferred = "Auto"_4cc;
constexpr unsigned kPreferred = "AuVw"_4cc;
constexpr unsigned kViews = "VwLs"_4cc;
constexpr unsigned kViewID = "VUID"_4cc;
constexpr unsigned kOptions = "SOpG"_4cc;
constexpr unsigned kFields = "FUID"_4cc;
constexpr unsigned kBackground = "BKCL"_4cc;
constexpr unsigned kAlternateBackground = "AlBC"_4cc;
constexpr unsigned kUseAlternate = "UABC"_4cc;
constexpr unsigned kShowFrame = "SHFR"_4cc;
constexpr unsigned kSpacing = "IMSP"_4cc;
constexpr unsigned kShowNames = "SHFN"_4cc;
constexpr unsigned kShowValues = "SHFV"_4cc;
constexpr unsigned kOverlaid = "UFVO"_4cc;
constexpr unsigned kThumbnailPosition = "ThPs"_4cc;
constexpr unsigned kShowThumbnail = "ShTR"_4cc;
constexpr unsigned kNameAlignment = "FNAl"_4cc;
constexpr unsigned kOwnNameFont = "UFFF"_4cc;
constexpr unsigned kFont = "UNXF"_4cc;
constexpr unsigned kDynamicLanguage = "DynL"_4cc;
constexpr unsigned kUseLabel = "UsLC"_4cc;
constexpr unsigned kLabelField = "LCFU"_4cc;
constexpr unsigned kLabelMode = "LCMd"_4cc;

constexpr int kDefaultBackground = 0xEEEEEE;
constexpr unsigned kDefaultFontSize = 7;

// The stored view identifiers, in the order of tPreferredView from 1.
constexpr const char* kViewIdentifiers[] = {
    "com.orvan.recordviewsets.views.ThumbnailView", "com.orvan.recordviewsets.views.DetailsView",
    "com.orvan.recordviewsets.views.InfoView",      "com.orvan.recordviewsets.views.PreviewView",
    "com.orvan.recordviewsets.views.PaletteMode",   "com.orvan.recordviewsets.views.ReportView",
};

}  // namespace

CRecordViewSet::CRecordViewSet() : CObjectHeap("RecordViewSet"), CPrefsSet("RecordViewSet") {}

int CRecordViewSet::createRecordViewSet(CVelmoraSession* session, int childReference, IPack* set,
                                        CRecordViewSet** out) {
  return handOutInitialized(new (std::nothrow) CRecordViewSet, out, session, childReference, set);
}

int CRecordViewSet::getModuleOptions(const CXString& viewID, IPack** options) {
  CInterfacePtr<IPack> views;
  CInterfacePtr<IPack> view;
  return getPackItem(pack(), kViews, &views) && getSetPackLocal(views, kViewID, viewID, 0, &view, nullptr) &&
         getPackItem(view, kOptions, options);
}

int CRecordViewSet::optionOr(const CXString& viewID, unsigned key, int fallback) {
  CInterfacePtr<IPack> options;
  int value = fallback;
  if (getModuleOptions(viewID, &options)) getLongItem(options, key, &value);
  return value;
}

int CRecordViewSet::optionFlagOr(const CXString& viewID, unsigned key, int fallback) {
  return optionOr(viewID, key, fallback) != 0 ? 1 : 0;
}

int CRecordViewSet::getFieldList(const CXString& viewID, CPrefsFieldList** out) {
  CInterfacePtr<IPack> options;
  CInterfacePtr<IPack> fields;
  return getModuleOptions(viewID, &options) && getPackItem(options, kFields, &fields) &&
         CPrefsFieldList::createFieldList(peekVelmoraSession(), childReference(), fields, out);
}

int CRecordViewSet::getBackgroundColor(const CXString& viewID, unsigned* color) {
  *color = unsigned(optionOr(viewID, kBackground, kDefaultBackground));
  return 1;
}

int CRecordViewSet::getBackgroundColors(const CXString& viewID, unsigned* color, unsigned* alternateColor,
                                        int* useAlternate) {
  getBackgroundColor(viewID, color);
  *alternateColor = unsigned(optionOr(viewID, kAlternateBackground, int(*color)));
  *useAlternate = optionOr(viewID, kUseAlternate, 0);
  return 1;
}

int CRecordViewSet::getShowFrame(const CXString& viewID, int* show) {
  *show = optionFlagOr(viewID, kShowFrame, 1);
  return 1;
}

int CRecordViewSet::getSpacing(const CXString& viewID, int* spacing) {
  *spacing = optionOr(viewID, kSpacing, 0);
  return 1;
}

int CRecordViewSet::getShowFieldNames(const CXString& viewID, int* show) {
  *show = optionFlagOr(viewID, kShowNames, 0);
  return 1;
}

int CRecordViewSet::getShowFieldValues(const CXString& viewID, int* show) {
  *show = optionFlagOr(viewID, kShowValues, 0);
  return 1;
}

int CRecordViewSet::getWantsOverlayedFields(const CXString& viewID, int* wants) {
  *wants = optionFlagOr(viewID, kOverlaid, 0);
  return 1;
}

int CRecordViewSet::getThumbnailPosition(const CXString& viewID, int* position) {
  *position = optionOr(viewID, kThumbnailPosition, 1);
  return 1;
}

int CRecordViewSet::getShowThumbnail(const CXString& viewID, int* show) {
  *show = optionFlagOr(viewID, kShowThumbnail, 1);
  return 1;
}

// The stored value is inverted: 0 asks for the alignment.
int CRecordViewSet::getFieldnameAlignment(const CXString& viewID, int* alignment) {
  *alignment = optionOr(viewID, kNameAlignment, 0) == 0 ? 1 : 0;
  return 1;
}

// Inverted as well, but a missing value means no font of its own.
int CRecordViewSet::getUseCustomFieldnameFont(const CXString& viewID, int* use) {
  *use = optionOr(viewID, kOwnNameFont, 1) == 0 ? 1 : 0;
  return 1;
}

int CRecordViewSet::getDynamicLanguageFieldValues(const CXString& viewID, int* dynamic) {
  *dynamic = optionFlagOr(viewID, kDynamicLanguage, 0);
  return 1;
}

int CRecordViewSet::getFont(const CXString& viewID, CXString* name, unsigned* size, unsigned* style,
                            unsigned* color) {
  *name = CXString();
  *size = kDefaultFontSize;
  *style = 0;
  *color = 0;
  CInterfacePtr<IPack> options;
  CInterfacePtr<IPack> font;
  if (getModuleOptions(viewID, &options) && getPackItem(options, kFont, &font)) {
    CPresentItems(font).read("FNam"_4cc, name).read("FSiz"_4cc, size).read("FSty"_4cc, style).read("FCol"_4cc, color);
  }
  return 1;
}

int CRecordViewSet::getShowFieldNameFont(const CXString& viewID, CXString* name, unsigned* size, unsigned* style,
                                         unsigned* color) {
  return getFont(viewID, name, size, style, color);
}

int CRecordViewSet::getUsePreferredView(int* use) {
  int stored = 0;
  getLongItem(pack(), kUsePreferred, &stored);
  *use = stored != 0 ? 1 : 0;
  return 1;
}

int CRecordViewSet::getPreferredView(tPreferredView* view) {
  *view = kPreferredViewNone;
  CXString id;
  if (!getStringItem(pack(), kPreferred, &id)) return 0;
  for (int i = 0; i < int(std::size(kViewIdentifiers)); ++i) {
    if (id.equals(CXString(kViewIdentifiers[i]), kStringCompareExact)) *view = tPreferredView(i + 1);
  }
  return 1;
}

int CRecordViewSet::getUseLabelColor(const CXString& viewID, int* use, _GUID* field, int* mode) {
  *use = 0;
  if (mode) *mode = 0;
  *field = g_fidLabel;
  CInterfacePtr<IPack> options;
  if (!getModuleOptions(viewID, &options)) return 1;
  int stored = 0;
  *use = getLongItem(options, kUseLabel, &stored) && stored == 1 ? 1 : 0;
  CXString text;
  _GUID parsed;
  if (getStringItem(options, kLabelField, &text) && CGUIDUtils::convertStringToGUID(text, &parsed)) *field = parsed;
  stored = 0;
  if (mode) *mode = getLongItem(options, kLabelMode, &stored) && stored == 1 ? 1 : 0;
  return 1;
}
