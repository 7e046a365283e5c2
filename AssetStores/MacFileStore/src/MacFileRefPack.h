// The pack of a Macintosh file reference: where a Macintosh client of this
// machine's file server finds a local file (zone, server, volume, the
// folder path inside the volume with ':' separators, the file name) and
// its Macintosh file IDs. The layout is in
// AssetStores/PosixFileStore/doc/mac_companions.md.

#ifndef MAC_FILE_REF_PACK_H
#define MAC_FILE_REF_PACK_H

#include "OrvanTypes.h"

class CFileSharingInfo;
class CXString;
class IAssetAccess;
class IUnknown;

constexpr u32 kMacRefZoneKey = 0x5A4F4E45;       // 'ZONE'
constexpr u32 kMacRefServerKey = 0x53455256;     // 'SERV'
constexpr u32 kMacRefAlternateKey = 0x41535256;  // 'ASRV'
constexpr u32 kMacRefVolumeKey = 0x564E414D;     // 'VNAM'
constexpr u32 kMacRefFolderKey = 0x464F4C44;     // 'FOLD'
constexpr u32 kMacRefFileKey = 0x464E414D;       // 'FNAM'
constexpr u32 kMacRefUserKey = 0x55534552;       // 'USER'
constexpr u32 kMacRefFileIDKey = 0x49442020;     // 'ID  '
constexpr u32 kMacRefParentIDKey = 0x50444944;   // 'PDID'
constexpr u32 kMacRefAliasKey = 0x414C4953;      // 'ALIS'

// A new pack of the file behind `access` (which must answer
// IUnixFileAssetAccess2) for `user`: ZONE, SERV, ASRV, VNAM, FOLD, FNAM,
// USER, then 'ID  ' and 'PDID' when the access and its folder tell their
// Macintosh file IDs. ASRV is the server's alternate address from the
// IRemoteModule2 of `addresses` (may be null), left out without one. 0
// when the path lies on no volume or an item cannot be stored.
int createMacRefPackFromAccess(CFileSharingInfo* sharing, IUnknown* addresses, IAssetAccess* access,
                               const CXString& user, unsigned char*** out);
// A new pack of the file at the POSIX `path` for `user`, as answered to
// clients: ZONE, SERV, ASRV, USER, VNAM, FOLD, FNAM, without file IDs.
int createMacRefPackFromPath(CFileSharingInfo* sharing, IUnknown* addresses, const char* path, const CXString& user,
                             unsigned char*** out);

#endif  // MAC_FILE_REF_PACK_H
