// CUnixFileAssetParser: the walk through one folder of the local file
// system, each entry handed out as a POSIX file access of its own
// (UnixFileAssetAccess.h), with the relation ID_AssetRelationContains.
//
// Entries come in the order the file system lists them, sub-folders like
// files. Entries whose names begin with "." (among them the companion
// folders ".rsrc" and ".AppleDouble") are never handed out. Symbolic links
// are skipped unless the option oidResolveLinks is on; then each comes as
// its target's access, except a link to the folder itself or to a folder
// above it, which would make every recursive walk endless. One caller at a
// time; directory reading itself is serialised by the base library.

#ifndef UNIX_FILE_ASSET_PARSER_H
#define UNIX_FILE_ASSET_PARSER_H

#include <dirent.h>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "intf_IOptions.h"
#include "ofiFiles.h"

class CFileSharingInfo;

class CUnixFileAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CUnixFileAssetParser();
  ~CUnixFileAssetParser() override;

  // Opens the folder `path` (a file contains nothing: the walk is over at
  // once). A folder that cannot be opened is module error 3. `options` and
  // `sharing` may be null; `sharing` must outlive the parser.
  virtual tResultCode initialize(IOptions* options, const char* path, int isFile, CFileSharingInfo* sharing);
  // 0 with the next entry's access, 1 when there is none further, or the
  // failure of making the entry's access (a vanished entry, a dangling link
  // while links are resolved); the entry is then consumed and the next call
  // goes on after it.
  virtual tResultCode getNextRelatedAsset(IAssetAccess** access, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  // Whether the entry at `path` is left out of the walk.
  bool skipsLink(const char* path) const;

  CInterfacePtr<IOptions> m_options;
  int m_resolveLinks = 0;
  char m_path[kofiPathBufferSize] = {};
  int m_done = 0;
  struct dirent m_entryBuffer = {};
  struct dirent* m_lastEntry = nullptr;
  DIR* m_folder = nullptr;
  CFileSharingInfo* m_sharing = nullptr;
};

#endif  // UNIX_FILE_ASSET_PARSER_H
