// The asset-store manager's side of the managers of other hosts: the
// forwarders to its remote asset stores, connecting a proxy, and the
// plug-ins' remote module access, served in this process when it is the
// server the address names, else through the proxy of that host's manager
// (AssetStoreMgr.h).

#include <memory>
#include <new>

#include "CCthThread.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IRemoteHandler.h"
#include "IUserContext.h"
#include "assetstoremgr/AssetAccessClient.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/LocalAddresses.h"
#include "assetstoremgr/SelectRemoteAddressDlg.h"
#include "assetstoremgr/SelectRemoteModuleTA.h"
#include "authentication/Authenticator.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "serverroot/DBManagerServer.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// Turns a plug-in's call into either a direct call on a module of this process or a call on an
// IRemoteASM proxy. The remote path looks the server up in m_remoteAssetStores, packs the request,
// calls the entry's proxy, unpacks the answer and then resets the entry's time to live, in that
// order. connectToRemoteASM makes such a proxy, under a copy of the manager's user. The calls that
// name no server either offer each proxy of the list a callback or walk the list by address. The
// stream and pack helpers at the end convert between the two forms.
constexpr unsigned kConnectTimeoutMs = 10000;
constexpr u32 kBytePackType = "Byte"_4cc;
constexpr u32 kReplyKey = "Repl"_4cc;
// These two keys form the outer message that buildASMMessagePack makes: the code under the first,
// the request's own pack under the second. kPermissionCode is such a code.
constexpr u32 kMessageIDKey = "MgID"_4cc;
constexpr u32 kMessagePackKey = "MgPk"_4cc;
constexpr u32 kPermissionCode = "CPrm"_4cc;
// The user, permission and catalog keys belong to the inner pack of a permission request;
// kHasPermissionKey is read from its reply.
constexpr u32 kUserKey = "UNam"_4cc;
constexpr u32 kPermissionKey = "Perm"_4cc;
constexpr u32 kCatalogKey = "CNam"_4cc;
constexpr u32 kHasPermissionKey = "HPrm"_4cc;

// A null text becomes an empty one, so a null server is looked up as an empty address.
CXString textOf(const unsigned short* units) { return units ? CXString(units) : CXString(); }

// Only the server serves a request in its own process; a client that
// names itself still asks its server.
bool servesLocally(const unsigned short* server) { return updProductIsServer() && oneIsLocalAddress(textOf(server)); }

// True only with a usable pointer in `out`: a null object is refused before the call, and a
// success that hands out null counts as a failure.
template <class Interface>
bool queried(IUnknown* object, const _GUID& iid, CInterfacePtr<Interface>& out) {
  return object && !comFailed(object->QueryInterface(iid, reinterpret_cast<void**>(&out))) && out;
}

// The three texts as new UTF-16 texts, all or none.
bool newTexts(const CXString& address, const CXString& second, const CXString& third, unsigned short** addressOut,
              unsigned short** secondOut, unsigned short** thirdOut) {
  // Stops at the first text that cannot be made. If the second fails, the first is disposed below
  // and the third was never tried; all three outputs must therefore be null on entry, since the
  // loop disposes whatever is not.
  if (address.getNewUString(addressOut) && second.getNewUString(secondOut) && third.getNewUString(thirdOut)) return true;
  for (unsigned short** made : {addressOut, secondOut, thirdOut}) {
    if (*made) uStringDispose(*made);
    *made = nullptr;
  }
  return false;
}

}  // namespace

// The return value tells whether the question could be answered, 1 or 0; the permission itself is
// in `has`. The early exits do not write `has`, so the caller sets it beforehand, as
// hasUserPermission does.
int hasUserPermissionLocal(const CXString& catalog, const CXString& user, const char* permission, int* has) {
  CDBManagerServer* const root = updProductIsServer() ? CDBManagerServer::getInstance() : nullptr;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<IUserContext> context;
  // Only a server's users catalog knows its users.
  if (!root) return uerNoError(kgdbErrNoCatalogObject);
  if (!root->getAuthenticator(&authenticator) || !authenticator ||
      !authenticator->getIUserContext(user, &context) || !context) {
    return 0;
  }
  const CXString asked(permission ? permission : "");
  // An empty catalog name asks for the permission on the server as a whole, any other name for the
  // permission within that catalog.
  return !comFailed(catalog.isEmpty() ? context->hasServerPermission(asked, has)
                                      : context->hasPermission(asked, catalog, has));
}

tResultCode CAssetStoreFilterMgr::doIdle() {
  m_remoteAssetStores.doIdle(false);
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::setPreferredServer(const CXString& address, const CXString& alternate) {
  return comResultOf(m_remoteAssetStores.setPreferredServer(address, alternate));
}

tResultCode CAssetStoreFilterMgr::getRemoteAssetStoreListPack(IPack** list) {
  return comResultOf(m_remoteAssetStores.getRemoteAssetStoreListPack(list));
}

tResultCode CAssetStoreFilterMgr::setRemoteAssetStoreListPack(IPack* list) {
  return comResultOf(m_remoteAssetStores.setRemoteAssetStoreListPack(list));
}

tResultCode CAssetStoreFilterMgr::getAlternateRemoteModuleAddress(const CXString& address, CXString* alternate) {
  return comResultOf(m_remoteAssetStores.getAlternateRemoteModuleAddress(address, alternate));
}

tResultCode CAssetStoreFilterMgr::getNextRemoteModule(const _GUID& moduleClassID, const unsigned short* after,
                                                      unsigned short** server) {
  return comResultOf(m_remoteAssetStores.getNextRemoteModule(moduleClassID, after, server));
}

tResultCode CAssetStoreFilterMgr::isAddressLocal(const unsigned short* address, int* local) {
  *local = oneIsLocalAddress(textOf(address));
  return kcomSuccess;
}

// Makes a connected and initialized proxy for `address`. `proxy` is set by the last query, so a
// failure on the way leaves it null and the smart pointers release what was made.
tResultCode CAssetStoreFilterMgr::connectToRemoteASM(const CXString& address, IRemoteASM** proxy) {
  *proxy = nullptr;
  if (!m_connections) return kcomFailure;
  CInterfacePtr<IUserInfo> user;
  tResultCode result =
      comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user));
  if (comFailed(result)) return result;
  // The connection gets its own user object. Each text is copied only if it could be read, and
  // without m_userInfo the new object is passed on with none of them set here.
  if (m_userInfo) {
    CXString text;
    if (!comFailed(m_userInfo->getLoginName(&text))) user->setLoginName(text);
    if (!comFailed(m_userInfo->getGUID(&text))) user->setGUID(text);
    if (!comFailed(m_userInfo->getPassword(&text))) user->setPassword(text);
  }
  CInterfacePtr<IUnknown> object;
  result = m_connections->createConnection(CLSID_AssetStoreMgrClient, CLSID_CAssetStoreMgr, address, user, 0,
                                           kConnectTimeoutMs, &object);
  // A failed attempt is repeated without the part from the colon on: for "host:123" the colon is
  // at 4 and the second attempt goes to "host". Each attempt is given the timeout of 10000 ms, so
  // such an address can take about 20 seconds to fail.
  const int colon = address.indexOf(':');
  if (comFailed(result) && colon >= 0) {
    result = m_connections->createConnection(CLSID_AssetStoreMgrClient, CLSID_CAssetStoreMgr,
                                             address.substring(0, u32(colon)), user, 0, kConnectTimeoutMs, &object);
  }
  if (comFailed(result)) return result;
  CInterfacePtr<IAssetStoreMgr> bound;
  result = object->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&bound));
  // The client object is initialized with this manager's filter manager part, options, connections
  // and user before its IRemoteASM is handed out, so no caller gets a proxy that lacks them.
  if (!comFailed(result)) result = bound->initialize(&m_xIFilterMgr, m_assetStoreMgrOptions, m_connections, m_userInfo);
  if (comFailed(result)) return result;
  return object->QueryInterface(IID_IRemoteASM, reinterpret_cast<void**>(proxy));
}

// The remote path is stream to "Byte" pack, pack through the proxy, and the "Repl" item of the
// reply pack back to a new stream. Each step runs only if the one before succeeded.
tResultCode CAssetStoreFilterMgr::sendMessage(unsigned short* server, const _GUID& moduleClassID,
                                              IDataStream* request, IDataStream** reply) {
  *reply = nullptr;
  // In this process the streams go to the handler as they are, with no packing.
  if (servesLocally(server)) return sendMessageToLocal(server, moduleClassID, request, reply);
  tRemoteAssetStoreMgrDesc entry;
  CInterfacePtr<IPack> requestPack, replyPack;
  if (!m_remoteAssetStores.findRemoteASM(textOf(server), &entry)) return kcomFailure;
  tResultCode result = streamToNewPack(request, &requestPack);
  if (!comFailed(result)) result = entry.proxy->sendMessage(moduleClassID, requestPack, &replyPack);
  if (!comFailed(result)) result = replyPack ? packItemToNewStream(replyPack, kReplyKey, reply) : kcomFailure;
  // packItemToNewStream leaves the position behind the bytes it wrote, so the stream is rewound
  // for the caller to read from the start.
  if (!comFailed(result)) result = (*reply)->setPos(0);
  if (comFailed(result)) return result;
  // Reached only after a complete exchange; a failed one leaves the entry's time to live as it
  // was.
  m_remoteAssetStores.resetTimeToLive(&entry);
  return kcomSuccess;
}

// Finds the active module of the class, asks it for IRemoteHandler and lets it write its answer
// into a new memory stream. A module without that interface fails before the handler is called.
tResultCode CAssetStoreFilterMgr::sendMessageToLocal(unsigned short* server, const _GUID& moduleClassID,
                                                     IDataStream* request, IDataStream** reply) {
  *reply = nullptr;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IRemoteHandler> handler;
  CInterfacePtr<IDataStream> answer;
  tResultCode result = findActiveAssetStoreModule(moduleClassID, &module);
  if (!comFailed(result)) result = module->QueryInterface(IID_IRemoteHandler, reinterpret_cast<void**>(&handler));
  if (!comFailed(result)) result = createMemoryStreamInstance(&answer);
  if (!comFailed(result)) result = handler->handleMessage(moduleClassID, server, request, answer);
  // The answer is still owned here, so a handler that fails after writing part of it hands nothing
  // to the caller.
  if (comFailed(result)) return result;
  *reply = answer.detach();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::openDataStream(unsigned short* server, const _GUID& moduleClassID,
                                                 IDataStream* request, int write, IDataStream** stream) {
  *stream = nullptr;
  if (servesLocally(server)) return openDataStreamLocal(server, moduleClassID, request, write, stream);
  tRemoteAssetStoreMgrDesc entry;
  CInterfacePtr<IPack> requestPack;
  CInterfacePtr<IRemoteASM2> opener;
  if (!m_remoteAssetStores.findRemoteASM(textOf(server), &entry)) return kcomFailure;
  tResultCode result = streamToNewPack(request, &requestPack);
  // Streams need the later interface IRemoteASM2; a proxy without it fails here, before the
  // request is sent.
  if (!comFailed(result)) result = entry.proxy->QueryInterface(IID_IRemoteASM2, reinterpret_cast<void**>(&opener));
  if (!comFailed(result)) result = opener->openDataStream(server, moduleClassID, requestPack, write, stream);
  if (comFailed(result)) return result;
  m_remoteAssetStores.resetTimeToLive(&entry);
  return kcomSuccess;
}

// Unlike sendMessageToLocal, this makes no stream: the handler of IRemoteHandler2 supplies it
// through the caller's slot.
tResultCode CAssetStoreFilterMgr::openDataStreamLocal(unsigned short* server, const _GUID& moduleClassID,
                                                      IDataStream* request, int write, IDataStream** stream) {
  *stream = nullptr;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IRemoteHandler2> handler;
  tResultCode result = findActiveAssetStoreModule(moduleClassID, &module);
  if (!comFailed(result)) result = module->QueryInterface(IID_IRemoteHandler2, reinterpret_cast<void**>(&handler));
  if (comFailed(result)) return result;
  return handler->handleOpenDataStream(moduleClassID, server, request, write, stream);
}

// Success with 0 means that the server was found but lacks the module; a failure means that the
// question could not be put, for instance because no entry matches the address.
tResultCode CAssetStoreFilterMgr::isRemoteModuleAccessible(unsigned short* server, const _GUID& moduleClassID,
                                                           int* accessible) {
  *accessible = 0;
  tRemoteAssetStoreMgrDesc entry;
  if (!m_remoteAssetStores.findRemoteASM(textOf(server), &entry)) return kcomFailure;
  // A server that finds itself in the list answers from its own module list instead of calling
  // through the proxy.
  if (updProductIsServer() && entry.isLocalHost) {
    CInterfacePtr<CModuleList> list;
    CModuleDesc desc;
    if (!moduleList(false, list)) return kcomFailure;
    CuerSilentScope anUnlistedModuleIsAnAnswer;
    *accessible = list->getModuleDesc(moduleClassID, &desc) ? 1 : 0;
    return kcomSuccess;
  }
  CuerSilentScope aServerWithoutTheModuleIsNoError;
  return entry.proxy->checkRemoteModule(moduleClassID, accessible);
}

tResultCode CAssetStoreFilterMgr::getRemoteAssetAccess(IPack* description, IAssetAccess** access) {
  *access = nullptr;
  // The callback answers true only if the proxy has IRemoteASM3 and its call succeeds. A proxy
  // without the interface thus counts as one that gave no access, not as an error of the whole
  // search.
  return comResultOf(m_remoteAssetStores.askEachServer([&](IRemoteASM* proxy) {
    CInterfacePtr<IRemoteASM3> asker;
    return queried(proxy, IID_IRemoteASM3, asker) && !comFailed(asker->getRemoteAssetAccess(description, access));
  }));
}

tResultCode CAssetStoreFilterMgr::getRemotePreview(IPack* assetReference, const _GUID& previewID,
                                                   IUnknown** preview) {
  *preview = nullptr;
  // Works as in getRemoteAssetAccess, but through IRemoteFilterMgr.
  return comResultOf(m_remoteAssetStores.askEachServer([&](IRemoteASM* proxy) {
    CInterfacePtr<IRemoteFilterMgr> asker;
    return queried(proxy, IID_IRemoteFilterMgr, asker) &&
           !comFailed(asker->getRemotePreview(assetReference, previewID, preview));
  }));
}

// Answers locally through hasUserPermissionLocal, or sends the question as a message to the
// manager class itself rather than to a plug-in module.
tResultCode CAssetStoreFilterMgr::hasUserPermission(unsigned short* server, unsigned short* catalog,
                                                    unsigned short* user, const char* permission, int* has) {
  *has = 0;
  const CXString catalogName = textOf(catalog);
  if (servesLocally(server)) {
    return hasUserPermissionLocal(catalogName, textOf(user), permission, has) ? kcomSuccess : kcomFailure;
  }
  CuerSilentScope theAnswerIsTheResult;
  CInterfacePtr<IPack> request, message, reply;
  tRemoteAssetStoreMgrDesc entry;
  // The conditions run from left to right and stop at the first failure, so the inner pack is
  // complete before it is wrapped and the entry is found before its proxy is used. An empty
  // catalog is sent as a missing key, not as an empty text.
  if (comFailed(createRecPackInstance(&request)) || comFailed(request->putString(kUserKey, textOf(user))) ||
      comFailed(request->putString(kPermissionKey, CXString(permission ? permission : ""))) ||
      (!catalogName.isEmpty() && comFailed(request->putString(kCatalogKey, catalogName))) ||
      !buildASMMessagePack(kPermissionCode, request, &message) ||
      !m_remoteAssetStores.findRemoteASM(textOf(server), &entry) ||
      comFailed(entry.proxy->sendMessage(CLSID_CAssetStoreMgr, message, &reply)) || !reply) {
    return kcomFailure;
  }
  int answered = 0;
  // A reply without the key leaves `has` at 0 and still counts as success, so an answer that does
  // not mention the permission reads as not granted.
  if (!comFailed(reply->hasKey(kHasPermissionKey, &answered)) && answered) reply->getBool(kHasPermissionKey, has);
  m_remoteAssetStores.resetTimeToLive(&entry);
  return kcomSuccess;
}

// Checks for the entry, its IRemoteASM5 and the module before it sends the action, so nothing is
// done on a server that cannot carry it out.
tResultCode CAssetStoreFilterMgr::doServerAssetAction(unsigned short* server, IAssetAccess* asset,
                                                      const _GUID& moduleClassID, IPack* parameters,
                                                      IAssetAccess** result) {
  *result = nullptr;
  tRemoteAssetStoreMgrDesc entry;
  CInterfacePtr<IRemoteASM5> actor;
  if (!m_remoteAssetStores.findRemoteASM(textOf(server), &entry) || !queried(entry.proxy, IID_IRemoteASM5, actor)) {
    return kcomFailure;
  }
  int exists = 0;
  {
    // The block ends the silent scope after the check, so that it does not cover the action below.
    CuerSilentScope aServerWithoutTheModuleIsNoError;
    const tResultCode checked = entry.proxy->checkRemoteModule(moduleClassID, &exists);
    if (comFailed(checked)) return checked;
  }
  if (!exists) return kcomFailure;
  CInterfacePtr<IPack> reply;
  CInterfacePtr<ITarget> target;
  const tResultCode done = actor->doServerAssetAction(asset, moduleClassID, parameters, &reply, &target);
  if (comFailed(done)) return done;
  // An action that made no new asset has no result to wrap.
  if (target && !CAssetAccessClient::newObject(m_assetStoreMgrOptions, reply, target, result)) {
    return kcomFailure;
  }
  m_remoteAssetStores.resetTimeToLive(&entry);
  return kcomSuccess;
}

// Tries the servers that offer the module one after the other until one succeeds. With servers A
// and B, a failure on A sets `previous` to A, the next lookup continues after A and yields B.
// Success without a new asset also ends the search, with a null result.
tResultCode CAssetStoreFilterMgr::doServerAssetAction(IAssetAccess* asset, const _GUID& moduleClassID,
                                                      IPack* parameters, IAssetAccess** result) {
  *result = nullptr;
  CXString previous;
  for (;;) {
    unsigned short* next = nullptr;
    // Null asks for the first server; later rounds pass the address just tried.
    if (!m_remoteAssetStores.getNextRemoteModule(moduleClassID, previous.isEmpty() ? nullptr : previous.getUCharPtrReadOnlyTerminated(), &next)) {
      return kcomFailure;
    }
    const CXString server(next);
    // A server listed twice under one address would be found again and
    // again after itself.
    const bool tried = server.isEmpty() || server == previous;
    const tResultCode done =
        tried ? kcomFailure : doServerAssetAction(next, asset, moduleClassID, parameters, result);
    // `next` is owned here and still used by the action above, so it is disposed once per round
    // after that call; `server` keeps the copy needed for the next round.
    uStringDispose(next);
    if (tried) return kcomFailure;
    if (!comFailed(done)) return kcomSuccess;
    previous = server;
  }
}

tResultCode CAssetStoreFilterMgr::selectRemoteModule(const _GUID& moduleClassID, unsigned short** address,
                                                     unsigned short** second, unsigned short** third) {
  *address = *second = *third = nullptr;
  if (!cthIsMainThread()) {
    // The action calls this same method again on the main thread, where it takes the path below.
    // It writes straight into the caller's slots, so only the result code is left to pass on.
    CSelectRemoteModuleTA action(&m_xIRemoteModule, moduleClassID, address, second, third);
    action.executeInMainThreadInternal(__FILE__, __LINE__);
    return action.result();
  }
  CInterfacePtr<CModuleList> list;
  if (!moduleList(false, list)) return kcomFailure;
  m_remoteAssetStores.doIdle(true);
  CXString secondText, thirdText;
  CSelectRemoteAddressDlg dialog(nullptr, m_assetStoreMgrOptions, m_connections, &secondText, &thirdText);
  // Any answer but 1 counts as cancelled: 2 records kgdbErrUserCanceled and returns kcomCancelled
  // with all three outputs null.
  if (dialog.DoModalDialog() != 1) {
    uerNoError(kgdbErrUserCanceled);
    return kcomCancelled;
  }
  return newTexts(dialog.getSelectedAddress(), secondText, thirdText, address, second, third) ? kcomSuccess
                                                                                                : kcomFailure;
}

// Reads from the start whatever the stream's position was. An empty stream succeeds with no bytes
// and without a read.
tResultCode CAssetStoreFilterMgr::readWholeStream(IDataStream* stream, std::vector<unsigned char>* bytes) {
  u64 size = 0;
  if (!stream) return kcomFailure;
  tResultCode result = stream->getSize(&size);
  if (!comFailed(result)) result = stream->setPos(0);
  if (comFailed(result)) return result;
  // streamToNewPack passes the length on as an int, whose largest value is 0x7FFFFFFF; a size of
  // 0x80000000 would turn negative there.
  if (size > 0x7FFFFFFFu) return kcomFailure;
  try {
    // A size that memory cannot hold becomes a result code, so the exception does not leave
    // through the interface methods.
    bytes->resize(size);
  } catch (const std::bad_alloc&) {
    return kcomFailure;
  }
  return size ? stream->read(bytes->data(), size) : kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::streamToNewPack(IDataStream* stream, IPack** pack) {
  *pack = nullptr;
  std::vector<unsigned char> bytes;
  const tResultCode result = readWholeStream(stream, &bytes);
  return comFailed(result) ? result
                           : createPackInstanceByPointer(kBytePackType, bytes.data(), int(bytes.size()), pack);
}

tResultCode CAssetStoreFilterMgr::packItemToNewStream(IPack* pack, unsigned key, IDataStream** stream) {
  *stream = nullptr;
  unsigned type = 0, size = 0;
  tResultCode result = pack->getItemInfo(key, &type, &size);
  if (comFailed(result)) return result;
  // At least one byte is allocated, so an empty item also has a block to point to.
  const std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size ? size : 1]);
  if (!block) return kcomFailure;
  CInterfacePtr<IDataStream> made;
  result = pack->getItemPtr(key, &type, block.get(), &size);
  if (!comFailed(result)) result = createMemoryStreamInstance(&made);
  if (!comFailed(result)) result = made->setPos(0);
  if (!comFailed(result)) result = made->setSize(size);
  // An empty item gives an empty stream, not a failure.
  if (!comFailed(result) && size) result = made->write(block.get(), size);
  if (comFailed(result)) return result;
  *stream = made.detach();
  return kcomSuccess;
}

// Answers a flag, 1 or 0, not a result code. A null `pack` makes a message that holds the code
// alone.
int CAssetStoreFilterMgr::buildASMMessagePack(unsigned code, IPack* pack, IPack** message) {
  *message = nullptr;
  CInterfacePtr<IPack> made;
  if (comFailed(createRecPackInstance(&made)) || comFailed(made->putLong(kMessageIDKey, int(code))) ||
      (pack && comFailed(made->putPack(kMessagePackKey, pack)))) {
    return 0;
  }
  *message = made.detach();
  return 1;
}
