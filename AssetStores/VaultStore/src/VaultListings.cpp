// Folder listings of the vault tree and the versions an asset folder holds
// (VaultFunctionsU.h). A version is an entry "<number>.info"; the listing
// order is the file system's.

#include <cstring>

#include "VaultErrors.h"
#include "VaultFunctionsU.h"

namespace {

constexpr char kInfoSuffix[] = ".info";

// The version an entry name stands for: a ".info" name that starts with a
// decimal number that fits 32 bits.
bool versionOfInfoName(const char* name, unsigned int* version) {
  if (!strEndsWith(name, kInfoSuffix) || *name < '0' || *name > '9') return false;
  u64 value = 0;
  for (const char* p = name; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + u64(*p - '0');
    if (value > 0xFFFFFFFFull) return false;
  }
  *version = unsigned(value);
  return true;
}

}  // namespace

int vfOpenParser(const osFileSpec& folder, tParserState* state) {
  CXString path;
  state->directory = getDecomposedPath(folder, &path) ? ::opendir(path.getCharBuf()) : nullptr;
  state->finished = state->directory ? 0 : 1;
  return 1;
}

int vfGetNextName(tParserState* state, CXString* name, int* gotName) {
  *gotName = 0;
  while (!state->finished) {
    const dirent* entry = ::readdir(state->directory);
    if (!entry) {
      state->finished = 1;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (name) name->setChars(entry->d_name);
    *gotName = 1;
    break;
  }
  return 1;
}

void vfCloseParser(tParserState* state) {
  if (state->directory) ::closedir(state->directory);
  state->directory = nullptr;
  state->finished = 1;
}

int vfIsAssetFolder(const osFileSpec& folder, int* isAsset) {
  *isAsset = 0;
  vfEachEntry(folder, [&](const osFileSpec&, const CXString& name) {
    if (strEndsWith(name.getCharBuf(), kInfoSuffix)) *isAsset = 1;
    return *isAsset == 0;
  });
  return 1;
}

int vfGetMaxAssetVersion(const osFileSpec& folder, unsigned int* max) {
  return vfEachEntry(folder, [&](const osFileSpec&, const CXString& name) {
    unsigned int version = 0;
    if (versionOfInfoName(name.getCharBuf(), &version) && version > *max) *max = version;
    return true;
  });
}

int vfEnumAssetVersions(const osFileSpec& folder, tVersionProc callback, void* refcon) {
  const bool listed = vfEachEntry(folder, [&](const osFileSpec& path, const CXString& name) {
    unsigned int version = 0;
    if (versionOfInfoName(name.getCharBuf(), &version)) {
      osFileSpec infoFile = path;
      callback(&infoFile, version, refcon);
    }
    return true;
  });
  return listed ? 1 : vaultError(kvErrCannotList);
}
