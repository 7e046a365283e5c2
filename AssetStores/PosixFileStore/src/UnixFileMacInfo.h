// The Macintosh information of POSIX files: type, creator, Finder flags,
// file ID, dates, Finder comment and resource fork, which Macintosh clients
// keep on a Unix file server and a POSIX file itself does not have. Each is
// looked for, in this order, in
// 1. the EtherShare information file, a file of the same name in a folder
//    ".rsrc" beside the file (64-byte header, comment, resource fork);
// 2. the AppleDouble companion, a file of the same name in a folder
//    ".AppleDouble" beside the file (CAppleDoubleUtils.h);
// 3. the platform's own catalog, forks and comments (platform/ufpCatalog.h).
// Both layouts are described in doc/mac_companions.md.
//
// The access-level operations work on the file's path and the access's
// embedded AppleDouble reader, which only getRsrcStream opens and which then
// stays open for the access's life, so that later type, creator and flag
// requests consult it. Companions that are missing, short or of another
// magic or version are skipped silently; only an unreadable status of the
// path records an error (3, with the path). Result codes: 0 or 0x80000008.

#ifndef UNIX_FILE_MAC_INFO_H
#define UNIX_FILE_MAC_INFO_H

#include "CAppleDoubleUtils.h"
#include "IUnknown.h"

class CXString;
class IDataStream;

#pragma pack(push, 2)

// The header of an EtherShare information file (64 bytes).
struct tEtherShareFileInfo {
  u32 magic;
  u32 unused4;
  u16 version;
  u16 unused10;
  u16 unused12;
  u16 unused14;
  u32 unused16;
  u32 fileID;
  u32 creationDate;  // Unix seconds; 0 when there is none
  u32 unused28;
  tFInfo finderInfo;
  tFXInfo extendedFinderInfo;
};

#pragma pack(pop)

constexpr u32 kEtherShareMagic = 0x03681093;
constexpr u16 kEtherShareVersion = 0x0102;

// The companion folders beside a file.
constexpr char kEtherShareFolder[] = ".rsrc";
constexpr char kAppleDoubleFolder[] = ".AppleDouble";

// Converts the header between big-endian and host order, in place.
void swapESFileInfo(tEtherShareFileInfo* info);

// The companion of `path` in the companion folder: the path's folder part,
// the companion folder and the name, cut to 1023 bytes. REQUIRES: `out`
// holds 1024 bytes.
void getRsrcFileName(const char* path, const char* companionFolder, char* out);

// The Macintosh creation and modification dates of the file, in Unix
// seconds; either output may be null. The creation date comes from the
// EtherShare header or the catalog and must be there when asked for.
tResultCode getMacAssetDates(const char* path, u32* created, u32* modified);
// The file's Finder comment: the EtherShare header's, else the platform's.
tResultCode getMacFinderComment(const char* path, CXString* text);

// The operations of the POSIX file access.
// The type and creator as two new UTF-16 texts, freed by the caller with
// uStringDispose; both empty when no source has them.
tResultCode getMacFileInfo(const char* path, CAppleDoubleUtils* reader, unsigned short** type,
                           unsigned short** creator);
tResultCode getFinderFlags(const char* path, CAppleDoubleUtils* reader, u16* flags);
tResultCode getMacFileID(const char* path, u32* id);
// The Macintosh dates, else the status-change and modification times.
tResultCode getAssetDates(const char* path, u32* created, u32* modified);
// A stream over the resource fork, read and write when `write` is non-zero,
// with one reference for the caller. Records nothing while it tries the
// companions.
tResultCode getRsrcStream(const char* path, CAppleDoubleUtils* reader, int write, IDataStream** out);

#endif  // UNIX_FILE_MAC_INFO_H
