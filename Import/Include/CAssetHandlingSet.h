// CAssetHandlingSet: one asset-handling set, a named set of the list 'AHST'
// (CAssetHandlingSets.h): the settings that drive cataloging and metadata
// write-back, and the module and format lists of the set's pack.
//
// Readers return 1 with the value, or 0 leaving the output alone, and
// record no errors; those documented with a default always succeed. A key
// that cannot be read as its type counts as missing. Objects and packs
// handed out carry one reference.

#ifndef C_ASSET_HANDLING_SET_H
#define C_ASSET_HANDLING_SET_H

#include "CPrefsSet.h"

class CModulePreferences;
class CPrefsAssetProcessors;
class CPrefsAssetStorages;
class CPrefsFilters;
class CPrefsGeneralModules;
class CPrefsMetadataBridges;

// 'CWMD': 0 never writes metadata back into asset files; any other value
// does; 2 also lets a record's removal from the metadata ask the user to
// find its asset.
enum tWriteMetadataMode : int { kWriteMetadataNever = 0, kWriteMetadataInteractive = 2 };
// 'WrDs': where written metadata goes; 0 is the default destination.
enum tWriteMetadataDestination : int { kWriteMetadataDefaultDestination = 0 };

class CAssetHandlingSet : public CPrefsSet {
 public:
  CAssetHandlingSet();

  // A set object over `setPack` (CPrefsSet::initialize); error 1000 when
  // none can be allocated.
  static int createAssetHandlingSet(CVelmoraSession* session, int childReference, IPack* setPack,
                                    CAssetHandlingSet** out);

  // As stored: 'CTFR' thumbnail source (0 embedded preview, 2 computed,
  // else the preview when large enough), 'THOT', 'TQLA', 'TQGS', 'TQCR',
  // 'CWCT' add and update, 'CCNa', 'DAAC'.
  int getThumbnailSource(int* source);
  int getOptimizeThumbnail(int* optimize);
  int getThumbnailQualityLineart(int* high);
  int getThumbnailQualityGrayscale(int* high);
  int getThumbnailQualityColor(int* high);
  int getAddAndUpdate(int* addAndUpdate);
  int getHandleCategoryNames(int* handling);
  int getDeleteAssetAfterCopy(int* remove);
  // Pixels of 'THSI': 0 64, 1 128, 2 256, 3 'THSO' kept within 16 to 2048.
  // Fails for another index or a missing 'THSO' of a custom size.
  int getThumbnailSize(int* pixels);
  // Negations: 'CDUP' (1: duplicates are allowed), 'CCAL' (1: copy to the
  // central asset location), 'CLiA' (1: resolve linked assets).
  int getHandleDuplicates(int* allowDuplicates);
  int getCopyToCentralAssetLocation(int* copy);
  int getResolveLinkedAsset(int* resolve);
  // Default 0: 'CWMD', 'WrDs'.
  int getWriteMetadata(tWriteMetadataMode* mode);
  int getWriteMetadataDestination(tWriteMetadataDestination* destination);
  // Default 1, as stored: 'UAMD'.
  int getUpdateModificationDateWhenWriteMetadata(int* update);
  // Default 1, any non-zero value reads 1: 'CUnF', 'AANF'.
  int getCatalogUnknownFormats(int* catalog);
  int getAddNewFormatFormatsAutomatically(int* add);
  // 'Vglv': 0 for a stored 1, else (also missing) 1.
  int getAskVersionToGet(int* ask);
  // 'UPrF' (0 when missing): bit 0 into `useEditor`, bit 1 into
  // `secondFlag`; either may be null.
  int getUseMetadataEditor(int* useEditor, int* secondFlag);
  // Default 0, any non-zero value reads 1: 'UMDT', 'AXCM', 'CSAF'.
  int getUseMetadataTemplate(int* use);
  int getCatalogMissingReferencedAssets(int* catalog);
  int getCopySubAssetsToCollectionFolder(int* copy);
  // 'MDTT', the name of a metadata template of the list 'MDTL'.
  int getMetadataTemplateName(CXString* name);

  // The nested lists 'AHFo' and 'AHFi' as the set pack hands them out.
  int getFormatListAsPack(IPack** formats);
  int getFilterListAsPack(IPack** filters);

  // The module lists and module preferences of the set, bound to the set's
  // session as the set is.
  int getFilters(CPrefsFilters** filters);
  int getMetadataBridges(CPrefsMetadataBridges** bridges);
  int getAssetProcessors(CPrefsAssetProcessors** processors);
  int getAssetStorages(CPrefsAssetStorages** storages);
  int getGeneralModules(CPrefsGeneralModules** modules);
  // A set without 'MoPr' gets one holding the module's record.
  int getModulePreferences(const CXString& moduleID, CModulePreferences** preferences);

 private:
  // The integer `key`; 0 when it is missing or cannot be read.
  int readInteger(unsigned key, int* value);
  // `value` as stored, or `fallback` when missing; always 1.
  int readIntegerOr(unsigned key, int fallback, int* value);
  // As a flag, 1 for any non-zero value (`fallback` when missing); always 1.
  int readFlagOr(unsigned key, int fallback, int* flag);
  // 1 for a stored 0, else 0; 0 when missing.
  int readNegated(unsigned key, int* flag);
  int readNestedList(unsigned key, IPack** list);
};

#endif  // C_ASSET_HANDLING_SET_H
