// The nested interface parts of the proxy of another host's asset-store
// manager (AssetStoreMgrClient.h): the forwarders to its requests and the
// fixed answers of the operations that have no message.

#include "assetstoremgr/AssetStoreMgrClient.h"

#include "CXString.h"
#include "common/ComponentCalls.h"

ORVAN_BEGIN_INTERFACE_MAP(CAssetStoreMgrClient, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IAssetStoreMgr, IAssetStoreMgr)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IRemoteASM, IRemoteASM)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IRemoteASM2, IRemoteASM2)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IRemoteASM3, IRemoteASM3)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IRemoteASM4, IRemoteASM4)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IRemoteASM5, IRemoteASM5)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IRemoteModule, IRemoteModule)
ORVAN_INTERFACE_PART(CAssetStoreMgrClient, IID_IRemoteFilterMgr, IRemoteFilterMgr)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IAssetStoreMgr, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IMessageClient, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IRemoteASM, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IRemoteASM2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IRemoteASM3, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IRemoteASM4, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IRemoteASM5, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IRemoteModule, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreMgrClient, IRemoteFilterMgr, queryInterface)

// An operation of part `Part` that forwards to the proxy's request of the
// same name, whose success flag becomes 0 or 0x80000008.
#define ASC_FORWARD(Part, name, parameters, arguments) GDB_FORWARD_PART(CAssetStoreMgrClient, Part, name, parameters, arguments)
// An operation of part `Part` with a fixed answer and no message.
#define ASC_ANSWER(Part, name, parameters, answer) \
  tResultCode CAssetStoreMgrClient::X##Part::name parameters { return answer; }

// ---- IAssetStoreMgr

tResultCode CAssetStoreMgrClient::XIAssetStoreMgr::initialize(IFilterMgr* filterMgr, IOptions* options,
                                                              IConnectionManager*, IUserInfo*) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreMgrClient, IAssetStoreMgr);
  return pThis->initialize(filterMgr, options);
}
ASC_FORWARD(IAssetStoreMgr, countModules, (unsigned int* count), (count))
ASC_FORWARD(IAssetStoreMgr, getIndModuleClassID, (unsigned int index, _GUID* classID), (index, classID))
ASC_FORWARD(IAssetStoreMgr, getModule, (const _GUID& classID, IPlugInModule** module), (classID, module))
ASC_FORWARD(IAssetStoreMgr, isModuleActive, (const _GUID& classID, tASMModuleType type, int* active),
            (classID, type, active))
ASC_FORWARD(IAssetStoreMgr, setModuleActive, (const _GUID& classID, tASMModuleType type, int active),
            (classID, type, active))
tResultCode CAssetStoreMgrClient::XIAssetStoreMgr::close() {
  ORVAN_METHOD_PROLOGUE(CAssetStoreMgrClient, IAssetStoreMgr);
  return pThis->close();
}
tResultCode CAssetStoreMgrClient::XIAssetStoreMgr::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}
// Every store of the other host is taken to keep versions of its own.
tResultCode CAssetStoreMgrClient::XIAssetStoreMgr::moduleSupportsVersioning(const _GUID&, int* first, int* second) {
  if (first) *first = 1;
  if (second) *second = 1;
  return kcomSuccess;
}
ASC_ANSWER(IAssetStoreMgr, doIdle, (), kcomSuccess)

ASC_ANSWER(IAssetStoreMgr, getActiveModule, (const _GUID&, tASMModuleType, IPlugInModule**), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, browseForAsset, (unsigned int, unsigned short*, IAssetAccess**), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, browseForMultipleAssets, (unsigned int, unsigned short*, IAssetAccessCollection**),
           kcomFailure)
ASC_ANSWER(IAssetStoreMgr, createNativeFileAssetAccess, (osFileSpec*, IAssetAccess**), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, createAsset, (IAsset**), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, readAssetInformation, (IAssetAccess*, IAssetInformation*), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, createTempAssetAccessCopy, (IAssetAccess*, const _GUID&, IAssetAccess**), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, createTempAssetAccessFromData,
           (unsigned short**, IDataStream*, IDataStream*, unsigned short**, unsigned short**, unsigned short**,
            unsigned int*, unsigned int*, IAssetAccess**),
           kcomFailure)
ASC_ANSWER(IAssetStoreMgr, convertToAssetAccessCollection, (IUnknown*, IAssetAccessCollection**), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, readAssetInformationFromMetadata,
           (IAssetAccess*, void*, unsigned int, int, IAssetInformation*), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, readCategoryInformationFromMetadata, (void*, unsigned int, int, ICategoryInformation*),
           kcomFailure)
ASC_ANSWER(IAssetStoreMgr, writeAssetInformationToMetadata,
           (void*, unsigned int, int, IAssetInformation*, IAssetAccess*), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, writeCategoryInformationToMetadata, (void*, unsigned int, int, ICategoryInformation*),
           kcomFailure)
ASC_ANSWER(IAssetStoreMgr, removeRecordReference, (void*, unsigned int, int, IAssetInformation*, IAssetAccess*),
           kcomFailure)
ASC_ANSWER(IAssetStoreMgr, removeCategoryReference, (void*, unsigned int, int, ICategoryInformation*), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, writeAssetInformation, (IAssetInformation*, IAssetAccess*), kcomFailure)
ASC_ANSWER(IAssetStoreMgr, convertAsset, (IAssetAccess*, int, IAssetAccess**), kcomFailure)

ASC_ANSWER(IAssetStoreMgr, hasAssetParser, (IAssetAccess*, int*), kcomNotImplemented)
ASC_ANSWER(IAssetStoreMgr, openAssetParser, (IAssetAccess*, IAssetParser**), kcomNotImplemented)
ASC_ANSWER(IAssetStoreMgr, setPreferredServer, (const CXString&, const CXString&), kcomNotImplemented)
ASC_ANSWER(IAssetStoreMgr, getRemoteAssetStoreListPack, (IPack**), kcomNotImplemented)
ASC_ANSWER(IAssetStoreMgr, setRemoteAssetStoreListPack, (IPack*), kcomNotImplemented)
ASC_ANSWER(IAssetStoreMgr, getUserInfo, (IUserInfo**), kcomNotImplemented)
ASC_ANSWER(IAssetStoreMgr, browseForAsset, (unsigned int, unsigned short*, int*, IAssetAccess**), kcomNotImplemented)
ASC_ANSWER(IAssetStoreMgr, createTempContainerAssetAccess,
           (unsigned short**, unsigned int*, unsigned int*, IAssetAccess**), kcomNotImplemented)

// ---- IMessageClient and IRemoteASM to IRemoteASM5

tResultCode CAssetStoreMgrClient::XIMessageClient::init(ITarget* target) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreMgrClient, IMessageClient);
  return pThis->init(target);
}
tResultCode CAssetStoreMgrClient::XIRemoteASM::hasClosed(int* closed) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreMgrClient, IRemoteASM);
  return pThis->hasClosed(closed);
}
ASC_FORWARD(IRemoteASM, checkRemoteModule, (_GUID moduleClassID, int* exists), (moduleClassID, exists))
ASC_FORWARD(IRemoteASM, sendMessage, (_GUID moduleClassID, IPack* message, IPack** reply),
            (moduleClassID, message, reply))
// The server argument names this proxy's host and is not sent.
tResultCode CAssetStoreMgrClient::XIRemoteASM2::openDataStream(unsigned short*, _GUID moduleClassID, IPack* request,
                                                               int write, IDataStream** stream) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreMgrClient, IRemoteASM2);
  return comResultOf(pThis->openDataStream(moduleClassID, request, write, stream));
}
ASC_FORWARD(IRemoteASM3, getRemoteAssetAccess, (IPack * asset, IAssetAccess** access), (asset, access))
ASC_FORWARD(IRemoteASM4, sendMessageToRemoteASM, (unsigned int code, IPack* pack, IPack** reply),
            (code, pack, reply))
ASC_FORWARD(IRemoteASM5, doServerAssetAction,
            (IAssetAccess * asset, const _GUID& moduleClassID, IPack* parameters, IPack** reply, ITarget** target),
            (asset, moduleClassID, parameters, reply, target))

// ---- IRemoteModule and IRemoteFilterMgr

ASC_ANSWER(IRemoteModule, selectRemoteModule, (_GUID, unsigned short**, unsigned short**, unsigned short**),
           kcomFailure)
ASC_ANSWER(IRemoteModule, sendMessage, (unsigned short*, _GUID, IDataStream*, IDataStream**), kcomFailure)
ASC_ANSWER(IRemoteModule, isRemoteModuleAccessible, (unsigned short*, _GUID, int*), kcomFailure)
ASC_ANSWER(IRemoteModule, getNextRemoteModule, (_GUID, unsigned short*, unsigned short**), kcomFailure)
ASC_FORWARD(IRemoteFilterMgr, getRemotePreview, (IPack * assetReference, _GUID previewID, IUnknown** preview),
            (assetReference, previewID, preview))
