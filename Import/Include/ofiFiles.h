// The file layer on POSIX paths and descriptors: opening, reading, writing,
// positioning and sizing files, creating and deleting files and folders,
// listing folders, absolute paths and small path and name functions. File
// references (record packs that name a file) are in ofiFileRef.h.
//
// Every function returns a success flag (1 or 0). A failing system call
// records one of the errors below, chosen from the system error code, with
// the path as message parameter where the operation knows it; the default
// given with each function is used for codes the table does not map.
//
// Paths are UTF-8 and go to the file system as given; an operation that
// fails because the path does not exist is tried once more with the path's
// canonical decomposition (NFD), the form in which names are often stored by
// systems that normalise them. Paths held in fixed buffers are at most 1023
// bytes plus the terminator.
//
// Descriptors opened here are 256 or above (when the system allows it), so
// that the numbers below 256 stay free for platform code that needs them,
// and close on exec: a program started by this process never holds a
// catalog's descriptor, nor the lock that goes with it.

#ifndef OFI_FILES_H
#define OFI_FILES_H

#include <dirent.h>

#include <cstdio>

#include "OrvanTypes.h"

class CXString;

// Errors of the file layer, by system error code:
constexpr int kofiErrIO = 2000;              // EIO
constexpr int kofiErrBadArgument = 2001;     // ENXIO, EBADF, EFAULT, EINVAL, ELOOP, ENAMETOOLONG
constexpr int kofiErrNotAFolder = 2004;      // ENOTDIR
constexpr int kofiErrPermission = 2006;      // EACCES
constexpr int kofiErrNotOwnFile = 2007;      // (kofiOwnReadWrite: a link, or not this user's regular file)
constexpr int kofiErrNotFound = 2008;        // ENOENT
constexpr int kofiErrBusy = 2010;            // ETXTBSY
constexpr int kofiErrExists = 2011;          // EEXIST, EISDIR
constexpr int kofiErrReadOnlyVolume = 2012;  // EROFS
constexpr int kofiErrTooManyFiles = 2014;    // ENFILE, EMFILE
constexpr int kofiErrReadWrite = 2016;       // (default of reads and writes)
constexpr int kofiErrVolumeFull = 2018;      // ENOSPC

// Open modes.
constexpr int kofiRead = 0;
constexpr int kofiWrite = 1;
constexpr int kofiReadWrite = 2;
// Read and write a file that this process keeps for itself beside another
// (a journal, a temporary file): the name must not be a symbolic link, and
// the file must be a regular file owned by the process's user; otherwise
// the open fails with error 2007 and the path, and nothing is written.
// Another program that could plant such a name must not be able to steer
// the process's writes to a file of its choosing.
constexpr int kofiOwnReadWrite = 3;

// Size of the fixed path buffers (1023 bytes and the terminator).
constexpr int kofiPathBufferSize = 1024;

// State of a folder listing.
struct tOfiParser {
  DIR* dir;
  int finished;
};

// File information; only the modification time is read and written here.
struct tOfiFileInfo {
  u32 creationTime;
  u32 modificationTime;  // seconds since 1970
  u32 attributes;
  u32 reserved;
};

extern "C" {

// ---- Start and stop

// Records the working folder and the folder of the running executable
// (`programPath` as on the command line: absolute, relative to the working
// folder, or a bare name searched along PATH), raises the soft limit of open
// files to the hard limit and binds the low descriptors. Succeeds when the
// working folder could be read.
int ofiInit(const char* programPath);
void ofiExit();
// The folder that holds the running executable; "/" before ofiInit or when
// it could not be found. Never empty.
const char* ofiGetAppPath();
// The process's limit of open files: the soft limit it had before ofiInit
// raised it (the soft limit now when ofiInit has not run), the soft limit
// now and the hard limit (RLIM_INFINITY when unlimited).
void ofiGetOpenFileLimits(unsigned long long* atStart, unsigned long long* soft, unsigned long long* hard);

// ---- Files by path and descriptor

// Opens `path` for `mode` (kofiRead, kofiWrite, kofiReadWrite,
// kofiOwnReadWrite; another mode is error 2001). For writing the file must exist and carry a write
// permission bit, else error 2006 with the path. The descriptor is moved to
// 256 or above and listed as open until ofiClose; an advisory write lock
// (open-file-description lock) is requested on the whole file, and its
// failure is ignored. Default error 2006.
int ofiOpenFile(const CXString& path, int mode, int* fd);
// Closes a descriptor and removes it from the open files. Default 2000.
int ofiClose(int fd);
// Opens the log file `path` to append lines to it, emptied first with
// `truncate`, and made with mode 0600 when it does not exist: logs name
// users, paths and queries. Every log of the application folder is opened
// here. A symbolic link in its place is never followed (errno ELOOP), and
// the file opened must be a regular file of this process's user, under one
// name, that nobody else may read or write (else errno EPERM, and a file
// refused is not emptied). With `reportRefusal` a link or a file refused
// is reported with a line on the standard error and in the system log
// (oslReportEvent, so not while its lock is held). The descriptor, closed
// on exec; -1 on failure, with errno kept and no error recorded.
int ofiOpenLogDescriptor(const char* path, int truncate, int reportRefusal);
// The same as a stream, refusals reported; null on failure.
FILE* ofiOpenLogFile(const char* path, int truncate);

// Reads or writes exactly `count` bytes; the end of the file before `count`
// bytes is a failure. Default 2016.
int ofiRead(int fd, int count, void* buffer);
int ofiWrite(int fd, int count, const void* data);
// The absolute position, 32 bits. Default 2000.
int ofiSetPos(int fd, unsigned pos);
// The current position, when it is at most 0xFFFFFFFE. Default 2000.
int ofiGetPos(int fd, int* pos);
// The file's size (at most 0xFFFFFFFE); the position is kept. Error 2000.
int ofiGetEOF(int fd, unsigned* size);
// Truncates the file to `size`. Default 2000.
int ofiReduceFile(int* fd, unsigned size);
// Grows the file with zero bytes to `size`; the position is kept. A `size`
// below the current size is error 2001. Default 2000.
int ofiEnlargeFile(int fd, unsigned size);
// Reads one line into `line` (at most `size` - 1 bytes, zero-terminated). A
// line ends at LF, CR LF or a lone CR and is returned ending in a single LF;
// the byte after a lone CR stays unread. Returns whether any byte was read.
// REQUIRES: size >= 1.
int ofiGetString(int fd, int size, char* line);
// Replaces the file at `path` (created when missing) by `size` bytes:
// they go to a new file beside it, which is forced to disk and takes the
// file's name only once every byte is written, so that a crash or a full
// disk leaves the earlier file as it was. The new file keeps the mode of the
// file it replaces, and its owner and group where the process may set them;
// a file that did not exist is made with mode 0600. A symbolic link is
// followed: the file it names is replaced. Default 2016; a temporary file
// that cannot be created is reported with the file layer's error for the
// system's reason (2006 by default).
int ofiReplaceFile(const CXString& path, const void* data, u32 size);
// ofiReplaceFile for a file that the process keeps for itself beside
// another (a catalog's description file): `path` is never followed as a
// symbolic link, and a file there that is a link, or not a regular file of
// the process's user, is error 2007 with the path, and nothing is written.
int ofiReplaceOwnFile(const CXString& path, const void* data, u32 size);
// Forces the entry of the file `path` in its folder to disk, so that a file
// just created or renamed there is still found after a crash. Default 2000.
int ofiSyncFolderOf(const CXString& path);
int ofiFlushFile();       // returns 1
int ofiAdjustDateTime();  // returns 1 and changes nothing

// No mapping is done: ofiCreateMemMapping stores the descriptor as the
// mapping; the map, unmap and sync calls return 0.
int ofiCreateMemMapping(int fd, unsigned size, long* mapping);
int ofiCloseMemMapping(long mapping);
int ofiMemMap(long mapping, unsigned offset, unsigned size, void** address);
int ofiMemUnmap(void* address, unsigned size);
int ofiSyncMapping(void* address, unsigned size);

// ---- Paths and folders

// `path` made absolute and resolved (symbolic links, "." and ".."): an
// absolute path as it stands; a relative one behind the application folder
// (the parent of the executable's folder) in a server process, else behind
// the working folder at start. A path that does not exist (yet) is appended to its
// resolved base. Cut to `size` - 1 bytes and terminated. REQUIRES: size >= 1.
int ofiMakeAbsolutePath(const char* path, int size, char* out);
// ofiMakeAbsolutePath into a text, not cut.
int ofiGetFullPath(const CXString& path, CXString* out);
// The text before the last "/" (all of it when there is none).
int ofiGetDirName(const CXString& path, CXString* dir);
// The text after the last "/".
int ofiGetBaseName(const CXString& path, CXString* base);
// `base`, then "/" unless it ends with one, then `name`; just `base` for an
// empty name.
int ofiAppendFileOrFolder(const CXString& base, const CXString& name, CXString* out);
// The path of a source file as the compiler named it (__FILE__) relative to
// the source tree: "<name>/.." steps folded away, the "../" steps that a
// path relative to the build folder begins with and the folder of the tree
// of an absolute path left out
// ("Core/VlDBEngine/src/storage/CPhysicalFile.cpp"). Messages and logs
// name sources so, whole and the same in every build. Returns 1.
int ofiGetSourceTreePath(const char* compiledPath, CXString* out);
// Cuts at the last "." when it comes after the last "/" and the last "\".
int ofiStripFileNameExtension(CXString* path);
// The path unchanged.
int ofiGetURI(const CXString& path, CXString* uri);
// The current working folder.
int ofiGetCurrentFolder(CXString* path);

// Whether the path exists (a file or a folder alike); report nothing.
int ofiExistsFile(const CXString& path);
int ofiExistsFolder(const CXString& path);
// Creates a folder that only the system's own user reads (mode 0700: its
// state, catalogs, options, logs and caches); reports nothing.
int ofiCreateFolder(const CXString& path);
// Creates `path` and every folder above it that is missing, as
// ofiCreateFolder does, or with mode 0755 when `shared`: other users of the
// machine must read them. 1 when `path` is a folder at the end (a folder
// that already exists keeps its mode); reports nothing.
int ofiCreateFolders(const CXString& path, int shared);
// Deletes a folder tree. What is a folder is decided without following
// symbolic links: a link is unlinked and its target left as it is; any other
// entry gets the write permission bits and is unlinked; folders are emptied
// and removed. The first failure stops the walk. A path that is not a folder
// (a link to one included) is error 2004.
int ofiDeleteFolder(const CXString& path);
// Renames a file or folder. Default 2006.
int ofiRenameFolder(const CXString& from, const CXString& to);
// attributes[0]: 2 for a folder, 1 otherwise; attributes[1]: the mode bits.
// Default 2000.
int ofiGetFileAttributes(const CXString& path, unsigned attributes[2]);
// Adds the write bits 0222 to the mode. Default 2006.
int ofiRemoveReadOnlyAttribute(const CXString& path);
int ofiRemoveReadOnlyAttribute2(const char* path);

// Folder listing: ofiGetNextParserEntry gives the next name other than "."
// and ".." with `found` 1; at the end, and ever after, 1 with `found` 0.
int ofiOpenParser(const CXString& path, tOfiParser* parser);
int ofiGetNextParserEntry(tOfiParser* parser, CXString* name, int* found);
int ofiCloseParser(tOfiParser* parser);

// ---- Names

// Every ":", "*", "/", ";", "<", ">", "?", "\" and "|" becomes "_".
int ufiSubstituteSecureName(CXString* name);
// A network path (two leading backslashes) as it is, any other path behind
// "///"; then every "\" becomes "/". A path with a drive letter fails.
int ufiGetURIfromWindowsPath(const CXString& path, CXString* uri);

// ---- Low descriptors
//
// Eight spare descriptors below 256, duplicated from a descriptor of a
// temporary file, that can be given back to the system one at a time when
// platform code needs a low number.

// Fills the empty spares; returns whether this call filled any.
int ofiBindLowDescriptors();
// Closes one spare; returns whether there was one.
int ofiRelease1LowDescriptor();
int ofiLockLowDescriptors();
int ofiUnlockLowDescriptors();

}  // extern "C"

#endif  // OFI_FILES_H
