// Catalog lists ("VaultFolderInfo.xml"), the exclusive-catalog and folder
// information requests, and the asset and folder walks (VaultServer.h).
// The list file is the XML form of one list pack of records; a file that
// does not read as such a list counts as unreadable everywhere.

#include <fcntl.h>
#include <unistd.h>

#include "CPackOwner.h"
#include "IDataStream.h"
#include "VaultErrors.h"
#include "VaultPackItems.h"
#include "VaultProtocol.h"
#include "VaultServer.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "xmlPackXML.h"

namespace {

// Rejects XML that reads as a valid pack of another type, such as a single record, because the
// callers go on to use list calls on it.
bool isList(unsigned char** pack) {
  u32 type = 0;
  return upkGetType(pack, &type) && type == "list"_4cc;
}

bool writeList(unsigned char** list, IDataStream* stream) { return xmlPackToXMLDataStream(list, 0, 1, stream) == 1; }

// The record at `index` of a list, owned by the caller.
bool recordAt(unsigned char** list, u32 index, CPackOwner* record) {
  // Indexes start at 0, as in the loops below. On failure the owner is left as it was.
  unsigned char** item = nullptr;
  if (!upkListGetIndPack(list, index, &item)) return false;
  record->reset(item);
  return true;
}

// A record whose name cannot be read matches nothing, so it is neither replaced nor removed by
// name.
bool catalogNameIs(unsigned char** record, const CXString& name) {
  CXString value;
  return vpOptionalString(record, kvkCatalogName, &value) && value == name;
}

// `path` with `prefix` and the "/" after it removed from its front.
CXString withoutPrefix(const CXString& path, const CXString& prefix) {
  // With the prefix "/v", the path "/v/ex/a" becomes "ex/a" and "/v" itself becomes empty. A path
  // that does not start with the prefix comes back unchanged.
  if (prefix.isEmpty() || !path.startsWith(prefix, kStringCompareExact)) return path;
  u32 start = prefix.length();
  while (start < path.length() && path.charAt(start) == '/') ++start;
  return path.substring(start, path.length() - start);
}

CXString withoutLeadingSlashes(const CXString& path) {
  u32 start = 0;
  while (start < path.length() && path.charAt(start) == '/') ++start;
  return path.substring(start, path.length() - start);
}

}  // namespace

// Reads the folder's list and, if asked, hands over the stream it came from, so that a caller can
// change the list and write it back. The outputs are set only on success, and the caller then owns
// both. Without a stream pointer the file is closed on return.
int CVaultServer::openCatalogListFile(const osFileSpec& folder, int forWrite, int, unsigned char*** list,
                                      IDataStream** stream) {
  osFileSpec file;
  vfGetSubFolder(folder, CXString(kVaultCatalogListName), &file);
  CXString disk;
  // An existing file is looked up under its decomposed path, while a new one is created under the
  // path as given. That is why disk is set back to file after creation.
  getDecomposedPath(file, &disk);
  bool created = false;
  if (::access(disk.getCharBuf(), F_OK) != 0) {
    // A missing list is a plain failure for readers, with no error raised here; only a writer
    // creates the file.
    if (!forWrite) return 0;
    // This only brings the file into being, and the descriptor is closed at once. Reading and
    // writing go through the stream opened below.
    const int fd = ::open(file.getCharBuf(), O_WRONLY | O_CREAT | O_CLOEXEC, kvFileMode);
    if (fd < 0) return vaultSystemError(kvErrCannotCreateFile, nullptr, errno);
    ::close(fd);
    created = true;
    disk = file;
  }
  osFileSpec path = disk;
  CInterfacePtr<IDataStream> opened;
  if (createFileStreamInstance(&path, 0, forWrite, &opened) != kcomSuccess) return 0;
  unsigned char** read = nullptr;
  // A file made just now is empty and would not parse as XML, so it starts as a new list without
  // records.
  if (created) {
    if (!upkNewList(&read)) return 0;
  } else if (!xmlDataStreamToPack(opened, &read)) {
    return 0;
  } else if (!isList(read)) {
    upkDispose(read);
    return 0;
  }
  *list = read;
  if (stream) *stream = opened.detach();
  return 1;
}

// Any readable list makes this true, even one with no records. A missing or unreadable list file
// gives false, without leaving an error behind.
bool CVaultServer::isVault3Folder(const osFileSpec& folder) {
  unsigned char** list = nullptr;
  CuerSilentScope silent;
  if (!openCatalogListFile(folder, 0, 0, &list, nullptr)) return false;
  upkDispose(list);
  return true;
}

// Drops the record with this catalog name and, unless removing, appends a new one. Setting A in
// the list A, B therefore gives B, A. Removing a name that is not listed still writes the list and
// succeeds, and the addresses and the exclusive flag then play no part.
int CVaultServer::setFolderInfo(const osFileSpec& folder, int remove, const CXString& catalogName,
                                const CXString& catalogAddress, const CXString& alternateAddress, int exclusive) {
  unsigned char** read = nullptr;
  CInterfacePtr<IDataStream> stream;
  if (!openCatalogListFile(folder, 1, 0, &read, &stream)) return 0;
  CPackOwner list(read);
  u32 count = 0;
  if (!upkCountItems(list.pack, &count)) return 0;
  for (u32 i = 0; i < count; ++i) {
    CPackOwner record;
    if (!recordAt(list.pack, i, &record)) return 0;
    if (catalogNameIs(record.pack, catalogName)) {
      if (!upkListDeleteItem(list.pack, i)) return 0;
      // Must stop here: the deletion shifts the later records down, and count still holds the old
      // length. At most one record of the name is removed.
      break;
    }
  }
  if (!remove) {
    CPackOwner record;
    // The exclusive flag is stored only when set. getExclusiveCatalogName reads a missing flag as
    // 0, so both forms mean the same there.
    if (!upkNewRec(&record.pack) || (exclusive && !upkRecPutBool(record.pack, kvkExclusiveCatalog, 1)) ||
        !upkRecPutCXString(record.pack, kvkCatalogName, catalogName) ||
        !upkRecPutCXString(record.pack, kvkCatalogAddress, catalogAddress) ||
        (!alternateAddress.isEmpty() && !upkRecPutCXString(record.pack, kvkCatalogAlternateAddress, alternateAddress)) ||
        !upkListAppendPack(list.pack, record.pack)) {
      return 0;
    }
  }
  return writeList(list.pack, stream);
}

// Finds the first record marked exclusive; later ones are not looked at. Returns 0 both when there
// is none and when a record cannot be read. The address may be null when only the name is wanted.
int getExclusiveCatalogName(unsigned char** list, CXString* name, CXString* address) {
  u32 count = 0;
  if (!upkCountItems(list, &count)) return 0;
  for (u32 i = 0; i < count; ++i) {
    CPackOwner record;
    int exclusive = 0;
    if (!recordAt(list, i, &record) || !vpOptionalBool(record.pack, kvkExclusiveCatalog, 0, &exclusive)) return 0;
    if (!exclusive) continue;
    if (!upkRecGetCXString(record.pack, kvkCatalogName, name)) return 0;
    return !address || upkRecGetCXString(record.pack, kvkCatalogAddress, address);
  }
  return 0;
}

// Adds a record for each asset below the folder to the list, descending only if recurse is set. In
// the callback, true moves on to the next entry and false ends the whole walk with 0, also from a
// nested call.
int CVaultServer::parseFolder(const osFileSpec& folder, const osFileSpec& root, const CXString& exclusiveFolder,
                              int exclusive, const CXString& server, const CXString& user, int recurse,
                              unsigned char** list) {
  return vfEachEntry(folder, [&](const osFileSpec& path, const CXString& name) {
    if (name.charAt(0) == '.') return true;
    int isAsset = 0;
    // The asset test comes first because an asset is itself a folder; its versions must not be
    // walked as though they were subfolders.
    vfIsAssetFolder(path, &isAsset);
    if (!isAsset) {
      // A subfolder with a catalog list of its own is left out of the walk. The starting folder is
      // not tested, so such a folder can still be listed by starting in it.
      if (!recurse || !vfFolderExists(path) || isVault3Folder(path)) return true;
      return parseFolder(path, root, exclusiveFolder, exclusive, server, user, recurse, list) == 1;
    }
    // The record holds the folder around the asset, not the asset's own path. With root "/v", an
    // asset in "/v/ex/a" gets "ex/a", or just "a" when "ex" is the exclusive folder, which then
    // has its own field.
    CXString relative = withoutPrefix(folder, root);
    if (exclusive && !exclusiveFolder.isEmpty()) relative = withoutPrefix(relative, exclusiveFolder);
    relative = withoutLeadingSlashes(relative);
    CPackOwner record;
    return upkNewRec(&record.pack) && upkRecPutCXString(record.pack, kvkServer, server) &&
           upkRecPutCXString(record.pack, kvkUser, user) && upkRecPutCXString(record.pack, kvkFolder, relative) &&
           upkRecPutCXString(record.pack, kvkAsset, name) &&
           (!exclusive || exclusiveFolder.isEmpty() ||
            upkRecPutCXString(record.pack, kvkExclusiveFolder, exclusiveFolder)) &&
           upkListAppendPack(list, record.pack);
  }) ? 1 : 0;
}

// Lists one level of subfolders and does not descend. Entries starting with a dot, plain files and
// asset folders are passed over.
int CVaultServer::parseForFolders(const osFileSpec& folder, const osFileSpec&, int onlyWithList,
                                  unsigned char** list) {
  return vfEachEntry(folder, [&](const osFileSpec& path, const CXString& name) {
    if (name.charAt(0) == '.' || !vfFolderExists(path)) return true;
    int isAsset = 0;
    vfIsAssetFolder(path, &isAsset);
    if (isAsset) return true;
    CXString catalog, address;
    unsigned char** catalogs = nullptr;
    {
      CuerSilentScope silent;
      if (openCatalogListFile(path, 0, 0, &catalogs, nullptr)) {
        // Both are cleared because a failed lookup may already have filled in the name. A folder
        // with a list but no exclusive catalog is still reported, only without catalog fields.
        if (!getExclusiveCatalogName(catalogs, &catalog, &address)) catalog = address = CXString();
        upkDispose(catalogs);
      } else if (onlyWithList) {
        return true;
      }
    }
    CPackOwner record;
    return upkNewRec(&record.pack) && upkRecPutCXString(record.pack, kvkSubFolder, name) &&
           (catalog.isEmpty() ||
            (upkRecPutCXString(record.pack, kvkCatalogName, catalog) &&
             (address.isEmpty() || upkRecPutCXString(record.pack, kvkCatalogAddress, address)))) &&
           upkListAppendPack(list, record.pack);
  }) ? 1 : 0;
}

// The exclusive folder name wins; the subfolder name is tried only when that is empty and the
// caller allows it. The two are alternatives here, while joinedFolder puts one below the other.
int CVaultServer::namedFolder(unsigned char** request, int orSubFolder, osFileSpec* folder) {
  osFileSpec root;
  if (!checkVaultFolder(&root)) return 0;
  CXString name;
  if (!vpOptionalString(request, kvkExclusiveFolder, &name)) return 0;
  if (name.isEmpty() && orSubFolder && !vpOptionalString(request, kvkSubFolder, &name)) return 0;
  return vfCheckAssetFolder(root, name, CXString(), CXString(), folder);
}

int CVaultServer::joinedFolder(unsigned char** request, osFileSpec* folder) {
  osFileSpec root;
  if (!checkVaultFolder(&root)) return 0;
  CXString exclusive, subFolder;
  if (!vpOptionalString(request, kvkExclusiveFolder, &exclusive) || !vpOptionalString(request, kvkSubFolder, &subFolder)) {
    return 0;
  }
  *folder = root;
  // With root "/v", "ex" and "a" give "/v/ex/a". An empty name adds no level, so two empty names
  // give the root itself.
  if (!exclusive.isEmpty()) vfGetSubFolder(*folder, exclusive, folder);
  if (!subFolder.isEmpty()) vfGetSubFolder(*folder, subFolder, folder);
  return 1;
}

int CVaultServer::handleSetExclusiveCatalogInfo(unsigned char** request, unsigned char**) {
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultSetExclusiveCatalogInfo))) return 0;
  for (u32 key : {kvkExclusiveFolder, kvkCatalogName, kvkCatalogAddress, kvkCatalogAlternateAddress}) {
    // The alternate address must be present too, though it may be empty, in which case
    // setFolderInfo does not store it.
    if (!vpHasKey(request, key)) return 0;
  }
  CXString catalog, address, alternate;
  // A request without the flag asks for an exclusive catalog, the opposite of the default used
  // when reading stored records.
  int exclusive = 1;
  osFileSpec folder;
  if (!upkRecGetCXString(request, kvkCatalogName, &catalog) ||
      !upkRecGetCXString(request, kvkCatalogAddress, &address) ||
      !upkRecGetCXString(request, kvkCatalogAlternateAddress, &alternate) ||
      !vpOptionalBool(request, kvkExclusiveCatalog, 1, &exclusive) || !namedFolder(request, 0, &folder)) {
    return 0;
  }
  if (exclusive) {
    unsigned char** list = nullptr;
    CXString holder;
    // Carries the finding out of the silent scope, so that the refusal is raised after the scope
    // has ended. A catalog that already holds the folder may set its own record again, and a
    // folder without a readable list counts as not held.
    bool heldByOther = false;
    {
      CuerSilentScope silent;
      if (openCatalogListFile(folder, 0, 0, &list, nullptr)) {
        heldByOther = getExclusiveCatalogName(list, &holder, nullptr) && holder != catalog;
        upkDispose(list);
      }
    }
    if (heldByOther) return vaultLibraryError(kvLibErrRefused);
  }
  return setFolderInfo(folder, 0, catalog, address, alternate, exclusive);
}

int CVaultServer::handleRemoveCatalogInfo(unsigned char** request) {
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultRemoveCatalogInfo))) return 0;
  for (u32 key : {kvkExclusiveFolder, kvkCatalogName, kvkCatalogAddress}) {
    if (!vpHasKey(request, key)) return 0;
  }
  CXString catalog, address, alternate;
  osFileSpec folder;
  // The record is found by catalog name alone. Both addresses are read but do not affect which
  // record goes.
  return upkRecGetCXString(request, kvkCatalogName, &catalog) &&
         upkRecGetCXString(request, kvkCatalogAddress, &address) &&
         vpOptionalString(request, kvkCatalogAlternateAddress, &alternate) && namedFolder(request, 0, &folder) &&
         setFolderInfo(folder, 1, catalog, address, alternate, 0);
}

int CVaultServer::handleGetExclusiveCatalogInfo(unsigned char** request, unsigned char** answer) {
  osFileSpec folder;
  unsigned char** list = nullptr;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultGetExclusiveCatalogInfo)) ||
      !namedFolder(request, 1, &folder) || !openCatalogListFile(folder, 0, 0, &list, nullptr)) {
    return 0;
  }
  CPackOwner owner(list);
  CXString catalog, address;
  // A folder whose list names no exclusive catalog fails the request; it is not answered with
  // empty strings.
  return getExclusiveCatalogName(list, &catalog, &address) && upkRecPutCXString(answer, kvkCatalogName, catalog) &&
         upkRecPutCXString(answer, kvkCatalogAddress, address);
}

int CVaultServer::handleIsValidForExclusiveCatalog(unsigned char** request, unsigned char**) {
  osFileSpec folder;
  unsigned char** list = nullptr;
  CXString catalog;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultIsValidForExclusiveCatalog)) ||
      !namedFolder(request, 1, &folder) || !vpOptionalString(request, kvkCatalogName, &catalog) ||
      !openCatalogListFile(folder, 0, 0, &list, nullptr)) {
    return 0;
  }
  CPackOwner owner(list);
  u32 count = 0;
  if (!upkCountItems(list, &count)) return 0;
  // No catalog name or an empty list is valid. Otherwise the named catalog must be the only one: a
  // list of just A is valid for A, but A and B together are not. The stored exclusive flag is not
  // consulted.
  if (catalog.isEmpty() || count == 0) return 1;
  CPackOwner record;
  return count == 1 && recordAt(list, 0, &record) && catalogNameIs(record.pack, catalog);
}

int CVaultServer::handleGetFolderInfo(unsigned char** request, unsigned char** answer) {
  osFileSpec folder;
  unsigned char** list = nullptr;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultGetFolderInfo)) || !joinedFolder(request, &folder) ||
      !openCatalogListFile(folder, 0, 0, &list, nullptr)) {
    return 0;
  }
  CPackOwner owner(list);
  return upkRecPutPack(answer, kvkFolderInfo, list);
}

int CVaultServer::handleSetFolderInfo(unsigned char** request, unsigned char**) {
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultSetFolderInfo))) return 0;
  if (!vpHasKey(request, kvkFolderInfo)) return vaultLibraryError(kvLibErrRefused);
  unsigned char** given = nullptr;
  if (!upkRecGetPack(request, kvkFolderInfo, &given)) return 0;
  CPackOwner list(given);
  osFileSpec folder;
  unsigned char** old = nullptr;
  CInterfacePtr<IDataStream> stream;
  // The old list is read only to be thrown away, but opening it this way creates a missing file
  // and refuses the request when an existing one does not read as a list.
  if (!joinedFolder(request, &folder) || !openCatalogListFile(folder, 1, 0, &old, &stream)) return 0;
  upkDispose(old);
  return writeList(list.pack, stream);
}

int CVaultServer::handleGetAssetList(unsigned char** request, unsigned char** answer) {
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultGetAssetList))) return 0;
  CXString server, catalog, user, named;
  osFileSpec root;
  if (!upkRecGetCXString(request, kvkServer, &server) || !upkRecGetCXString(request, kvkCatalogName, &catalog) ||
      !upkRecGetCXString(request, kvkUser, &user) || !checkVaultFolder(&root)) {
    return 0;
  }
  // The presence of the key decides, not its value: an empty exclusive folder hides the subfolder,
  // and the walk then starts at the root.
  const u32 startKey = vpHasKey(request, kvkExclusiveFolder) ? kvkExclusiveFolder : kvkSubFolder;
  if (!vpOptionalString(request, startKey, &named)) return 0;
  osFileSpec start = root;
  int exclusive = 0;
  if (!named.isEmpty()) {
    vfGetSubFolder(root, named, &start);
    unsigned char** list = nullptr;
    CuerSilentScope silent;
    if (openCatalogListFile(start, 0, 0, &list, nullptr)) {
      CXString holder;
      // Paths are given relative to the exclusive folder only when the asking catalog holds it.
      // For another catalog this stays 0, and parseFolder then ignores the folder name passed to
      // it.
      exclusive = getExclusiveCatalogName(list, &holder, nullptr) && holder == catalog;
      upkDispose(list);
    }
  }
  CPackOwner list;
  return upkNewList(&list.pack) && parseFolder(start, root, named, exclusive, server, user, 1, list.pack) &&
         upkRecPutPack(answer, kvkAssetList, list.pack);
}

int CVaultServer::handleGetFolderList(unsigned char** request, unsigned char** answer) {
  osFileSpec start, root;
  int onlyWithList = 0;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultGetFolderList)) || !joinedFolder(request, &start) ||
      !vpOptionalBool(request, kvkOnlyListedFolders, 0, &onlyWithList) || !checkVaultFolder(&root)) {
    return 0;
  }
  CPackOwner list;
  // The folders are answered under the same key as the asset list, but their records carry a
  // subfolder and perhaps a catalog instead of asset fields.
  return upkNewList(&list.pack) && parseForFolders(start, root, onlyWithList, list.pack) &&
         upkRecPutPack(answer, kvkAssetList, list.pack);
}
