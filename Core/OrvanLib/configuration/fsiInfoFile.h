// Reading and writing "FileSharing.info", the volumes that the administrator
// declares by hand (the format is described in CFileSharingInfo.h). Not
// exported.

#ifndef FSI_INFO_FILE_H
#define FSI_INFO_FILE_H

#include <string>

#include "CListOf.h"

struct tVolConfig;

// Appends the entries of the file `path` (type kfsiFromFileSharingInfo).
// True when at least one byte could be read.
bool fsiReadInfoFile(const std::string& path, CListOf<tVolConfig>* volumes);
// Writes the file `path` anew, mode 0600, from the type-0 records of the
// list pack (CFileSharingInfo::setFileShareInfoFromPack tells the rules and
// the errors). The whole text is made before the file is touched.
int fsiWriteInfoFile(const std::string& path, unsigned char** pack);

#endif  // FSI_INFO_FILE_H
