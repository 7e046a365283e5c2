// The catalog's name from its file (CatalogNames.h).

#include "tables/CatalogNames.h"

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDatabase.h"
#include "IFileRef.h"
#include "IUserInfo.h"
#include "uerErrors.h"

namespace {

// The last component of a path of any platform's form.
CXString lastPathComponent(const CXString& path) {
  int32 cut = path.lastIndexOf('\\');
  if (cut < 0) cut = path.lastIndexOf('/');
  if (cut < 0) cut = path.lastIndexOf(':');
  return cut < 0 ? path : path.substring(u32(cut) + 1, path.length());
}

// The users catalogs are known by their file names.
CXString catalogNameOfFile(const CXString& fileName) {
  if (fileName.endsWith(CXString("UsersAndGroups.vkf"), kStringCompareIgnoreCase)) return CXString("$UsersAndGroups");
  if (fileName.endsWith(CXString("Users.vkf"), kStringCompareIgnoreCase)) return CXString("$Users");
  return fileName;
}

}  // namespace

void ducGetNonEmptyCatalogName(IDatabase* database, CXString* name, int store) {
  // The name is a convenience: whatever fails here is no error of the caller.
  CuerSilentScope silent;
  CXString stored;
  if (comFailed(database->getName(&stored))) return;
  if (name) *name = stored;
  if (!stored.isEmpty()) return;
  CInterfacePtr<IFileRef> file;
  int isFile = 0;
  CXString path;
  if (comFailed(database->getFilePath(&file, &isFile)) || !isFile || !file || comFailed(file->getNativePath(&path))) {
    return;
  }
  const CXString derived = catalogNameOfFile(lastPathComponent(path));
  if (name) *name = derived;
  if (store) database->setName(derived);
}

CXString ducLocationShownTo(IUserInfo* user, const CXString& location) {
  int administrator = 0;
  if (!user || (!comFailed(user->getLoggedIn(nullptr, &administrator)) && administrator)) return location;
  return lastPathComponent(location);
}
