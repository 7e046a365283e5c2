// Asset folders of the vault tree: creating them under unique names,
// checking, moving and deleting them (VaultFunctionsU.h).

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "VaultErrors.h"
#include "VaultFunctionsU.h"
#include "osuSystem.h"

namespace {

bool existsAt(const CXString& path) {
  // Because vfDiskPath also tries the decomposed form, a name stored in either form counts as
  // taken.
  struct stat info;
  return ::stat(vfDiskPath(path).c_str(), &info) == 0;
}

CXString joined(const CXString& parent, const CXString& name) {
  CXString out;
  vfGetSubFolder(parent, name, &out);
  return out;
}

CXString appendedIfAny(const CXString& parent, const CXString& name) {
  return name.isEmpty() ? parent : joined(parent, name);
}

CXString replaced(const CXString& name) {
  CXString out = name;
  replaceIllegalChars(&out);
  return out;
}

// Creates one folder level when it is missing.
bool ensureFolder(const CXString& folder) {
  if (vfFolderExists(folder)) return true;
  if (::mkdir(folder.getCharBuf(), kvFolderMode) == 0) return true;
  // Only one level is made, so the parent must already exist. The recorder's 0 becomes false.
  return vaultSystemError(kvErrCannotCreateFolder, &folder, errno);
}

CXString versionFolderName(unsigned int version) {
  char digits[16];
  // Pads to at least eight digits: version 12 becomes "00000012". The longest 32-bit number has
  // ten digits and fits the buffer.
  std::snprintf(digits, sizeof digits, "%.8u", version);
  return CXString(digits);
}

// The n-th alternative of a taken name: the number goes before the
// extension, unless the only dot starts the name.
// Beyond this many namesakes in one folder a new asset's name counts as not
// to be had.
constexpr unsigned kvNumberedNamesLimit = 100000;

CXString numberedName(const CXString& base, unsigned n) {
  const int32 dot = base.lastIndexOf('.');
  const CXString number(static_cast<int>(n));
  // Position 0 is a name like ".profile", which becomes ".profile1". Otherwise the last dot
  // counts: "a.tar.gz" becomes "a.tar1.gz".
  if (dot <= 0) return base + number;
  return base.substring(0, u32(dot)) + number + base.substring(u32(dot), base.length() - u32(dot));
}

bool isVersionFileName(const CXString& name) {
  const char* text = name.getCharBuf();
  return strEndsWith(text, ".info") || strEndsWith(text, ".data") || strEndsWith(text, ".rsrc");
}

// A new folder "<parent>/vault<random>" with `mode`.
bool makeTemporaryFolder(const CXString& parent, unsigned mode, CXString* out) {
  for (;;) {
    char tail[32];
    std::snprintf(tail, sizeof tail, "/vault%d", osuRandom());
    *out = parent + tail;
    if (::mkdir(out->getCharBuf(), mode) == 0) return true;
    // Only a taken name is worth another random number. Any other failure ends the loop with errno
    // intact for the caller to record.
    if (errno != EEXIST) return false;
  }
}

}  // namespace

int vfMoveFolder(const osFileSpec& from, const osFileSpec& to) {
  // Only the source is looked up in both forms; the target is used as given. rename works only
  // within one file system.
  return ::rename(vfDiskPath(from).c_str(), to.getCharBuf()) == 0;
}

int vfDeleteFolder(const osFileSpec& folder) {
  tParserState state;
  vfOpenParser(folder, &state);
  // A folder that cannot be listed fails here without a recorded error.
  if (!state.directory) return 0;
  bool removed = true;
  CXString name;
  int gotName = 0;
  while (vfGetNextName(&state, &name, &gotName) && gotName) {
    if (!isVersionFileName(name)) continue;
    const CXString entry = joined(folder, name);
    // One failure does not stop the loop: the remaining version files are still removed, but the
    // folder is then left in place and the result is 0.
    if (!vfDeleteAssetVersionFile(entry)) removed = vaultSystemError(kvErrCannotDelete, &entry, errno);
  }
  vfCloseParser(&state);
  if (!removed) return 0;
  if (::rmdir(vfDiskPath(folder).c_str()) == 0) return 1;
  return vaultSystemError(kvErrCannotDelete, &folder, errno);
}

int vfCheckAssetFolder(const osFileSpec& root, const CXString& first, const CXString& second, const CXString& last,
                       osFileSpec* out) {
  // Empty parts drop out of the path, so with all three empty the root itself is checked.
  const CXString path = appendedIfAny(appendedIfAny(appendedIfAny(root, replaced(first)), replaced(second)), last);
  if (!vfFolderExists(path)) return 0;
  *out = path;
  return 1;
}

int vfCreateNewAssetFolder(const osFileSpec& root, const CXString& first, const CXString& second,
                           const CXString& container, unsigned int version, const CXString& innerPath,
                           CXString* name, osFileSpec* made) {
  const CXString base = replaced(*name);
  CXString folder = appendedIfAny(appendedIfAny(root, first), second);
  if (!ensureFolder(folder)) return 0;
  if (!container.isEmpty()) {
    folder = joined(folder, replaced(container));
    // vfGetMaxAssetVersion only ever raises the number, so starting from 0 yields the highest
    // version found.
    if (version == 0) vfGetMaxAssetVersion(folder, &version);
    folder = joined(folder, versionFolderName(version));
    if (!ensureFolder(folder)) return 0;
    CXString inner = innerPath;
    inner.replaceAllSubstrings(CXString("\\"), CXString("/"));
    // The inner folders are not created here; if they are missing, the mkdir below fails.
    folder = appendedIfAny(folder, inner);
  }
  CXString candidate = base;
  for (unsigned n = 1; existsAt(joined(folder, candidate)); ++n) {
    if (n > kvNumberedNamesLimit) return vaultSystemError(kvErrCannotCreateFolder, &folder, EEXIST);
    // Each try starts again from the wanted name, giving "Report1.pdf" and then "Report2.pdf", not
    // "Report12.pdf".
    candidate = numberedName(base, n);
  }
  const CXString path = joined(folder, candidate);
  // mkdir is what claims the name: if the folder appears after the check above, this fails and
  // *name keeps its old value.
  if (::mkdir(path.getCharBuf(), kvFolderMode) != 0) return vaultSystemError(kvErrCannotCreateFolder, &path, errno);
  *name = candidate;
  if (made) *made = path;
  return 1;
}

int vfMoveVaultToSubFolder(const osFileSpec& assetFolder, const CXString& name) {
  const std::string oldPath = vfDiskPath(assetFolder);
  struct stat info;
  // The temporary folder ends up in the old folder's place, so it is made with the same
  // permissions.
  const unsigned mode = ::stat(oldPath.c_str(), &info) == 0 ? unsigned(info.st_mode & 0777) : kvFolderMode;
  CXString parent;
  vfGetInfo(CXString(oldPath.c_str()), &parent, nullptr);
  CXString temporary;
  // For "a/X" this makes something like "a/vault123". X then moves to "a/vault123/name", and
  // "a/vault123" is renamed to "a/X". Staying beside X keeps the renames within one parent folder.
  if (!makeTemporaryFolder(parent, mode, &temporary)) return vaultSystemError(kvErrCannotCreateFolder, &name, errno);
  const std::string inside = joined(temporary, name).getUTF8String();
  if (::rename(oldPath.c_str(), inside.c_str()) != 0) {
    // errno is saved first because the clean-up calls can overwrite it.
    const int failure = errno;
    ::rmdir(temporary.getCharBuf());
    return vaultSystemError(kvErrCannotCreateFolder, &name, failure);
  }
  if (::rename(temporary.getCharBuf(), oldPath.c_str()) != 0) {
    // The asset is inside the temporary folder at this point, so it is moved back to its old path
    // before that folder is removed; rmdir needs it empty.
    const int failure = errno;
    ::rename(inside.c_str(), oldPath.c_str());
    ::rmdir(temporary.getCharBuf());
    return vaultSystemError(kvErrCannotCreateFolder, &name, failure);
  }
  return 1;
}
