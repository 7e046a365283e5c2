// The proxy of a remote asset access (AssetAccessClient.h).

#include "assetstoremgr/AssetAccessClient.h"

#include <new>

#include "CPackUtils.h"
#include "CXString.h"
#include "ModuleIdentity.h"
#include "IPixmap.h"
#include "assetstoremgr/AssetAccessKeys.h"
#include "assetstoremgr/DataStreamClient.h"
#include "assetstoremgr/PixmapClient.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "utlMacTypes.h"

namespace {

constexpr unsigned kReplyTimeoutMs = 300000;
constexpr char kUnknownMacCode[] = "????";

CXString cachedString(IPack* pack, u32 key) {
  CXString text;
  CuerSilentScope silent;
  if (pack && packHasKey(pack, key)) pack->getString(key, &text);
  return text;
}

bool isPixmapKind(const _GUID& kind) {
  return kind == IID_IPixmap || kind == IID_IColorSyncPixmap || kind == IID_IICCPixmap;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAssetAccessClient, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetAccessClient, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CAssetAccessClient, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(CAssetAccessClient, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CAssetAccessClient, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CAssetAccessClient, IID_IRemoteAssetAccess, IRemoteAssetAccess)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetAccessClient, IAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetAccessClient, IAssetAccess2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetAccessClient, IMessageSink, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetAccessClient, IAssetAccessInAsset, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetAccessClient, IRemoteAssetAccess, queryInterface)

int CAssetAccessClient::newObject(IOptions* options, IPack* creationPack, ITarget* target, IAssetAccess** access) {
  *access = nullptr;
  CAssetAccessClient* const made = new (std::nothrow) CAssetAccessClient;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  const int handed = made->initialize(options, creationPack, target) &&
                     succeeded(made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access)));
  made->ExternalRelease();
  return handed;
}

int CAssetAccessClient::newObject(ITarget* target, unsigned code, IPack* request, IOptions* options,
                                  IPack* assetReference, IAssetAccess** access) {
  *access = nullptr;
  if (!target) return uerNoError(kgdbErrNoTarget);
  CAssetAccessClient* const made = new (std::nothrow) CAssetAccessClient;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  CInterfacePtr<IPack> reply;
  CInterfacePtr<ITarget> served;
  int handed =
      succeeded(target->sendAndWait(code, request, &made->m_xIMessageSink, &reply, &served, kReplyTimeoutMs)) && served;
  if (handed && !reply) handed = succeeded(createRecPackInstance(&reply));
  if (handed && assetReference && !packHasKey(reply, kAssetReferenceKey))
    handed = succeeded(reply->putPack(kAssetReferenceKey, assetReference));
  handed = handed && made->initialize(options, reply, served) &&
           succeeded(made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access)));
  made->ExternalRelease();
  return handed;
}

CAssetAccessClient::CAssetAccessClient() : CGDBObject("CAssetAccessClient") { increaseModuleUsage(__FILE__, __LINE__); }

CAssetAccessClient::~CAssetAccessClient() { decreaseModuleUsage(__FILE__, __LINE__); }

int CAssetAccessClient::initialize(IOptions* options, IPack* creationPack, ITarget* target) {
  m_options = options;
  m_creationPack = creationPack;
  std::lock_guard<std::mutex> guard(m_targetMutex);
  m_target = target;
  return 1;
}

void CAssetAccessClient::OnFinalRelease() {
  {
    std::lock_guard<std::mutex> guard(m_targetMutex);
    m_target = nullptr;
  }
  m_creationPack = nullptr;
  m_options = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CAssetAccessClient::queryInterface(const _GUID& iid, void** out) {
  int inAsset = 0;
  if (iid == IID_IAssetAccessInAsset) {
    CuerSilentScope silent;
    if (!m_creationPack || !packHasKey(m_creationPack, kInAssetKey) ||
        !succeeded(m_creationPack->getBool(kInAssetKey, &inAsset)) || !inAsset) {
      *out = nullptr;
      return kcomNoInterface;
    }
  }
  return ExternalQueryInterface(iid, out);
}

CInterfacePtr<ITarget> CAssetAccessClient::target() {
  std::lock_guard<std::mutex> guard(m_targetMutex);
  return m_target;
}

// ---- Answers from the creation pack

tResultCode CAssetAccessClient::cachedText(u32 key, unsigned short** text) {
  *text = nullptr;
  if (!m_creationPack || !packHasKey(m_creationPack, key)) return kcomFailure;
  CXString value;
  return succeeded(m_creationPack->getString(key, &value)) && value.getNewUString(text) ? kcomSuccess : kcomFailure;
}

tResultCode CAssetAccessClient::getNameInContainer(unsigned short** name) { return cachedText(kNameKey, name); }

tResultCode CAssetAccessClient::getFileNameExtension(unsigned short** extension) {
  return cachedText(kExtensionKey, extension);
}

tResultCode CAssetAccessClient::getAssetOriginalName(unsigned short** name) {
  return succeeded(cachedText(kOriginalNameKey, name)) ? kcomSuccess : getNameInContainer(name);
}

tResultCode CAssetAccessClient::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  *type = *creator = nullptr;
  CXString typeText = cachedString(m_creationPack, kMacTypeKey);
  CXString creatorText = cachedString(m_creationPack, kMacCreatorKey);
  if (typeText.isEmpty() || creatorText.isEmpty()) {
    CXString tableType, tableCreator;
    const CXString extension = cachedString(m_creationPack, kExtensionKey);
    if (!extension.isEmpty() && utlGetMacTypeAndCreator(CXString(), extension, &tableType, &tableCreator)) {
      if (typeText.isEmpty()) typeText = tableType;
      if (creatorText.isEmpty()) creatorText = tableCreator;
    }
  }
  if (typeText.isEmpty()) typeText = CXString(kUnknownMacCode);
  if (creatorText.isEmpty()) creatorText = CXString(kUnknownMacCode);
  if (!typeText.getNewUString(type)) return kcomFailure;
  if (creatorText.getNewUString(creator)) return kcomSuccess;
  uStringDispose(*type);
  *type = nullptr;
  return kcomFailure;
}

int CAssetAccessClient::hasDataStream() {
  int has = 0;
  if (!m_creationPack || !packHasKey(m_creationPack, kHasDataStreamKey) ||
      !succeeded(m_creationPack->getBool(kHasDataStreamKey, &has)))
    return int(kcomFailure);
  return has ? 0 : 1;
}

tResultCode CAssetAccessClient::getAssetDates(unsigned int* created, unsigned int* modified) {
  int createdValue = 0, modifiedValue = 0;
  if (!m_creationPack || !packHasKey(m_creationPack, kCreatedKey) || !packHasKey(m_creationPack, kModifiedKey) ||
      !succeeded(m_creationPack->getLong(kCreatedKey, &createdValue)) ||
      !succeeded(m_creationPack->getLong(kModifiedKey, &modifiedValue)))
    return kcomFailure;
  *created = unsigned(createdValue);
  *modified = unsigned(modifiedValue);
  return kcomSuccess;
}

// ---- Asked of the server

int CAssetAccessClient::relatedProxy(unsigned code, IPack* request, IAssetAccess** related) {
  *related = nullptr;
  const CInterfacePtr<ITarget> server = target();
  if (!server) return uerNoError(kgdbErrNoTarget);
  CInterfacePtr<IPack> reply;
  CInterfacePtr<ITarget> served;
  if (!succeeded(server->sendAndWait(code, request, &m_xIMessageSink, &reply, &served, kReplyTimeoutMs))) return 0;
  if (!served) return 1;
  if (!reply && !succeeded(createRecPackInstance(&reply))) return 0;
  return newObject(m_options, reply, served, related);
}

tResultCode CAssetAccessClient::getContainer(IAssetAccess** container) {
  if (!relatedProxy(kContainerCode, nullptr, container)) return kcomFailure;
  return *container ? kcomSuccess : tResultCode(1);
}

tResultCode CAssetAccessClient::getHostAssetAccess(IAssetAccess** host) {
  return relatedProxy(kHostCode, nullptr, host) && *host ? kcomSuccess : kcomFailure;
}

tResultCode CAssetAccessClient::findRelatedAssetByName(const _GUID& relation, unsigned short* name,
                                                       IAssetAccess** related) {
  CInterfacePtr<IPack> request;
  if (!succeeded(createRecPackInstance(&request)) || !succeeded(request->putGUID(kRelationKey, relation)) ||
      !succeeded(request->putString(kRelatedNameKey, name ? CXString(name) : CXString())) ||
      !relatedProxy(kRelatedByNameCode, request, related))
    return kcomFailure;
  return *related ? kcomSuccess : kcomNotImplemented;
}

tResultCode CAssetAccessClient::getStream(int resource, int write, IDataStream** stream) {
  *stream = nullptr;
  const CInterfacePtr<ITarget> server = target();
  CInterfacePtr<IPack> request;
  return server && succeeded(createRecPackInstance(&request)) && succeeded(request->putBool(kResourceKey, resource)) &&
                 succeeded(request->putBool(kWriteKey, write)) &&
                 CDataStreamClient::newObject(kOpenStreamCode, server, request, write, stream)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CAssetAccessClient::getRemotePreview(const _GUID& previewID, IUnknown** preview) {
  *preview = nullptr;
  if (!isPixmapKind(previewID)) return kcomFailure;
  const CInterfacePtr<ITarget> server = target();
  CInterfacePtr<IPack> request;
  return server && succeeded(createRecPackInstance(&request)) && succeeded(request->putGUID(kPreviewKey, previewID)) &&
                 CPixmapClient::newObject(kRemotePreviewCode, server, request, preview)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CAssetAccessClient::handleMessage(unsigned code) {
  if (code != kmsgPeerGone) return kcomFailure;
  std::lock_guard<std::mutex> guard(m_targetMutex);
  m_target = nullptr;
  return kcomSuccess;
}

// ---- Interface parts

tResultCode CAssetAccessClient::XIAssetAccess::getNameInContainer(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->getNameInContainer(name);
}
tResultCode CAssetAccessClient::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->getMacFileInfo(type, creator);
}
tResultCode CAssetAccessClient::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->getFileNameExtension(extension);
}
tResultCode CAssetAccessClient::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CAssetAccessClient::XIAssetAccess::getContainer(IAssetAccess** container) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->getContainer(container);
}
int CAssetAccessClient::XIAssetAccess::hasDataStream() {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->hasDataStream();
}
tResultCode CAssetAccessClient::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->getStream(0, mode, stream);
}
tResultCode CAssetAccessClient::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CAssetAccessClient::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
// Never the same: the proxy cannot tell.
tResultCode CAssetAccessClient::XIAssetAccess::isSameAsset(IAssetAccess*, int* same) {
  *same = 0;
  return kcomSuccess;
}
tResultCode CAssetAccessClient::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CAssetAccessClient::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->getStream(1, mode, stream);
}
tResultCode CAssetAccessClient::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->getAssetDates(created, modified);
}
tResultCode CAssetAccessClient::XIAssetAccess::showInContainer() { return kcomFailure; }
// `hint` stays here: the server looks from its own asset.
tResultCode CAssetAccessClient::XIAssetAccess::findRelatedAssetByName(_GUID relation, unsigned short* name,
                                                                      IAssetAccess*, IAssetAccess** related) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess);
  return pThis->findRelatedAssetByName(relation, name, related);
}

tResultCode CAssetAccessClient::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccess2);
  return pThis->getAssetOriginalName(name);
}
tResultCode CAssetAccessClient::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode CAssetAccessClient::XIMessageSink::handleMessage(IUserInfo*, unsigned messageCode, IPack*, ITarget*,
                                                             IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IMessageSink);
  return pThis->handleMessage(messageCode);
}
tResultCode CAssetAccessClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

tResultCode CAssetAccessClient::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IAssetAccessInAsset);
  return pThis->getHostAssetAccess(host);
}

tResultCode CAssetAccessClient::XIRemoteAssetAccess::getRemotePreview(const _GUID& previewID, IUnknown** preview) {
  ORVAN_METHOD_PROLOGUE(CAssetAccessClient, IRemoteAssetAccess);
  return pThis->getRemotePreview(previewID, preview);
}
