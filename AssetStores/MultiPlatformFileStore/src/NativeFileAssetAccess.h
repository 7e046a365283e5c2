// CNativeFileAssetAccess: the asset that the multi-platform file store
// hands out. It wraps one access of the POSIX file store (the file access)
// and adds the folder structure, which decides where new assets are made
// below it: directly inside, in a tree of folders named by a new GUID, or
// in a tree of year, month and day folders. Everything else is the file
// access's: queries for IAssetAccess2 and IMacFileAssetAccess2 answer its
// own interfaces, so those calls reach the POSIX access directly.
//
// New folders and accesses come from the asset-store manager's native
// file accesses; the object holds no lock and runs on any thread.

#ifndef NATIVE_FILE_ASSET_ACCESS_H
#define NATIVE_FILE_ASSET_ACCESS_H

#include <ctime>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"

// The module error of an access without a file access, of a folder
// structure that is not 0, 1 or 2, and of a reference source that is
// neither such an access nor a stream.
constexpr int kNativeFileError = 51012;

class CNativeFileAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new access of `fileAccess` as IAssetAccess; false (and error 1000
  // when out of memory) when it cannot be made or `fileAccess` is null.
  static bool newObject(IAssetAccess* fileAccess, tFolderStructure structure, IAssetStoreMgr* manager,
                        IAssetAccess** out);
  ~CNativeFileAssetAccess() override;
  CNativeFileAssetAccess(const CNativeFileAssetAccess&) = delete;
  CNativeFileAssetAccess& operator=(const CNativeFileAssetAccess&) = delete;
  void OnFinalRelease() override;

  // The interface map, after the file access's IAssetAccess2 and
  // IMacFileAssetAccess2.
  tResultCode queryInterface(const _GUID& iid, void** out);

  // ID_AssetRelationContains and the others, below this asset in the
  // layout of the folder structure.
  tResultCode createRelatedAsset(const _GUID& relation, int interactive, IAssetAccess* model, IAssetAccess** out);
  // The container above the asset's tree of structure folders.
  tResultCode getContainer(IAssetAccess** out);
  tResultCode findRelatedAssetByName(const _GUID& relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** out);
  // The file access's container with folder structure 0.
  tResultCode getExternalMetadataContainer(IAssetAccess** out);
  // Hands a multi-platform source's file access to the file access.
  tResultCode copyFrom(IAssetAccess* source);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                 IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  // rename, copyFrom and setAssetDates go to the file access's
  // IAssetAccess4 (copyFrom with the source unchanged); 0 or 0x80000008.
  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess4, IAssetAccess4)
  tResultCode rename(unsigned short* name, int makeUnique) override;
  tResultCode copyFrom(IAssetAccess* source, const u64& options) override;
  tResultCode setAssetDates(const u32& created, const u32& modified) override;
  tResultCode getExternalMetadataContainer(IAssetAccess** container) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess4)

  ORVAN_BEGIN_INTERFACE_PART(INativeFileAssetAccess, INativeFileAssetAccess)
  tResultCode getFileAssetAccess(IAssetAccess** out) override;
  tResultCode getFolderStructure(tFolderStructure* structure) override;
  ORVAN_END_INTERFACE_PART(INativeFileAssetAccess)

 private:
  CNativeFileAssetAccess(IAssetAccess* fileAccess, tFolderStructure structure, IAssetStoreMgr* manager);

  // The folder below which a new asset of the structure is made: the
  // asset itself, or the innermost folder of a new tree made below it.
  tResultCode treeFolder(IAssetAccess** out);
  // The levels made one inside the other below the asset, and the
  // manager's POSIX access of the innermost.
  tResultCode madeTree(const std::vector<std::string>& levels, IAssetAccess** out);
  // `found` wrapped with the access's structure and manager.
  tResultCode wrapped(IAssetAccess* found, tFolderStructure structure, IAssetAccess** out);
  // The file access's IAssetAccess4, or null.
  CInterfacePtr<IAssetAccess4> fileAccess4();

  CInterfacePtr<IAssetAccess> m_fileAccess;
  const tFolderStructure m_structure;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

// The POSIX path of a file access (IUnixFileAssetAccess2, UTF-8); false
// when the access tells none.
bool nfaPathOf(IAssetAccess* fileAccess, std::string* path);
// The 16 levels of a GUID tree, "/" and two lower-case hexadecimal digits
// each, that spell `guid` in the order of its text form.
std::vector<std::string> nfaGUIDLevels(const _GUID& guid);
// The year, month and day levels of a date tree ("/2008", "/03", "/05").
std::vector<std::string> nfaDateLevels(const struct tm& day);

#endif  // NATIVE_FILE_ASSET_ACCESS_H
