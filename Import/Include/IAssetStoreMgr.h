// IAssetStoreMgr: the asset-store manager, one component (CLSID_CAssetStoreMgr)
// that is at the same time the filter manager (IFilterMgr.h) and reloads
// its plug-in modules on demand (IModulesReload). The class library's
// application environments make one for each asset-handling set; the base
// library's movies ask it for temporary local copies of assets.
//
// The slot order is the interface's contract. IAssetStoreMgrSDK is the
// reduced form of the same operations that the same object answers. Every
// operation returns a result code (0 success); interfaces handed out carry
// one reference for the caller.

#ifndef I_ASSET_STORE_MGR_H
#define I_ASSET_STORE_MGR_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CXString;
class IAsset;
class IAssetAccess;
class IAssetAccessCollection;
class IAssetInformation;
class IAssetParser;
class ICategoryInformation;
class IConnectionManager;
class IDataStream;
class IFilterMgr;
class IOptions;
class IPack;
class IPlugInModule;
class IUserInfo;
class osFileSpec;
struct tFileSpec;

// {E339C8A0-5925-11D2-8F1A-0000C0E166DC}
inline constexpr _GUID CLSID_CAssetStoreMgr = {
    0xE339C8A0, 0x5925, 0x11D2, {0x8F, 0x1A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {597D6D14-5925-11D2-8F1A-0000C0E166DC}
inline constexpr _GUID IID_IAssetStoreMgr = {
    0x597D6D14, 0x5925, 0x11D2, {0x8F, 0x1A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {3146F0B8-D474-4454-B5F8-58443C3059C7}
inline constexpr _GUID IID_IAssetStoreMgrSDK = {
    0x3146F0B8, 0xD474, 0x4454, {0xB5, 0xF8, 0x58, 0x44, 0x3C, 0x30, 0x59, 0xC7}};
// {B2306374-239A-40B6-85CD-2081C7A1B0CD}
inline constexpr _GUID IID_IModulesReload = {
    0xB2306374, 0x239A, 0x40B6, {0x85, 0xCD, 0x20, 0x81, 0xC7, 0xA1, 0xB0, 0xCD}};

// The kind of asset-store module asked about.
enum tASMModuleType : int {
  kASMAssetStore = 1,
  kASMAssetProcessor = 2,
  kASMMetadataBridge = 3,
};

class IAssetStoreMgr : public IUnknown {
 public:
  // Binds the manager to the options of an asset-handling set, the
  // process's connection manager and the user it works for.
  virtual tResultCode initialize(IFilterMgr* filterMgr, IOptions* options, IConnectionManager* connections,
                                 IUserInfo* user) = 0;
  virtual tResultCode countModules(unsigned int* count) = 0;
  virtual tResultCode getIndModuleClassID(unsigned int index, _GUID* classID) = 0;
  // The loaded module of that class ID; fails when there is none.
  virtual tResultCode getModule(const _GUID& classID, IPlugInModule** module) = 0;
  virtual tResultCode getActiveModule(const _GUID& classID, tASMModuleType type, IPlugInModule** module) = 0;
  virtual tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) = 0;
  virtual tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                              IAssetAccessCollection** assets) = 0;
  virtual tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) = 0;
  virtual tResultCode createAsset(IAsset** asset) = 0;
  virtual tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) = 0;
  // Copies `source` into a new temporary local file and hands out the access
  // to the copy, which answers `interfaceID` (such as
  // IID_IUnixFileAssetAccess). The caller removes the copy with
  // IAssetAccess::deleteAsset.
  virtual tResultCode createTempAssetAccessCopy(IAssetAccess* source, const _GUID& interfaceID,
                                                IAssetAccess** copy) = 0;
  // A temporary asset over data the caller holds; every input may be null.
  virtual tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                                    unsigned short** macType, unsigned short** macCreator,
                                                    unsigned short** extension, unsigned int* created,
                                                    unsigned int* modified, IAssetAccess** access) = 0;
  // Closes the manager; its holder releases it afterwards.
  virtual tResultCode close() = 0;
  virtual tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) = 0;
  virtual tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) = 0;
  virtual tResultCode isModuleActive(const _GUID& classID, tASMModuleType type, int* active) = 0;
  virtual tResultCode setModuleActive(const _GUID& classID, tASMModuleType type, int active) = 0;
  virtual tResultCode moduleSupportsVersioning(const _GUID& classID, int* first, int* second) = 0;
  virtual tResultCode readAssetInformationFromMetadata(IAssetAccess* access, void* data, unsigned int size, int kind,
                                                       IAssetInformation* info) = 0;
  virtual tResultCode readCategoryInformationFromMetadata(void* data, unsigned int size, int kind,
                                                          ICategoryInformation* info) = 0;
  virtual tResultCode writeAssetInformationToMetadata(void* data, unsigned int size, int kind, IAssetInformation* info,
                                                      IAssetAccess* access) = 0;
  virtual tResultCode writeCategoryInformationToMetadata(void* data, unsigned int size, int kind,
                                                         ICategoryInformation* info) = 0;
  virtual tResultCode removeRecordReference(void* data, unsigned int size, int kind, IAssetInformation* info,
                                            IAssetAccess* access) = 0;
  virtual tResultCode removeCategoryReference(void* data, unsigned int size, int kind, ICategoryInformation* info) = 0;
  virtual tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) = 0;
  virtual tResultCode convertAsset(IAssetAccess* access, int kind, IAssetAccess** converted) = 0;
  virtual tResultCode doIdle() = 0;
  virtual tResultCode hasAssetParser(IAssetAccess* access, int* has) = 0;
  virtual tResultCode openAssetParser(IAssetAccess* access, IAssetParser** parser) = 0;
  // The server whose remote asset stores are preferred, by name and by
  // alternate name.
  virtual tResultCode setPreferredServer(const CXString& name, const CXString& alternateName) = 0;
  // The remote asset stores the manager knows, as a pack.
  virtual tResultCode getRemoteAssetStoreListPack(IPack** list) = 0;
  // Replaces the known remote asset stores by those of a list pack.
  virtual tResultCode setRemoteAssetStoreListPack(IPack* list) = 0;
  // The user given to initialize; 0x80000008 when none was.
  virtual tResultCode getUserInfo(IUserInfo** user) = 0;
  // browseForAsset with an extra argument that the chosen store receives.
  virtual tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, int* argument,
                                     IAssetAccess** access) = 0;
  virtual tResultCode createTempContainerAssetAccess(unsigned short** name, unsigned int* created,
                                                     unsigned int* modified, IAssetAccess** access) = 0;

 protected:
  ~IAssetStoreMgr() = default;
};

// The reduced form of IAssetStoreMgr, answered by the same object: each
// operation is that of the same name there, with the differences noted.
class IAssetStoreMgrSDK : public IUnknown {
 public:
  // Binds the manager without a user (getUserInfo then fails).
  virtual tResultCode initialize(IFilterMgr* filterMgr, IOptions* options, IConnectionManager* connections) = 0;
  virtual tResultCode countModules(unsigned int* count) = 0;
  virtual tResultCode getIndModuleClassID(unsigned int index, _GUID* classID) = 0;
  virtual tResultCode getModule(_GUID classID, IPlugInModule** module) = 0;
  virtual tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) = 0;
  virtual tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                              IAssetAccessCollection** assets) = 0;
  // The path is the NUL-terminated multibyte text at the start of `path`.
  virtual tResultCode createNativeFileAssetAccess(tFileSpec* path, IAssetAccess** access) = 0;
  virtual tResultCode createAsset(IAsset** asset) = 0;
  virtual tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) = 0;
  virtual tResultCode createTempAssetAccessCopy(IAssetAccess* source, _GUID interfaceID, IAssetAccess** copy) = 0;
  virtual tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                                    unsigned short** macType, unsigned short** macCreator,
                                                    unsigned short** extension, unsigned int* created,
                                                    unsigned int* modified, IAssetAccess** access) = 0;
  virtual tResultCode close() = 0;
  virtual tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) = 0;
  virtual tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) = 0;
  // Whether the module is active as an asset store; an inactive one is
  // reported without an error.
  virtual tResultCode isModuleActive(_GUID classID, int* active) = 0;
  virtual tResultCode setModuleActive(_GUID classID, int active) = 0;
  virtual tResultCode readAssetInformationFromMetadata(IAssetAccess* access, void* data, unsigned int size, int kind,
                                                       IAssetInformation* info) = 0;
  virtual tResultCode writeAssetInformationToMetadata(void* data, unsigned int size, int kind, IAssetInformation* info,
                                                      IAssetAccess* access) = 0;
  virtual tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) = 0;
  virtual tResultCode convertAsset(IAssetAccess* access, int kind, IAssetAccess** converted) = 0;
  virtual tResultCode doIdle() = 0;

 protected:
  ~IAssetStoreMgrSDK() = default;
};

// Answered by the same object as IAssetStoreMgr.
class IModulesReload : public IUnknown {
 public:
  // Drops the loaded plug-in modules; the next use loads them again
  // according to the current options.
  virtual tResultCode reloadModules() = 0;

 protected:
  ~IModulesReload() = default;
};

#endif  // I_ASSET_STORE_MGR_H
