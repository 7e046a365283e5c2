// The vault server's requests about one asset: creating it and its
// versions, its information, its version files and their streams, and
// deleting it (VaultServer.h).

#include <unistd.h>

#include "AssetParserServer.h"
#include "CPackOwner.h"
#include "IDataStream.h"
#include "VaultErrors.h"
#include "VaultPackItems.h"
#include "VaultProtocol.h"
#include "VaultServer.h"
#include "VaultServerDataStream.h"
#include "VaultUtils.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// The information keys a client may set, in the order they are copied.
constexpr u32 kSettableInfoKeys[] = {kvkExtension,   kvkFileType,     kvkFileCreator, kvkCreationDate,
                                     kvkModificationDate, kvkCheckInUser, kvkCheckInDate, kvkComment,
                                     kvkDisplayName, kvkThumbnail,    kvkHasDataStream};

// The information keys GetAssetInfo answers, in order.
constexpr u32 kAnsweredInfoKeys[] = {kvkExtension, kvkFileType,    kvkFileCreator, kvkCreationDate,
                                     kvkModificationDate, kvkDisplayName, kvkThumbnail, kvkHasDataStream};

tAssetFileType forkOf(int resource) { return resource ? kAssetRsrcFile : kAssetDataFile; }

// Fails whenever upkRecGetBool fails, whereas vpOptionalBool is given a default to use. The value
// is written only on success and is then exactly 0 or 1.
int requiredBool(unsigned char** request, u32 key, int* value) {
  unsigned char flag = 0;
  if (!upkRecGetBool(request, key, &flag)) return 0;
  *value = flag != 0;
  return 1;
}

// The callback rejects the first entry it is given, which ends the walk with false. Only a walk
// that never calls it, as in a folder with no entries, gives true.
bool isEmptyFolder(const osFileSpec& folder) {
  return vfEachEntry(folder, [](const osFileSpec&, const CXString&) { return false; });
}

}  // namespace

// Yields the stored information record, or a new empty one when the stream holds no readable pack
// or a pack of another type. A version whose information was never written can therefore still be
// given some. On success the caller owns the record.
int readInfoRecord(IDataStream* stream, unsigned char*** record) {
  {
    // This scope ends before upkNewRec below, so only the attempt to read is covered by it and a
    // failure to make the new record is not.
    CuerSilentScope silent;
    u32 type = 0;
    if (vuStreamToNewPack(stream, record)) {
      if (upkGetType(*record, &type) && type == "reco"_4cc) return 1;
      // A readable pack that is not a record must be freed here, because upkNewRec then overwrites
      // the caller's pointer to it.
      upkDispose(*record);
    }
  }
  return upkNewRec(record);
}

int CVaultServer::handleVerifyUser(unsigned char**, unsigned char** answer) {
  unsigned int mask = 0;
  getUserPermissions(&mask);
  // The mask is unsigned but travels as an int32, so a mask with its top bit set arrives as a
  // negative number with the same bits.
  return upkRecPutLong(answer, kvkPermissions, int32(mask));
}

// Makes either a plain asset or, when the request names a sub-asset, a member inside a version of
// the container asset kvkName. The answer returns the subfolder and the name in use, as the server
// may have chosen the first and the second passes through vfCreateNewAssetFolder by pointer.
int CVaultServer::handleCreateNewAsset(unsigned char** request, unsigned char** answer) {
  tServerSettings settings;
  getSettings(&settings);
  CXString name, exclusive, subFolder, subAssetFolder, subAssetName;
  unsigned int version = 0;
  int useVaultFolder = 0;
  osFileSpec root;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultCreateNewAsset)) ||
      !upkRecGetCXString(request, kvkName, &name) || !checkVaultFolder(&root) ||
      !getSubAssetInfoFromPack(request, &version, &subAssetFolder, &subAssetName) ||
      !vpOptionalBool(request, kvkUseVaultFolder, 0, &useVaultFolder)) {
    return 0;
  }
  // With the vault folder itself requested, both folder names stay empty and any the client sent
  // are not read. Otherwise an empty subfolder is a request for the server to pick one.
  if (!useVaultFolder) {
    if (!vpOptionalString(request, kvkExclusiveFolder, &exclusive) || !vpOptionalString(request, kvkSubFolder, &subFolder)) {
      return 0;
    }
    if (subFolder.isEmpty()) subFolder = chooseSubFolder(settings, root, exclusive);
  }
  const bool member = !subAssetName.isEmpty();
  // Goes in as the wanted name and is read back after the call, so the answer must use this
  // variable and not the name from the request.
  CXString created = member ? subAssetName : name;
  osFileSpec folder;
  if (!vfCreateNewAssetFolder(root, exclusive, subFolder, member ? name : CXString(), version,
                              member ? subAssetFolder : CXString(), &created, &folder)) {
    return 0;
  }
  // A catalog name asks for a list file in the new folder. The call removes any record of that
  // name and writes the list back, so where no list file existed it leaves one with no records.
  if (vpHasKey(request, kvkCatalogName)) {
    CXString catalog;
    if (!upkRecGetCXString(request, kvkCatalogName, &catalog) ||
        !setFolderInfo(folder, 1, catalog, CXString(), CXString(), 0)) {
      // The new folder goes again with the list it may have got.
      osFileSpec list;
      vfGetSubFolder(folder, CXString(kVaultCatalogListName), &list);
      vfDeleteAssetVersionFile(list);
      vfDeleteFolder(folder);
      return 0;
    }
  }
  return upkRecPutCXString(answer, kvkSubFolder, subFolder) &&
         upkRecPutCXString(answer, member ? kvkSubAssetName : kvkName, created);
}

int CVaultServer::handleCreateNewAssetVersion(unsigned char** request, unsigned char** answer) {
  unsigned int max = 0;
  // The next number is stored in the request itself, since getAssetStream finds the version to
  // open from there. With a highest version of 3, the request and later the answer both carry 4.
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultCreateNewAssetVersion)) ||
      !getMaxVersion(request, &max) || !upkRecPutLong(request, kvkVersion, int32(max + 1))) {
    return 0;
  }
  CInterfacePtr<IDataStream> stream;
  osFileSpec file;
  if (!getAssetStream(request, kAssetInfoFile, 1, &stream, &file)) return 0;
  CPackOwner record;
  // A new version starts with a fresh record holding just the check-in date, user and comment.
  // Nothing is carried over from the previous version's information.
  const int written = upkNewRec(&record.pack) && vpCopyItem(request, record.pack, kvkCheckInDate) &&
                      vpCopyItem(request, record.pack, kvkCheckInUser) && vpCopyItem(request, record.pack, kvkComment) &&
                      vuPackToStream(record.pack, stream);
  if (!written) {
    // The order matters: our own reference goes first, then the server's other streams on the file
    // are closed, and only then is the file deleted, so that no stream is left open on it.
    stream = nullptr;
    CVaultServerDataStream::closeAllStreamsOfFile(file);
    vfDeleteAssetVersionFile(file);
    return 0;
  }
  stream = nullptr;
  if (!upkRecPutLong(answer, kvkVersion, int32(max + 1))) return 0;
  // Runs last, once the new version is written and its number is in the answer. Its outcome does
  // not change the result of the request.
  applyVersionLimit(request);
  return 1;
}

int CVaultServer::handleGetMaxVersion(unsigned char** request, unsigned char** answer) {
  unsigned int max = 0;
  return checkUserPermissions(request, vaultRequestPermission(kVaultGetMaxVersion)) && getMaxVersion(request, &max) &&
         upkRecPutLong(answer, kvkVersion, int32(max));
}

int CVaultServer::handleCountVersions(unsigned char** request, unsigned char** answer) {
  unsigned int count = 0;
  // The count is answered under the version key, as the highest version is above. The two numbers
  // differ once an older version has been deleted: versions 2 and 5 alone give a count of 2 and a
  // maximum of 5.
  return checkUserPermissions(request, vaultRequestPermission(kVaultCountVersions)) &&
         countVersions(request, &count) && upkRecPutLong(answer, kvkVersion, int32(count));
}

int CVaultServer::handleGetAssetInfo(unsigned char** request, unsigned char** answer) {
  CInterfacePtr<IDataStream> stream;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultGetAssetInfo)) ||
      !getAssetStream(request, kAssetInfoFile, 0, &stream, nullptr)) {
    return 0;
  }
  unsigned char** read = nullptr;
  {
    CuerSilentScope silent;
    // Information that cannot be read counts as no information: the request succeeds and nothing
    // is added to the answer.
    if (!vuStreamToNewPack(stream, &read)) return 1;
  }
  CPackOwner record(read);
  for (u32 key : kAnsweredInfoKeys) {
    // Keys the record lacks are left out of the answer, so a client must treat each one as
    // optional. The check-in user, date and comment are stored but not answered here.
    if (vpHasKey(record.pack, key) && !vpCopyItem(record.pack, answer, key)) return 0;
  }
  return 1;
}

int CVaultServer::handleSetAssetInfo(unsigned char** request, unsigned char**) {
  CInterfacePtr<IDataStream> stream;
  unsigned char** read = nullptr;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultSetAssetInfo)) ||
      !getAssetStream(request, kAssetInfoFile, 1, &stream, nullptr) || !readInfoRecord(stream, &read)) {
    return 0;
  }
  // The changes are laid over the stored record, so a key the request leaves out keeps its old
  // value. Keys outside the settable list are ignored without an error.
  CPackOwner record(read);
  for (u32 key : kSettableInfoKeys) {
    if (vpHasKey(request, key) && !vpCopyItem(request, record.pack, key)) return 0;
  }
  return vuPackToStream(record.pack, stream);
}

// Version 0, also the default, deletes the whole asset. Any other number deletes that version, and
// the asset follows when no version remains.
int CVaultServer::handleDeleteAsset(unsigned char** request, unsigned char**) {
  int32 version = 0;
  osFileSpec folder, container;
  int hasSubFolder = 0;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultDeleteAsset)) ||
      !vpOptionalLong(request, kvkVersion, 0, &version) ||
      !checkAssetFolder(request, &folder, &container, &hasSubFolder)) {
    return 0;
  }
  if (version != 0) {
    // Streams on the version's data and resource files are closed before the version is deleted,
    // as they would otherwise outlive their files.
    for (tAssetFileType kind : {kAssetDataFile, kAssetRsrcFile}) {
      osFileSpec file;
      if (vfGetAssetVersionFile(folder, unsigned(version), kind, 1, &file)) {
        CVaultServerDataStream::closeAllStreamsOfFile(file);
      }
    }
    vfDeleteAssetVersion(folder, unsigned(version));
    unsigned int left = 0;
    vfGetMaxAssetVersion(folder, &left);
    // This is the highest remaining number, not a count. Deleting version 3 of an asset that also
    // has version 4 leaves 4 and ends here; deleting the sole version leaves 0 and goes on to
    // remove the asset folder.
    if (left != 0) return 1;
  }
  CVaultServerDataStream::closeAllStreamsOfFilesInFolder(folder);
  // The folder's own error 6, naming the entry that stayed, is the one the
  // client sees.
  if (!vfDeleteFolder(folder)) return vaultError(kvErrCannotDelete);
  if (hasSubFolder) {
    CXString parent;
    vfGetInfo(container, &parent, nullptr);
    // Only an empty parent is removed, and the result is ignored because the asset is already
    // gone. rmdir itself refuses a directory with entries, so one added since the check keeps the
    // folder.
    if (isEmptyFolder(parent)) ::rmdir(parent.getCharBuf());
  }
  return 1;
}

int CVaultServer::handleSetAssetStreamSize(unsigned char** request, unsigned char**) {
  int resource = 0;
  int64 size = 0;
  CInterfacePtr<IDataStream> stream;
  // The sign is tested before the cast, since -1 would turn into the largest u64. The stream comes
  // last, so a request with a bad size or a missing fork opens no file.
  return checkUserPermissions(request, vaultRequestPermission(kVaultSetAssetStreamSize)) &&
         requiredBool(request, kvkResourceFork, &resource) && upkRecGetInt64(request, kvkSize, &size) && size >= 0 &&
         getAssetStream(request, forkOf(resource), 1, &stream, nullptr) && stream->setSize(u64(size)) == kcomSuccess;
}

int CVaultServer::handleGetAssetStreamSize(unsigned char** request, unsigned char** answer) {
  int resource = 0;
  u64 size = 0;
  CInterfacePtr<IDataStream> stream;
  return checkUserPermissions(request, vaultRequestPermission(kVaultGetAssetStreamSize)) &&
         requiredBool(request, kvkResourceFork, &resource) &&
         getAssetStream(request, forkOf(resource), 0, &stream, nullptr) && stream->getSize(&size) == kcomSuccess &&
         upkRecPutInt64(answer, kvkSize, int64(size));
}

int CVaultServer::handleReadAssetStream(unsigned char** request, unsigned char** answer) {
  int resource = 0;
  int64 position = 0, size = 0;
  CInterfacePtr<IDataStream> stream;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultReadAssetStream)) ||
      !requiredBool(request, kvkResourceFork, &resource) || !upkRecGetInt64(request, kvkPosition, &position) ||
      !upkRecGetInt64(request, kvkSize, &size)) {
    return 0;
  }
  // A count from the wire bounds the allocation only once it is checked
  // against the file that must hold the bytes.
  u64 fileSize = 0;
  if (position < 0 || size < 0 || !getAssetStream(request, forkOf(resource), 0, &stream, nullptr) ||
      stream->getSize(&fileSize) != kcomSuccess) {
    return 0;
  }
  // Comparing with the bytes left avoids the sum of position and size, which could overflow; the
  // first test keeps the subtraction from wrapping. In a file of 100 bytes, position 90 with size
  // 20 fails because 20 is more than 10, while size 10 passes.
  if (u64(position) > fileSize || u64(size) > fileSize - u64(position)) return vaultLibraryError(1003);
  // The limit must be tested on the 64-bit size, before the casts to u32 below could cut off its
  // upper bits.
  if (u64(size) > kommMaxPtrSize) return vaultLibraryError(kvLibErrOutOfMemory);
  void* buffer = nullptr;
  if (!ommNewPtr(u32(size), &buffer)) return 0;
  const int read = stream->setPos(u64(position)) == kcomSuccess && stream->read(buffer, u64(size)) == kcomSuccess &&
                   upkRecPutPtr(answer, kvkData, "Byte"_4cc, buffer, u32(size));
  // Reached whether or not the read succeeded, so the steps above are gathered in one expression
  // instead of returning early.
  ommDisposePtr(buffer);
  return read;
}

int CVaultServer::handleWriteAssetStream(unsigned char** request, unsigned char**) {
  int resource = 0;
  int64 position = 0;
  u32 size = 0;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultWriteAssetStream)) ||
      !requiredBool(request, kvkResourceFork, &resource) || !upkRecGetInt64(request, kvkPosition, &position) ||
      position < 0 || !upkRecGetItemInfo(request, kvkData, nullptr, &size)) {
    return 0;
  }
  // The handle belongs to this method from here on, so every later outcome has to pass the dispose
  // call below. The data is fetched before the stream is opened, so a request without it leaves
  // the file alone.
  unsigned char** data = nullptr;
  if (!upkRecGetHdl(request, kvkData, nullptr, &data)) return 0;
  CInterfacePtr<IDataStream> stream;
  const int written = getAssetStream(request, forkOf(resource), 1, &stream, nullptr) &&
                      stream->setPos(u64(position)) == kcomSuccess && stream->write(*data, size) == kcomSuccess;
  ommDisposeHdl(data);
  return written;
}

int CVaultServer::handleGetServerVersion(unsigned char**, unsigned char** answer) {
  return upkRecPutLong(answer, kvkServerVersion, kVaultProtocolVersion);
}

// Opens a fork for a client to keep using, unlike the read and write requests, which release their
// stream on return. Any nonzero mode opens it for writing.
int CVaultServer::handleOpenAssetStream(unsigned char** request, int mode, IDataStream** out) {
  int resource = 0;
  return checkUserPermissions(request, vaultRequestPermission(kVaultOpenAssetStream)) &&
         requiredBool(request, kvkResourceFork, &resource) &&
         getAssetStream(request, forkOf(resource), mode != 0, out, nullptr);
}

// The folder keys, name, version and flags are all optional. Without a name the parser lists the
// folder made from the exclusive folder and subfolder; with one it lists inside that asset's
// version folder, if there is one.
int CVaultServer::handleOpenAssetParser(unsigned char** request, IDataStream** out) {
  osFileSpec root, folder;
  CXString exclusive, subFolder, name, subAssetFolder;
  int32 version = 0, flags = 0;
  if (!checkUserPermissions(request, vaultRequestPermission(kVaultOpenAssetParser)) || !checkVaultFolder(&root) ||
      !vpOptionalString(request, kvkExclusiveFolder, &exclusive) || !vpOptionalString(request, kvkSubFolder, &subFolder) ||
      !vpOptionalString(request, kvkName, &name) || !vpOptionalLong(request, kvkVersion, 0, &version) ||
      !vpOptionalString(request, kvkSubAssetFolder, &subAssetFolder) ||
      !vpOptionalLong(request, kvkParserFlags, 0, &flags) ||
      !vfCheckAssetFolder(root, exclusive, subFolder, CXString(), &folder)) {
    return 0;
  }
  // A container asset lists the members in its version's folder.
  bool inAsset = false;
  if (!name.isEmpty()) {
    osFileSpec asset, versionFolder;
    unsigned int used = unsigned(version);
    CXString digits;
    vfGetSubFolder(folder, name, &asset);
    // Version 0 stands for the newest one: with a highest version of 3, the folder for version 3
    // is listed.
    if (used == 0) vfGetMaxAssetVersion(asset, &used);
    buildVersionString(used, &digits);
    vfGetSubFolder(asset, digits, &versionFolder);
    // If the version folder does not exist, the parser falls back to the enclosing folder with
    // inAsset still false, and the request does not fail here.
    if (vfFolderExists(versionFolder)) {
      folder = versionFolder;
      if (!subAssetFolder.isEmpty()) vfGetSubFolder(versionFolder, subAssetFolder, &folder);
      inAsset = true;
    }
  }
  return CAssetParserServer::createInstance(this, folder, flags, inAsset, out);
}
