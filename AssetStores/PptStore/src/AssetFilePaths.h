// Assets as local file paths, and new temporary files, for the parts of
// the PowerPoint plug-in that hand files to the presentation application.
// None records an error of its own; the services they call record theirs.

#ifndef PPT_STORE_ASSET_FILE_PATHS_H
#define PPT_STORE_ASSET_FILE_PATHS_H

#include "CXString.h"
#include "IAssetAccess.h"
#include "IFileRef.h"

// Makes a new empty temporary file: 1 with its reference (one reference
// for the caller) in `file` and its path in `path`; 0 when it cannot be
// made or its path cannot be had, leaving no file behind and `file`
// unwritten.
int createTempFile(IFileRef** file, CXString* path);

// The POSIX path of a file asset as a new UTF-16 text (freed by the caller
// with uStringDispose): an asset of the multi-platform file store is
// replaced by the file access behind it, and the path is that access's
// IUnixFileAssetAccess path. The result is getPathname's, the failure of
// getFileAssetAccess, or the failure of the IUnixFileAssetAccess request
// for an asset that is no file (an entry of a container). `reserved` is
// not used.
tResultCode getPathFromAsset(IAssetAccess* asset, unsigned reserved, unsigned short** path);
// getPathFromAsset into a CXString.
tResultCode getCXPathFromAsset(IAssetAccess* asset, unsigned reserved, CXString* path);

#endif  // PPT_STORE_ASSET_FILE_PATHS_H
