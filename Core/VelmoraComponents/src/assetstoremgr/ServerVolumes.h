// CServerVolumes: the part of the server's file system that the remote
// file manager serves, the volumes of the server's volume list (the local
// setting kprefFavoritesKey of CPrefs.h, records of 'VNam' and 'VPat'; "/"
// without one). A client's path counts only after it is resolved: ".",
// ".." and symbolic links are followed (realpath), and the result must be
// a volume or lie below one; otherwise the path is refused with error 6,
// so that no text a client sends reaches outside the volumes.
//
// A path that must exist is resolved whole; a path still to be made
// resolves its parent folder, and its last name is taken as it stands
// (never "." or ".."). The list is read once, at construction.

#ifndef SERVER_VOLUMES_H
#define SERVER_VOLUMES_H

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPack.h"

class CServerVolumes {
 public:
  CServerVolumes();
  CServerVolumes(const CServerVolumes&) = delete;
  CServerVolumes& operator=(const CServerVolumes&) = delete;

  // The volume list as the server hands it out: the stored pack, or a
  // list of one record { 'VPat' = "/" } without the setting. 0 when the
  // stored bytes are no pack.
  static int volumeList(IPack** volumes);

  // The resolved form of the existing `path`, inside the volumes. Error 6
  // otherwise (also for a path that does not exist).
  int resolveExisting(const CXString& path, CXString* resolved) const;
  // The resolved parent of `path` joined with its last name: where a new
  // entry of that path would lie, inside the volumes. Error 6 otherwise.
  int resolveNew(const CXString& path, CXString* resolved) const;
  // Whether the resolved `path` is one of the volumes themselves.
  bool isVolumeRoot(const CXString& path) const;

 private:
  bool contains(const std::string& resolved) const;

  // Resolved volume paths without a trailing "/" ("" is the root).
  std::vector<std::string> m_volumes;
};

#endif  // SERVER_VOLUMES_H
