// The messages and pack keys of a remote asset access, shared by its
// server half (AssetAccessServer.h) and its proxy (AssetAccessClient.h).

#ifndef ASSET_STORE_MGR_ASSET_ACCESS_KEYS_H
#define ASSET_STORE_MGR_ASSET_ACCESS_KEYS_H

#include "FourCharCode.h"

// Message codes: open a stream, the container, the host asset, a related
// asset by name, a preview.
inline constexpr u32 kOpenStreamCode = "OStr"_4cc;
inline constexpr u32 kContainerCode = "gCon"_4cc;
inline constexpr u32 kHostCode = "gHst"_4cc;
inline constexpr u32 kRelatedByNameCode = "fNam"_4cc;
inline constexpr u32 kRemotePreviewCode = "gRPv"_4cc;

// The creation pack: dates, Macintosh type and creator, extension, name in
// the container, original name, whether there is a data stream, whether
// the asset lies inside another, and its reference-list pack.
inline constexpr u32 kCreatedKey = "cDat"_4cc;
inline constexpr u32 kModifiedKey = "mDat"_4cc;
inline constexpr u32 kMacTypeKey = "McFT"_4cc;
inline constexpr u32 kMacCreatorKey = "McFC"_4cc;
inline constexpr u32 kExtensionKey = "NmEx"_4cc;
inline constexpr u32 kNameKey = "NmCt"_4cc;
inline constexpr u32 kOriginalNameKey = "OrgN"_4cc;
inline constexpr u32 kHasDataStreamKey = "hDSt"_4cc;
inline constexpr u32 kInAssetKey = "AInA"_4cc;
inline constexpr u32 kAssetReferenceKey = "ARef"_4cc;

// Requests: the resource fork, for writing; the relation and the name of a
// related asset; the preview kind.
inline constexpr u32 kResourceKey = "Rsrc"_4cc;
inline constexpr u32 kWriteKey = "Writ"_4cc;
inline constexpr u32 kRelationKey = "ReID"_4cc;
inline constexpr u32 kRelatedNameKey = "Name"_4cc;
inline constexpr u32 kPreviewKey = "PvID"_4cc;

#endif  // ASSET_STORE_MGR_ASSET_ACCESS_KEYS_H
