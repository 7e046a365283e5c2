// The platform layer of Macintosh alias records: the one call the Mac file
// store makes of the system's alias service, which resolves an alias
// record carried by a reference to the POSIX path of its file without
// asking the user.
//
// Linux has no alias service and no file system that alias records could
// name, so no record resolves here.

#ifndef MFP_ALIASES_H
#define MFP_ALIASES_H

#include "OrvanTypes.h"

// Resolves the alias record `record` of `size` bytes, mounting volumes
// without user interaction, into the NUL-terminated UTF-8 POSIX path of
// its file in `path` (`pathSize` bytes). Returns 1 when it resolves, else 0.
int mfpResolveAlias(const unsigned char* record, u32 size, char* path, u32 pathSize);

#endif  // MFP_ALIASES_H
