// CApplicationPreferences: the user's settings of the client application
// itself, kept as the module preferences (CModulePreferences.h) of the
// application's identifier (kApplicationIdentifier) in the user's 'MoPr'
// list. Its record holds three groups: 'SOpG' general, 'SDis' display and
// 'SSea' search.
//
// Getters return 1 and give the default when the record or the value is
// missing or cannot be read, unless said otherwise; "flag" means 1 for any
// non-zero stored value.

#ifndef C_APPLICATION_PREFERENCES_H
#define C_APPLICATION_PREFERENCES_H

#include "CModulePreferences.h"
#include "CStdSet.h"
#include "OrvanGUID.h"

// How the preview shows: 2 is stored as such, every other value reads 0.
enum tPreviewDisplay : int { kPreviewDisplayDefault = 0, kPreviewDisplayAlternate = 2 };

// The preview settings of a preview window (kind non-zero) or of the
// preview inside a view (kind 0), in stored order; each names its key.
struct tPreviewPreferencesRec {
  int sizeWindowToContent;  // 'PvSz' (window only): 1 when stored 0
  int imageSizeMode;        // 'PvIS'/'pvIS': 0 to 5
  int enlargeSmall;         // 'PESm'/'pESm'
  int reduceBig;            // 'PRBg'/'pRBg'
  int fitWidthSmall;        // 'FWSm'/'fWSm'
  int fitWidthBig;          // 'FWBg'/'fWBg'
  int fitHeightSmall;       // 'FHSm'/'fHSm'
  int fitHeightBig;         // 'FHBg'/'fHBg'
  int windowOnTop;          // 'PWOT' (window only)
  int rotation;             // 'PROt'/'pROt'; a view in mode 5: 'pRdS' 0 to 2
  int hideToolbar;          // 'HidT' (window only)
  int showEmbeddedPreview;  // 'SEPW'/'SEPV'
  int wrapNavigation;       // 'WPNW'/'WPNV'
};

class CApplicationPreferences : public CModulePreferences {
 public:
  // Over the user's options pack (a detached one holding only the user's
  // 'UUID' when the user has none yet). Error 1000 when no object can be
  // allocated.
  static int createApplicationPreferences(CVelmoraSession* session, int childReference, CApplicationPreferences** out);
  int initialize(CVelmoraSession* session, int childReference);

  // General ('SOpG'): as stored, defaults 0 but ShowAutoCatalogingProgress
  // 1; getWhenUpdating gives 'FoUp' (0), 'UpCA' (0) and 'DlNC' (1), null
  // outputs skipped.
  int getAtStartup(int* value);
  int getMeasurement(int* value);
  int getShowAutoCatalogingProgress(int* value);
  int getWhileCataloging(int* value);
  int getAfterCataloging(int* value);
  int getWhenUpdating(int* forceUpdate, int* updateCataloged, int* deleteNotCataloged);
  int getDoubleClickOnRecord(int* value);
  // 'AHSC' flag: 1 chooses sets per catalog (advanced), 0 once (simple).
  int getAssetHandlingSetState(int* perCatalog);
  // 'CACl', default 1: 1 when greater than 0.
  int getAlwaysCatalogInFrontmostCollection(int* value);
  // 'PRSC'/'HIRS' flag.
  int getPrintingUseHiRes(int* value);
  // 'COLO'/'UNIX' ("") and 'COLO'/'UUNX' (0).
  int getCheckoutLocation(CXString* path);
  int getUseCheckoutLocation(int* value);
  // Always 0.
  int getUseGridForResizing(int* value);

  // Display ('SDis').
  int getPrinterProfile(CXString* profile);
  // 'TGCL' (0xFFFFFF) and 'TGCD' (0xCCCCCC), colours 0xRRGGBB.
  int getTransparencyPattern(unsigned int* light, unsigned int* dark);
  // Low 16 bits of 'THSz' and 'TGSz' (8); 'THUs' and 'TGUs' (1).
  int getThumbnailTransparencyGridSize(unsigned short* size);
  int getUseThumbnailTransparencyGrid(int* value);
  int getPreviewTransparencyGridSize(unsigned short* size);
  int getUsePreviewTransparencyGrid(int* value);
  // 'ALCO' (0xFF0000).
  int getAlarmColor(unsigned int* color);
  int getPreviewDisplay(tPreviewDisplay* display);
  // Flags 'LkVS' (1), 'ShAV' (1) with 'AVBC' (0xFFDEA5), 'ACPV' (1).
  int getSynchViewSets(int* value);
  int getShowActiveSubview(int* show, unsigned int* borderColor);
  int getDrawAnnotationLines(int* value);
  // The preview settings of `kind` (0: the preview in a view) over the
  // defaults; a read that fails stops the later ones.
  int getPreviewViewPreferences(int kind, tPreviewPreferencesRec* rec);
  int getPreviewPreferences(tPreviewPreferencesRec* rec);

  // Search ('SSea').
  int getQuickSearchFindInAllLanguages(int* value);
  // 'UQuS' non-zero: the 'GUID' texts of the 'QuSe' records; otherwise (or
  // when the list cannot be read) Record Name, Notes, Categories, Keywords
  // and Document Text with `isDefault` 1.
  int getSearchFieldList(CStdSet<CXString>* fields, int* isDefault);
  // 'AlSt' (0), 'DSFN' (unchanged), 'DSFG' (NULL_GUID), 'DSDr' (0); null
  // outputs skipped.
  int getSearchSortingAfterCatalogOpen(int* sortAfterOpen, CXString* fieldName, _GUID* fieldID, int* descending);
  int getSearchKeepSelection(int* value);
  int getSearchKeepSortingPersistant(int* value);
  int getSearchThumbnailSimilarityStdDevRange(unsigned int* range);
  int getSearchThumbnailSimilarityMeanValueRange(unsigned int* range);
  // 0x1C changed by 'CSMa' (clears 0x10), 'CSFA' (0x02), 'CSFR' (0x08)
  // and 'CSFB' (0x04); 0x1C when any of them cannot be read.
  int getSearchFlags(unsigned int* flags);

  // The default set of the asset-handling sets, and of the permission
  // templates 'PeTL'; 0 when the list or its default cannot be had.
  int getDefaultAssetHandlingSetName(CXString* name);
  int getDefaultPermissionTemplate(CXString* name);
  // The set or template chosen once ('AHSS') or per catalog ('AHSA' record
  // of `catalogName`): 'AHSC' for cataloging, else 'AHSA'; 'PeTC'. Missing
  // or empty: the default above, else the empty text. Always 1.
  int getDefaultAssetHandlingSetNameSimple(int forCataloging, CXString* name);
  int getDefaultAssetHandlingSetNameAdvanced(int forCataloging, const CXString& catalogName, CXString* name);
  int getDefaultPermissionTemplateSimple(int forCataloging, CXString* name);
  int getDefaultPermissionTemplateAdvanced(int forCataloging, const CXString& catalogName, CXString* name);
  // 'AskC' flag of the same records, default 1.
  int getAskAssetHandlingSetSimple(int* ask);
  int getAskAssetHandlingSetAdvanced(const CXString& catalogName, int* ask);

 private:
  CApplicationPreferences();

  // The group record of the application's record; null when absent.
  int findGroup(unsigned group, IPack** pack);
  // `key` of `group` (of the general group's record `nested`): the stored
  // value, else `fallback`.
  int readInteger(unsigned group, unsigned key, int fallback, int* value);
  int readFlag(unsigned group, unsigned key, int fallback, int* value);
  // readInteger converted to the getter's type.
  template <class tValue>
  int readConverted(unsigned group, unsigned key, int fallback, tValue* value);
  int readString(unsigned group, unsigned key, CXString* text);
  int readNestedInteger(unsigned nested, unsigned key, int fallback, int* value);
  // A preview key for `kind`: strict, so that a failed read or a missing
  // record stops the caller; absent leaves `value`.
  int readPreviewKey(unsigned key, int* found, int* value);
  // The choice record: 'AHSS' (null `catalogName`), or the 'AHSA' record
  // of the catalog.
  int choiceRecord(const CXString* catalogName, IPack** record);
  // The choice's text `key`, else what `fallback` gives, else "".
  int chosenText(const CXString* catalogName, unsigned key, int (CApplicationPreferences::*fallback)(CXString*),
                 CXString* text);
  int askChoice(const CXString* catalogName, int* ask);
};

// Defaults of every field.
void initPreviewPreferencesRec(tPreviewPreferencesRec* rec);
// The first record of the per-catalog list `choices` ('AHSA') whose 'CNam'
// equals `catalogName` exactly; records without 'CNam' are skipped and a
// failed read ends the search without a result.
int getPackForCatalog(IPack* choices, const CXString& catalogName, IPack** catalogRecord);

#endif  // C_APPLICATION_PREFERENCES_H
