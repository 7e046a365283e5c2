// The vault server's settings requests, the move of a flat vault into a
// sub-folder and the choice of a new asset's sub-folder (VaultServer.h).
// Settings are the server's own: while they are read or written, the
// serving thread's session context (a user's) is set aside.

#include <errno.h>
#include <time.h>

#include <cstdlib>
#include <cstdio>

#include "CInterfacePtr.h"
#include "ISessionContext.h"
#include "VaultErrors.h"
#include "VaultPackItems.h"
#include "VaultProtocol.h"
#include "VaultServer.h"
#include "oiuTime.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

// Sets the thread's session context aside for a scope; restore() puts it
// back and tells whether that worked.
class CServerContextScope {
 public:
  CServerContextScope() {
    ISessionContext* current = nullptr;
    if (scGetCurrentSessionContext(&current) && current) {
      m_saved = current;
      current->Release();
    }
    scSetCurrentSessionContext(nullptr);
  }
  ~CServerContextScope() {
    if (!m_restored) restore();
  }
  CServerContextScope(const CServerContextScope&) = delete;
  CServerContextScope& operator=(const CServerContextScope&) = delete;
  bool restore() {
    m_restored = true;
    return scSetCurrentSessionContext(m_saved) == 1;
  }

 private:
  CInterfacePtr<ISessionContext> m_saved;
  bool m_restored = false;
};

constexpr unsigned kSecondsPerDay = 86400;
constexpr u32 kGeneratedNameBytes = 19;

bool isDigits(const char* text, int count) {
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// The local time a generated sub-folder name stands for.
bool timeOfGeneratedName(const CXString& name, unsigned int* time) {
  const std::string text = name.getUTF8String();
  if (text.size() != kGeneratedNameBytes || text[4] != '-' || text[7] != '-' || text[10] != '_' || text[13] != '-' ||
      text[16] != '-') {
    return false;
  }
  const char* p = text.c_str();
  if (!isDigits(p, 4) || !isDigits(p + 5, 2) || !isDigits(p + 8, 2) || !isDigits(p + 11, 2) ||
      !isDigits(p + 14, 2) || !isDigits(p + 17, 2)) {
    return false;
  }
  struct tm local = {};
  local.tm_year = std::atoi(text.substr(0, 4).c_str()) - 1900;
  local.tm_mon = std::atoi(text.substr(5, 2).c_str()) - 1;
  local.tm_mday = std::atoi(text.substr(8, 2).c_str());
  local.tm_hour = std::atoi(text.substr(11, 2).c_str());
  local.tm_min = std::atoi(text.substr(14, 2).c_str());
  local.tm_sec = std::atoi(text.substr(17, 2).c_str());
  local.tm_isdst = -1;
  *time = oiuTMToTime(&local);
  return true;
}

unsigned countEntries(const osFileSpec& folder) {
  unsigned count = 0;
  vfEachEntry(folder, [&](const osFileSpec&, const CXString&) { return ++count != 0; });
  return count;
}

// The settings items of a SetServerSettings request; a present item that
// cannot be read is left out.
void readOptionalSettings(unsigned char** request, tServerSettings* settings) {
  CuerSilentScope silent;
  const struct {
    u32 key;
    int* field;
  } integers[] = {{kvkSubFolderMode, &settings->subFolderMode},
                  {kvkAutoFolderDays, &settings->autoFolderDays},
                  {kvkAutoFolderAssets, &settings->autoFolderAssets},
                  {kvkNumVersions, &settings->numVersions}};
  for (const auto& item : integers) {
    int32 value = 0;
    if (vpHasKey(request, item.key) && upkRecGetLong(request, item.key, &value)) *item.field = value;
  }
  CXString manual;
  if (vpHasKey(request, kvkSubFolder) && upkRecGetCXString(request, kvkSubFolder, &manual)) {
    settings->manualSubFolder = manual;
  }
  unsigned char limit = 0;
  if (vpHasKey(request, kvkLimitVersions) && upkRecGetBool(request, kvkLimitVersions, &limit)) {
    settings->limitVersions = limit != 0;
  }
}

// Whether a SetServerSettings request asks to keep fewer than one version,
// which would have the limit remove every check-in's new version. An
// unreadable count is left out, as readOptionalSettings leaves it.
bool keepsNoVersion(unsigned char** request) {
  CuerSilentScope silent;
  int32 kept = 1;
  return vpHasKey(request, kvkNumVersions) && upkRecGetLong(request, kvkNumVersions, &kept) && kept < 1;
}

bool isAssetFolder(const osFileSpec& folder) {
  int isAsset = 0;
  vfIsAssetFolder(folder, &isAsset);
  return isAsset != 0;
}

}  // namespace

int CVaultServer::getSettings(tServerSettings* settings) {
  CServerContextScope serverContext;
  IOptions* options = m_options;
  const int folderRead = vfGetVaultFolder(options, OID_VaultFolder, &settings->vaultFolder, &settings->vaultFolderValid);
  settings->activateServer = getBoolOption(options, OID_VaultActivateServer, 0);
  settings->subFolderMode = getInt32Option(options, OID_VaultSubFolderMode, kVaultFlat);
  settings->manualSubFolder = getStringOption(options, OID_VaultManualSubFolder, kVaultDefaultSubFolderResource);
  settings->autoFolderDays = getInt32Option(options, OID_VaultAutoFolderDays, 7);
  settings->autoFolderAssets = getInt32Option(options, OID_VaultAutoFolderAssets, 200);
  settings->limitVersions = getBoolOption(options, OID_VaultLimitVersions, 0);
  settings->numVersions = getInt32Option(options, OID_VaultNumVersions, 7);
  settings->keepOldestVersion = getInt32Option(options, OID_VaultKeepOldestVersion, 1);
  return serverContext.restore() && folderRead;
}

int CVaultServer::setVaultFolderPath(tServerSettings& settings) {
  int ok = 1;
  if (settings.activateServer) {
    int isFolder = 0;
    if (!vfSetPrefVaultFolderPath(m_options, OID_VaultFolder, settings.vaultFolderPath, &isFolder)) {
      ok = 0;
    } else if (isFolder) {
      vfGetVaultFolder(m_options, OID_VaultFolder, &settings.vaultFolder, &settings.vaultFolderValid);
    } else {
      ok = vaultError(kvErrNotAFolder, &settings.vaultFolderPath);
      settings.activateServer = 0;
    }
  }
  if (m_options->setOptionIntegerValue(OID_VaultActivateServer, settings.activateServer) != kcomSuccess) ok = 0;
  return ok;
}

int CVaultServer::checkVaultFolder(osFileSpec* folder) {
  tServerSettings settings;
  getSettings(&settings);
  *folder = settings.vaultFolder;
  if (!settings.vaultFolderValid) return vaultError(kvErrNotAFolder, &settings.vaultFolder);
  if (!settings.activateServer) return vaultError(kvErrNotActive);
  return 1;
}

int CVaultServer::folderContainsAssets(const osFileSpec& folder, int* contains) {
  *contains = 0;
  vfEachEntry(folder, [&](const osFileSpec& path, const CXString&) {
    if (isAssetFolder(path)) *contains = 1;
    return *contains == 0;
  });
  return 1;
}

int CVaultServer::folderContainsFoldersOfAssets(const osFileSpec& folder, int* contains) {
  *contains = 0;
  vfEachEntry(folder, [&](const osFileSpec& path, const CXString&) {
    if (vfFolderExists(path) && !isVault3Folder(path)) folderContainsAssets(path, contains);
    return *contains == 0;
  });
  return 1;
}

int CVaultServer::checkVaultStructure(tServerSettings& settings) {
  if (!settings.activateServer) return 1;
  int containsAssets = 0, containsFolders = 0;
  folderContainsAssets(settings.vaultFolder, &containsAssets);
  if (!containsAssets) folderContainsFoldersOfAssets(settings.vaultFolder, &containsFolders);
  const int storedMode = getInt32Option(m_options, OID_VaultSubFolderMode, kVaultFlat);
  if (storedMode != kVaultFlat && containsAssets) {
    return m_options->setOptionIntegerValue(OID_VaultSubFolderMode, kVaultFlat) == kcomSuccess;
  }
  if (storedMode == kVaultFlat && containsFolders) {
    if (m_options->setOptionIntegerValue(OID_VaultSubFolderMode, kVaultManualSubFolder) != kcomSuccess) return 0;
    const CXString stored = getStringOption(m_options, OID_VaultManualSubFolder, kVaultDefaultSubFolderResource);
    if (stored.isEmpty()) {
      CXString name = settings.manualSubFolder;
      return m_options->setOptionStringValue(
                 OID_VaultManualSubFolder, const_cast<unsigned short*>(name.getUCharPtrReadOnlyTerminated())) ==
             kcomSuccess;
    }
  }
  return 1;
}

int CVaultServer::checkMigratingFromOldVault(tServerSettings& settings) {
  const int storedMode = getInt32Option(m_options, OID_VaultSubFolderMode, kVaultFlat);
  if (storedMode != kVaultFlat && settings.subFolderMode == kVaultFlat) return vaultLibraryError(kvLibErrRefused);
  if (storedMode != kVaultFlat || settings.subFolderMode == kVaultFlat) return 1;
  if (!settings.activateServer && !setVaultFolderPath(settings)) return 0;
  if (!moveVaultToSubFolder(settings.vaultFolder, vaultDefaultSubFolderName())) return 0;
  int isFolder = 0;
  return vfSetPrefVaultFolderPath(m_options, OID_VaultFolder, settings.vaultFolderPath, &isFolder);
}

int CVaultServer::moveVaultToSubFolder(const osFileSpec& folder, const CXString& name) {
  osFileSpec target;
  vfGetSubFolder(folder, name, &target);
  if (vfFolderExists(target)) {
    if (isAssetFolder(target)) {
      if (!vfMoveVaultToSubFolder(target, name)) return 0;
    } else if (isVault3Folder(target)) {
      if (!moveVaultToSubFolder(target, name)) return 0;
    }
  } else {
    CXString created = name;
    if (!vfCreateNewAssetFolder(folder, CXString(), CXString(), CXString(), 0, CXString(), &created)) return 0;
    if (created != name) {
      osFileSpec made;
      vfGetSubFolder(folder, created, &made);
      vfDeleteFolder(made);
      return vaultError(kvErrCannotCreateFolder, &name);
    }
  }
  return vfEachEntry(folder, [&](const osFileSpec& path, const CXString& entry) {
    if (entry == name) return true;
    if (isAssetFolder(path)) {
      osFileSpec moved;
      vfGetSubFolder(target, entry, &moved);
      return vfMoveFolder(path, moved) == 1 || vaultSystemError(kvErrCannotCreateFolder, &entry, errno);
    }
    return !isVault3Folder(path) || moveVaultToSubFolder(path, name) == 1;
  }) ? 1 : 0;
}

int CVaultServer::setSettings(tServerSettings& settings) {
  CServerContextScope serverContext;
  int ok = setVaultFolderPath(settings) && checkVaultStructure(settings) && checkMigratingFromOldVault(settings);
  if (ok && settings.subFolderMode == kVaultManualSubFolder &&
      (settings.manualSubFolder.isEmpty() || !vfIsValidFolderName(settings.manualSubFolder))) {
    ok = vaultError(kvErrCannotCreateFolder);
  }
  if (ok) {
    CXString manual = settings.manualSubFolder;
    const struct {
      const _GUID& id;
      int value;
    } integers[] = {{OID_VaultSubFolderMode, settings.subFolderMode},
                    {OID_VaultAutoFolderDays, settings.autoFolderDays},
                    {OID_VaultAutoFolderAssets, settings.autoFolderAssets},
                    {OID_VaultLimitVersions, settings.limitVersions},
                    {OID_VaultNumVersions, settings.numVersions},
                    {OID_VaultKeepOldestVersion, settings.keepOldestVersion}};
    for (const auto& option : integers) {
      if (m_options->setOptionIntegerValue(option.id, option.value) != kcomSuccess) ok = 0;
    }
    if (m_options->setOptionStringValue(OID_VaultManualSubFolder, const_cast<unsigned short*>(
                                                                      manual.getUCharPtrReadOnlyTerminated())) !=
        kcomSuccess) {
      ok = 0;
    }
  }
  return serverContext.restore() && ok;
}

CXString CVaultServer::generateNewSubDirName() {
  struct tm local = {};
  oiuTimeToTM(oiuCurrentTime(), &local);
  // Room for six fields of any int's width, as the compiler counts them.
  char name[72];
  std::snprintf(name, sizeof name, "%4.4d-%2.2d-%2.2d_%2.2d-%2.2d-%2.2d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return CXString(name);
}

int CVaultServer::getLatestGeneratedSubDirName(const osFileSpec& root, const CXString& exclusiveFolder,
                                               CXString* name, unsigned int* time) {
  *name = CXString();
  *time = 0;
  osFileSpec folder = root;
  if (!exclusiveFolder.isEmpty()) vfGetSubFolder(root, exclusiveFolder, &folder);
  vfEachEntry(folder, [&](const osFileSpec&, const CXString& entry) {
    unsigned int when = 0;
    if (timeOfGeneratedName(entry, &when) && (name->isEmpty() || when > *time)) {
      *name = entry;
      *time = when;
    }
    return true;
  });
  return 1;
}

CXString CVaultServer::chooseSubFolder(const tServerSettings& settings, const osFileSpec& root,
                                       const CXString& exclusive) {
  switch (settings.subFolderMode) {
    case kVaultManualSubFolder: return settings.manualSubFolder;
    case kVaultSubFolderByDays: {
      CXString latest;
      unsigned int time = 0;
      getLatestGeneratedSubDirName(root, exclusive, &latest, &time);
      const u64 end = u64(time) + u64(unsigned(settings.autoFolderDays)) * kSecondsPerDay;
      return !latest.isEmpty() && u64(oiuCurrentTime()) < end ? latest : generateNewSubDirName();
    }
    case kVaultSubFolderByCount: {
      CXString latest;
      unsigned int time = 0;
      getLatestGeneratedSubDirName(root, exclusive, &latest, &time);
      if (latest.isEmpty()) return generateNewSubDirName();
      osFileSpec searched = root, folder;
      if (!exclusive.isEmpty()) vfGetSubFolder(root, exclusive, &searched);
      vfGetSubFolder(searched, latest, &folder);
      return int(countEntries(folder)) < settings.autoFolderAssets ? latest : generateNewSubDirName();
    }
    default: return CXString();
  }
}

int CVaultServer::handleGetServerSettings(unsigned char** request, unsigned char** answer) {
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultGetServerSettings))) return 0;
  tServerSettings settings;
  CXString stored;
  {
    CServerContextScope serverContext;
    getSettings(&settings);
    if (!vfGetPrefVaultFolderPath(m_options, OID_VaultFolder, &stored)) return 0;
    if (!serverContext.restore()) return 0;
  }
  return upkRecPutCXString(answer, kvkFolder, stored) && upkRecPutBool(answer, kvkFolderValid, settings.vaultFolderValid) &&
         upkRecPutBool(answer, kvkActive, settings.activateServer) &&
         upkRecPutLong(answer, kvkSubFolderMode, settings.subFolderMode) &&
         upkRecPutCXString(answer, kvkSubFolder, settings.manualSubFolder) &&
         upkRecPutLong(answer, kvkAutoFolderDays, settings.autoFolderDays) &&
         upkRecPutLong(answer, kvkAutoFolderAssets, settings.autoFolderAssets) &&
         upkRecPutBool(answer, kvkLimitVersions, settings.limitVersions) &&
         upkRecPutLong(answer, kvkNumVersions, settings.numVersions) &&
         upkRecPutBool(answer, kvkKeepOldest, settings.keepOldestVersion);
}

int CVaultServer::handleSetServerSettings(unsigned char** request) {
  tServerSettings settings;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultSetServerSettings)) || !getSettings(&settings) ||
      !vpHasKey(request, kvkActive)) {
    return 0;
  }
  if (!vpOptionalBool(request, kvkActive, 0, &settings.activateServer) ||
      !vpOptionalString(request, kvkFolder, &settings.vaultFolderPath)) {
    return 0;
  }
  // Refused before anything of the request is stored.
  if (keepsNoVersion(request)) return vaultLibraryError(kvLibErrRefused);
  readOptionalSettings(request, &settings);
  if (vpHasKey(request, kvkKeepOldest)) {
    unsigned char keep = 0;
    if (!upkRecGetBool(request, kvkKeepOldest, &keep)) return 0;
    settings.keepOldestVersion = keep != 0;
  }
  return setSettings(settings);
}
