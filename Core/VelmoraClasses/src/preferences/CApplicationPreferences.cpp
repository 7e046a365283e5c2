// The application's own preferences (CApplicationPreferences.h).

#include "CApplicationPreferences.h"

#include <new>

#include "CAssetHandlingSets.h"
#include "CGUIDUtils.h"
#include "CNamedSets.h"
#include "CUtils.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kGeneral = "SOpG"_4cc;
constexpr unsigned kDisplay = "SDis"_4cc;
constexpr unsigned kSearch = "SSea"_4cc;
constexpr unsigned kSimpleChoice = "AHSS"_4cc;
constexpr unsigned kCatalogChoices = "AHSA"_4cc;
constexpr unsigned kPermissionTemplates = "PeTL"_4cc;

constexpr unsigned kDefaultSearchFlags = 0x1C;

// The key of a preview setting inside a view: its first letter in lower
// case.
constexpr unsigned viewKey(unsigned key) { return key | 0x20000000u; }

struct tPreviewKey {
  unsigned key;
  int tPreviewPreferencesRec::*field;
};
// Fields 2 to 8 and 10, read for both kinds.
constexpr tPreviewKey kPreviewKeys[] = {
    {"PvIS"_4cc, &tPreviewPreferencesRec::imageSizeMode}, {"PESm"_4cc, &tPreviewPreferencesRec::enlargeSmall},
    {"PRBg"_4cc, &tPreviewPreferencesRec::reduceBig},     {"FWSm"_4cc, &tPreviewPreferencesRec::fitWidthSmall},
    {"FWBg"_4cc, &tPreviewPreferencesRec::fitWidthBig},   {"FHSm"_4cc, &tPreviewPreferencesRec::fitHeightSmall},
    {"FHBg"_4cc, &tPreviewPreferencesRec::fitHeightBig},  {"PROt"_4cc, &tPreviewPreferencesRec::rotation},
};

constexpr int kLastImageSizeMode = 5;

// The stored value as a preview field: the size mode only from 0 to 5, the
// rotation as stored, every other field as a flag.
void takePreviewValue(int tPreviewPreferencesRec::*field, int value, tPreviewPreferencesRec* rec) {
  if (field == &tPreviewPreferencesRec::imageSizeMode) {
    if (value >= 0 && value <= kLastImageSizeMode) rec->*field = value;
  } else if (field == &tPreviewPreferencesRec::rotation) {
    rec->*field = value;
  } else {
    rec->*field = value != 0;
  }
}

}  // namespace

void initPreviewPreferencesRec(tPreviewPreferencesRec* rec) {
  *rec = tPreviewPreferencesRec{0, 1, 0, 1, 0, 1, 0, 1, 1, 1024, 0, 1, 0};
}

int getPackForCatalog(IPack* choices, const CXString& catalogName, IPack** catalogRecord) {
  CuerSilentScope silent;
  unsigned count = 0;
  if (!choices || comFailed(choices->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    int has = 0;
    CXString name;
    if (comFailed(choices->getIndPack(i, &record)) || comFailed(record->hasKey("CNam"_4cc, &has))) return 0;
    if (!has) continue;
    if (comFailed(record->getString("CNam"_4cc, &name))) return 0;
    if (name.equals(catalogName, kStringCompareExact)) {
      *catalogRecord = record.detach();
      return 1;
    }
  }
  return 0;
}

CApplicationPreferences::CApplicationPreferences()
    : CObjectHeap("ApplicationPreferences"), CModulePreferences("ApplicationPreferences") {}

int CApplicationPreferences::createApplicationPreferences(CVelmoraSession* session, int childReference,
                                                          CApplicationPreferences** out) {
  return handOutInitialized(new (std::nothrow) CApplicationPreferences, out, session, childReference);
}

int CApplicationPreferences::initialize(CVelmoraSession* session, int childReference) {
  CInterfacePtr<IPack> user;
  return getUserPack(session, 1, &user) &&
         CModulePreferences::initialize(session, childReference, user, CXString(kApplicationIdentifier));
}

int CApplicationPreferences::findGroup(unsigned group, IPack** pack) {
  CInterfacePtr<IPack> record;
  int has = 0;
  CuerSilentScope silent;
  return findRecord(&record) && !comFailed(record->hasKey(group, &has)) && has &&
         !comFailed(record->getPack(group, pack));
}

int CApplicationPreferences::readInteger(unsigned group, unsigned key, int fallback, int* value) {
  CInterfacePtr<IPack> record;
  int found = 0;
  int stored = 0;
  *value =
      findRecord(&record) && getLongValueFromPack(record, group, key, &found, &stored) && found ? stored : fallback;
  return 1;
}

int CApplicationPreferences::readFlag(unsigned group, unsigned key, int fallback, int* value) {
  readInteger(group, key, fallback, value);
  *value = *value != 0;
  return 1;
}

int CApplicationPreferences::readString(unsigned group, unsigned key, CXString* text) {
  CInterfacePtr<IPack> record;
  int found = 0;
  CXString stored;
  *text =
      findRecord(&record) && getStringValueFromPack(record, group, key, &found, &stored) && found ? stored : CXString();
  return 1;
}

int CApplicationPreferences::readNestedInteger(unsigned nested, unsigned key, int fallback, int* value) {
  CInterfacePtr<IPack> general;
  int found = 0;
  int stored = 0;
  *value = findGroup(kGeneral, &general) && getLongValueFromPack(general, nested, key, &found, &stored) && found
               ? stored
               : fallback;
  return 1;
}

int CApplicationPreferences::getAtStartup(int* value) { return readInteger(kGeneral, "ATST"_4cc, 0, value); }

int CApplicationPreferences::getMeasurement(int* value) { return readInteger(kGeneral, "MEAS"_4cc, 0, value); }

int CApplicationPreferences::getShowAutoCatalogingProgress(int* value) {
  return readInteger(kGeneral, "ShAC"_4cc, 1, value);
}

int CApplicationPreferences::getWhileCataloging(int* value) { return readInteger(kGeneral, "WHCA"_4cc, 0, value); }

int CApplicationPreferences::getAfterCataloging(int* value) { return readInteger(kGeneral, "AFCA"_4cc, 0, value); }

int CApplicationPreferences::getWhenUpdating(int* forceUpdate, int* updateCataloged, int* deleteNotCataloged) {
  if (forceUpdate) readInteger(kGeneral, "FoUp"_4cc, 0, forceUpdate);
  if (updateCataloged) readInteger(kGeneral, "UpCA"_4cc, 0, updateCataloged);
  if (deleteNotCataloged) readInteger(kGeneral, "DlNC"_4cc, 1, deleteNotCataloged);
  return 1;
}

int CApplicationPreferences::getDoubleClickOnRecord(int* value) { return readInteger(kGeneral, "DBOR"_4cc, 0, value); }

int CApplicationPreferences::getAssetHandlingSetState(int* perCatalog) {
  return readFlag(kGeneral, "AHSC"_4cc, 0, perCatalog);
}

int CApplicationPreferences::getAlwaysCatalogInFrontmostCollection(int* value) {
  readInteger(kGeneral, "CACl"_4cc, 1, value);
  *value = *value > 0;
  return 1;
}

int CApplicationPreferences::getPrintingUseHiRes(int* value) {
  readNestedInteger("PRSC"_4cc, "HIRS"_4cc, 0, value);
  *value = *value != 0;
  return 1;
}

int CApplicationPreferences::getCheckoutLocation(CXString* path) {
  CInterfacePtr<IPack> general;
  int found = 0;
  CXString stored;
  *path =
      findGroup(kGeneral, &general) && getStringValueFromPack(general, "COLO"_4cc, "UNIX"_4cc, &found, &stored) && found
          ? stored
          : CXString();
  return 1;
}

int CApplicationPreferences::getUseCheckoutLocation(int* value) {
  return readNestedInteger("COLO"_4cc, "UUNX"_4cc, 0, value);
}

int CApplicationPreferences::getUseGridForResizing(int* value) {
  *value = 0;
  return 1;
}

int CApplicationPreferences::getPrinterProfile(CXString* profile) { return readString(kDisplay, "PrPr"_4cc, profile); }

template <class tValue>
int CApplicationPreferences::readConverted(unsigned group, unsigned key, int fallback, tValue* value) {
  int stored = 0;
  readInteger(group, key, fallback, &stored);
  *value = static_cast<tValue>(stored);
  return 1;
}

int CApplicationPreferences::getTransparencyPattern(unsigned int* light, unsigned int* dark) {
  return readConverted(kDisplay, "TGCL"_4cc, 0xFFFFFF, light) && readConverted(kDisplay, "TGCD"_4cc, 0xCCCCCC, dark);
}

int CApplicationPreferences::getThumbnailTransparencyGridSize(unsigned short* size) {
  return readConverted(kDisplay, "THSz"_4cc, 8, size);
}

int CApplicationPreferences::getUseThumbnailTransparencyGrid(int* value) {
  return readInteger(kDisplay, "THUs"_4cc, 1, value);
}

int CApplicationPreferences::getPreviewTransparencyGridSize(unsigned short* size) {
  return readConverted(kDisplay, "TGSz"_4cc, 8, size);
}

int CApplicationPreferences::getUsePreviewTransparencyGrid(int* value) {
  return readInteger(kDisplay, "TGUs"_4cc, 1, value);
}

int CApplicationPreferences::getAlarmColor(unsigned int* color) {
  return readConverted(kDisplay, "ALCO"_4cc, 0xFF0000, color);
}

int CApplicationPreferences::getPreviewDisplay(tPreviewDisplay* display) {
  int value = 0;
  readInteger(kDisplay, "PvDs"_4cc, 0, &value);
  *display = value == kPreviewDisplayAlternate ? kPreviewDisplayAlternate : kPreviewDisplayDefault;
  return 1;
}

int CApplicationPreferences::getSynchViewSets(int* value) { return readFlag(kDisplay, "LkVS"_4cc, 1, value); }

int CApplicationPreferences::getShowActiveSubview(int* show, unsigned int* borderColor) {
  return readFlag(kDisplay, "ShAV"_4cc, 1, show) && readConverted(kDisplay, "AVBC"_4cc, 0xFFDEA5, borderColor);
}

int CApplicationPreferences::getDrawAnnotationLines(int* value) { return readFlag(kDisplay, "ACPV"_4cc, 1, value); }

int CApplicationPreferences::readPreviewKey(unsigned key, int* found, int* value) {
  CInterfacePtr<IPack> record;
  return findRecord(&record) && getLongValueFromPack(record, kDisplay, key, found, value);
}

int CApplicationPreferences::getPreviewViewPreferences(int kind, tPreviewPreferencesRec* rec) {
  initPreviewPreferencesRec(rec);
  const bool window = kind != 0;
  int found = 0;
  int value = 0;
  if (window && readPreviewKey("PvSz"_4cc, &found, &value) && found) rec->sizeWindowToContent = value == 0;
  // From here on the first read that fails leaves every later field alone.
  const auto read = [&](unsigned key, int tPreviewPreferencesRec::*field) {
    if (!readPreviewKey(key, &found, &value)) return false;
    if (found) takePreviewValue(field, value, rec);
    return true;
  };
  for (const tPreviewKey& k : kPreviewKeys)
    if (!read(window ? k.key : viewKey(k.key), k.field)) return 1;
  if (!window && rec->imageSizeMode == kLastImageSizeMode) {
    rec->rotation = 1;
    if (!readPreviewKey("pRdS"_4cc, &found, &value)) return 1;
    if (found && value >= 0 && value <= 2) rec->rotation = value;
  }
  if (window && (!read("HidT"_4cc, &tPreviewPreferencesRec::hideToolbar) ||
                 !read("PWOT"_4cc, &tPreviewPreferencesRec::windowOnTop))) {
    return 1;
  }
  if (read(window ? "SEPW"_4cc : "SEPV"_4cc, &tPreviewPreferencesRec::showEmbeddedPreview))
    read(window ? "WPNW"_4cc : "WPNV"_4cc, &tPreviewPreferencesRec::wrapNavigation);
  return 1;
}

int CApplicationPreferences::getPreviewPreferences(tPreviewPreferencesRec* rec) {
  return getPreviewViewPreferences(1, rec);
}

int CApplicationPreferences::getQuickSearchFindInAllLanguages(int* value) {
  return readFlag(kSearch, "FIAL"_4cc, 1, value);
}

int CApplicationPreferences::getSearchFieldList(CStdSet<CXString>* fields, int* isDefault) {
  *isDefault = 0;
  fields->clear();
  int useStored = 0;
  readFlag(kSearch, "UQuS"_4cc, 0, &useStored);
  if (useStored) {
    CInterfacePtr<IPack> record;
    CInterfacePtr<IPack> list;
    int found = 0;
    unsigned count = 0;
    if (!findRecord(&record) || !getPackValueFromPack(record, kSearch, "QuSe"_4cc, &found, &list)) useStored = 0;
    if (useStored && found && comFailed(list->countItems(&count))) useStored = 0;
    CuerSilentScope silent;
    for (unsigned i = 0; useStored && i < count; ++i) {
      CInterfacePtr<IPack> entry;
      CXString field;
      useStored = !comFailed(list->getIndPack(i, &entry)) && !comFailed(entry->getString("GUID"_4cc, &field)) &&
                  fields->add(field);
    }
    if (useStored) return 1;
    fields->clear();
  }
  for (const _GUID* field : {&g_fidRecordName, &g_fidNotes, &g_fidCategories, &g_fidKeywords, &g_fidDocumentText})
    if (!fields->add(CXString(*field))) break;
  *isDefault = 1;
  return 1;
}

int CApplicationPreferences::getSearchSortingAfterCatalogOpen(int* sortAfterOpen, CXString* fieldName, _GUID* fieldID,
                                                              int* descending) {
  CInterfacePtr<IPack> record;
  int found = 0;
  CXString text;
  if (sortAfterOpen) readFlag(kSearch, "AlSt"_4cc, 0, sortAfterOpen);
  if (fieldName && findRecord(&record) && getStringValueFromPack(record, kSearch, "DSFN"_4cc, &found, &text) && found)
    *fieldName = text;
  if (fieldID) {
    *fieldID = NULL_GUID;
    if (findRecord(&record) && getStringValueFromPack(record, kSearch, "DSFG"_4cc, &found, &text) && found)
      CGUIDUtils::convertStringToGUID(text, fieldID);
  }
  if (descending) readFlag(kSearch, "DSDr"_4cc, 0, descending);
  return 1;
}

int CApplicationPreferences::getSearchKeepSelection(int* value) { return readFlag(kSearch, "KSel"_4cc, 0, value); }

int CApplicationPreferences::getSearchKeepSortingPersistant(int* value) {
  return readFlag(kSearch, "KSPS"_4cc, 1, value);
}

int CApplicationPreferences::getSearchThumbnailSimilarityStdDevRange(unsigned int* range) {
  return readConverted(kSearch, "TSDR"_4cc, 30, range);
}

int CApplicationPreferences::getSearchThumbnailSimilarityMeanValueRange(unsigned int* range) {
  return readConverted(kSearch, "TMVR"_4cc, 10, range);
}

int CApplicationPreferences::getSearchFlags(unsigned int* flags) {
  static constexpr struct {
    unsigned key;
    unsigned bit;
    bool setWhenNonZero;
  } kFlags[] = {
      {"CSMa"_4cc, 0x10, false}, {"CSFA"_4cc, 0x02, true}, {"CSFR"_4cc, 0x08, true}, {"CSFB"_4cc, 0x04, true}};
  *flags = kDefaultSearchFlags;
  CInterfacePtr<IPack> record;
  if (!findRecord(&record)) return 1;
  unsigned result = kDefaultSearchFlags;
  for (const auto& f : kFlags) {
    int found = 0;
    int value = 0;
    if (!getLongValueFromPack(record, kSearch, f.key, &found, &value)) return 1;
    if (!found) continue;
    if ((value != 0) == f.setWhenNonZero) {
      result |= f.bit;
    } else {
      result &= ~f.bit;
    }
  }
  *flags = result;
  return 1;
}

int CApplicationPreferences::getDefaultAssetHandlingSetName(CXString* name) {
  CInterfacePtr<CAssetHandlingSets> sets;
  return CAssetHandlingSets::createAssetHandlingSets(peekVelmoraSession(), childReference(), &sets) &&
         sets->getDefaultSetName(name);
}

int CApplicationPreferences::getDefaultPermissionTemplate(CXString* name) {
  CInterfacePtr<CNamedSets> templates;
  return CNamedSets::createNamedSets(peekVelmoraSession(), childReference(), kPermissionTemplates, &templates) &&
         templates->getDefaultSetName(name);
}

int CApplicationPreferences::choiceRecord(const CXString* catalogName, IPack** record) {
  CInterfacePtr<IPack> general;
  CInterfacePtr<IPack> choices;
  int has = 0;
  CuerSilentScope silent;
  if (!findGroup(kGeneral, &general)) return 0;
  if (!catalogName) {
    return !comFailed(general->hasKey(kSimpleChoice, &has)) && has &&
           !comFailed(general->getPack(kSimpleChoice, record));
  }
  return !comFailed(general->hasKey(kCatalogChoices, &has)) && has &&
         !comFailed(general->getPack(kCatalogChoices, &choices)) && getPackForCatalog(choices, *catalogName, record);
}

int CApplicationPreferences::chosenText(const CXString* catalogName, unsigned key,
                                        int (CApplicationPreferences::*fallback)(CXString*), CXString* text) {
  CInterfacePtr<IPack> record;
  if (choiceRecord(catalogName, &record) && getStringItem(record, key, text) && !text->isEmpty()) return 1;
  CuerSilentScope silent;
  if (!(this->*fallback)(text)) *text = CXString();
  return 1;
}

int CApplicationPreferences::getDefaultAssetHandlingSetNameSimple(int forCataloging, CXString* name) {
  return chosenText(nullptr, forCataloging ? "AHSC"_4cc : "AHSA"_4cc,
                    &CApplicationPreferences::getDefaultAssetHandlingSetName, name);
}

int CApplicationPreferences::getDefaultAssetHandlingSetNameAdvanced(int forCataloging, const CXString& catalogName,
                                                                    CXString* name) {
  return chosenText(&catalogName, forCataloging ? "AHSC"_4cc : "AHSA"_4cc,
                    &CApplicationPreferences::getDefaultAssetHandlingSetName, name);
}

int CApplicationPreferences::getDefaultPermissionTemplateSimple(int, CXString* name) {
  return chosenText(nullptr, "PeTC"_4cc, &CApplicationPreferences::getDefaultPermissionTemplate, name);
}

int CApplicationPreferences::getDefaultPermissionTemplateAdvanced(int, const CXString& catalogName, CXString* name) {
  return chosenText(&catalogName, "PeTC"_4cc, &CApplicationPreferences::getDefaultPermissionTemplate, name);
}

int CApplicationPreferences::askChoice(const CXString* catalogName, int* ask) {
  CInterfacePtr<IPack> record;
  int has = 0;
  int value = 1;
  CuerSilentScope silent;
  if (choiceRecord(catalogName, &record) && !comFailed(record->hasKey("AskC"_4cc, &has)) && has &&
      comFailed(record->getLong("AskC"_4cc, &value))) {
    value = 1;
  }
  *ask = value != 0;
  return 1;
}

int CApplicationPreferences::getAskAssetHandlingSetSimple(int* ask) { return askChoice(nullptr, ask); }

int CApplicationPreferences::getAskAssetHandlingSetAdvanced(const CXString& catalogName, int* ask) {
  return askChoice(&catalogName, ask);
}
