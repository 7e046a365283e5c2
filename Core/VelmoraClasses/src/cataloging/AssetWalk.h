// The walk of a cataloging run through assets, which the counting pass and
// the cataloging threads share (CatalogingRun.cpp).

#ifndef ASSET_WALK_H
#define ASSET_WALK_H

#include <functional>

#include "CInterfacePtr.h"
#include "EnteredFolders.h"

class CAppEnv;
class IAssetAccess;
class IAssetParser;

// Whether the asset gets a record of its own: a file (it has a data
// stream), a Macintosh bundle or a SCORM package. Folders and bare
// containers are only entered.
int catalogsAsOneAsset(IAssetAccess* access);

// The parser of what `container` contains, as the environment's asset-store
// manager opens it; null for a folder `entered` already holds and for an
// asset no parser opens (most contain nothing). A folder, which always has
// one, whose parser does not open cannot be read: *unreadable is then set,
// when given, and the store's error is kept.
CInterfacePtr<IAssetParser> openContainedAssets(CAppEnv* appEnv, IAssetAccess* container, CEnteredFolders& entered,
                                                int* unreadable = nullptr);

// Calls `visit` for each asset that `parser` gives as contained (other
// relations are skipped), until `ended` says the run ended early. 1 without
// a parser; 0 when the parser or a visit fails.
int forEachContainedAsset(IAssetParser* parser, const std::function<bool()>& ended,
                          const std::function<int(IAssetAccess*)>& visit);

// The two above in one: the walk through what `container` contains.
int forEachContainedAsset(CAppEnv* appEnv, IAssetAccess* container, CEnteredFolders& entered,
                          const std::function<bool()>& ended, const std::function<int(IAssetAccess*)>& visit);

#endif  // ASSET_WALK_H
