// The server object of the filter manager's format list
// (FilterMgrServer.h).

#include "assetstoremgr/FilterMgrServer.h"

#include <cstring>
#include <new>
#include <string>

#include "CRegistry.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/FormatEntryServer.h"
#include "ofiFiles.h"
#include "common/MessageItems.h"
#include "serverroot/DBManagerServer.h"

namespace {

CFilterMgrServer::CFilterMgrServerFactory g_filterMgrServerFactory;

constexpr u32 kFormatCountKey = "nFoE"_4cc;
constexpr u32 kFormatIndexKey = "xFoE"_4cc;

}  // namespace

CFilterMgrServer::CFilterMgrServerFactory::CFilterMgrServerFactory()
    : COrvanObjectFactory(&CFilterMgrServer::CreateObject, CLSID_FilterMgrServer, "Orvan.FilterMgrServer.1",
                          "Orvan Filter Manager Server", 0, nullptr, 0, nullptr) {}

int CFilterMgrServer::CFilterMgrServerFactory::UpdateRegistry(int doRegister) {
  COrvanObjectFactory::UpdateRegistry(doRegister);
  // Before the base library knows the program's folder there is no
  // installation whose registry file could keep the value (a module file
  // registered by itself, as tests do): its registry would be derived from
  // "/" and fixed for the rest of the process.
  if (doRegister && std::strcmp(ofiGetAppPath(), "/") != 0) {
    const std::string key = "CLSID\\" + CXString(CLSID_FilterMgrServer).getUTF8String() + "\\InprocServer32";
    CRegistry().setValue(kRegistryRootClasses, key.c_str(), "ThreadingModel", "Both");
  }
  return 1;
}

COrvanTarget* CFilterMgrServer::CreateObject() { return new (std::nothrow) CFilterMgrServer; }

ORVAN_BEGIN_INTERFACE_MAP(CFilterMgrServer, COrvanTarget)
ORVAN_INTERFACE_PART(CFilterMgrServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CFilterMgrServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFilterMgrServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CFilterMgrServer, ISetBaseObject)

tResultCode CFilterMgrServer::XIMessageSink::handleMessage(IUserInfo* caller, unsigned code, IPack* request,
                                                           ITarget*, IPack** reply, IUnknown** newObject) {
  ORVAN_METHOD_PROLOGUE(CFilterMgrServer, IMessageSink);
  return pThis->handleMessage(caller, code, request, reply, newObject);
}

tResultCode CFilterMgrServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CFilterMgrServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

tResultCode CFilterMgrServer::XISetBaseObject::setSingleObject(IUnknown* object) {
  ORVAN_METHOD_PROLOGUE(CFilterMgrServer, ISetBaseObject);
  return pThis->setSingleObject(object);
}

CFilterMgrServer::CFilterMgrServer() : CGDBObject("CFilterMgrServer") { increaseModuleUsage(__FILE__, __LINE__); }

CFilterMgrServer::~CFilterMgrServer() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CFilterMgrServer::setSingleObject(IUnknown* object) { return m_manager.bind(object, IID_IFilterMgr); }

tResultCode CFilterMgrServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply,
                                            IUnknown** newObject) {
  const CInterfacePtr<IFilterMgr> manager = m_manager.get();
  if (!manager) return kmsgFinished;
  switch (code) {
    case "cFoE"_4cc:
      return comResultOf(countFormatEntries(manager, reply));
    case "gFoE"_4cc:
      return comResultOf(getIndFormatEntry(manager, request, newObject));
    case "Move"_4cc:
      return comResultOf(moveFormatEntry(manager, request));
    case "lFoL"_4cc:
      return comResultOf(succeeded(manager->loadFormatList()));
    case "sFoL"_4cc:
      return comResultOf(succeeded(manager->saveFormatList()));
    case "Updt"_4cc:
      return comResultOf(CDBManagerServer::callerIsAdministrator(user) && succeeded(manager->updateFormatList()));
    case kmsgPeerGone:
      m_manager.drop();
      return kmsgFinished;
    default:
      return comResultOf(uerNoError(kgdbErrInvalidArgument));
  }
}

int CFilterMgrServer::countFormatEntries(IFilterMgr* manager, IPack** reply) {
  unsigned count = 0;
  return succeeded(manager->countFormatEntries(&count)) &&
         serverReply(reply, [&](IPack* made) { return succeeded(made->putLong(kFormatCountKey, int(count))); });
}

int CFilterMgrServer::getIndFormatEntry(IFilterMgr* manager, IPack* request, IUnknown** newObject) {
  int index = 0;
  CInterfacePtr<IFormatEntry> entry;
  CInterfacePtr<IMessageSink> sink;
  return request && succeeded(request->getLong(kFormatIndexKey, &index)) &&
         succeeded(manager->getIndFormatEntry(unsigned(index), &entry)) && CFormatEntryServer::newObject(entry, &sink) &&
         gdbHandOut(sink, newObject);
}

int CFilterMgrServer::moveFormatEntry(IFilterMgr* manager, IPack* request) {
  int from = 0, to = 0;
  return request && succeeded(request->getLong("from"_4cc, &from)) && succeeded(request->getLong("tooo"_4cc, &to)) &&
         succeeded(manager->moveFormatEntry(unsigned(from), unsigned(to)));
}
