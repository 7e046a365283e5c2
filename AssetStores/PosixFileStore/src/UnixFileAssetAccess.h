// CUnixFileAssetAccess: the asset access of the POSIX file store, one file
// or folder of the local file system addressed by its POSIX path. Every
// native file the system catalogs, converts, copies or checks in is named,
// read, written, renamed, copied and deleted through it; its folders are
// walked with CUnixFileAssetParser (UnixFileAssetParser.h), and its
// Macintosh information comes from UnixFileMacInfo.h.
//
// The path is the resolved absolute path, in the file system's bytes
// (UTF-8), at most 1023 bytes; a composed path that would be longer fails
// the operation. Interface operations answer 0, 1 for "no" where noted,
// 0x80000001 where the platform provides nothing, and 0x80000008 after
// recording an error: module errors 3 (a path that cannot be found or read,
// with the path), 4 (delete failed), 5 (a file or folder that cannot be
// created) and 11 (copy failed), base errors 1000 (out of memory) and 2011
// (rename failed). An access belongs to one caller at a time.

#ifndef UNIX_FILE_ASSET_ACCESS_H
#define UNIX_FILE_ASSET_ACCESS_H

#include <string>
#include <vector>
#include "CAppleDoubleUtils.h"

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IMacFileAssetAccess2.h"
#include "IUnixFileAssetAccess3.h"
#include "intf_IOptions.h"
#include "ofiFiles.h"

class CFileSharingInfo;

// Creation flags of an access.
// The file is created (emptied when it exists) when the path is set.
constexpr u32 kUnixFileCreate = 1;
// Refused together with kUnixFileCreate.
constexpr u32 kUnixFileCreateExclusive = 4;
// The store's own flag for the folder of its temporary copies: the entries
// createRelatedAsset makes in it are for their owner only (0600, folders
// 0700), since a copy of a private asset must not become readable by every
// local user. A high bit, clear of the flags callers pass.
constexpr u32 kUnixFilePrivateEntries = 0x80000000u;

// Module errors of the POSIX file store.
constexpr int kUnixFileErrorNotFound = 3;
constexpr int kUnixFileErrorDelete = 4;
constexpr int kUnixFileErrorCreate = 5;
constexpr int kUnixFileErrorCopy = 11;
// Entries of a folder that a walk hands out but that are never read (the
// folder walk's rule, UnixFileAssetParser.h).
constexpr int kUnixFileErrorNotAFile = 12;
constexpr int kUnixFileErrorDanglingLink = 13;
constexpr int kUnixFileErrorLinkOutside = 14;
constexpr int kUnixFileErrorLinkLoop = 15;

class CUnixFileAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // `options` and `sharing` may be null; `sharing` is the store's and must
  // outlive the access.
  CUnixFileAssetAccess(IOptions* options, u32 flags, CFileSharingInfo* sharing);
  ~CUnixFileAssetAccess() override;
  void OnFinalRelease() override;

  // ---- Naming and paths

  // Resolves `path` (the parent only, for a file still to be created) and,
  // with kUnixFileCreate, creates the file; else the path must exist.
  tResultCode setPathname(const char* path);
  // The UTF-8 form of the text, else its canonically decomposed form, as the
  // Macintosh file system stores names.
  tResultCode setPathname(const unsigned short* path);
  tResultCode getPathname(unsigned short** path);
  // 0x80000008, and the buffer not to be used, when it is too small.
  tResultCode getPathname(char* buffer, unsigned size);
  const char* path() const { return m_path.c_str(); }
  int isFile() const { return m_isFile; }

  // ---- The folder walk (UnixFileAssetParser.h)

  // The folders of the walk that handed this access out, links resolved:
  // its top folder first, the folder that listed the access last; empty
  // when no walk did.
  const std::vector<std::string>& walkFolders() const { return m_walkFolders; }
  void setWalkFolders(const std::vector<std::string>& folders) { m_walkFolders = folders; }
  // Makes the access stand for an entry at `path` (taken as it is) that is
  // never read: its data stream and its walk fail with module error
  // `error`, naming the entry, and nothing else about it is looked at.
  void refuse(int error, const char* path);

  tResultCode getNameInContainer(unsigned short** name);
  // The text after the last "." of the last path component; empty without.
  tResultCode getFileNameExtension(unsigned short** extension);
  // The share's or volume's name for a path that is the root of one, else
  // the name in the container.
  tResultCode getAssetOriginalName(unsigned short** name);
  // 1 and no access for "/".
  tResultCode getContainer(IAssetAccess** container);
  tResultCode getExternalMetadataContainer(IAssetAccess** container);
  // Byte equality of the resolved paths, after unwrapping a native file
  // access; 0 (and *same 0) for an access of another store.
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  // The folder's entry `name`. A name that is not one entry of the folder
  // ("", ".", "..", one holding "/") is not found.
  tResultCode findRelatedAssetByName(const _GUID& relation, const unsigned short* name, IAssetAccess** out);

  // ---- File operations

  int hasDataStream() { return m_isFile ? 0 : 1; }
  tResultCode getDataStream(int write, IDataStream** out);
  tResultCode openAssetParser(IAssetParser** out);
  // A file is unlinked, a bundle folder deleted with its contents; a plain
  // folder is refused. A read-only file system counts as success.
  tResultCode deleteAsset();
  // Renames within the folder without ever replacing an existing entry;
  // with `unique` "name (n).ext" is tried, n from 1, until a name is free.
  tResultCode rename(const unsigned short* name, int unique);
  // Linux keeps no creation date: only the modification date can be set,
  // the access time staying as it is.
  tResultCode setAssetDates(u32 created, u32 modified);
  // Makes, inside this folder, an empty file (a folder for a source without
  // data stream) named after `source`, numbered "name1.ext", "name2.ext"
  // ... while the name is taken; never opens an existing entry.
  tResultCode createRelatedAsset(const _GUID& relation, IAssetAccess* source, IAssetAccess** out);

  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  tResultCode getFinderFlags(unsigned short* flags);
  tResultCode getMacFileID(unsigned int* id);
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified);
  tResultCode getRsrcStream(int write, IDataStream** out);

  // ---- Copying

  // A folder from a folder: its contents (CAssetUtils.h); otherwise the
  // forks, each leaving the destination exactly as long as the source's
  // fork, then the dates. 1 or 0.
  int copyFrom(IAssetAccess* source, unsigned long long options);

  // ---- The interface parts

  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetAccess, IUnixFileAssetAccess)
  tResultCode getPathname(unsigned short** path) override;
  tResultCode setPathname(unsigned short* path) override;
  ORVAN_END_INTERFACE_PART(IUnixFileAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetAccess2, IUnixFileAssetAccess2)
  tResultCode getPathname(char* buffer, unsigned int size) override;
  tResultCode setPathname(char* path) override;
  ORVAN_END_INTERFACE_PART(IUnixFileAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetAccess3, IUnixFileAssetAccess3)
  tResultCode getMacFileID(unsigned int* id) override;
  ORVAN_END_INTERFACE_PART(IUnixFileAssetAccess3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IMacFileAssetAccess2, IMacFileAssetAccess2)
  tResultCode getFinderFlags(unsigned short* flags) override;
  ORVAN_END_INTERFACE_PART(IMacFileAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess4, IAssetAccess4)
  tResultCode rename(unsigned short* name, int makeUnique) override;
  tResultCode copyFrom(IAssetAccess* source, const u64& options) override;
  tResultCode setAssetDates(const u32& created, const u32& modified) override;
  tResultCode getExternalMetadataContainer(IAssetAccess** container) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess4)

 protected:
  // The file system's unlink, the one step of deleting that a test can make
  // meet a read-only file system: 0, or -1 with errno set.
  virtual int unlinkPath(const char* path);

 private:
  IAssetAccess* asAssetAccess() { return &m_xIAssetAccess; }
  // A new access of this store for `path`, with this access's options and
  // file-sharing information.
  tResultCode accessFor(const char* path, IAssetAccess** out);
  // The resolved path, or the path as far as it resolves, into m_path: 1
  // when the whole path resolved.
  int resolvePath(const char* path);
  tResultCode createFile();
  // Renames to `target` unless an entry of that name exists: 0, or errno.
  int renameWithoutReplacing(const char* target);
  int copyForks(IAssetAccess* source);
  void copyDates(IAssetAccess* source);

  // The refusal's error, and that error recorded when there is one.
  tResultCode refusal() const;

  CInterfacePtr<IOptions> m_options;
  u32 m_flags;
  // At most kofiPathBufferSize - 1 bytes, as the platform's paths; held at
  // its length, for a folder's accesses wait in the work queue together.
  std::string m_path;
  int m_isFile = 0;
  std::vector<std::string> m_walkFolders;
  int m_refusal = 0;
  CFileSharingInfo* m_sharing;
  CAppleDoubleUtils m_appleDouble;
};

// ---- The module's plain operations

// A new access (flags 0) for `path`, handed out as IAssetAccess; the result
// of setting its path when that fails (no access then).
tResultCode createAssetAccessFromPathname(IOptions* options, const char* path, CFileSharingInfo* sharing,
                                          IAssetAccess** out);
// Records the Macintosh type and creator of a newly made file; this platform
// keeps none, so it succeeds without doing anything.
tResultCode createMacFileInfo(const char* path, const char* type, const char* creator);
// The file-system name for a new asset made from `access`: its original
// name, else its name in its container, as UTF-8 cut to `size` - 1 bytes on
// a character boundary, each of < > : " \ / | ? * replaced by "_".
tResultCode getAssetName(IAssetAccess* access, char* buffer, unsigned size);
// Copies the whole of `source` into `destination` from the destination's
// position (copyStream of StreamDataHandles.h), leaving the source's
// position as it was. Truncates nothing.
tResultCode copyWholeStream(IDataStream* source, IDataStream* destination);

#endif  // UNIX_FILE_ASSET_ACCESS_H
