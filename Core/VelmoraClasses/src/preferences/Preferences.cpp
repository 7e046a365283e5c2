// The application's search settings read without a session (Preferences.h):
// the path comes from the user of the calling thread, the settings from the
// process's options store, the barrier from the registry.

#include "Preferences.h"

#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

constexpr char kSearchGroup[] = "SSea";
constexpr char kGeneralGroup[] = "SOpG";
constexpr char kCategoriesTable[] = "Categories";
constexpr char kResortBarrierPreference[] = "ResortCollectionBarrier";

constexpr u32 kSortAfterOpenKey = "AlSt"_4cc;
constexpr u32 kSortFieldKey = "DSFG"_4cc;
constexpr u32 kSortDescendingKey = "DSDr"_4cc;
constexpr u32 kKeepSortingKey = "KSPS"_4cc;

// The settings of the search group that are handed out, at their presets.
struct tSearchSettings {
  int sortAfterOpen = 0;
  _GUID sortField = NULL_GUID;
  int sortDescending = 0;
  int keepSortingPersistent = 1;
};

// The caller's outputs, each of which may be null.
struct tSearchOutputs {
  int* sortAfterOpen;
  _GUID* sortField;
  int* sortDescending;
  int* keepSortingPersistent;

  void handOut(const tSearchSettings& settings) const {
    if (sortAfterOpen) *sortAfterOpen = settings.sortAfterOpen;
    if (sortField) *sortField = settings.sortField;
    if (sortDescending) *sortDescending = settings.sortDescending;
    if (keepSortingPersistent) *keepSortingPersistent = settings.keepSortingPersistent;
  }
};

// Whether `group` holds `key`, asked first so that a missing setting leaves
// no error on the thread. 0 when the pack cannot tell.
int hasSetting(IPack* group, u32 key, int* has) { return !comFailed(group->hasKey(key, has)); }

// A stored integer as a flag: 1 for any non-zero value. A missing setting
// leaves *flag.
int readFlag(IPack* group, u32 key, int* flag) {
  int has = 0;
  int value = 0;
  if (!hasSetting(group, key, &has)) return 0;
  if (!has) return 1;
  if (comFailed(group->getLong(key, &value))) return 0;
  *flag = value != 0;
  return 1;
}

// A stored GUID text. A missing setting, or a text that names no GUID (the
// empty text of "no sort field" among them), leaves *guid.
int readGUIDText(IPack* group, u32 key, _GUID* guid) {
  int has = 0;
  CXString text;
  if (!hasSetting(group, key, &has)) return 0;
  if (!has) return 1;
  if (comFailed(group->getString(key, &text))) return 0;
  CGUIDUtils::convertStringToGUID(text, guid);
  return 1;
}

// Reads, in order, the settings whose outputs were given; stops at the
// first that cannot be read as its type.
int readSearchSettings(IPack* group, const tSearchOutputs& wanted, tSearchSettings* settings) {
  return (!wanted.sortAfterOpen || readFlag(group, kSortAfterOpenKey, &settings->sortAfterOpen)) &&
         (!wanted.sortField || readGUIDText(group, kSortFieldKey, &settings->sortField)) &&
         (!wanted.sortDescending || readFlag(group, kSortDescendingKey, &settings->sortDescending)) &&
         (!wanted.keepSortingPersistent || readFlag(group, kKeepSortingKey, &settings->keepSortingPersistent));
}

// The registry's barrier, where 0 (also its default) means none.
unsigned int resortBarrierPreference() {
  const char* key = nullptr;
  u32 fallback = 0;
  if (!CPrefs::getConfigInfo(kResortBarrierPreference, &key, nullptr, &fallback)) return kNoResortBarrier;
  const u32 barrier = CPrefs().getPrefInteger(key, fallback);
  return barrier ? barrier : kNoResortBarrier;
}

// The group at `path` into *group with one reference; *group stays null
// when none is stored. 0 without an options store or when it cannot load
// the user's options.
int loadGroup(const CXString& path, IPack** group) {
  const CInterfacePtr<IOptionsMgr> options = CVelmora::g_pIOptionsMgr;
  if (!options || comFailed(options->loadUserOptions(nullptr))) return 0;
  // A user who never changed a setting of the group has none: not an error.
  CuerSilentScope silent;
  // Only a pack handed out with success is taken.
  IPack* found = nullptr;
  if (!comFailed(options->loadOptionsPack(path, &found))) *group = found;
  return 1;
}

}  // namespace

int getApplicationUserPreferencesPath(const CXString& subKey, CXString* path) {
  CXString userUID;
  if (!scGetUserUID(nullptr, &userUID)) return 0;
  CXString application;
  CUtils::getApplicationOptionsPath(userUID, 0, &application);
  *path = application + "/" + subKey;
  return 1;
}

int getApplicationSearchPreferencesPath(CXString* path) {
  return getApplicationUserPreferencesPath(CXString(kSearchGroup), path);
}

int getApplicationSearchPreferences(const CXString& tableName, CXString* path, int* sortAfterOpen, _GUID* sortField,
                                    int* sortDescending, int* keepSortingPersistent, unsigned int* resortBarrier) {
  const tSearchOutputs outputs = {sortAfterOpen, sortField, sortDescending, keepSortingPersistent};
  tSearchSettings settings;
  outputs.handOut(settings);
  if (resortBarrier) *resortBarrier = resortBarrierPreference();

  CXString searchPath;
  if (!getApplicationSearchPreferencesPath(&searchPath)) return 0;
  if (path) *path = searchPath;
  CInterfacePtr<IPack> group;
  if (!loadGroup(searchPath, &group)) return 0;
  // Settings are handed out all together, so that a failure leaves every
  // output at its preset.
  if (group && !readSearchSettings(group, outputs, &settings)) return 0;

  // Category collections are always kept sorted, whatever their size.
  if (tableName == CXString(kCategoriesTable)) {
    settings.keepSortingPersistent = 1;
    if (resortBarrier) *resortBarrier = kNoResortBarrier;
  }
  outputs.handOut(settings);
  return 1;
}

int getApplicationViewPreferences(int* measurement) {
  *measurement = 0;
  CXString path;
  CInterfacePtr<IPack> group;
  int has = 0;
  if (!getApplicationUserPreferencesPath(CXString(kGeneralGroup), &path) || !loadGroup(path, &group)) return 0;
  int stored = 0;
  if (group && (!hasSetting(group, "MEAS"_4cc, &has) || (has && comFailed(group->getLong("MEAS"_4cc, &stored)))))
    return 0;
  *measurement = stored;
  return 1;
}
