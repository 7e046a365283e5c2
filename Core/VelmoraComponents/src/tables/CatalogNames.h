// The catalog utilities of the server components that name catalogs.

#ifndef CATALOG_NAMES_H
#define CATALOG_NAMES_H

class CXString;
class IDatabase;
class IUserInfo;

// The catalog's name or, when it is empty, the last component of its file
// path (after the last backslash, else slash, else colon), with the users
// catalogs' files "...Users.vkf" and "...UsersAndGroups.vkf" named "$Users"
// and "$UsersAndGroups". With `store` set that name is written to the
// catalog. `name` (may be null) receives what could be found and stays
// untouched when the name cannot be read. Records no error.
void ducGetNonEmptyCatalogName(IDatabase* database, CXString* name, int store);

// A catalog's `location` as the client of `user` may learn it: whole for an
// administrator and for the server's own calls (no user), else only its
// last component (the file's name), so that no folder of the server's
// machine reaches a user without the administrator's rights.
CXString ducLocationShownTo(IUserInfo* user, const CXString& location);

#endif  // CATALOG_NAMES_H
