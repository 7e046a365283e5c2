// What the worker's producing commands do with assets that the parent was
// never told of: they go again, so that no file is left that nobody knows
// about.

#ifndef PRODUCED_ASSETS_H
#define PRODUCED_ASSETS_H

class CAsset;
class CAssetCollection;

// Whether this process keeps what it could not report: the desktop client
// shows its user what it made, a worker (the command-line tool, which
// records the client's product kind too) has nobody to show it to.
bool keepsUnreportedAssets();

// Deletes the asset, or every asset of the collection, with errors
// silenced, unless the process keeps them; null does nothing.
void discardUnreported(CAsset* asset);
void discardUnreported(CAssetCollection* assets);

#endif  // PRODUCED_ASSETS_H
