// CUnixFileAssetParser: the walk through one folder of the local file
// system, each entry handed out as a POSIX file access of its own
// (UnixFileAssetAccess.h), with the relation ID_AssetRelationContains.
//
// Entries come in the order the file system lists them, sub-folders like
// files. Entries whose names begin with "." (among them the companion
// folders ".rsrc" and ".AppleDouble") are never handed out, nor those that
// vanish before they are looked at. Regular files and folders come as they
// are. A symbolic link comes as its target's access when the target is a
// regular file or a folder inside the walk's top folder (the folder whose
// walk this one is part of), or anywhere while the option oidResolveLinks is
// on; but never a link to a folder the walk is in (the folder itself or one
// it was reached through, links resolved), nor a chain of links without
// end, either of which would make a recursive walk endless. Every other
// entry (a named pipe, a socket, a device, a link to nothing, to anything
// else, out of the top folder or back into the walk) comes as a refused
// access, which is never opened for reading and answers its reading and its
// walk with the reason: so that each is reported once, as a file that could
// not be cataloged. One caller at a time; directory reading itself is
// serialised by the base library.

#ifndef UNIX_FILE_ASSET_PARSER_H
#define UNIX_FILE_ASSET_PARSER_H

#include <dirent.h>

#include <string>
#include <vector>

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
  // once), part of the walk through the folders `above` (top first, links
  // resolved; empty when `path` is the top). A folder that cannot be opened
  // is module error 3. `options` and `sharing` may be null; `sharing` must
  // outlive the parser.
  virtual tResultCode initialize(IOptions* options, const char* path, int isFile, CFileSharingInfo* sharing,
                                 const std::vector<std::string>& above);
  // 0 with the next entry's access, 1 when there is none further, or the
  // failure of making the entry's access (memory, a path that cannot be
  // taken); the entry is then consumed and the next call goes on after it.
  virtual tResultCode getNextRelatedAsset(IAssetAccess** access, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  // The access of the entry at `path`, refused or not (the rule above);
  // null with success for an entry that has vanished.
  tResultCode entryAccess(const std::string& path, IAssetAccess** access) const;
  // The module error that refuses the symbolic link at `path`, 0 when it is
  // followed to `target`.
  int linkRefusal(const char* path, std::string* target) const;

  CInterfacePtr<IOptions> m_options;
  int m_resolveLinks = 0;
  char m_path[kofiPathBufferSize] = {};
  // The folders of the walk down to this one, links resolved, top first.
  std::vector<std::string> m_folders;
  int m_done = 0;
  struct dirent m_entryBuffer = {};
  struct dirent* m_lastEntry = nullptr;
  DIR* m_folder = nullptr;
  CFileSharingInfo* m_sharing = nullptr;
};

#endif  // UNIX_FILE_ASSET_PARSER_H
