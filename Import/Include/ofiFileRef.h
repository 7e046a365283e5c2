// File references: record packs (upkPack.h) in memory handles that name a
// file independently of the platform, and the file operations on them.
// References are owned by their caller and freed with ofiDisposeFileRef.
//
// Keys of a reference:
//   'PaNm' 'UChr'  the path as the caller gave it (the absolute path in
//                  references made by ufiMakeFileRefFromFullPath)
//   'VolN' 'UChr'  the mount point of the file's volume ("/" for the root
//                  volume); a value without a leading "/" (from another
//                  platform) is a volume name and reads as a top-level folder
//   'FolL' 'list'  the folder names between the mount point and the file,
//                  outermost first, each 'UChr'
//   'FilN' 'UChr'  the last path element
//   'Unix' 'list'  full references only: one record per known POSIX path,
//                  each holding 'PaNm' as 'text' (the path's bytes)
//   'RPNm' 'UChr'  references made by ufiMakeFileRefFromFullPath only: the
//                  path as the caller gave it
//
// Every function returns a success flag and records failures as the file
// layer does (ofiFiles.h). A reference whose path does not fit the
// 1024-byte path buffers does not resolve (error 2001).

#ifndef OFI_FILE_REF_H
#define OFI_FILE_REF_H

#include "FourCharCode.h"
#include "ofiFiles.h"

class CXString;

constexpr u32 kofiKeyPath = "PaNm"_4cc;
constexpr u32 kofiKeyVolume = "VolN"_4cc;
constexpr u32 kofiKeyFolders = "FolL"_4cc;
constexpr u32 kofiKeyFileName = "FilN"_4cc;
constexpr u32 kofiKeyUnixPaths = "Unix"_4cc;
constexpr u32 kofiKeyGivenPath = "RPNm"_4cc;

extern "C" {

// ---- Making and reading references

// A full reference to `path` (new handle in *ref).
int ofiMakeUnixFileRef(const char* path, unsigned char*** ref);
// A reference with every key but 'Unix'.
int ofiMakeMinimalFileRef(const CXString& path, unsigned char*** ref);
// A full reference to the path "/?".
int ofiMakeDefaultFileRef(unsigned char*** ref);
// A full reference to a new name "/tmp/" + prefix + 36 characters of a new
// GUID + ".tmp" that no file has yet (the file is not created). A prefix
// holding "/" is error 2001; a missing "/tmp" folder error 2004 or 2008.
int ofiMakeTempFileRef(const CXString& prefix, unsigned char*** ref);
// The reference's path in `path` (`size` bytes with the terminator): the
// first 'Unix' path that fits, else the path composed from 'VolN', 'FolL'
// and 'FilN', else 'PaNm'. A path that does not fit is error 2001.
int ofiGetPathFromUnixFileRef(unsigned char** ref, int size, char* path);
// The same for a path that must exist (else error 2008 with the path).
int ofiResolveUnixFileRef(unsigned char** ref, int size, char* path);
// Rebuilds the reference, in the same handle, as a full reference to its
// existing path.
int ofiUpdateFileRef(unsigned char*** ref);
int ofiDisposeFileRef(unsigned char** ref);

// A minimal reference to the absolute form of `path` (ofiGetFullPath), with
// 'PaNm' the absolute path and 'RPNm' the path as given.
int ufiMakeFileRefFromFullPath(const CXString& path, unsigned char*** ref);
int ufiGetFullPath(unsigned char** ref, CXString* path);   // 'PaNm'
// The path by which a file that the process keeps for itself is opened:
// the path as given ('RPNm', else 'PaNm') made absolute with its folder
// resolved but its last element kept, so that a symbolic link there is
// opened as the link, never as the file it names ('PaNm' names that one).
int ufiGetOwnFilePath(unsigned char** ref, CXString* path);
int ufiGetFileName(unsigned char** ref, CXString* name);   // 'FilN'
int ufiGetVolName(unsigned char** ref, CXString* volume);  // 'VolN'
int ufiGetFolderCount(unsigned char** ref, int* count);    // items of 'FolL'
// The folder name at `index` (0 outermost); `name` is emptied first, and the
// item must be 'UChr' (else error 1003).
int ufiGetFolderName(unsigned char** ref, int index, CXString* name);

// ---- Files by reference

// Whether the reference resolves; reports nothing and keeps errno.
int ofiFileExists(unsigned char** ref);
// Both resolve, and to the same path or the same file (device and inode).
// 0 also when they differ.
int ofiFilesEqual(unsigned char** a, unsigned char** b);
// Whether the file is open here or locked through another open (of this
// process or another); 1 when the test could be made.
int ofiFileIsOpen(unsigned char** ref, char* isOpen);
// The modification time; setting it sets the access time too (a refusal of
// the system returns 0 without an error).
int ofiGetFileInfo(unsigned char** ref, tOfiFileInfo* info);
int ofiSetFileInfo(unsigned char** ref, tOfiFileInfo* info);
// Free bytes on the volume of the reference's folder, 0xFFFFFFFF when more.
// Default error 2000.
int ofiGetFileVolSpace(unsigned char** ref, int* freeBytes);

// ofiOpenFile on the existing path of the reference.
int ofiOpen(unsigned char** ref, int mode, int* fd);
// Creates the file (it must not exist: error 2011 with the path), mode 0600,
// and rebuilds the reference in place. Default 2006.
int ofiCreate(unsigned char** ref);
// Deletes an existing file silently, then creates it as ofiCreate.
int ufiCreateNewFile(const CXString& path);
// Unlinks the existing file. Default 2006.
int ofiDelete(unsigned char** ref);
// Creates the folder (mode 0700, as ofiCreateFolder) and rebuilds the reference
// in place. Default 2006.
int ofiCreateDir(unsigned char** ref);

}  // extern "C"

#endif  // OFI_FILE_REF_H
