// The option values' server object (OptionsServer.h).

#include "options/OptionsServer.h"

#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions2.h"
#include "uStringUtils.h"

ORVAN_BEGIN_INTERFACE_MAP(COptionsServer, COrvanTarget)
ORVAN_INTERFACE_PART(COptionsServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(COptionsServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COptionsServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsServer, ISetBaseObject)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(COptionsServer)

tResultCode COptionsServer::XIMessageSink::handleMessage(IUserInfo* caller, unsigned code, IPack* request,
                                                         ITarget* target, IPack** reply, IUnknown** newObject) {
  ORVAN_METHOD_PROLOGUE(COptionsServer, IMessageSink);
  return pThis->handleMessage(caller, code, request, target, reply, newObject);
}

tResultCode COptionsServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(COptionsServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

namespace {

constexpr unsigned kPeerGone = 0xFFFFFFFFu;
constexpr u32 kOptionKey = "opID"_4cc;
constexpr u32 kValueKey = "Valu"_4cc;
constexpr u32 kHasValueKey = "HVal"_4cc;

// {9FF788D1-7258-11D3-BBED-0080AD78309B}
constexpr _GUID kCentralAssetLocationUsage = {
    0x9FF788D1, 0x7258, 0x11D3, {0xBB, 0xED, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x9B}};

int optionOf(IPack* request, _GUID* option) {
  return gdbNeedsItem(request, kOptionKey) && succeeded(request->getGUID(kOptionKey, option));
}

// The request's 'Valu' bytes.
int bytesOf(IPack* request, std::vector<unsigned char>* bytes) {
  unsigned size = 0;
  if (!gdbNeedsItem(request, kValueKey) || !succeeded(request->getByteArray(kValueKey, nullptr, &size))) return 0;
  bytes->resize(size);
  return size == 0 || succeeded(request->getByteArray(kValueKey, bytes->data(), &size));
}

int getText(IOptions* served, const _GUID& option, CXString* text) {
  unsigned short* value = nullptr;
  if (!succeeded(served->getOptionStringValue(option, &value))) return 0;
  *text = value ? CXString(value) : CXString();
  uStringDispose(value);
  return 1;
}

int getBytes(IOptions* served, const _GUID& option, std::vector<unsigned char>* bytes) {
  unsigned size = 0;
  if (!succeeded(served->getOptionBinaryValueSize(option, &size))) return 0;
  bytes->resize(size);
  return size == 0 || succeeded(served->getOptionBinaryValue(option, bytes->data(), size, &size));
}

}  // namespace

int COptionsServer::newObject(IDatabase* catalog, IOptions* options, IMessageSink** sink) {
  *sink = nullptr;
  CInterfacePtr<IOptions2> binding;
  if (!options || !interfaceOf(options, IID_IOptions2, &binding)) return uerNoError(kgdbErrNoInterface);
  if (!succeeded(binding->bindToCatalog(catalog))) return 0;
  COptionsServer* const server = new (std::nothrow) COptionsServer;
  if (!server) return uerNoError(kgdbErrOutOfMemory);
  const int made = server->setSingleObject(options) && succeeded(binding->bindingDone()) &&
                   succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  server->ExternalRelease();
  return made;
}

COptionsServer::COptionsServer() : CGDBObject("COptionsServer") { increaseModuleUsage(__FILE__, __LINE__); }

COptionsServer::~COptionsServer() { decreaseModuleUsage(__FILE__, __LINE__); }

int COptionsServer::setSingleObject(IUnknown* object) {
  CInterfacePtr<IOptions> served;
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  m_options = nullptr;
  if (!object || !interfaceOf(object, IID_IOptions, &served)) return uerNoError(kgdbErrNoInterface);
  m_options = served;
  return succeeded(served->getOptionIntegerValue(oidThumbnailSize, &m_thumbnailSize)) &&
         succeeded(served->getOptionIntegerValue(oidKeepCategoriesUnique, &m_forceUniqueCategoryNames)) &&
         succeeded(served->getOptionIntegerValue(kCentralAssetLocationUsage, &m_centralAssetLocationUsage));
}

CInterfacePtr<IOptions> COptionsServer::options() {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return guard.locked() ? m_options : CInterfacePtr<IOptions>();
}

tResultCode COptionsServer::handleMessage(IUserInfo*, unsigned code, IPack* request, ITarget*, IPack** reply,
                                          IUnknown**) {
  CInterfacePtr<IOptions> served = options();
  if (!served) return kSinkGone;
  if (code == kPeerGone) {
    const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    m_options = nullptr;
    return kSinkGone;
  }
  CInterfacePtr<IPack> made;
  if (!answer(served, code, request, &made)) return kcomFailure;
  if (made) {
    if (!reply) return comResultOf(uerNoError(kgdbErrNoTable));
    *reply = made.detach();
  }
  return kcomSuccess;
}

int COptionsServer::getInteger(IOptions* served, const _GUID& option, int* value) {
  const struct {
    const _GUID& option;
    int bound;
  } kept[] = {{oidThumbnailSize, m_thumbnailSize},
              {oidKeepCategoriesUnique, m_forceUniqueCategoryNames},
              {kCentralAssetLocationUsage, m_centralAssetLocationUsage}};
  for (const auto& entry : kept) {
    if (!(entry.option == option)) continue;
    *value = entry.bound;
    return 1;
  }
  return succeeded(served->getOptionIntegerValue(option, value));
}

int COptionsServer::answer(IOptions* served, unsigned code, IPack* request, IPack** reply) {
  _GUID option;
  switch (code) {
    case "hVal"_4cc:
    case "gInt"_4cc:
    case "gStr"_4cc:
    case "gBin"_4cc:
      return optionOf(request, &option) && readValue(served, code, option, reply);
    case "sInt"_4cc:
    case "sStr"_4cc:
    case "sBin"_4cc:
      return optionOf(request, &option) && storeValue(served, code, option, request);
    default:
      return uerNoError(kgdbErrUnknownListenerCommand);
  }
}

int COptionsServer::readValue(IOptions* served, unsigned code, const _GUID& option, IPack** reply) {
  CInterfacePtr<IPack> made;
  int number = 0;
  CXString text;
  std::vector<unsigned char> bytes;
  if (!succeeded(createRecPackInstance(&made))) return 0;
  int read = 0;
  switch (code) {
    case "hVal"_4cc:
      read = succeeded(served->optionHasValue(option, &number)) && succeeded(made->putBool(kHasValueKey, number));
      break;
    case "gInt"_4cc:
      read = getInteger(served, option, &number) && succeeded(made->putLong(kValueKey, number));
      break;
    case "gStr"_4cc:
      read = getText(served, option, &text) && succeeded(made->putString(kValueKey, text));
      break;
    default:
      read = getBytes(served, option, &bytes) &&
             succeeded(made->putByteArray(kValueKey, bytes.data(), unsigned(bytes.size())));
      break;
  }
  if (read) *reply = made.detach();
  return read;
}

int COptionsServer::storeValue(IOptions* served, unsigned code, const _GUID& option, IPack* request) {
  int number = 0;
  CXString text;
  std::vector<unsigned char> bytes;
  unsigned short* units = nullptr;
  int stored = 0;
  switch (code) {
    case "sInt"_4cc:
      stored = gdbNeedsItem(request, kValueKey) && succeeded(request->getLong(kValueKey, &number)) &&
               succeeded(served->setOptionIntegerValue(option, number));
      break;
    case "sStr"_4cc:
      stored = gdbNeedsItem(request, kValueKey) && succeeded(request->getString(kValueKey, &text)) &&
               (text.getNewUString(&units) || uerNoError(kgdbErrOutOfMemory)) &&
               succeeded(served->setOptionStringValue(option, units));
      uStringDispose(units);
      break;
    default:
      stored = bytesOf(request, &bytes) &&
               succeeded(served->setOptionBinaryValue(option, bytes.data(), unsigned(bytes.size())));
      break;
  }
  return stored;
}
