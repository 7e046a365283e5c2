// Opening a package-relative path of a SCORM package, which is either a
// folder (or a folder-like asset inside another container) or a ZIP file,
// and reading the package's manifest.

#ifndef SCORM_STORE_SCORM_PACKAGE_PATHS_H
#define SCORM_STORE_SCORM_PACKAGE_PATHS_H

#include "CXString.h"
#include "ScormInfo.h"

class IArchiveAssetStore;
class IAssetAccess;

// The asset at the '/'-separated `path` below the folder-like `folder`:
// looked up whole, and, where the container takes one name at a time (as
// the file system's folders do), one name after the other. 1 with the asset
// in *out (one reference), else 0.
int findBelowFolder(IAssetAccess* folder, const CXString& path, IAssetAccess** out);

// The asset at `path` inside `package`: below it when it has no data
// stream of its own, else its ZIP entry through `archive` (0 without one).
int openInPackage(IAssetAccess* package, const CXString& path, IArchiveAssetStore* archive, IAssetAccess** out);

// The record of the package's manifest: the "imsmanifest.xml" below a
// folder, or at the root of a ZIP file's archive through `archive`. 1 only
// for a record of kind scormTypePackage, copied to *out; else 0 and *out
// untouched.
int readPackageManifest(IAssetAccess* package, IArchiveAssetStore* archive, CSCORMInfo* out);

#endif  // SCORM_STORE_SCORM_PACKAGE_PATHS_H
