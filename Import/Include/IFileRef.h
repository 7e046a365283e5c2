// IFileRef: a reference to a file or folder on the local POSIX file system,
// as components and the Java bridge pass it around. File references are
// made by OrvanComponents (createFileRefInstance, comsComponentsFactory.h,
// or by CLSID_CFileRef); they also answer IObjectPack (IObjectPack.h), which
// is how they travel between processes.
//
// A reference wraps the base library's file-reference record (ofiFileRef.h)
// and a temporary flag. Unless said otherwise, an operation on a reference
// without a path fails with error 1003. Errors from 1000 up are the base
// library's: 2008 a path that must exist does not, 2011 a file to create
// exists, 2006 a file or folder cannot be created, removed or opened, 2000
// the volume cannot be asked; 3, 13 and 14 are OrvanComponents' (a stream
// cannot be opened, an object lacks an interface, an object cannot be
// made). Every operation returns 0 or kcomFailure. The slot order below is
// the interface's contract.

#ifndef I_FILE_REF_H
#define I_FILE_REF_H

#include "IUnknown.h"

class CXString;
class IDataStream;
class osFileSpec;

// {CDBCDDA0-4995-11D2-A7EF-0000C000CDD3}
inline constexpr _GUID CLSID_CFileRef = {0xCDBCDDA0, 0x4995, 0x11D2, {0xA7, 0xEF, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {97A54433-4988-11D2-A7EF-0000C000CDD3}
inline constexpr _GUID IID_IFileRef = {0x97A54433, 0x4988, 0x11D2, {0xA7, 0xEF, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// How openFile opens a file: read and write for both kFileAccessReadWrite
// and kFileAccessWrite; read and write a file that the process keeps for
// itself (never through a symbolic link, only a regular file of the
// process's user: error 2007 otherwise) for kFileAccessOwnReadWrite; read
// only for any other value. A temporary reference always opens its file as
// the process's own.
enum tFileAccessPermissions : int32 {
  kFileAccessRead = 0,
  kFileAccessReadWrite = 1,
  kFileAccessWrite = 2,
  kFileAccessOwnReadWrite = 3,
};

class IFileRef : public IUnknown {
 public:
  // The reference becomes one to the absolute form of `path` (made within
  // 1024 bytes); when that fails it has no path. The temporary flag stays.
  virtual tResultCode setNativePath(const CXString* path) = 0;
  virtual tResultCode setNativeFileSpec(const osFileSpec* path) = 0;
  // The path, whether or not something exists there.
  virtual tResultCode getNativePath(CXString* path) = 0;
  // The path of something that exists (else error 2008).
  virtual tResultCode resolvePath(CXString* path) = 0;
  virtual tResultCode resolveNativeFileSpec(osFileSpec* path) = 0;
  virtual tResultCode getFileName(CXString* name) = 0;
  // Free bytes for the user on the volume of the file's folder; 0xFFFFFFFF
  // when more.
  virtual tResultCode getDiskSpace(unsigned int* bytes) = 0;
  // Creates the file, empty, with permissions 0600; it must not exist.
  virtual tResultCode createFile() = 0;
  // *exists 1 when something exists at the path, else 0. A temporary
  // reference fails with error 1003 (and still writes *exists).
  virtual tResultCode fileExists(int* exists) = 0;
  virtual tResultCode deleteFile() = 0;
  // A stream on the existing file (tFileAccessPermissions); a temporary
  // reference's stream removes the file at its last release.
  virtual tResultCode openFile(tFileAccessPermissions access, IDataStream** stream) = 0;
  // *open 1 when the file is open in this process through the base library
  // or locked by another process. A temporary reference fails with error
  // 1003, *open 0.
  virtual tResultCode fileIsOpen(int* open) = 0;
  // *may 1 when the file can be opened for writing now (always for a
  // temporary reference), else 0.
  virtual tResultCode mayOpenForWrite(int* may) = 0;
  // Makes the reference temporary and creates its file: at its path when it
  // has one, else at a new "/tmp/" + prefix + GUID + ".tmp" (prefix "Orvan"
  // when null). A prefix holding "/" is error 10.
  virtual tResultCode createAsTempFile(const CXString* prefix) = 0;
  // *modified: the file's modification time in seconds since 1970. The
  // other three carry nothing on this system and receive 0xFFFFFFFF, also
  // when the call fails. Null out-parameters are skipped.
  virtual tResultCode getFileInfo(unsigned int* first, unsigned int* modified, unsigned int* third,
                                  unsigned int* fourth) = 0;
  // Sets the access and modification times to `modified`; the other
  // arguments are ignored.
  virtual tResultCode setFileInfo(unsigned int first, unsigned int modified, unsigned int third,
                                  unsigned int fourth) = 0;
  // A new reference, never temporary, to the path cut before its last "/".
  virtual tResultCode getDirectory(IFileRef** folder) = 0;
  // The path, "/" unless it ends with one, then `name`; an empty name
  // changes nothing.
  virtual tResultCode appendFileOrFolder(const CXString* name) = 0;
  // Creates the folder, for this system's own user only (mode 0700).
  virtual tResultCode createDir() = 0;
  // Changes nothing: streams of file references do no buffering.
  virtual tResultCode setUnbuffered() = 0;

 protected:
  ~IFileRef() = default;
};

#endif  // I_FILE_REF_H
