// Helpers that asset stores share: the name of an asset, and work spanning
// several assets.

#ifndef CASSET_UTILS_H
#define CASSET_UTILS_H

class IAssetAccess;

class CAssetUtils {
 public:
  // The name callers prefer for an asset: its original name where its store
  // knows one (IAssetAccess2), else its name in its container; null when it
  // has neither. The caller disposes of it (uStringDispose).
  static unsigned short* getPreferredName(IAssetAccess* asset);

  // Copies the items of the folder `source` (walked with its asset parser)
  // into the folder `target`, recursing into sub-folders; `level` is the
  // depth of the folders being copied, 0 for the top. With the copy option
  // kAssetCopyReuseSameNamedItems (IAssetAccess.h) an item whose name the
  // target holds already is copied over that item; otherwise every item is
  // made anew by the target (createRelatedAsset), which picks a free name.
  // Files are copied with the options when the new item answers
  // IAssetAccess4. Stops at the first failure: 1 or 0.
  static int copyContainerAssetInContainer(int level, IAssetAccess* target, IAssetAccess* source,
                                           unsigned long long options);
};

#endif  // CASSET_UTILS_H
