// Where an asset taken out of a container lies, as a user reads it: the
// containers that hold it, outermost first. A member of an archive, a page
// of a PDF or a picture of an office document gets its container's path as
// its folder and in the lines of the tool, so that a user can tell where
// "Page 33 of expressg.pdf" lives.

#ifndef CONTAINED_ASSET_PATHS_H
#define CONTAINED_ASSET_PATHS_H

#include "CXString.h"

class IAssetAccess;

// `name` preceded by the names of the containers that hold `access`, each
// followed by "/" ("sample.tar/docs/a.ps"); `name` alone for an asset in no
// container.
CXString nameInContainers(IAssetAccess* access, const CXString& name);

// The path of the container that holds `access`: the outermost container's
// file path followed by "/" and the name of each container within it
// ("/photos/sample.tar" for a member of that archive). 0 when `access` lies
// in no container, or its outermost container is no file.
int containerFolderOf(IAssetAccess* access, CXString* folder);

#endif  // CONTAINED_ASSET_PATHS_H
