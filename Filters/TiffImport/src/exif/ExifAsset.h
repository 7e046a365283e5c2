// The TIFF structure that an asset's data hold, read and written through
// the EXIF field map (ExifFields.h) by the EXIF sub-filter and the TIFF
// filter. Where a prefix is allowed, the data may begin with the "Exif\0\0"
// identifier of a JPEG marker in front of the structure; it is kept.

#ifndef EXIF_ASSET_H
#define EXIF_ASSET_H

#include "IUnknown.h"

class IAssetAccess;
class IAssetInformation;

enum class tExifPrefix { kRefused, kAllowed };

// Reads the mapped fields of the asset's structure into `info`;
// kcomFailure when the data are not a TIFF structure.
tResultCode exfReadAsset(IAssetAccess* asset, tExifPrefix prefix, IAssetInformation* info);

// Writes the mapped fields of `info` into the asset's structure, replacing
// the data only when a value changed; kcomFailure, leaving the data as they
// were, when they are not a TIFF structure or cannot be written
// (exfWriteFields).
tResultCode exfWriteAsset(IAssetInformation* info, tExifPrefix prefix, IAssetAccess* asset);

#endif  // EXIF_ASSET_H
