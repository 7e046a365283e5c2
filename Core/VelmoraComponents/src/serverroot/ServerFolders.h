// Where a client may have the server write a catalog file: copies, clones
// and backups that a client asks for land only inside the server's
// catalogs folder (ospGetCatalogsDir) or its backups folder ("backups" in
// the application folder), so that a client cannot overwrite or create
// files elsewhere on the server's disk.

#ifndef SERVER_FOLDERS_H
#define SERVER_FOLDERS_H

class CXString;

// 1 when `location`, made absolute and with ".." and symbolic links
// resolved (as far as the path exists), lies below one of those folders;
// else 0 with error 22 and the location as the error's parameter.
int gdbIsWritableServerLocation(const CXString& location);

#endif  // SERVER_FOLDERS_H
