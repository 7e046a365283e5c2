// CICCProfileList: the ICC profiles of the OPI server's installation as
// the ImageServer processor lists them for its clients: a record pack with
// one item per colour space that has profiles, keyed by the space's code
// ('RGB ', 'CMYK', 'Gray', 'LAB ', ...), each a record whose item 'PrfL' is
// a list of 'text' items "volume:path inside the volume" (UTF-8, ":"
// between folders), as the machine's file shares name the profile's file.
// Profiles on no shared volume, of another colour space, or of 128 bytes or
// less are left out; the header's data colour space (bytes 16 to 19) is
// the only part of a profile read.

#ifndef IMAGE_SERVER_ICC_PROFILE_LIST_H
#define IMAGE_SERVER_ICC_PROFILE_LIST_H

#include "OrvanTypes.h"

class CFileSharingInfo;

class CICCProfileList {
 public:
  explicit CICCProfileList(CFileSharingInfo& shares) : m_shares(shares) {}
  CICCProfileList(const CICCProfileList&) = delete;
  CICCProfileList& operator=(const CICCProfileList&) = delete;

  // Adds every profile below `folder` to the record pack `list`, depth
  // first in the order of the directory listing; entries whose names begin
  // with "." are not looked at, symbolic links are listed by their
  // target's real path. Returns 1, also for a folder that cannot be opened.
  int parseDir(const char* folder, unsigned char** list);
  // Adds the profile at `path` under `key`; 0 for a path on no shared
  // volume or a pack that cannot take it.
  int appendListEntry(const char* path, u32 key, unsigned char** list);
  // The key of the ICC header's data colour space; false for a space that
  // is not listed.
  static bool colorSpaceKey(u32 headerSpace, u32* key);

 private:
  void addFile(const char* path, unsigned char** list);

  CFileSharingInfo& m_shares;
};

#endif  // IMAGE_SERVER_ICC_PROFILE_LIST_H
