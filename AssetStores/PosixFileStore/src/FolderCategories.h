// The folder categories of an asset: the chain of URL directory categories
// from the top of the asset's path down to the folder that holds it, made
// where missing, the folder's own category assigned to the asset. A path is
// an absolute POSIX path ("/" separators) or a UNC path (two backslashes,
// server, share, "\" separators); a category's key is its folder path with
// "/" separators, so "/Volumes/Pictures/2010/img.jpg" makes Volumes
// ("/Volumes", under the root), Pictures and 2010, and "\\srv\pub\dir\a"
// makes srv ("//srv"), pub and dir.

#ifndef FOLDER_CATEGORIES_H
#define FOLDER_CATEGORIES_H

class CCthSimpleLock;
class CXString;
class IAssetInformation;
class ICategoryList;

// Assigns the asset to the category of the folder holding `path` through the
// information's categories field, when the information answers
// ICategoryList and IOptions. `lock` makes the look-up and creation of the
// chain one step among threads. Errors are silenced; a failure leaves the
// field unset. Whether the category was assigned.
int AddDirNamesAsCategories(const CXString& path, IAssetInformation* information, CCthSimpleLock* lock);

// Makes sure the folder holding `path` has a category and gives its ID in
// *id (0 for a path whose folder is the top, which has none). With
// `keepUnique`, a category of the folder's name directly under the root
// stands for it. A non-zero `found` ends at once. 1 on success, 0 when a
// category could not be made or a parent is no URL directory category.
int AddParentDirAsCategory(ICategoryList* list, const CXString& path, int found, int keepUnique, int* id);

// A folder name as clients write it into a file system with "^" escapes
// ("^2f" for "/" and the like) back to the name shown.
CXString decodeFolderName(const CXString& name);

#endif  // FOLDER_CATEGORIES_H
