// Where an asset taken out of a container lies, as a user reads it: the
// containers that hold it, outermost first, and the folders inside them. A
// member of an archive, a page of a PDF or a picture of an office document
// gets its container's path as its folder and in the lines of the tool, so
// that a user can tell where "Page 33 of expressg.pdf" lives, and which of
// two members of one name in an archive's folders a record is.

#ifndef CONTAINED_ASSET_PATHS_H
#define CONTAINED_ASSET_PATHS_H

#include "CXString.h"

class IAssetAccess;

// `name` preceded by the names of the containers that hold `access`, each
// followed by "/", and by the folders inside its container where an asset
// (or a container within another) lies, as its container says them
// (IAssetFolderInAsset): "sample.tar/docs/a.ps" for the member docs/a.ps
// of sample.tar; `name` alone for an asset in no container.
CXString nameInContainers(IAssetAccess* access, const CXString& name);

// The folder that holds `access`: the outermost container's file path
// followed by "/" and the place of each container within it, then the
// folders inside its own container ("/photos/sample.tar/docs" for the
// member docs/a.ps of that archive). 0 when `access` lies in no container,
// or its outermost container is no file.
int containerFolderOf(IAssetAccess* access, CXString* folder);

#endif  // CONTAINED_ASSET_PATHS_H
