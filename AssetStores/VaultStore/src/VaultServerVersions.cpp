// The vault server's requests over an asset's versions: history, rollback,
// renaming, copying versions between assets, the version limit after a
// check-in, and where an asset lies (VaultServer.h).

#include <algorithm>
#include <vector>

#include "CPackOwner.h"
#include "IDataStream.h"
#include "VaultErrors.h"
#include "VaultPackItems.h"
#include "VaultProtocol.h"
#include "VaultServer.h"
#include "VaultServerDataStream.h"
#include "VaultUtils.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// The state of one RenameAsset walk.
struct tRenameRefCon {
  int ok = 1;
  CXString newName;
};

// The state of one history walk: the list and whether an append failed.
struct tHistoryRefCon {
  unsigned char** list = nullptr;
  int ok = 1;
};

void addVersionToList(osFileSpec*, unsigned int version, void* refcon) {
  auto* versions = static_cast<std::vector<unsigned int>*>(refcon);
  versions->insert(std::upper_bound(versions->begin(), versions->end(), version), version);
}

int32 versionOfRecord(unsigned char** list, u32 index) {
  unsigned char** record = nullptr;
  int32 version = 0;
  if (upkListGetIndPack(list, index, &record)) {
    upkRecGetLong(record, kvkVersion, &version);
    upkDispose(record);
  }
  return version;
}

bool copyOrDefault(unsigned char** from, unsigned char** to, u32 key, bool isString) {
  if (vpHasKey(from, key)) return vpCopyItem(from, to, key);
  return isString ? upkRecPutCXString(to, key, CXString()) : upkRecPutLong(to, key, 0);
}

void addVersionToHistory(osFileSpec* infoFile, unsigned int version, void* refcon) {
  auto* state = static_cast<tHistoryRefCon*>(refcon);
  if (!state->ok) return;
  osFileSpec path = *infoFile;
  CInterfacePtr<IDataStream> stream;
  {
    CuerSilentScope silent;  // a version whose file cannot be opened is left out
    if (createFileStreamInstance(&path, 0, 0, &stream) != kcomSuccess) return;
  }
  unsigned char** read = nullptr;
  if (!readInfoRecord(stream, &read)) {
    state->ok = 0;
    return;
  }
  CPackOwner info(read), record;
  state->ok = upkNewRec(&record.pack) && upkRecPutLong(record.pack, kvkVersion, int32(version)) &&
              copyOrDefault(info.pack, record.pack, kvkCheckInUser, true) &&
              copyOrDefault(info.pack, record.pack, kvkCheckInDate, false) &&
              copyOrDefault(info.pack, record.pack, kvkComment, true) &&
              (!vpHasKey(info.pack, kvkThumbnail) || vpCopyItem(info.pack, record.pack, kvkThumbnail));
  if (!state->ok) return;
  u32 count = 0;
  upkCountItems(state->list, &count);
  u32 at = count;
  while (at > 0 && versionOfRecord(state->list, at - 1) > int32(version)) --at;
  state->ok = upkListInsertPack(state->list, at, record.pack);
}

void renameAsset(osFileSpec* infoFile, unsigned int, void* refcon) {
  auto* state = static_cast<tRenameRefCon*>(refcon);
  if (!state->ok) return;
  IDataStream* opened = nullptr;
  if (!CVaultServerDataStream::createDataStream(*infoFile, 0, 1, &opened)) {
    state->ok = 0;
    return;
  }
  CInterfacePtr<IDataStream> stream;
  stream = opened;
  opened->Release();
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess) {
    state->ok = 0;
    return;
  }
  if (size == 0) return;
  unsigned char** read = nullptr;
  if (!readInfoRecord(stream, &read)) {
    state->ok = 0;
    return;
  }
  CPackOwner record(read);
  int ok = upkRecPutCXString(record.pack, kvkDisplayName, state->newName);
  if (ok && vpHasKey(record.pack, kvkExtension)) {
    const int32 dot = state->newName.lastIndexOf('.');
    ok = dot < 0 ? upkRecDeleteItem(record.pack, kvkExtension)
                 : upkRecPutCXString(record.pack, kvkExtension,
                                     state->newName.substring(u32(dot) + 1, state->newName.length() - u32(dot) - 1));
  }
  if (!ok || !vuPackToStream(record.pack, stream)) state->ok = 0;
}

bool versionFile(const osFileSpec& folder, unsigned int version, tAssetFileType kind, int create, osFileSpec* out) {
  CuerSilentScope silent;
  return vfGetAssetVersionFile(folder, version, kind, create, out) == 1;
}

void closeStreamsOfForks(const osFileSpec& folder, unsigned int version) {
  for (tAssetFileType kind : {kAssetDataFile, kAssetRsrcFile}) {
    osFileSpec file;
    if (versionFile(folder, version, kind, 0, &file)) CVaultServerDataStream::closeAllStreamsOfFile(file);
  }
}

}  // namespace

int copyAssetVersion(const osFileSpec& source, unsigned int sourceVersion, unsigned char move,
                     const osFileSpec& target, unsigned int targetVersion) {
  for (tAssetFileType kind : {kAssetInfoFile, kAssetDataFile, kAssetRsrcFile}) {
    osFileSpec from, to;
    if (!versionFile(source, sourceVersion, kind, 0, &from)) continue;
    if (!vfGetAssetVersionFile(target, targetVersion, kind, 1, &to) || !vfCopyFile(from, to, move == 1)) return 0;
  }
  return 1;
}

int CVaultServer::applyVersionLimit(unsigned char** request) {
  tServerSettings settings;
  getSettings(&settings);
  if (!settings.limitVersions) return 1;
  osFileSpec folder;
  std::vector<unsigned int> versions;
  if (!checkAssetFolder(request, &folder, nullptr, nullptr) ||
      !vfEnumAssetVersions(folder, addVersionToList, &versions)) {
    return 0;
  }
  const size_t oldest = settings.keepOldestVersion && !versions.empty() ? 1 : 0;
  // The newest version is the one the check-in has just made: at least it
  // is kept whatever count is stored, or its data would go to no version.
  const size_t kept = size_t(std::max(settings.numVersions, 1));
  while (versions.size() - oldest > kept) {
    vfDeleteAssetVersion(folder, versions[oldest]);
    versions.erase(versions.begin() + std::ptrdiff_t(oldest));
  }
  return 1;
}

int CVaultServer::handleGetAssetHistory(unsigned char** request, unsigned char** answer) {
  CPackOwner list;
  osFileSpec folder;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultGetAssetHistory)) || !upkNewList(&list.pack) ||
      !checkAssetFolder(request, &folder, nullptr, nullptr)) {
    return 0;
  }
  tHistoryRefCon state;
  state.list = list.pack;
  return vfEnumAssetVersions(folder, addVersionToHistory, &state) && state.ok &&
         upkRecPutPack(answer, kvkHistory, list.pack);
}

int CVaultServer::handleVerifyAsset(unsigned char** request, unsigned char** answer) {
  tServerSettings settings;
  getSettings(&settings);
  osFileSpec folder, container;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultVerifyAsset)) ||
      !checkAssetFolder(request, &folder, &container, nullptr)) {
    return 0;
  }
  CXString containerParent, parentName, folderParent;
  vfGetInfo(container, &containerParent, nullptr);
  if (!vfIsSameFileOrFolder(containerParent, settings.vaultFolder)) {
    vfGetInfo(containerParent, nullptr, &parentName);
    if (!upkRecPutCXString(answer, kvkSubFolder, parentName)) return 0;
  }
  // Only a member of a container asset lies in another folder than its
  // container's.
  vfGetInfo(folder, &folderParent, nullptr);
  if (!vfIsSameFileOrFolder(folder, container) && !vfIsSameFileOrFolder(folderParent, container)) {
    u32 start = container.length();
    if (start < folderParent.length() && folderParent.charAt(start) == '/') ++start;
    if (!upkRecPutCXString(answer, kvkSubAssetFolder, folderParent.substring(start, folderParent.length() - start))) {
      return 0;
    }
  }
  return 1;
}

int CVaultServer::handleRollback(unsigned char** request, unsigned char**) {
  if (!vpHasKey(request, kvkVersion)) return vaultLibraryError(kvLibErrRefused);
  int32 restored = 0, date = 0;
  unsigned int max = 0;
  if (!upkRecGetLong(request, kvkVersion, &restored)) return 0;
  {
    CuerSilentScope silent;
    vpOptionalLong(request, kvkCheckInDate, 0, &date);
  }
  if (!getMaxVersion(request, &max)) return 0;
  if (restored <= 0 || unsigned(restored) == max) return vaultLibraryError(kvLibErrRefused);
  osFileSpec folder;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultRollback)) ||
      !checkAssetFolder(request, &folder, nullptr, nullptr)) {
    return 0;
  }
  const unsigned int created = max + 1;
  osFileSpec from, to;
  bool copied = true;
  if (versionFile(folder, unsigned(restored), kAssetInfoFile, 0, &from)) {
    copied = vfGetAssetVersionFile(folder, created, kAssetInfoFile, 1, &to) && vfCopyFile(from, to, 0);
    if (copied && date != 0) {
      CuerSilentScope silent;
      IDataStream* opened = nullptr;
      if (CVaultServerDataStream::createDataStream(to, 0, 1, &opened)) {
        unsigned char** read = nullptr;
        if (readInfoRecord(opened, &read)) {
          if (upkRecPutLong(read, kvkCheckInDate, date)) vuPackToStream(read, opened);
          upkDispose(read);
        }
        opened->Release();
      }
    }
  }
  for (tAssetFileType kind : {kAssetDataFile, kAssetRsrcFile}) {
    if (copied && versionFile(folder, unsigned(restored), kind, 0, &from)) {
      copied = vfGetAssetVersionFile(folder, created, kind, 1, &to) && vfCopyFile(from, to, 0);
    }
  }
  if (copied) return 1;
  vfDeleteAssetVersion(folder, created);
  uerResetError();
  return vaultError(kvErrCannotCreateFolder);
}

int CVaultServer::handleRenameAsset(unsigned char** request, unsigned char** answer) {
  CXString name;
  tRenameRefCon state;
  osFileSpec folder;
  if (!upkRecGetCXString(request, kvkName, &name) || !upkRecGetCXString(request, kvkNewName, &state.newName) ||
      !checkUserPermissions(request, vaultRequestPermission(kVaultRenameAsset)) ||
      !checkAssetFolder(request, &folder, nullptr, nullptr)) {
    return 0;
  }
  return vfEnumAssetVersions(folder, renameAsset, &state) && state.ok && upkRecPutCXString(answer, kvkName, name);
}

int CVaultServer::handleCopyAssetVersion(unsigned char** request) {
  CXString sourceName, sourceSubFolder, sourceExclusive;
  int32 sourceVersion = 0;
  int move = 0;
  if (!upkRecGetCXString(request, kvkSourceName, &sourceName) ||
      !vpOptionalString(request, kvkSourceSubFolder, &sourceSubFolder) ||
      !vpOptionalString(request, kvkSourceExclusiveFolder, &sourceExclusive) ||
      !vpOptionalLong(request, kvkSourceVersion, 0, &sourceVersion) ||
      !vpOptionalBool(request, kvkMoveVersions, 0, &move)) {
    return 0;
  }
  osFileSpec target, root, source;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultCopyAssetVersion)) ||
      !checkAssetFolder(request, &target, nullptr, nullptr) || !checkVaultFolder(&root) ||
      !vfCheckAssetFolder(root, sourceExclusive, sourceSubFolder, sourceName, &source)) {
    return 0;
  }
  unsigned int n = 0;
  vfGetMaxAssetVersion(target, &n);
  osFileSpec unused;
  if (n != 0 && !versionFile(target, n, kAssetDataFile, 0, &unused) &&
      !versionFile(target, n, kAssetRsrcFile, 0, &unused)) {
    --n;  // a version without content is taken over by the copy
  }
  if (sourceVersion != 0) {
    if (move) closeStreamsOfForks(source, unsigned(sourceVersion));
    if (!copyAssetVersion(source, unsigned(sourceVersion), move ? 1 : 0, target, n + 1)) return 0;
    unsigned int left = 0;
    if (move && vfGetMaxAssetVersion(source, &left) && left == 0) {
      CVaultServerDataStream::closeAllStreamsOfFilesInFolder(source);
      vfDeleteFolder(source);
    }
    return 1;
  }
  std::vector<unsigned int> versions;
  if (!vfEnumAssetVersions(source, addVersionToList, &versions)) return 0;
  for (unsigned int version : versions) {
    if (move) closeStreamsOfForks(source, version);
    if (!copyAssetVersion(source, version, move ? 1 : 0, target, ++n)) return 0;
  }
  if (move) {
    CVaultServerDataStream::closeAllStreamsOfFilesInFolder(source);
    return vfDeleteFolder(source);
  }
  return 1;
}
