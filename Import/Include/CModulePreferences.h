// CModulePreferences: the preferences of one module (a plug-in, or the
// application itself) in a 'MoPr' list: the user's own, the server's shared
// ones, or those an asset-handling set fixes. The list holds one record per
// module, found by its 'UID ' ignoring case: 'SOpG' (general group: 'SOpt',
// the module's option list), 'SDis' (display group) and 'SSea' (search
// group, the application's).
//
// Operations return 1 on success and 0 on failure; objects and packs handed
// out carry one reference. The getters read live packs of the options tree
// that the session holds and take no lock.

#ifndef C_MODULE_PREFERENCES_H
#define C_MODULE_PREFERENCES_H

#include "CBasePrefs.h"

class CModuleOptionsList;

// Where a display shows: record window, record view, category window,
// preview window, preview view.
enum tDisplayViewKind {
  kDisplayRecordWindow = 0,
  kDisplayRecordView = 1,
  kDisplayCategoryWindow = 2,
  kDisplayPreviewWindow = 3,
  kDisplayPreviewView = 4
};

enum tImageViewSize { kImageSizeSmall = 0, kImageSizeMedium = 1, kImageSizeLarge = 2, kImageSizeCustom = 3 };

class CModulePreferences : public CBasePrefs {
 public:
  // Over the 'MoPr' of the session's user entry (not made when missing).
  static int createUserModulePreferences(CVelmoraSession* session, int childReference, const CXString& moduleID,
                                         CModulePreferences** out);
  // Over the 'MoPr' of the server's shared options ("/SSET").
  static int createSharedModulePreferences(CVelmoraSession* session, int childReference, const CXString& moduleID,
                                           CModulePreferences** out);
  // Over the 'MoPr' of `parentPack` (an asset-handling set's pack, say).
  // Error 1000 when no object can be allocated; an object that cannot be
  // initialised is released.
  static int createModulePreferences(CVelmoraSession* session, int childReference, IPack* parentPack,
                                     const CXString& moduleID, CModulePreferences** out);

  // Binds to `session` and takes the parent's 'MoPr'. A parent without one
  // gets a new list holding one record with the module's 'UID ' (an empty
  // module ID fails).
  int initialize(CVelmoraSession* session, int childReference, IPack* parentPack, const CXString& moduleID);

  // The option list object over the record's 'SOpG'/'SOpt', changing it in
  // place; fails when the record, the group or the list is missing.
  int getOptionsList(CModuleOptionsList** out);

  // Display settings ('SDis'). The audio settings packs fail when missing;
  // kinds other than 0 (record window), 1 (record view) and 2 (category
  // window) raise error 1003.
  int getAudioFieldSettings(tDisplayViewKind kind, IPack** settings);
  int getCategoryAudioSettings(IPack** settings);
  int getRecordAudioSettings(IPack** settings);
  // The flags never fail: a missing record or setting, or one that cannot
  // be read, gives the default (1 for these, any non-zero value reads 1).
  int getCategoryShowAllInOneWindow(int* value);
  int getRecordShowAllInOneWindow(int* value);
  int getRecordSynchronizeToSelection(int* value);
  int getCategorySynchronizeToSelection(int* value);
  // Default 0; any non-zero value reads 1.
  int getMergeCategoryInformation(int* value);
  int getMergeRecordInformation(int* value);
  // Default 1, read as stored.
  int getCategoryInfoWindowAlwaysOnTop(int* value);
  int getRecordInfoWindowAlwaysOnTop(int* value);
  // Default 0, any non-zero value reads 1. Another kind gives 0 and leaves
  // error 1003; the result is 1 in every case.
  int getPlayFirstAudioField(tDisplayViewKind kind, int* play);
  // Pixels as stored, by default 64, 128 and 256, also when the record is
  // missing or the setting cannot be read; custom gives 0. Another size
  // fails.
  int getThumbnailSize(tImageViewSize size, unsigned int* pixels);
  // Pixels as stored, by default 200, 300 and 450 when the setting is
  // missing; a missing record or a failing read fails. Another size gives
  // 0.
  int getPreviewSize(tImageViewSize size, unsigned int* pixels);

 protected:
  explicit CModulePreferences(const char* typeName);

  // The module's record in the list; no error.
  int findRecord(IPack** record);

 private:
  // A display integer: `value` when read, else `fallback`; 0 only when
  // `strict` and the record is missing or the read fails.
  int readDisplayInteger(unsigned key, int fallback, int strict, int* value);
  // A display integer as a flag (any non-zero value reads 1); never fails.
  int readDisplayFlag(unsigned key, int fallback, int* value);
};

// Two-level reads of a module record: the item `key` of its group record
// `group`. `found` tells whether both exist; their absence is success. Fail
// when the record cannot say or the item cannot be read as its type.
int getLongValueFromPack(IPack* record, unsigned int group, unsigned int key, int* found, int* value);
int getStringValueFromPack(IPack* record, unsigned int group, unsigned int key, int* found, CXString* value);
int getPackValueFromPack(IPack* record, unsigned int group, unsigned int key, int* found, IPack** value);

#endif  // C_MODULE_PREFERENCES_H
