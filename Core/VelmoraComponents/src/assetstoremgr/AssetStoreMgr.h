// CAssetStoreFilterMgr: the asset-store manager of a process, which is at
// the same time its filter manager, made by class ID (CLSID_CAssetStoreMgr,
// "Orvan.AssetStoreFilter Mgr.1") by the class library's application
// environment of each asset-handling set and initialised with that set's
// options (IAssetStoreMgr.h, IFilterMgr.h).
//
// It loads every plug-in module of CATID_AssetStoreModule (asset stores,
// asset processors and metadata bridges) into an asset-store list
// (AssetStoreList.h) and the filter modules into a filter format list
// (FilterFormatList.h), each on first use, and hands the modules out by
// class ID and role. Each module gets its own options view below the
// manager's, named by its class ID and carrying the set's name.
//
// The module lock guards only the making, handing out and dropping of the
// two lists; a list never changes once loaded, so callers walk the list
// they hold without a lock, and a reload leaves an old list alive with its
// last holder. Plug-ins are called without any lock of the manager.
//
// In a server process whose root exists, an interface the manager does not
// answer is asked of the root. Browsing, native file accesses, temporary
// copies and accesses over data in memory, conversion and asset
// information are made here, and so are parsers; the filter side's
// format list, reading, writing and previews through the filters are in
// FilterMgrOperations.cpp. The managers of other hosts are reached through
// the remote asset stores (RemoteAssetStores.h): the list's forwarders and
// the plug-ins' remote module access are in RemoteModuleAccess.cpp, their
// interface parts in RemoteModuleParts.cpp.
//
// While an instance exists it counts as a live object of its module.

#ifndef ASSET_STORE_MGR_ASSET_STORE_MGR_H
#define ASSET_STORE_MGR_ASSET_STORE_MGR_H

#include <vector>

#include "CCthRecursiveLock.h"
#include "CInterfaceList.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IMessageSink.h"
#include "IPlugInModule.h"
#include "IRemoteASM.h"
#include "IRemoteAssetAccess.h"
#include "IRemoteModule.h"
#include "IUserInfo.h"
#include "assetstoremgr/AssetStoreList.h"
#include "assetstoremgr/FilterFormatList.h"
#include "assetstoremgr/RemoteAssetStores.h"
#include "intf_IOptions.h"
#include "tables/GDBObject.h"

// {EF7F7AD0-5EC6-11D2-8F1F-0000C0E166DC}: names the filter side's options.
inline constexpr _GUID CLSID_CFilterMgr = {
    0xEF7F7AD0, 0x5EC6, 0x11D2, {0x8F, 0x1F, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// {57451D0E-99D8-11D3-8DCD-000502BBDBCD}: the proxy of another host's
// manager.
inline constexpr _GUID CLSID_AssetStoreMgrClient = {
    0x57451D0E, 0x99D8, 0x11D3, {0x8D, 0xCD, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};

// A choice the user cancelled, or one the manager cannot make.
inline constexpr tResultCode kcomCancelled = tResultCode(0x80000007u);

// The operations that both asset-store interfaces declare alike.
#define ASM_DECLARE_SHARED_PART_OPERATIONS                                                                           \
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt, IAssetAccessCollection** assets)   \
      override;                                                                                                      \
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;                                \
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;            \
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) override;                          \
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) override;                         \
  tResultCode readAssetInformationFromMetadata(IAssetAccess* access, void* context, unsigned int length, int mode,   \
                                               IAssetInformation* info) override;                                    \
  tResultCode writeAssetInformationToMetadata(void* context, unsigned int length, int mode, IAssetInformation* info, \
                                              IAssetAccess* access) override;

class CAssetStoreFilterMgr : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CAssetStoreFilterMgr)
 public:
  CAssetStoreFilterMgr();
  ~CAssetStoreFilterMgr() override;

  // The object's own interfaces, then, in a server process whose root
  // exists, the root's.
  tResultCode queryInterface(const _GUID& iid, void** out);

  // Makes the two options views below `options` (named by the text of
  // CLSID_CAssetStoreMgr and of CLSID_CFilterMgr) and binds the remote
  // asset stores; stores the connection manager, `full` and the user in
  // every case. 0x80000008 when a view or the binding fails.
  tResultCode init(IOptions* options, int full, IConnectionManager* connections, IUserInfo* user);
  // Drops the lists, the options views, the connection manager and the
  // user; after IAssetStoreMgrSDK::initialize it saves the format list
  // first.
  tResultCode close();
  // Drops both lists; the next use loads them again. 0x80000008 when the
  // module lock cannot be taken.
  tResultCode reloadModules();
  // A new, empty asset object (Asset.h) over this manager and its options.
  tResultCode createAsset(IAsset** asset);
  // The user given to IAssetStoreMgr::initialize; 0x80000008 without one.
  tResultCode getUserInfo(IUserInfo** user);
  // The saved format list belongs to the class library's preferences:
  // changes nothing and answers 0.
  tResultCode saveFormatList();

  // The asset-store list with one reference, made on first use; 0 when it
  // cannot be had (the next call tries again).
  int getAssetStoreList(CAssetStoreList** list);
  // The same for the filter format list; `loadFormats` also builds its
  // format entries once (from the saved lists after a full
  // initialisation, and from the filters).
  int getFilterFormatList(bool loadFormats, CFilterFormatList** list);

  // The filter side (IFilterMgr.h). 0x80000008 when the format list cannot
  // be had.
  tResultCode loadFormatList();
  // Drops the format list; the next use builds a new one, while callers
  // holding the old one finish on it. 0x80000008 when the module lock
  // cannot be taken.
  tResultCode updateFormatList();
  // The loaded filter of `classID`: error 85 and 0x80000008 when none.
  tResultCode getFilterModuleByClassID(const _GUID& classID, IPlugInModule** module);
  tResultCode getFilterName(const _GUID& classID, unsigned language, unsigned short** name);
  tResultCode countFormatEntries(unsigned* count);
  tResultCode getIndFormatEntry(unsigned index, IFormatEntry** entry);
  // The filters of the active format entries read `asset` into `info` in
  // list order; with `useGeneric` the generic filter follows. The filters
  // get a multi-type asset over `asset` and `alternate`.
  tResultCode readAssetInformationFilterMgr(IAssetAccess* asset, IAssetAccess* alternate, int useGeneric,
                                            IAssetInformation* info);
  tResultCode writeAssetInformationFilterMgr(IAssetInformation* info, IAssetAccess* asset);
  // The preview of the first filter that makes one; `multiTypeAsset` (may
  // be null) passes in a wrapper to reuse or takes the one made.
  tResultCode getPreview(IAssetAccess* asset, int useGeneric, const _GUID& type, unsigned width, unsigned height,
                         void** preview, IAssetAccess** multiTypeAsset);
  tResultCode newFormatEntry();

  // Module queries on the filter list (`filterList`) or the asset-store
  // list. 0x80000008 with the error on the thread: the list cannot be had,
  // an index past the end (1003), a class ID not loaded (85 on the filter
  // list, 86 on the other, with the class ID's text).
  tResultCode countModules(bool filterList, unsigned int* count);
  tResultCode getIndModuleClassID(bool filterList, unsigned int index, _GUID* classID);
  tResultCode getModule(bool filterList, const _GUID& classID, IPlugInModule** module);
  // The module's flag for `type` in *active: error 86 when it is not
  // loaded, 6 for a type other than 1 to 3 (*active untouched), and with
  // `reportInactive` 508 with the module's name when the flag is 0.
  tResultCode isModuleActive(const _GUID& classID, tASMModuleType type, bool reportInactive, int* active);
  // The module when it is active for `type`.
  tResultCode getActiveModule(const _GUID& classID, tASMModuleType type, IPlugInModule** module);
  // The module when it is active as an asset store: 508 when loaded but
  // not active so, 86 when not loaded.
  tResultCode findActiveAssetStoreModule(const _GUID& classID, IPlugInModule** module);
  // A new in-memory access (AssetAccess.h) over the given items; each text
  // or date pointer, and each stream, may be null for an item not given.
  // Without data, `emptyData` gives it an empty data stream of its own, so
  // that it is read as a file; else it stands for a container. Error 22
  // when the access cannot be made.
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                            unsigned short** macType, unsigned short** macCreator,
                                            unsigned short** extension, unsigned int* created, unsigned int* modified,
                                            int emptyData, IAssetAccess** access);

  // The one store of `candidates` (IAssetStore interfaces): error 86 and
  // 0x80000008 without one; error 1 and 0x80000007 for several, since no
  // chooser of stores is shown.
  static tResultCode selectAssetStore(CInterfaceList& candidates, IAssetStore** store);
  // The asset chosen with the only store that can browse, browsed into
  // while an in-asset store can browse inside the chosen asset and it has
  // a data stream. Bit 31 of `flags` skips the pre-scan that clears bit 2
  // when a store can write inside assets; bit 30 first asks the
  // multi-platform file store alone; neither bit reaches a store.
  // `storeArgument`, when given, reaches IAssetStore2. 0 or 0x80000008, the
  // error on the thread telling why.
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, int* storeArgument, IAssetAccess** access);
  // The same for several assets, going inside only when exactly one asset
  // with a data stream was chosen; `flags` reach the stores unchanged.
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt, IAssetAccessCollection** assets);
  // Whether an active store understands `object` (whatever the caller
  // holds) as assets, and its collection of them: the first store whose
  // canConvertToAssetAccessCollection says yes converts it. Store failures
  // of the question are passed over; 0x80000008 when no store can.
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can);
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets);
  // Asset and category information through the active modules in load
  // order: the stores (readAssetInformation, writeAssetInformation) or the
  // metadata bridges (the rest), each marked on the target as its
  // information source with its field definitions while it runs; the
  // target's source is put back afterwards. A read stops at any failure; a
  // write or removal takes 0x80000001 as nothing to do. A record target
  // needs IAssetInformationSrc2 or IAssetInformationSrc, and the bridges'
  // record operations its IFieldSupport; a category target is marked only
  // when it answers IAssetInformationSrc2. 0 or 0x80000008.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info);
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access);
  tResultCode readAssetInformationFromMetadata(IAssetAccess* access, void* context, unsigned int length, int mode,
                                               IAssetInformation* info);
  tResultCode writeAssetInformationToMetadata(void* context, unsigned int length, int mode, IAssetInformation* info,
                                              IAssetAccess* access);
  tResultCode readCategoryInformationFromMetadata(void* context, unsigned int length, int mode,
                                                  ICategoryInformation* category);
  tResultCode writeCategoryInformationToMetadata(void* context, unsigned int length, int mode,
                                                 ICategoryInformation* category);
  tResultCode removeRecordReference(void* context, unsigned int length, int mode, IAssetInformation* info,
                                    IAssetAccess* access);
  tResultCode removeCategoryReference(void* context, unsigned int length, int mode, ICategoryInformation* category);

  // A parser over the assets inside `container`: a folder (no data stream,
  // not a bundle) is asked itself; a bundle goes to the active stores'
  // IAssetStoreBundle and anything else to their IAssetStoreInAsset, the
  // container wrapped as a single-type asset (MultiTypeAsset.h); the first
  // parser found is it. `hasParser` (may be null) tells whether one was
  // found. With `parser` null the found parser is dropped and the result is
  // 0; with it, 0x80000001 when none was found. 0x80000001 when the list or
  // the wrapper cannot be had.
  tResultCode openAssetParser(IAssetAccess* container, int* hasParser, IAssetParser** parser);
  // A new access of the POSIX file store (loaded, active or not; error 86
  // when not) for `path`, set as UTF-8 through IUnixFileAssetAccess2 where
  // the access takes it, else as UTF-16; the failing step's result.
  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access);
  // A temporary copy of `source` made by the first active store that makes
  // one of `kind` and filled with copyFrom; a copy that cannot be filled is
  // deleted. Error 86 and 0x80000008 when there is none.
  tResultCode createTempAssetAccessCopy(IAssetAccess* source, const _GUID& kind, IAssetAccess** copy);

  // Chains the active processors in load order through IAssetConvert, each
  // converting the previous one's result with `mode`; a processor that
  // answers 0x80000001 from either call is passed over. The input itself
  // when none converted it; 0x80000008 when a processor fails.
  tResultCode convertAsset(IAssetAccess* access, int mode, IAssetAccess** converted);

  // Modules are switched per asset-handling set only: changes nothing and
  // answers 0x80000008.
  tResultCode setModuleActive(const _GUID& classID, tASMModuleType type, int active);
  // The two versioning flags of the store, each written when not null;
  // 1 and 1 for a store without an entry of its own.
  tResultCode moduleSupportsVersioning(const _GUID& classID, int* first, int* second);

  // The list of the other hosts' managers.
  CRemoteAssetStores& remoteAssetStores() { return m_remoteAssetStores; }
  // The remote asset stores' operations (RemoteAssetStores.h): 0, or
  // 0x80000008 when the list's operation failed. doIdle always answers 0.
  tResultCode doIdle();
  tResultCode setPreferredServer(const CXString& address, const CXString& alternate);
  tResultCode getRemoteAssetStoreListPack(IPack** list);
  tResultCode setRemoteAssetStoreListPack(IPack* list);
  tResultCode getAlternateRemoteModuleAddress(const CXString& address, CXString* alternate);
  tResultCode getNextRemoteModule(const _GUID& moduleClassID, const unsigned short* after, unsigned short** server);
  // Whether `address` names this machine (oneIsLocalAddress); 0.
  tResultCode isAddressLocal(const unsigned short* address, int* local);
  // A proxy of the manager at `address` (tried again without its port),
  // logged in as this manager's user and bound to this manager. The
  // connection manager's result; 0x80000008 without one.
  tResultCode connectToRemoteASM(const CXString& address, IRemoteASM** proxy);

  // Remote module access. A server process serves an address naming this
  // machine itself; everything else goes to the manager of `server`
  // (0x80000008 when none can be had, error 86 on the thread). After a
  // successful remote call the server's time to live is renewed.
  tResultCode sendMessage(unsigned short* server, const _GUID& moduleClassID, IDataStream* request,
                          IDataStream** reply);
  // The module's IRemoteHandler answers into a new memory stream.
  tResultCode sendMessageToLocal(unsigned short* server, const _GUID& moduleClassID, IDataStream* request,
                                 IDataStream** reply);
  tResultCode openDataStream(unsigned short* server, const _GUID& moduleClassID, IDataStream* request, int write,
                             IDataStream** stream);
  tResultCode openDataStreamLocal(unsigned short* server, const _GUID& moduleClassID, IDataStream* request,
                                  int write, IDataStream** stream);
  // *accessible starts at 0; no error is left when the server lacks it.
  tResultCode isRemoteModuleAccessible(unsigned short* server, const _GUID& moduleClassID, int* accessible);
  // From the first listed server that answers: 0, or 0x80000008.
  tResultCode getRemoteAssetAccess(IPack* description, IAssetAccess** access);
  tResultCode getRemotePreview(IPack* assetReference, const _GUID& previewID, IUnknown** preview);
  // `catalog` null or empty asks for a server permission. Any failure is
  // 0x80000008 and leaves no error.
  tResultCode hasUserPermission(unsigned short* server, unsigned short* catalog, unsigned short* user,
                                const char* permission, int* has);
  // The module's server action on `server`, which must have the module.
  tResultCode doServerAssetAction(unsigned short* server, IAssetAccess* asset, const _GUID& moduleClassID,
                                  IPack* parameters, IAssetAccess** result);
  // The same on the listed servers that have the module, in list order,
  // until one succeeds; 0x80000008 when none did.
  tResultCode doServerAssetAction(IAssetAccess* asset, const _GUID& moduleClassID, IPack* parameters,
                                  IAssetAccess** result);
  // The user's choice of a server for the module, on the main thread: no
  // choice is offered, so error 1 and 0x80000007.
  tResultCode selectRemoteModule(const _GUID& moduleClassID, unsigned short** address, unsigned short** second,
                                 unsigned short** third);

  // The whole of `stream`, read from its start; 0x80000008 without memory.
  static tResultCode readWholeStream(IDataStream* stream, std::vector<unsigned char>* bytes);
  // A 'Byte' pack of the whole of `stream`; 0x80000008 without memory.
  static tResultCode streamToNewPack(IDataStream* stream, IPack** pack);
  // A new memory stream holding the bytes of `pack`'s item `key`, left
  // positioned after them.
  static tResultCode packItemToNewStream(IPack* pack, unsigned key, IDataStream** stream);
  // {'MgID': code, 'MgPk': pack}, as the manager's message sink reads it.
  static int buildASMMessagePack(unsigned code, IPack* pack, IPack** message);

  // The message sink that other hosts' managers call
  // (AssetStoreMgrMessageSink.cpp): 0 or 0x80000008 with the error
  // recorded; an unknown code is error 6, the peer's going nothing.
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                            IUnknown** newObject);
  // {'MgID': code, 'MgPk': request} dispatched as that message.
  tResultCode handleWrappedMessage(IUserInfo* user, IPack* wrapper, ITarget* caller, IPack** reply,
                                   IUnknown** newObject);
  // {'Acce'}: whether 'ASID' is the filter manager or a loaded store.
  tResultCode handleRemoteModuleExists(IPack* request, IPack** reply);
  // The answer of the IRemoteHandler of 'ASID', in {'Repl'}; it is given
  // the caller's address.
  tResultCode handleRemoteMessage(IUserInfo* user, IPack* request, IPack** reply);
  tResultCode handleRemoteOpenDataStream(IUserInfo* user, IPack* request, ITarget* caller, IPack** reply,
                                         IUnknown** newObject);
  // The asset of the reference-list pack 'Mess', served as an asset-access
  // server.
  tResultCode handleRemoteGetAssetAccess(IUserInfo* user, IPack* request, ITarget* caller, IPack** reply,
                                         IUnknown** newObject);
  // The processor 'ASID' run on the caller's asset 'AInf' into the
  // temporary folder; its result served as an asset-access server that
  // deletes it at its end when the processor says so.
  tResultCode handleRemoteDoServerAssetAction(IPack* request, ITarget* caller, IPack** reply, IUnknown** newObject);
  // {'HPrm'}: the permission of this server process's user 'UNam'.
  tResultCode handleRemoteHasUserPermission(IPack* request, IPack** reply);
  // The configured server list pack; an empty pack without one.
  tResultCode getServerList(IPack** list);
  // The preview of kind 'PvID' of the asset of the reference 'ARef',
  // rendered by a worker and published as a pixmap server. Only an asset
  // that the server would serve the caller through 'gAss' is rendered.
  int handleGetPreview(IPack* request, ITarget* caller, IPack** reply, IMessageSink** newObject);
  // The access to the asset of the reference-list pack `reference`, as the
  // server serves it to remote callers (inside the restricted asset
  // folders of a server).
  tResultCode servedAccessOf(IPack* reference, IAssetAccess** access);

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreMgr, IAssetStoreMgr)
  tResultCode initialize(IFilterMgr* filterMgr, IOptions* options, IConnectionManager* connections,
                         IUserInfo* user) override;
  tResultCode countModules(unsigned int* count) override;
  tResultCode getIndModuleClassID(unsigned int index, _GUID* classID) override;
  tResultCode getModule(const _GUID& classID, IPlugInModule** module) override;
  tResultCode getActiveModule(const _GUID& classID, tASMModuleType type, IPlugInModule** module) override;
  tResultCode close() override;
  tResultCode isModuleActive(const _GUID& classID, tASMModuleType type, int* active) override;
  tResultCode setModuleActive(const _GUID& classID, tASMModuleType type, int active) override;
  tResultCode moduleSupportsVersioning(const _GUID& classID, int* first, int* second) override;
  tResultCode getUserInfo(IUserInfo** user) override;
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                            unsigned short** macType, unsigned short** macCreator,
                                            unsigned short** extension, unsigned int* created, unsigned int* modified,
                                            IAssetAccess** access) override;
  tResultCode createTempContainerAssetAccess(unsigned short** name, unsigned int* created, unsigned int* modified,
                                             IAssetAccess** access) override;
  tResultCode convertAsset(IAssetAccess* access, int mode, IAssetAccess** converted) override;
  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) override;
  tResultCode createTempAssetAccessCopy(IAssetAccess* source, const _GUID& kind, IAssetAccess** copy) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, int* storeArgument,
                             IAssetAccess** access) override;
  ASM_DECLARE_SHARED_PART_OPERATIONS
  tResultCode hasAssetParser(IAssetAccess* container, int* has) override;
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** parser) override;
  tResultCode readCategoryInformationFromMetadata(void* context, unsigned int length, int mode,
                                                  ICategoryInformation* category) override;
  tResultCode writeCategoryInformationToMetadata(void* context, unsigned int length, int mode,
                                                 ICategoryInformation* category) override;
  tResultCode removeRecordReference(void* context, unsigned int length, int mode, IAssetInformation* info,
                                    IAssetAccess* access) override;
  tResultCode removeCategoryReference(void* context, unsigned int length, int mode,
                                      ICategoryInformation* category) override;
  tResultCode doIdle() override;
  tResultCode setPreferredServer(const CXString& address, const CXString& alternate) override;
  tResultCode getRemoteAssetStoreListPack(IPack** list) override;
  tResultCode setRemoteAssetStoreListPack(IPack* list) override;
  tResultCode createAsset(IAsset** asset) override;
  ORVAN_END_INTERFACE_PART(IAssetStoreMgr)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreMgrSDK, IAssetStoreMgrSDK)
  tResultCode initialize(IFilterMgr* filterMgr, IOptions* options, IConnectionManager* connections) override;
  tResultCode countModules(unsigned int* count) override;
  tResultCode getIndModuleClassID(unsigned int index, _GUID* classID) override;
  tResultCode getModule(_GUID classID, IPlugInModule** module) override;
  tResultCode close() override;
  tResultCode isModuleActive(_GUID classID, int* active) override;
  tResultCode setModuleActive(_GUID classID, int active) override;
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                            unsigned short** macType, unsigned short** macCreator,
                                            unsigned short** extension, unsigned int* created, unsigned int* modified,
                                            IAssetAccess** access) override;
  tResultCode convertAsset(IAssetAccess* access, int mode, IAssetAccess** converted) override;
  tResultCode createTempAssetAccessCopy(IAssetAccess* source, _GUID kind, IAssetAccess** copy) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) override;
  ASM_DECLARE_SHARED_PART_OPERATIONS
  tResultCode doIdle() override;
  tResultCode createAsset(IAsset** asset) override;
  // The path is the NUL-terminated multibyte text at the start of `path`.
  tResultCode createNativeFileAssetAccess(tFileSpec* path, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetStoreMgrSDK)

  ORVAN_BEGIN_INTERFACE_PART(IModulesReload, IModulesReload)
  tResultCode reloadModules() override;
  ORVAN_END_INTERFACE_PART(IModulesReload)

  ORVAN_BEGIN_INTERFACE_PART(IFilterMgr, IFilterMgr)
  tResultCode initialize(IAssetStoreMgr* assetStoreMgr, IOptions* options) override;
  tResultCode countModules(unsigned int* count) override;
  tResultCode getIndModuleClassID(unsigned int index, _GUID* classID) override;
  tResultCode getModule(_GUID classID, IPlugInModule** module) override;
  tResultCode loadFormatList() override;
  tResultCode saveFormatList() override;
  tResultCode updateFormatList() override;
  tResultCode getFilterModuleByClassID(_GUID classID, IPlugInModule** module) override;
  tResultCode getFilterName(_GUID classID, unsigned int language, unsigned short** name) override;
  tResultCode countFormatEntries(unsigned int* count) override;
  tResultCode getIndFormatEntry(unsigned int index, IFormatEntry** entry) override;
  tResultCode moveFormatEntry(unsigned int from, unsigned int to) override;
  tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info) override;
  tResultCode getPreview(IAssetAccess* asset, _GUID type, unsigned int width, unsigned int height, void** preview,
                         IAssetAccess** source) override;
  tResultCode close() override;
  tResultCode newFormatEntry() override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) override;
  ORVAN_END_INTERFACE_PART(IFilterMgr)

  ORVAN_BEGIN_INTERFACE_PART(IFilterMgr2, IFilterMgr2)
  tResultCode initialize2(IAssetStoreMgr* assetStoreMgr, IOptions* options) override;
  ORVAN_END_INTERFACE_PART(IFilterMgr2)

  ORVAN_BEGIN_INTERFACE_PART(IFilterMgr3, IFilterMgr3)
  tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info) override;
  tResultCode getPreview(IAssetAccess* asset, _GUID type, unsigned int width, unsigned int height, void** preview,
                         IAssetAccess** source) override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) override;
  tResultCode removeFormatEntry(unsigned int index) override;
  ORVAN_END_INTERFACE_PART(IFilterMgr3)

  ORVAN_BEGIN_INTERFACE_PART(IFilterMgr4, IFilterMgr4)
  tResultCode readAssetInformation(IAssetAccess* asset, IAssetAccess* alternate, IAssetInformation* info) override;
  ORVAN_END_INTERFACE_PART(IFilterMgr4)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule, IRemoteModule)
  tResultCode selectRemoteModule(_GUID moduleClassID, unsigned short** address, unsigned short** second,
                                 unsigned short** third) override;
  tResultCode sendMessage(unsigned short* server, _GUID moduleClassID, IDataStream* request,
                          IDataStream** reply) override;
  tResultCode isRemoteModuleAccessible(unsigned short* server, _GUID moduleClassID, int* accessible) override;
  tResultCode getNextRemoteModule(_GUID moduleClassID, unsigned short* after, unsigned short** server) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule2, IRemoteModule2)
  tResultCode getAlternateRemoteModuleAddress(unsigned short* address, unsigned short** alternate) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule2)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule3, IRemoteModule3)
  tResultCode isAddressLocal(unsigned short* address, int* local) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule3)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule4, IRemoteModule4)
  tResultCode openDataStream(unsigned short* server, _GUID moduleClassID, IDataStream* request, int write,
                             IDataStream** stream) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule4)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule5, IRemoteModule5)
  tResultCode getRemoteAssetAccess(IPack* description, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule5)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule6, IRemoteModule6)
  tResultCode getRemotePreview(IPack* assetReference, _GUID previewID, IUnknown** preview) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule6)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule7, IRemoteModule7)
  tResultCode hasUserPermission(unsigned short* server, unsigned short* catalog, unsigned short* user,
                                const char* permission, int* has) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule7)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule8, IRemoteModule8)
  tResultCode doServerAssetAction(IAssetAccess* asset, const _GUID& moduleClassID, IPack* parameters,
                                  IAssetAccess** result) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule8)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 protected:
  void OnFinalRelease() override;

 private:
  // The selected list with one reference.
  int moduleList(bool filterList, CInterfacePtr<CModuleList>& list);
  // The asset-store list's descriptor of `classID`: error 86 with the
  // class ID's text when the list cannot be had or does not hold it.
  int assetStoreModuleDesc(const _GUID& classID, CModuleDesc* desc);
  // Drops both lists under the module lock.
  int releaseLists();
  // The interface `iid` of the handler that 'ASID' names: the manager's
  // own for the filter manager, else the active store's.
  tResultCode remoteHandler(IPack* request, const _GUID& iid, _GUID* classID, IUnknown** handler);

  CInterfacePtr<CAssetStoreList> m_assetStoreList;
  CInterfacePtr<IOptions> m_filterMgrOptions;
  CInterfacePtr<CFilterFormatList> m_filterFormatList;
  CInterfacePtr<IOptions> m_assetStoreMgrOptions;
  int m_fullInitialization = 0;
  CInterfacePtr<IConnectionManager> m_connections;
  CInterfacePtr<IUserInfo> m_userInfo;
  CRemoteAssetStores m_remoteAssetStores;
  CCthRecursiveLock m_moduleLock;
};

// Whether `user` has `permission` (in `catalog`, or on the server when it
// is empty), from the user context of this server process's
// authenticator. 0 in any other process and when a step fails.
int hasUserPermissionLocal(const CXString& catalog, const CXString& user, const char* permission, int* has);

#endif  // ASSET_STORE_MGR_ASSET_STORE_MGR_H
