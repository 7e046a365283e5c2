// The asset-store manager as the message sink that other hosts' managers
// call (AssetStoreMgr.h): module questions and messages, data streams,
// asset accesses and server asset actions, permissions and the server
// list. The handlers keep no state between calls; messages arrive on the
// transport's dispatch threads, several at once.

#include <vector>

#include "CPackUtils.h"
#include "CPrefs.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IAsset.h"
#include "IAssetProcessor.h"
#include "IDataStream.h"
#include "IPackSDK.h"
#include "IRemoteHandler.h"
#include "assetstoremgr/Asset.h"
#include "assetstoremgr/AssetAccessClient.h"
#include "assetstoremgr/AssetAccessServer.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/DataStreamServer.h"
#include "assetstoremgr/PixmapServerMessageSink.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"
#include "uStringUtils.h"

namespace {

constexpr u32 kModuleExistsCode = "Test"_4cc;
constexpr u32 kSendCode = "Send"_4cc;
constexpr u32 kOpenStreamCode = "OStr"_4cc;
constexpr u32 kGetAssetAccessCode = "gAss"_4cc;
constexpr u32 kServerAssetActionCode = "DSAA"_4cc;
constexpr u32 kPermissionCode = "CPrm"_4cc;
constexpr u32 kServerListCode = "gSLs"_4cc;
constexpr u32 kFilterMgrCode = "FMgr"_4cc;
constexpr u32 kPreviewCode = "gPrv"_4cc;
// A preview request: the preview kind and the asset reference pack.
constexpr u32 kPreviewKindKey = "PvID"_4cc;
constexpr u32 kPreviewReferenceKey = "ARef"_4cc;

constexpr u32 kModuleKey = "ASID"_4cc;
constexpr u32 kMessageKey = "Mess"_4cc;
constexpr u32 kReplyKey = "Repl"_4cc;
constexpr u32 kWriteKey = "Writ"_4cc;
constexpr u32 kMessageIDKey = "MgID"_4cc;
constexpr u32 kMessagePackKey = "MgPk"_4cc;
constexpr u32 kAccessibleKey = "Acce"_4cc;
constexpr u32 kUserKey = "UNam"_4cc;
constexpr u32 kPermissionKey = "Perm"_4cc;
constexpr u32 kCatalogKey = "CNam"_4cc;
constexpr u32 kHasPermissionKey = "HPrm"_4cc;
constexpr u32 kAssetInformationKey = "AInf"_4cc;
constexpr u32 kActionParametersKey = "SAPa"_4cc;
constexpr unsigned kBytePackHeaderSize = 4;

// Whether a request (may be null) has `key`.
int hasItem(IPack* pack, u32 key) { return pack && packHasKey(pack, key); }

// A new memory stream of the bytes that the 'Byte' pack under `key`
// carries after its header, positioned at their start; error 6 when the
// request has no such pack.
int messageBytesToNewStream(IPack* request, u32 key, IDataStream** stream) {
  CInterfacePtr<IPack> bytes;
  CInterfacePtr<IDataStream> made;
  const unsigned char* data = nullptr;
  unsigned size = 0;
  if (!request || !hasItem(request, key) || !succeeded(request->getPack(key, &bytes)) ||
      !succeeded(bytes->getSize(&size)) || size < kBytePackHeaderSize)
    return uerNoError(kgdbErrInvalidArgument);
  if (!succeeded(bytes->getPtr(&data))) return 0;
  const unsigned count = size - kBytePackHeaderSize;
  const int copied = succeeded(createMemoryStreamInstance(&made)) && succeeded(made->setSize(count)) &&
                     (!count || succeeded(made->write(data + kBytePackHeaderSize, count))) &&
                     succeeded(made->setPos(0));
  bytes->releasePtr();
  if (!copied) return 0;
  *stream = made.detach();
  return 1;
}

// The caller's address as a new text; empty without a user.
int callerAddress(IUserInfo* user, unsigned short** address) {
  CXString text;
  if (user) user->getAddressString(&text);
  return text.getNewUString(address);
}

int requiredGUID(IPack* request, u32 key, _GUID* value) {
  return request && hasItem(request, key) && succeeded(request->getGUID(key, value));
}

int requiredString(IPack* request, u32 key, CXString* value) {
  return request && hasItem(request, key) && succeeded(request->getString(key, value));
}

}  // namespace

tResultCode CAssetStoreFilterMgr::handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller,
                                                IPack** reply, IUnknown** newObject) {
  switch (code) {
    case kModuleExistsCode:
      return handleRemoteModuleExists(request, reply);
    case kSendCode: {
      _GUID classID = NULL_GUID;
      CInterfacePtr<IPack> wrapped;
      const bool managerLevel = hasItem(request, kModuleKey) && succeeded(request->getGUID(kModuleKey, &classID)) &&
                                classID == CLSID_CAssetStoreMgr;
      if (!managerLevel) return handleRemoteMessage(user, request, reply);
      if (!hasItem(request, kMessageKey) || !succeeded(request->getPack(kMessageKey, &wrapped)))
        return comResultOf(uerNoError(kgdbErrInvalidArgument));
      return handleWrappedMessage(user, wrapped, caller, reply, newObject);
    }
    case kOpenStreamCode:
      return handleRemoteOpenDataStream(user, request, caller, reply, newObject);
    case kGetAssetAccessCode:
      return handleRemoteGetAssetAccess(user, request, caller, reply, newObject);
    case kServerAssetActionCode:
      return handleRemoteDoServerAssetAction(request, caller, reply, newObject);
    case kPermissionCode:
      return handleRemoteHasUserPermission(request, reply);
    case kServerListCode:
      return getServerList(reply);
    case kFilterMgrCode:
      return succeeded(handleWrappedMessage(user, request, caller, reply, newObject)) ? kcomSuccess : kcomFailure;
    case kPreviewCode: {
      CInterfacePtr<IMessageSink> preview;
      const int made = handleGetPreview(request, caller, reply, &preview);
      if (made) *newObject = preview.detach();
      return comResultOf(made);
    }
    case kmsgPeerGone:
      return kcomSuccess;
    default:
      return comResultOf(uerNoError(kgdbErrInvalidArgument));
  }
}

tResultCode CAssetStoreFilterMgr::handleWrappedMessage(IUserInfo* user, IPack* wrapper, ITarget* caller, IPack** reply,
                                                       IUnknown** newObject) {
  int code = 0;
  CInterfacePtr<IPack> request;
  if (!wrapper || !hasItem(wrapper, kMessageIDKey) || !succeeded(wrapper->getLong(kMessageIDKey, &code)))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  if (hasItem(wrapper, kMessagePackKey) && !succeeded(wrapper->getPack(kMessagePackKey, &request)))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  return handleMessage(user, unsigned(code), request, caller, reply, newObject);
}

tResultCode CAssetStoreFilterMgr::handleRemoteModuleExists(IPack* request, IPack** reply) {
  _GUID classID = NULL_GUID;
  if (!requiredGUID(request, kModuleKey, &classID)) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  int exists = classID == CLSID_CFilterMgr;
  if (!exists) {
    CInterfacePtr<CModuleList> list;
    CModuleDesc desc;
    CuerSilentScope anUnlistedModuleIsAnAnswer;
    exists = moduleList(false, list) && list->getModuleDesc(classID, &desc);
  }
  CInterfacePtr<IPack> made;
  if (!succeeded(createRecPackInstance(&made)) || !succeeded(made->putBool(kAccessibleKey, exists))) return kcomFailure;
  *reply = made.detach();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::remoteHandler(IPack* request, const _GUID& iid, _GUID* classID, IUnknown** handler) {
  if (!requiredGUID(request, kModuleKey, classID)) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  if (*classID == CLSID_CFilterMgr) return queryInterface(iid, reinterpret_cast<void**>(handler));
  CInterfacePtr<IPlugInModule> module;
  const tResultCode found = findActiveAssetStoreModule(*classID, &module);
  return comFailed(found) ? found : module->QueryInterface(iid, reinterpret_cast<void**>(handler));
}

tResultCode CAssetStoreFilterMgr::handleRemoteMessage(IUserInfo* user, IPack* request, IPack** reply) {
  _GUID classID = NULL_GUID;
  CInterfacePtr<IRemoteHandler> handler;
  tResultCode result = remoteHandler(request, IID_IRemoteHandler, &classID, reinterpret_cast<IUnknown**>(&handler));
  if (comFailed(result)) return result;
  CInterfacePtr<IDataStream> message, answer;
  unsigned short* address = nullptr;
  if (!succeeded(createMemoryStreamInstance(&answer)) || !messageBytesToNewStream(request, kMessageKey, &message) ||
      !callerAddress(user, &address))
    return kcomFailure;
  result = handler->handleMessage(classID, address, message, answer);
  uStringDispose(address);
  std::vector<unsigned char> bytes;
  CInterfacePtr<IPack> made;
  if (comFailed(result)) return result;
  if (!succeeded(readWholeStream(answer, &bytes)) || !succeeded(createRecPackInstance(&made)) ||
      !succeeded(made->putByteArray(kReplyKey, bytes.data(), unsigned(bytes.size()))))
    return kcomFailure;
  *reply = made.detach();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::handleRemoteOpenDataStream(IUserInfo* user, IPack* request, ITarget* caller,
                                                             IPack** reply, IUnknown** newObject) {
  _GUID classID = NULL_GUID;
  CInterfacePtr<IRemoteHandler2> handler;
  tResultCode result = remoteHandler(request, IID_IRemoteHandler2, &classID, reinterpret_cast<IUnknown**>(&handler));
  if (comFailed(result)) return result;
  int write = 0;
  CInterfacePtr<IDataStream> message, stream;
  unsigned short* address = nullptr;
  if (!hasItem(request, kWriteKey) || !succeeded(request->getBool(kWriteKey, &write)))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  if (!messageBytesToNewStream(request, kMessageKey, &message) || !callerAddress(user, &address))
    return kcomFailure;
  result = handler->handleOpenDataStream(classID, address, message, write, &stream);
  uStringDispose(address);
  if (comFailed(result)) return result;
  return CDataStreamServer::newObject(stream, caller, reply, newObject) ? kcomSuccess : kcomFailure;
}

tResultCode CAssetStoreFilterMgr::handleRemoteGetAssetAccess(IUserInfo*, IPack* request, ITarget*, IPack** reply,
                                                             IUnknown** newObject) {
  CInterfacePtr<IPack> description;
  CInterfacePtr<IAssetAccess> access;
  if (!request || !hasItem(request, kMessageKey) || !succeeded(request->getPack(kMessageKey, &description)))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  const tResultCode result = servedAccessOf(description, &access);
  if (comFailed(result)) return result;
  return CAssetAccessServer::createInstance(access, &m_xIFilterMgr, reply, newObject) ? kcomSuccess : kcomFailure;
}

tResultCode CAssetStoreFilterMgr::servedAccessOf(IPack* reference, IAssetAccess** access) {
  *access = nullptr;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAsset> asset;
  if (!succeeded(createMemoryStreamInstance(&stream)) || !CPackUtils::writePackToDataStream(reference, stream))
    return kcomFailure;
  tResultCode result = CAssetObj::createInstance(&m_xIAssetStoreMgr, m_assetStoreMgrOptions, &asset);
  if (!comFailed(result)) result = asset->loadFromStream(stream);
  if (!comFailed(result)) result = asset->getAccess(0, access);
  return result;
}

tResultCode CAssetStoreFilterMgr::handleRemoteDoServerAssetAction(IPack* request, ITarget* caller, IPack** reply,
                                                                  IUnknown** newObject) {
  *reply = nullptr;
  *newObject = nullptr;
  _GUID classID = NULL_GUID;
  CInterfacePtr<IPack> parameters, information;
  CInterfacePtr<IAssetAccess> source, destination, result;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetProcessor> processor;
  CInterfacePtr<IPackSDK> parameterPack;
  if ((request && hasItem(request, kActionParametersKey) &&
       !succeeded(request->getPack(kActionParametersKey, &parameters))) ||
      !requiredGUID(request, kModuleKey, &classID) || !hasItem(request, kAssetInformationKey) ||
      !succeeded(request->getPack(kAssetInformationKey, &information)))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  if (!CAssetAccessClient::newObject(m_assetStoreMgrOptions, information, caller, &source)) return kcomFailure;
  {
    CuerSilentScope aFilterModuleMayServe;
    if (comFailed(getModule(false, classID, &module))) module = nullptr;
  }
  if (!module && comFailed(getModule(true, classID, &module))) return kcomFailure;
  // A module that processes no assets, or parameters of no pack object,
  // are the request's fault.
  if (!interfaceOf(module, IID_IAssetProcessor, &processor) ||
      (parameters && !interfaceOf(parameters, IID_IPackSDK, &parameterPack)))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  CXString temporary;
  if (!ospGetTempDir(0, &temporary)) return kcomFailure;
  osFileSpec folder(temporary);
  int flag = 0;
  if (comFailed(createNativeFileAssetAccess(&folder, &destination)) ||
      comFailed(processor->processAsset(source, nullptr, parameterPack, 0, destination, 0, &flag, &result)) || !result)
    return kcomFailure;
  return CAssetAccessServer::createInstance(result, flag, &m_xIFilterMgr, reply, newObject) ? kcomSuccess : kcomFailure;
}

tResultCode CAssetStoreFilterMgr::handleRemoteHasUserPermission(IPack* request, IPack** reply) {
  CXString user, permission, catalog;
  int has = 0;
  CInterfacePtr<IPack> made;
  if (!requiredString(request, kUserKey, &user) || !requiredString(request, kPermissionKey, &permission) ||
      (hasItem(request, kCatalogKey) && !succeeded(request->getString(kCatalogKey, &catalog))))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  if (!hasUserPermissionLocal(catalog, user, permission.getUTF8String().c_str(), &has) ||
      !succeeded(createRecPackInstance(&made)) || !succeeded(made->putBool(kHasPermissionKey, has)))
    return kcomFailure;
  *reply = made.detach();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::getServerList(IPack** list) {
  CPrefs prefs;
  const u32 size = prefs.getPrefBinarySize(kprefServersKey);
  CInterfacePtr<IPack> made;
  unsigned char* data = nullptr;
  if (!succeeded(createPackInstance(&made))) return kcomFailure;
  if (size) {
    if (!succeeded(made->allocPtr(size, &data))) return kcomFailure;
    const u32 read = prefs.getPrefBinary(kprefServersKey, data, size);
    made->releasePtr();
    if (read != size) return kcomFailure;
  }
  *list = made.detach();
  return kcomSuccess;
}

int CAssetStoreFilterMgr::handleGetPreview(IPack* request, ITarget* caller, IPack** reply, IMessageSink** newObject) {
  *reply = nullptr;
  *newObject = nullptr;
  _GUID kind = NULL_GUID;
  CInterfacePtr<IPack> reference;
  CXString referenceText;
  bool readable = false;
  {
    CuerSilentScope silent;
    readable = request && succeeded(request->getGUID(kPreviewKindKey, &kind)) &&
               succeeded(request->getPack(kPreviewReferenceKey, &reference)) && reference &&
               succeeded(reference->getAsXMLString(&referenceText));
  }
  if (!readable) return uerNoError(kgdbErrInvalidArgument);
  // The worker would open whatever the client names: the server renders
  // only what it would serve the client as an asset.
  CInterfacePtr<IAssetAccess> served;
  return !comFailed(servedAccessOf(reference, &served)) &&
         CPixmapServerMessageSink::newObject(referenceText, kind, caller, reply, newObject);
}

tResultCode CAssetStoreFilterMgr::XIMessageSink::handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data,
                                                               ITarget* callbackTarget, IPack** replyData,
                                                               IUnknown** replyObject) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IMessageSink);
  // A caller that takes no reply or no object still gets the handlers'
  // places to put them.
  CInterfacePtr<IPack> unwantedReply;
  CInterfacePtr<IUnknown> unwantedObject;
  return pThis->handleMessage(caller, messageCode, data, callbackTarget, replyData ? replyData : &unwantedReply,
                              replyObject ? replyObject : &unwantedObject);
}

tResultCode CAssetStoreFilterMgr::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}
