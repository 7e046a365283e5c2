// The asset types of the parts that page, media and video stores produce,
// by the class ID of the store module: a client tells a page of a document
// from an embedded picture without loading the store.

#ifndef MODULE_ASSET_TYPES_H
#define MODULE_ASSET_TYPES_H

#include "OrvanGUID.h"

// The page of a document. {BCD58791-514C-4A12-96CD-67BFE3CA83DB}
inline constexpr _GUID guidAssetTypePage = {
    0xBCD58791, 0x514C, 0x4A12, {0x96, 0xCD, 0x67, 0xBF, 0xE3, 0xCA, 0x83, 0xDB}};
// A shot of a video. {B1E92509-4FC5-4100-890A-53A20C760DE4}
inline constexpr _GUID guidAssetTypeVideoShot = {
    0xB1E92509, 0x4FC5, 0x4100, {0x89, 0x0A, 0x53, 0xA2, 0x0C, 0x76, 0x0D, 0xE4}};
// A picture or media object embedded in a document.
// {BA29D3F5-9B4D-457C-9781-2984C3DECF25}
inline constexpr _GUID guidAssetTypeEmbeddedMedia = {
    0xBA29D3F5, 0x9B4D, 0x457C, {0x97, 0x81, 0x29, 0x84, 0xC3, 0xDE, 0xCF, 0x25}};

// One row of g_moduleToAssetTypeMap.
struct tModuleAssetType {
  _GUID moduleClassID;
  _GUID assetType;
};

// The store modules whose parts have an asset type, in a fixed order, ended
// by a row whose class ID (and asset type) is NULL_GUID. Readers walk it
// from the start to the end row; the first row of a class ID answers.
extern const tModuleAssetType g_moduleToAssetTypeMap[];

extern "C" {

// The asset type of the parts of module `moduleClassID` in *assetType and
// 1; NULL_GUID and 0 for a module that is not listed.
int lookupModuleAssetType(const _GUID& moduleClassID, _GUID* assetType);

}  // extern "C"

#endif  // MODULE_ASSET_TYPES_H
