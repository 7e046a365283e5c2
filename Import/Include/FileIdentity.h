// The identity of a file on disk as it is now (path, size, modification
// time) and the file that an asset is: what work made from a file's bytes
// (a parsed document, a decoded stream) is kept under, so that a later
// read of the same file finds it without reading the file. A file changed
// in between is another file, and its work is made anew. A file rewritten
// in place to the same size within one tick of the file system's clock
// keeps its identity: the keepers accept that, as file-watching tools do.

#ifndef FILE_IDENTITY_H
#define FILE_IDENTITY_H

#include <string>

#include "OrvanTypes.h"

class IAssetAccess;
class IUnixFileAssetAccess;
class osFileSpec;

struct tFileIdentity {
  std::string path;
  u64 size = 0;
  int64 modifiedNanoseconds = 0;
  bool operator==(const tFileIdentity&) const = default;
};

// The identity of the regular file at `path`: false when it cannot be
// examined or is no regular file (*identity then unchanged).
bool fileIdentityOf(const osFileSpec& path, tFileIdentity* identity);

// The file interface of the file that `asset` itself is: a file store's
// access, or one naming its file's access (INativeFileAssetAccess). false,
// with *file null, for any other asset. REQUIRES: asset is not null.
bool unixFileOfAsset(IAssetAccess* asset, IUnixFileAssetAccess** file);

// The path of the file that `asset` itself is (unixFileOfAsset): false for
// any other asset.
bool filePathOfAsset(IAssetAccess* asset, osFileSpec* path);

// The identity of the file that `asset` itself is (unixFileOfAsset):
// false for any other asset, or when the file cannot be examined. Reads
// none of the asset's bytes; the thread's errors are silenced.
bool fileIdentityOfAsset(IAssetAccess* asset, tFileIdentity* identity);

#endif  // FILE_IDENTITY_H
