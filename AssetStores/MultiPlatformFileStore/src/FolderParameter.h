// The folder parameter of the saver: a nested record pack that names a
// folder by the stream form of a reference ('ARef', bytes), shows it
// ('Disp', UTF-16, written and never read) or gives its POSIX path ('Path',
// read when 'ARef' is absent).

#ifndef FOLDER_PARAMETER_H
#define FOLDER_PARAMETER_H

#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IPackSDK.h"
#include "OrvanTypes.h"

// Whether `pack` (may be null) holds an item `key`.
bool packHasKey(IPackSDK* pack, u32 key);

// The folder of the nested pack `key` of `pack` (either may be absent) as a
// reference of `store`: from its 'ARef' bytes when it holds them, else of
// its 'Path', else of the folder named by "HOME", through the manager's
// POSIX access. False when none can be made.
bool readFolderParameter(IAssetStoreMgr* manager, IAssetStore* store, IPackSDK* pack, u32 key, IAssetRef** out);
// Stores `ref` in `pack` under `key` as {'ARef' its stream form, 'Disp' its
// UNC path when it has one, else its second display text}.
bool writeFolderParameter(IAssetRef* ref, u32 key, IPackSDK* pack);

#endif  // FOLDER_PARAMETER_H
