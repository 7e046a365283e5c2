// The server object of one format entry (FormatEntryServer.h).

#include "assetstoremgr/FormatEntryServer.h"

#include <new>

#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "common/TakenText.h"
#include "serverroot/DBManagerServer.h"

// Answers messages about one format entry by turning packs into calls on IFormatEntry and its
// answers back into a pack. The entry is bound through setSingleObject, either by newObject or
// through ISetBaseObject, and has to be bound before a message can do anything. handleMessage
// takes its own reference to the entry and picks the operation by message code. A description is
// read completely from the entry before it is written to a reply. When the peer goes, the entry is
// dropped and later messages find none.
ORVAN_BEGIN_INTERFACE_MAP(CFormatEntryServer, COrvanTarget)
ORVAN_INTERFACE_PART(CFormatEntryServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CFormatEntryServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFormatEntryServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CFormatEntryServer, ISetBaseObject)

tResultCode CFormatEntryServer::XIMessageSink::handleMessage(IUserInfo* caller, unsigned code, IPack* request,
                                                             ITarget*, IPack** reply, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CFormatEntryServer, IMessageSink);
  // The target and the new-object result are not passed on, as none of the messages handled here
  // uses them.
  return pThis->handleMessage(caller, code, request, reply);
}

tResultCode CFormatEntryServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CFormatEntryServer, IMessageSink);
  // Only the target ID is kept; the services pointer is not used.
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

tResultCode CFormatEntryServer::XISetBaseObject::setSingleObject(IUnknown* object) {
  ORVAN_METHOD_PROLOGUE(CFormatEntryServer, ISetBaseObject);
  return pThis->setSingleObject(object);
}

namespace {

constexpr u32 kFormatLanguageKey = "Lang"_4cc;
// Shared by the 'Info' reply and the 'sAct' request, so both sides name the flag alike.
constexpr u32 kFormatActiveKey = "Actv"_4cc;

// What 'Info' answers, read from the entry in the order the entry is
// asked.
struct tEntryDescription {
  _GUID filter = NULL_GUID;
  CXString formatName;
  CXString filterName;
  CXString extension;
  CXString macType;
  int active = 0;
  unsigned index = 0;
  unsigned formatIndex = 0;

  // Stops at the first call that fails, and the whole description then counts as failed. An entry
  // without a filter and without a cached extension therefore gives no description at all. The
  // language affects the two names only.
  int read(IFormatEntry* entry, unsigned language) {
    return succeeded(entry->getFilterClassID(&filter)) &&
           succeeded(takeText([&](unsigned short** units) { return entry->getUIName(language, units); },
                              &formatName)) &&
           succeeded(takeText([&](unsigned short** units) { return entry->getFilterName(language, units); },
                              &filterName)) &&
           succeeded(takeText([&](unsigned short** units) { return entry->getDefaultExtension(units); },
                              &extension)) &&
           succeeded(takeText([&](unsigned short** units) { return entry->getDefaultMacType(units); }, &macType)) &&
           succeeded(entry->getActive(&active)) && succeeded(entry->getIndex(&index)) &&
           succeeded(entry->getFormatIndexInFilter(&formatIndex));
  }
  // The order of these calls is the order of the items in the reply. Both indexes travel as signed
  // numbers: a format index of 0xFFFFFFFF, which means no format, arrives as -1.
  int write(IPack* reply) const {
    return succeeded(reply->putGUID("FiID"_4cc, filter)) && succeeded(reply->putString("Fomt"_4cc, formatName)) &&
           succeeded(reply->putString("Filt"_4cc, filterName)) && succeeded(reply->putBool(kFormatActiveKey, active)) &&
           succeeded(reply->putLong("Indx"_4cc, int(index))) &&
           succeeded(reply->putLong("FlIx"_4cc, int(formatIndex))) &&
           succeeded(reply->putString("dExt"_4cc, extension)) && succeeded(reply->putString("dTyp"_4cc, macType));
  }
};

}  // namespace

int CFormatEntryServer::newObject(IFormatEntry* entry, IMessageSink** sink) {
  *sink = nullptr;
  CFormatEntryServer* const server = new (std::nothrow) CFormatEntryServer;
  if (!server) return uerNoError(kgdbErrOutOfMemory);
  // Binding comes first, so a sink is handed out only for an object that offers IFormatEntry.
  const int made = succeeded(server->setSingleObject(entry)) &&
                   succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  // Gives up the creation reference; if either step above failed, no one else holds the server and
  // it goes away here.
  server->ExternalRelease();
  return made;
}

CFormatEntryServer::CFormatEntryServer() : CGDBObject("CFormatEntryServer") { increaseModuleUsage(__FILE__, __LINE__); }

CFormatEntryServer::~CFormatEntryServer() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CFormatEntryServer::setSingleObject(IUnknown* object) { return m_entry.bind(object, IID_IFormatEntry); }

tResultCode CFormatEntryServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply) {
  // The local pointer holds a reference of its own, so the entry outlives this call even if
  // m_entry is dropped meanwhile.
  const CInterfacePtr<IFormatEntry> entry = m_entry.get();
  if (!entry) return kmsgFinished;
  switch (code) {
    case "Info"_4cc:
      return comResultOf(describe(entry, request, reply));
    case "sAct"_4cc:
      // The caller's rights are checked first, and for anyone but an administrator the request is
      // not even read.
      return comResultOf(CDBManagerServer::callerIsAdministrator(user) && setActive(entry, request));
    case kmsgPeerGone:
      // Frees the entry as soon as the peer is gone, without waiting for the last release of this
      // object.
      m_entry.drop();
      return kmsgFinished;
    default:
      return comResultOf(uerNoError(kgdbErrInvalidArgument));
  }
}

// A missing request or language fails before the entry is asked. The reply is made last, so a
// failure while reading the entry leaves no half-filled pack behind.
int CFormatEntryServer::describe(IFormatEntry* entry, IPack* request, IPack** reply) {
  int language = 0;
  tEntryDescription description;
  return request && succeeded(request->getLong(kFormatLanguageKey, &language)) &&
         description.read(entry, unsigned(language)) &&
         serverReply(reply, [&](IPack* made) { return description.write(made); });
}

// The pack must carry the flag; a request without it fails and leaves the entry as it was.
int CFormatEntryServer::setActive(IFormatEntry* entry, IPack* request) {
  int active = 0;
  return request && succeeded(request->getBool(kFormatActiveKey, &active)) && succeeded(entry->setActive(active));
}
