// The walk of a cataloging run through assets, which the counting pass and
// the cataloging threads share (CatalogingRun.cpp).

#ifndef ASSET_WALK_H
#define ASSET_WALK_H

#include <functional>

#include "EnteredFolders.h"

class CAppEnv;
class IAssetAccess;

// Whether the asset gets a record of its own: a file (it has a data
// stream), a Macintosh bundle or a SCORM package. Folders and bare
// containers are only entered.
int catalogsAsOneAsset(IAssetAccess* access);

// Calls `visit` for each asset that `container` contains (other relations
// are skipped) as the environment's asset-store manager parses it, until
// `ended` says the run ended early. 1 without a parser and for a folder
// `entered` already holds; 0 when the parser or a visit fails.
int forEachContainedAsset(CAppEnv* appEnv, IAssetAccess* container, CEnteredFolders& entered,
                          const std::function<bool()>& ended, const std::function<int(IAssetAccess*)>& visit);

#endif  // ASSET_WALK_H
