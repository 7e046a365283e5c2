// Shared parts of the file layer: the mapping of system error codes to the
// layer's errors, the retry of a path in decomposed form, and the command
// search path. Not exported.

#ifndef OFI_INTERNAL_H
#define OFI_INTERNAL_H

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <string>

#include "OrvanTypes.h"

class CXString;

// The layer's error for the system error code `code`; `defaultNumber` for a
// code the table does not map (0 included).
int ofiErrorForSystemCode(int code, int defaultNumber);

// Returns `success` when it is set. Otherwise raises the error that errno
// maps to (ofiErrorForSystemCode), with `path` as parameter when given,
// clears errno and returns 0.
int noFileErr(unsigned char success, int defaultNumber, const char* path);

// The canonical decomposition (NFD) of the UTF-8 path `path`; false when the
// path is not valid UTF-8 or is already decomposed.
bool ofiDecomposedPath(const char* path, std::string* decomposed);

// Runs `call(path)`, which returns whether the system call succeeded. When
// it fails with ENOENT and the path has a different decomposed form, runs it
// once more with that form. errno is that of the last call.
template <class Call>
bool ofiCallWithPath(const char* path, Call call) {
  if (call(path)) return true;
  if (errno != ENOENT) return false;
  std::string decomposed;
  if (!ofiDecomposedPath(path, &decomposed)) {
    errno = ENOENT;
    return false;
  }
  return call(decomposed.c_str());
}

// Whether the existing file `path` is open: opened here (ofiOpenFile), or
// locked through another open, of this process or another. errno is kept.
// Error 2008 when the file does not exist.
int ofiPathIsOpen(const char* path, char* isOpen);

// The bytes free to unprivileged users on the volume that statvfs described.
unsigned long long ofiAvailableBytes(const struct statvfs& volume);

// How ofiReplaceFileWith replaces a file.
struct tofiReplaceOptions {
  // The new file takes the mode of the file it replaces, and its owner and
  // group where the process may set them; else (and for a new file) it has
  // mode 0600 and the writer's ownership.
  bool keepAccess = true;
  // The new file and its folder entry are forced to disk. Only tests and
  // fuzz targets, which lose nothing in a crash, leave this to the system.
  bool forceToDisk = true;
  // The file is the process's own (ofiReplaceOwnFile): the path is taken as
  // it is, never through a symbolic link, and what lies there must be a
  // regular file of the process's user.
  bool ownFile = false;
};

// ofiReplaceFile with the options; ofiReplaceFile uses the defaults.
int ofiReplaceFileWith(const CXString& path, const void* data, u32 size, const tofiReplaceOptions& options);

// stat with the retry of ofiCallWithPath.
bool ofiStatPath(const char* path, struct stat* info);

// The first file named `name` along PATH ("/bin:/usr/bin" when unset) that
// exists and that the process may execute; "/" + name when there is none.
std::string findInPATH(const char* name);

// The absolute form of `path` as ofiMakeAbsolutePath makes it, not cut.
std::string ofiAbsolutePath(const char* path);

// The working folder at start (ofiInit); empty before it or when it could
// not be read.
const char* ofiStartFolder();

#endif  // OFI_INTERNAL_H
