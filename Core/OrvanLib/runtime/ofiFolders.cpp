// Folders and entries by path: existence, creation, deletion of whole trees,
// renaming, attributes and folder listings.

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cstring>
#include <string>

#include "CXString.h"
#include "ofiFiles.h"
#include "ofiInternal.h"
#include "orSystemCalls.h"
#include "uerErrors.h"

namespace {

bool isDotOrDotDot(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

int deleteTree(const std::string& folder);

// Removes one entry of a folder being deleted. Whether it is a folder is
// read without following links, and a link is unlinked as it is: giving it
// write bits would change the mode of its target.
int deleteEntry(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return noFileErr(0, kofiErrPermission, path.c_str());
  if (S_ISDIR(info.st_mode)) return deleteTree(path);
  if (!S_ISLNK(info.st_mode) && !ofiRemoveReadOnlyAttribute2(path.c_str())) return 0;
  return noFileErr(unlink(path.c_str()) == 0, kofiErrPermission, path.c_str());
}

// Deletes the entries of `folder`, then the folder; stops at the first
// failure.
int deleteTree(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return noFileErr(0, kofiErrPermission, folder.c_str());
  int ok = 1;
  struct dirent entry;
  while (ok && or_readdir(dir, &entry)) {
    if (!isDotOrDotDot(entry.d_name)) ok = deleteEntry(folder + "/" + entry.d_name);
  }
  closedir(dir);
  return ok && noFileErr(rmdir(folder.c_str()) == 0, kofiErrPermission, folder.c_str());
}

}  // namespace

int ofiExistsFile(const CXString& path) {
  const char* name = path.getCharBuf();
  struct stat info;
  const int savedErrno = errno;
  const bool exists = name && ofiStatPath(name, &info);
  errno = savedErrno;
  return exists ? 1 : 0;
}

int ofiExistsFolder(const CXString& path) { return ofiExistsFile(path); }

namespace {

// Never 0777: a folder is the owner's alone, or others may read it, never
// change it.
constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kSharedFolder = 0755;

int createFolder(const char* name, mode_t mode) {
  const int savedErrno = errno;
  const bool ok = name && ofiCallWithPath(name, [mode](const char* candidate) { return mkdir(candidate, mode) == 0; });
  errno = savedErrno;
  return ok ? 1 : 0;
}

bool isFolder(const std::string& path) {
  struct stat info;
  const int savedErrno = errno;
  const bool folder = ofiStatPath(path.c_str(), &info) && S_ISDIR(info.st_mode);
  errno = savedErrno;
  return folder;
}

}  // namespace

int ofiCreateFolder(const CXString& path) { return createFolder(path.getCharBuf(), kPrivateFolder); }

int ofiCreateFolders(const CXString& path, int shared) {
  const char* name = path.getCharBuf();
  std::string folder = name ? name : "";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return 0;
  if (isFolder(folder)) return 1;
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0 && !ofiCreateFolders(CXString(folder.substr(0, slash).c_str()), shared)) {
    return 0;
  }
  createFolder(folder.c_str(), shared ? kSharedFolder : kPrivateFolder);
  return isFolder(folder) ? 1 : 0;
}

int ofiDeleteFolder(const CXString& path) {
  const char* name = path.getCharBuf();
  if (!name) return 0;
  std::string folder;
  struct stat info;
  const bool found = ofiCallWithPath(name, [&](const char* candidate) {
    folder = candidate;
    return lstat(candidate, &info) == 0;
  });
  if (!found) return noFileErr(0, kofiErrPermission, name);
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return noFileErr(0, kofiErrPermission, name);
  }
  return deleteTree(folder);
}

int ofiRenameFolder(const CXString& from, const CXString& to) {
  const char* source = from.getCharBuf();
  const std::string target = to.getUTF8String();
  if (!source || target.empty()) return uerNoError(kofiErrBadArgument);
  const bool ok = ofiCallWithPath(source, [&](const char* name) { return rename(name, target.c_str()) == 0; });
  return noFileErr(ok, kofiErrPermission, source);
}

int ofiGetFileAttributes(const CXString& path, unsigned attributes[2]) {
  const char* name = path.getCharBuf();
  if (!name) return 0;
  struct stat info;
  if (!ofiStatPath(name, &info)) return noFileErr(0, kofiErrIO, name);
  attributes[0] = S_ISDIR(info.st_mode) ? 2 : 1;
  attributes[1] = info.st_mode;
  return 1;
}

int ofiRemoveReadOnlyAttribute(const CXString& path) {
  const char* name = path.getCharBuf();
  return name ? ofiRemoveReadOnlyAttribute2(name) : 0;
}

int ofiRemoveReadOnlyAttribute2(const char* path) {
  const bool ok = ofiCallWithPath(path, [](const char* name) {
    struct stat info;
    return stat(name, &info) == 0 && chmod(name, info.st_mode | 0222) == 0;
  });
  return noFileErr(ok, kofiErrPermission, path);
}

int ofiOpenParser(const CXString& path, tOfiParser* parser) {
  assert(parser);
  parser->dir = nullptr;
  parser->finished = 0;
  const char* name = path.getCharBuf();
  if (!name) return 0;
  const bool ok = ofiCallWithPath(name, [&](const char* candidate) { return (parser->dir = opendir(candidate)); });
  return noFileErr(ok, kofiErrNotFound, name);
}

int ofiGetNextParserEntry(tOfiParser* parser, CXString* name, int* found) {
  assert(parser && name && found);
  *found = 0;
  if (parser->finished || !parser->dir) return 1;
  struct dirent entry;
  while (or_readdir(parser->dir, &entry)) {
    if (isDotOrDotDot(entry.d_name)) continue;
    *name = entry.d_name;
    *found = 1;
    return 1;
  }
  parser->finished = 1;
  return 1;
}

int ofiCloseParser(tOfiParser* parser) {
  assert(parser);
  if (parser->dir) closedir(parser->dir);
  parser->dir = nullptr;
  return 1;
}
