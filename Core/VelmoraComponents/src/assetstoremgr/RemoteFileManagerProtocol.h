// What both halves of the remote file manager share
// (RemoteFileManagerClient.h on the client, RemoteFileManagerServer.h on
// the server): the class IDs, the message codes of the IRemoteFileManager
// operations and the request and reply items beyond the record items of
// IRemoteFileManager.h.

#ifndef REMOTE_FILE_MANAGER_PROTOCOL_H
#define REMOTE_FILE_MANAGER_PROTOCOL_H

#include "FourCharCode.h"
#include "OrvanGUID.h"

// {9C099437-7092-4798-A478-C47688A9C2A9}
inline constexpr _GUID CLSID_RemoteFileManagerClient = {
    0x9C099437, 0x7092, 0x4798, {0xA4, 0x78, 0xC4, 0x76, 0x88, 0xA9, 0xC2, 0xA9}};
// {5A3B9466-4FF6-4D56-BEBA-0F70C873D2D9}
inline constexpr _GUID CLSID_RemoteFileManagerServer = {
    0x5A3B9466, 0x4FF6, 0x4D56, {0xBE, 0xBA, 0x0F, 0x70, 0xC8, 0x73, 0xD2, 0xD9}};

inline constexpr u32 krfmGetPlatformCode = "Fgpl"_4cc;
inline constexpr u32 krfmListFolderCode = "Flfo"_4cc;
inline constexpr u32 krfmListVolumesCode = "Flvo"_4cc;
inline constexpr u32 krfmGetCurrentFolderCode = "Fgcf"_4cc;
inline constexpr u32 krfmCreateFileCode = "Fcfi"_4cc;
inline constexpr u32 krfmDeleteFileCode = "Fdfi"_4cc;
inline constexpr u32 krfmRenameFileCode = "Frfi"_4cc;
inline constexpr u32 krfmGetFileInfoCode = "Fgfi"_4cc;

// The path or folder; the new, wanted or resulting path; the detail mask
// of a listing; its kinds mask (the flags of a creation); its filter text;
// the platform.
inline constexpr u32 krfmPathKey = "FiNa"_4cc;
inline constexpr u32 krfmNewPathKey = "FiNw"_4cc;
inline constexpr u32 krfmFieldsKey = "FiFd"_4cc;
inline constexpr u32 krfmKindsKey = "FiFl"_4cc;
inline constexpr u32 krfmFilterKey = "FiFt"_4cc;
inline constexpr u32 krfmPlatformKey = "FPla"_4cc;

// The platform every server of this system reports: POSIX.
inline constexpr unsigned krfmPlatformPOSIX = 1;

#endif  // REMOTE_FILE_MANAGER_PROTOCOL_H
