// What this platform keeps of a file's Macintosh catalog information, its
// forks and its Finder comment, for the POSIX file store. On Linux:
// - the catalog is statx: the creation date is the birth time where the
//   file system reports it, the node ID the inode number's low 32 bits;
// - there is no Finder information, and setting catalog information fails;
// - a file has its data fork only; a resource fork never opens;
// - the Finder comment is the extended attribute that desktop file
//   managers write ("user.xdg.comment").
// Nothing here records an error: callers fall back to other sources.

#ifndef UFP_CATALOG_H
#define UFP_CATALOG_H

#include "CAppleDoubleUtils.h"
#include "OrvanTypes.h"

class CXString;

struct tufpCatalogInfo {
  u32 nodeID;
  int hasCreationDate;
  u32 creationDate;      // Unix seconds
  u32 modificationDate;  // Unix seconds, of the contents
};

// The catalog information of the file at `path` (links followed): 1, or 0
// when the file's status cannot be read.
int ufpGetCatalogInfo(const char* path, tufpCatalogInfo* info);
// The file's Finder information: 1, or 0 when the platform keeps none.
int ufpGetFinderInfo(const char* path, tFInfo* info);
// The file's Finder comment when it has a non-empty one: 1, else 0.
int ufpGetFinderComment(const char* path, CXString* text);
// A descriptor open on the data fork, or the resource fork when
// `resourceFork` is non-zero: read and write when `write` is non-zero (the
// fork is created when it does not exist), else read only. -1 when the fork
// cannot be opened.
int ufpOpenFork(const char* path, int resourceFork, int write);

#endif  // UFP_CATALOG_H
