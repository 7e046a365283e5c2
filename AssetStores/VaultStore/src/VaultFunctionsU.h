// The vault folder tree on the server's disk: names and paths, folder
// listings, the version files of an asset and the folders that hold them.
// The layout itself is described in doc/vault_storage_layout.md; only the
// server half touches it.
//
// Plain functions returning 1 for success and 0 for failure unless said
// otherwise. Every operation that touches the disk tries the path as given
// and, when nothing is there, its canonically decomposed form.

#ifndef VAULT_STORE_VAULT_FUNCTIONS_U_H
#define VAULT_STORE_VAULT_FUNCTIONS_U_H

#include <dirent.h>

#include <string>

#include "osFileSpec.h"

// The kinds of a version's files; the value picks the file's extension.
enum tAssetFileType { kAssetDataFile = 0, kAssetRsrcFile = 1, kAssetInfoFile = 2 };

constexpr unsigned kvFolderMode = 0750;
constexpr unsigned kvFileMode = 0640;

// An open folder listing.
struct tParserState {
  int finished = 1;
  DIR* directory = nullptr;
};

// ---- Names and paths

// Replaces each of < > : ' " \ / | ? * by "_".
void replaceIllegalChars(CXString* name);
// At most 255 bytes in UTF-8 and none of the illegal characters. The empty
// name passes; callers reject it first.
bool vfIsValidFolderName(const CXString& name);
// parent + "/" + name, without doubling a "/" at the join. Returns 1.
int vfGetSubFolder(const CXString& parent, const CXString& name, CXString* out);
// The text before the last "/" ("." without one) and after it (the whole
// path without one); either out-parameter may be null. Returns 1.
int vfGetInfo(const CXString& path, CXString* parent, CXString* name);
// The path when something exists there, else its decomposed form. Returns
// 1, or 0 when the decomposition fails.
int getDecomposedPath(const CXString& path, CXString* out);
// The path to hand to the system: getDecomposedPath's, or the path itself
// when it cannot be decomposed.
std::string vfDiskPath(const CXString& path);
// Whether `text` is longer than `suffix` and ends with it.
bool strEndsWith(const char* text, const char* suffix);
// Exact comparison after trailing "/" characters are removed.
bool vfIsSameFileOrFolder(const osFileSpec& a, const osFileSpec& b);
bool vfFolderExists(const osFileSpec& folder);

// ---- Listings

// Opens the listing; a folder that cannot be opened lists nothing. Returns 1.
int vfOpenParser(const osFileSpec& folder, tParserState* state);
// The next name other than "." and ".." (`name` may be null); *gotName 0 at
// the end. Returns 1.
int vfGetNextName(tParserState* state, CXString* name, int* gotName);
void vfCloseParser(tParserState* state);
// Calls visit(path, name) for every entry of the folder, in listing order,
// while it returns true. False when the folder cannot be listed or `visit`
// stopped the walk.
template <class Visit>
bool vfEachEntry(const osFileSpec& folder, Visit visit);
// Whether the folder holds an entry named "<something>.info". Returns 1.
int vfIsAssetFolder(const osFileSpec& folder, int* isAsset);
// Raises *max to the highest version in the folder; fails without an error
// when the folder cannot be listed.
int vfGetMaxAssetVersion(const osFileSpec& folder, unsigned int* max);
typedef void (*tVersionProc)(osFileSpec* infoFile, unsigned int version, void* refcon);
// Calls `callback` once per version, in listing order. Module error 5 when
// the folder cannot be listed.
int vfEnumAssetVersions(const osFileSpec& folder, tVersionProc callback, void* refcon);

// ---- Version files

// The path of the version's file of `kind`; with `create` a missing file is
// made empty (module error 12 when that fails). Fails without an error when
// the file is missing and `create` is 0.
int vfGetAssetVersionFile(const osFileSpec& folder, unsigned int version, tAssetFileType kind, int create,
                          osFileSpec* out);
// Removes the version's three files and its container folder, ignoring
// failures.
void vfDeleteAssetVersion(const osFileSpec& folder, unsigned int version);
int vfDeleteAssetVersionFile(const osFileSpec& file);
// Copies the file in blocks (target created or emptied, mode 0640); with
// `deleteSource` the source is removed after a complete copy.
int vfCopyFile(const osFileSpec& source, const osFileSpec& target, int deleteSource);

// ---- Folders

int vfMoveFolder(const osFileSpec& from, const osFileSpec& to);
// Removes the version files of an asset folder and then the folder; any
// other entry makes the folder's removal fail (module error 6).
int vfDeleteFolder(const osFileSpec& folder);
// root / first / second / last (empty parts left out, illegal characters of
// first and second replaced), when that is an existing folder.
int vfCheckAssetFolder(const osFileSpec& root, const CXString& first, const CXString& second, const CXString& last,
                       osFileSpec* out);
// Creates the folder of a new asset under root / first / second, or inside
// version `version` (0: the newest) of the container asset `container`
// there, below `innerPath`. *name is the wanted name in and the name made
// unique out ("Report.pdf", "Report1.pdf", ...); *path (may be null) the
// folder made. Module error 13 when a folder cannot be created.
int vfCreateNewAssetFolder(const osFileSpec& root, const CXString& first, const CXString& second,
                           const CXString& container, unsigned int version, const CXString& innerPath,
                           CXString* name, osFileSpec* path = nullptr);
// Moves the asset folder X one level down to X / name, through a temporary
// folder beside it. Module error 13 with `name` on failure.
int vfMoveVaultToSubFolder(const osFileSpec& assetFolder, const CXString& name);

template <class Visit>
bool vfEachEntry(const osFileSpec& folder, Visit visit) {
  tParserState state;
  vfOpenParser(folder, &state);
  if (!state.directory) return false;
  CXString name;
  int gotName = 0;
  bool walking = true;
  while (walking && vfGetNextName(&state, &name, &gotName) && gotName) {
    osFileSpec path;
    vfGetSubFolder(folder, name, &path);
    walking = visit(path, name);
  }
  vfCloseParser(&state);
  return walking;
}

#endif  // VAULT_STORE_VAULT_FUNCTIONS_U_H
