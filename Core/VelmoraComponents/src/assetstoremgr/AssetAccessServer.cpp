// The server half of a remote asset access (AssetAccessServer.h).

#include "assetstoremgr/AssetAccessServer.h"

#include <new>

#include "CPackUtils.h"
#include "CXString.h"
#include "ModuleIdentity.h"
#include "FourCharCode.h"
#include "IAsset.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "assetstoremgr/Asset.h"
#include "assetstoremgr/AssetAccessKeys.h"
#include "assetstoremgr/DataStreamServer.h"
#include "assetstoremgr/PixmapServerMessageSink.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

// The access's text under `key`. A text the access does not give is left
// out, and then only a `required` one fails.
int putText(IPack* pack, u32 key, tResultCode (*get)(IAssetAccess*, unsigned short**), IAssetAccess* access,
            bool required) {
  unsigned short* text = nullptr;
  if (!succeeded(get(access, &text)) || !text) return !required;
  const int put = succeeded(pack->putString(key, CXString(text)));
  uStringDispose(text);
  return put;
}

tResultCode nameInContainer(IAssetAccess* access, unsigned short** name) { return access->getNameInContainer(name); }
tResultCode extension(IAssetAccess* access, unsigned short** text) { return access->getFileNameExtension(text); }
tResultCode originalName(IAssetAccess* access, unsigned short** name) {
  CInterfacePtr<IAssetAccess2> second;
  return interfaceOf(access, IID_IAssetAccess2, &second) ? second->getAssetOriginalName(name) : kcomNoInterface;
}

// The Macintosh type and creator, both or neither.
int putMacFileInfo(IPack* pack, IAssetAccess* access) {
  unsigned short* type = nullptr;
  unsigned short* creator = nullptr;
  int put = 1;
  if (succeeded(access->getMacFileInfo(&type, &creator)) && type && creator)
    put = succeeded(pack->putString(kMacTypeKey, CXString(type))) &&
          succeeded(pack->putString(kMacCreatorKey, CXString(creator)));
  if (type) uStringDispose(type);
  if (creator) uStringDispose(creator);
  return put;
}

int noAccess() { return uerNoError(kgdbErrInvalidArgument); }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAssetAccessServer, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetAccessServer, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAssetAccessServer, IMessageSink)

int CAssetAccessServer::createInstance(IAssetAccess* access, int deleteWhenReleased, IUnknown* manager,
                                       IPack** creationPack, IUnknown** sink) {
  *creationPack = nullptr;
  *sink = nullptr;
  CAssetAccessServer* const made = new (std::nothrow) CAssetAccessServer;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  const int handed = made->initialize(access, deleteWhenReleased, manager, creationPack) &&
                     succeeded(made->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  made->ExternalRelease();
  return handed;
}

int CAssetAccessServer::createInstance(IAssetAccess* access, IUnknown* manager, IPack** creationPack, IUnknown** sink) {
  return createInstance(access, 0, manager, creationPack, sink);
}

CAssetAccessServer::CAssetAccessServer() : CGDBObject("CAssetAccessServer") { increaseModuleUsage(__FILE__, __LINE__); }

CAssetAccessServer::~CAssetAccessServer() { decreaseModuleUsage(__FILE__, __LINE__); }

void CAssetAccessServer::OnFinalRelease() {
  // The temporary result of a server asset action goes with its server.
  if (m_deleteWhenReleased && m_access) m_access->deleteAsset();
  m_access = nullptr;
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CAssetAccessServer::initialize(IAssetAccess* access, int deleteWhenReleased, IUnknown* manager,
                                   IPack** creationPack) {
  m_access = access;
  m_deleteWhenReleased = deleteWhenReleased;
  return interfaceOf(manager, IID_IFilterMgr, &m_manager) && buildCreationPack(creationPack);
}

int CAssetAccessServer::buildCreationPack(IPack** creationPack) {
  CInterfacePtr<IPack> pack;
  unsigned created = 0, modified = 0;
  if (!m_access || !succeeded(createRecPackInstance(&pack))) return 0;
  if (!succeeded(m_access->getAssetDates(&created, &modified))) created = modified = 0;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IPack> reference;
  const int built =
      succeeded(pack->putLong(kCreatedKey, int(created))) && succeeded(pack->putLong(kModifiedKey, int(modified))) &&
      putMacFileInfo(pack, m_access) && putText(pack, kExtensionKey, &extension, m_access, false) &&
      putText(pack, kNameKey, &nameInContainer, m_access, true) &&
      putText(pack, kOriginalNameKey, &originalName, m_access, false) &&
      succeeded(pack->putBool(kHasDataStreamKey, m_access->hasDataStream() == 0)) &&
      (!interfaceOf(m_access, IID_IAssetAccessInAsset, &inAsset) || succeeded(pack->putBool(kInAssetKey, 1)));
  if (!built) return 0;
  {
    // The asset's references are a help to the client, not a condition.
    CuerSilentScope silent;
    if (assetReferencePack(&reference)) pack->putPack(kAssetReferenceKey, reference);
  }
  *creationPack = pack.detach();
  return 1;
}

int CAssetAccessServer::assetReferencePack(IPack** list) {
  CInterfacePtr<IAssetStoreMgr> manager;
  CInterfacePtr<IAsset> asset;
  CInterfacePtr<IAsset3> setter;
  CInterfacePtr<IDataStream> stream;
  return interfaceOf(m_manager, IID_IAssetStoreMgr, &manager) &&
         succeeded(CAssetObj::createInstance(manager, nullptr, &asset)) && interfaceOf(asset, IID_IAsset3, &setter) &&
         succeeded(setter->setAccess(m_access, 0)) && succeeded(createMemoryStreamInstance(&stream)) &&
         succeeded(asset->saveToStream(stream)) && CPackUtils::readPackFromDataStream(stream, list);
}

tResultCode CAssetAccessServer::handleMessage(IUserInfo*, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                                              IUnknown** newObject) {
  switch (code) {
    case kOpenStreamCode:
      return comResultOf(openStream(request, caller, reply, newObject));
    case kContainerCode:
      return comResultOf(serveContainer(reply, newObject));
    case kHostCode:
      return comResultOf(serveHost(reply, newObject));
    case kRelatedByNameCode:
      return comResultOf(serveRelated(request, reply, newObject));
    case kRemotePreviewCode:
      return comResultOf(servePreview(request, caller, reply, newObject));
    default:
      return kcomSuccess;
  }
}

int CAssetAccessServer::handOut(IAssetAccess* related, IPack** reply, IUnknown** newObject) {
  return CAssetObj::checkRestrictedAssetFolders(related) && createInstance(related, 0, m_manager, reply, newObject);
}

int CAssetAccessServer::openStream(IPack* request, ITarget* caller, IPack** reply, IUnknown** newObject) {
  int resource = 0, write = 0;
  CInterfacePtr<IDataStream> stream;
  if (!m_access) return noAccess();
  if (!request || !succeeded(request->getBool(kResourceKey, &resource)) ||
      !succeeded(request->getBool(kWriteKey, &write)))
    return uerNoError(kgdbErrInvalidArgument);
  const tResultCode opened =
      resource ? m_access->getRsrcStream(write, &stream) : m_access->getDataStream(write, &stream);
  return succeeded(opened) && CDataStreamServer::newObject(stream, caller, reply, newObject);
}

int CAssetAccessServer::serveContainer(IPack** reply, IUnknown** newObject) {
  CInterfacePtr<IAssetAccess> container;
  if (!m_access) return noAccess();
  const tResultCode found = m_access->getContainer(&container);
  if (found == 1) return 1;
  return succeeded(found) && container && handOut(container, reply, newObject);
}

int CAssetAccessServer::serveHost(IPack** reply, IUnknown** newObject) {
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> host;
  if (!m_access) return noAccess();
  // Only an asset inside another has a host to ask for.
  if (!interfaceOf(m_access, IID_IAssetAccessInAsset, &inAsset)) return uerNoError(kgdbErrInvalidArgument);
  return succeeded(inAsset->getHostAssetAccess(&host)) && host && handOut(host, reply, newObject);
}

int CAssetAccessServer::serveRelated(IPack* request, IPack** reply, IUnknown** newObject) {
  _GUID relation = NULL_GUID;
  CXString name;
  CInterfacePtr<IAssetAccess> related;
  if (!m_access) return noAccess();
  if (!request || !succeeded(request->getGUID(kRelationKey, &relation)) ||
      !succeeded(request->getString(kRelatedNameKey, &name)))
    return uerNoError(kgdbErrInvalidArgument);
  unsigned short* units = nullptr;
  if (!name.getNewUString(&units)) return uerNoError(kgdbErrCannotAllocate);
  {
    // No related asset is an answer, not a failure.
    CuerSilentScope silent;
    m_access->findRelatedAssetByName(relation, units, nullptr, &related);
  }
  uStringDispose(units);
  return !related || handOut(related, reply, newObject);
}

int CAssetAccessServer::servePreview(IPack* request, ITarget* caller, IPack** reply, IUnknown** newObject) {
  _GUID preview = NULL_GUID;
  if (!m_access || !m_manager) return noAccess();
  if (!request || !succeeded(request->getGUID(kPreviewKey, &preview))) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IMessageSink> sink;
  if (!CPixmapServerMessageSink::newObject(m_access, preview, caller, reply, &sink)) return 0;
  *newObject = sink.detach();
  return 1;
}

tResultCode CAssetAccessServer::XIMessageSink::handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data,
                                                             ITarget* callbackTarget, IPack** replyData,
                                                             IUnknown** replyObject) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessServer, IMessageSink);
  return pThis->handleMessage(caller, messageCode, data, callbackTarget, replyData, replyObject);
}

tResultCode CAssetAccessServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}
