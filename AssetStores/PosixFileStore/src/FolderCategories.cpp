// The folder categories of an asset (FolderCategories.h), through the
// category list of the cataloger's asset information.

#include "FolderCategories.h"

#include <algorithm>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The escapes of folder names, replaced in this order; "^" itself comes
// last, so that a decoded "^" never starts another escape.
const struct {
  const char* escape;
  const char* character;
} kEscapes[] = {
    {"^22", "\""}, {"^2a", "*"}, {"^2A", "*"}, {"^2f", "/"},  {"^2F", "/"},  {"^3c", "<"},
    {"^3C", "<"},  {"^3e", ">"}, {"^3E", ">"}, {"^3f", "?"},  {"^3F", "?"},  {"^5c", "\\"},
    {"^5C", "\\"}, {"^5e", "^"}, {"^5E", "^"},
};

// The position of the last separator of `path` ("/" or "\", whichever
// comes last), -1 when it has none.
int32 lastSeparator(const CXString& path) { return std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')); }

// `path` up to its last separator: the folder that holds it.
CXString folderOf(const CXString& path) {
  const int32 separator = lastSeparator(path);
  return separator < 0 ? CXString() : path.substring(0, u32(separator));
}

// The last component of `path`.
CXString lastComponent(const CXString& path) {
  const u32 start = u32(lastSeparator(path) + 1);
  return path.substring(start, path.length() - start);
}

// The server part of a UNC path ("\\srv"), whose category lies under the
// root.
bool isUNCServer(const CXString& folder, const CXString& name) {
  return folder.startsWith(CXString("\\\\"), kStringCompareExact) && folder.length() == name.length() + 2;
}

tResultCode asUString(const CXString& text, unsigned short** units) {
  return text.getNewUString(units) ? kcomSuccess : kcomFailure;
}

// The category list's look-ups over a text, with its own copy of it.
tResultCode findBy(tResultCode (ICategoryList::*find)(unsigned short*, int*), ICategoryList* list,
                   const CXString& text, int* id) {
  unsigned short* units = nullptr;
  tResultCode result = asUString(text, &units);
  if (result == kcomSuccess) result = (list->*find)(units, id);
  uStringDispose(units);
  return result;
}

tResultCode addURLPath(ICategoryList* list, const CXString& key, const CXString& name, int parent, int* id) {
  unsigned short* keyUnits = nullptr;
  unsigned short* nameUnits = nullptr;
  tResultCode result = asUString(key, &keyUnits);
  if (result == kcomSuccess) result = asUString(name, &nameUnits);
  if (result == kcomSuccess) result = list->addURLPathCategory(keyUnits, nameUnits, parent, id);
  uStringDispose(keyUnits);
  uStringDispose(nameUnits);
  return result;
}

}  // namespace

CXString decodeFolderName(const CXString& name) {
  if (name.indexOf('^') < 0) return name;
  CXString decoded = name;
  for (const auto& escape : kEscapes) decoded.replaceAllSubstrings(CXString(escape.escape), CXString(escape.character));
  return decoded;
}

int AddParentDirAsCategory(ICategoryList* list, const CXString& path, int found, int keepUnique, int* id) {
  *id = 0;
  const CXString folder = folderOf(path);
  const CXString name = lastComponent(folder);
  if (folder.isEmpty() || name.isEmpty()) return 1;

  CXString key = folder;
  key.replaceAllSubstrings(CXString("\\"), CXString("/"));
  {
    CuerSilentScope silent;
    if (findBy(&ICategoryList::findURLPathCategory, list, key, id) == kcomSuccess || found) return 1;
  }
  const bool underRoot = isUNCServer(folder, name);
  const CXString shown = decodeFolderName(name);
  if (keepUnique && findBy(&ICategoryList::findCategory, list, shown, id) == kcomSuccess) return 1;

  int parent = 0;
  if (!underRoot && !AddParentDirAsCategory(list, folder, 0, keepUnique, &parent)) return 0;
  unsigned type = 0;
  if (parent != 0 && (list->getCategoryType(parent, &type) != kcomSuccess || type != kCategoryTypeURLDirectory)) {
    return 0;
  }
  return addURLPath(list, key, shown, parent, id) >= 0;
}

int AddDirNamesAsCategories(const CXString& path, IAssetInformation* information, CCthSimpleLock* lock) {
  CInterfacePtr<ICategoryList> list;
  CInterfacePtr<IOptions> options;
  int keepUnique = 0;
  if (information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&list)) != kcomSuccess ||
      information->QueryInterface(IID_IOptions, reinterpret_cast<void**>(&options)) != kcomSuccess ||
      options->getOptionIntegerValue(oidKeepCategoriesUnique, &keepUnique) != kcomSuccess) {
    return 0;
  }
  int id = 0;
  {
    CCthLockGuard<CCthSimpleLock> guard(*lock);
    CuerSilentScope silent;
    if (!guard.locked() || !AddParentDirAsCategory(list, path, 0, keepUnique, &id)) return 0;
  }
  return information->setFieldIntegerValue(g_fidCategories, id) == kcomSuccess;
}
