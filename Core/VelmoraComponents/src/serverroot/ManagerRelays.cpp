// The server root's relays of 'PlMs' (DBManagerServer.h): a client's
// message to a module, named by its class ID text in 'SMCl', with the
// module's bytes in 'MDat'. The process-wide managers of the class library,
// the options store and the root's permission manager take a record pack
// in its stream form (big-endian) whose 'Mess' selects the operation and
// answer one in the same form; the discussion comments, the server
// plug-ins and the remote handlers of asset-store and filter modules take
// and give bytes of their own.
//
// The identifiers the root serves itself are compared exactly, letter case
// included, as clients send them.

#include <cstring>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "DBMirrorManager.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "MailManager.h"
#include "ReportGeneratorManager.h"
#include "SchedulerManager.h"
#include "CSitesCommunity.h"
#include "TriggerManager.h"
#include "ValidatorManager.h"
#include "comRegistry.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"

namespace {

constexpr u32 kModuleKey = "SMCl"_4cc;
constexpr u32 kModuleDataKey = "MDat"_4cc;
constexpr u32 kInnerCodeKey = "Mess"_4cc;
constexpr u32 kInnerDataKey = "Data"_4cc;
constexpr u32 kMirrorIDKey = "CUID"_4cc;
constexpr u32 kClassNameCode = "CLNm"_4cc;
constexpr u32 kResourceDataCode = "CLGD"_4cc;


constexpr char kTriggerManagerID[] = "{EFA034AD-126F-401F-A007-6D8D110DFC55}";
constexpr char kPermissionManagerID[] = "{EFA034AE-126F-401F-A007-6D8D110DFC55}";
constexpr char kMirrorManagerID[] = "{11C4C434-B854-416d-8A35-C3C5C817C9A0}";
constexpr char kSchedulerManagerID[] = "{0076195E-2BC9-4e31-95FC-5687494EBD90}";
constexpr char kReportGeneratorManagerID[] = "{5BACA955-ED6B-4b6b-A1D5-47F4B8B13D07}";
constexpr char kMailManagerID[] = "{465d45d8-a733-41a9-a960-6c4e595294ee}";
constexpr char kValidatorManagerID[] = "{49E45708-B1BF-4a8d-B839-EC7006C4036C}";
constexpr char kDiscussionCommentsID[] = "{8511ECF1-F0B5-471A-A8A0-6E1EEACDC1BD}";

typedef CInterfacePtr<IPack> tPackRef;
typedef std::vector<unsigned char> tBytes;

// An empty record pack into *reply.
int replyEmpty(IPack** reply) { return succeeded(createRecPackInstance(reply)); }
// *reply as it is, or an empty record pack when the operation gave none.
int replyOrEmpty(IPack** reply) { return *reply || replyEmpty(reply); }

int innerCodeOf(IPack* request, u32* code) {
  int value = 0;
  if (!gdbNeedsItem(request, kInnerCodeKey) || comFailed(request->getLong(kInnerCodeKey, &value))) return 0;
  *code = u32(value);
  return 1;
}

int innerDataOf(IPack* request, tPackRef& data) {
  return gdbNeedsItem(request, kInnerDataKey) && succeeded(request->getPack(kInnerDataKey, &data));
}

// The relays of the managers that list what they offer and describe its
// classes: 'Mess' `listCode` lists, 'CLNm' and 'CLGD' describe, any other
// code records `unknownError`.
template <class Manager>
int relayDescribingManager(Manager* manager, u32 listCode, int (Manager::*list)(IPack*, IPack**), int unknownError,
                           IPack* request, IPack** reply) {
  u32 code = 0;
  if (!innerCodeOf(request, &code)) return 0;
  if (code == listCode) return (manager->*list)(request, reply);
  if (code == kClassNameCode) return manager->getClassName(request, reply);
  if (code == kResourceDataCode) return manager->getResourceData(request, reply);
  return uerNoError(unknownError);
}

int relayTriggers(IPack* request, IPack** reply) {
  return relayDescribingManager(CTriggerManager::getInstance(), "Acts"_4cc, &CTriggerManager::getActions,
                                kgdbErrNotInThisProcess, request, reply);
}

int relayMirrors(IPack* request, IPack** reply) {
  u32 code = 0;
  if (!innerCodeOf(request, &code)) return 0;
  CDBMirrorManager* const manager = CDBMirrorManager::getInstance();
  if (code != "MiIn"_4cc) {
    return relayDescribingManager(manager, "Mirr"_4cc, &CDBMirrorManager::getMirrors, kgdbErrInvalidArgument,
                                  request, reply);
  }
  int has = 0;
  _GUID mirror = {};
  if (succeeded(request->hasKey(kMirrorIDKey, &has)) && has) {
    return succeeded(request->getGUID(kMirrorIDKey, &mirror)) && manager->getMirroringInfo(mirror, reply);
  }
  return replyEmpty(reply);
}

int relayScheduler(IPack* request, IPack** reply) {
  return relayDescribingManager(CSchedulerManager::getInstance(), "Acti"_4cc, &CSchedulerManager::getActions,
                                kgdbErrInvalidArgument, request, reply);
}

int relayReportGenerators(IPack* request, IPack** reply) {
  return relayDescribingManager(CReportGeneratorManager::getInstance(), "GetR"_4cc,
                                &CReportGeneratorManager::getReportGenerators, kgdbErrInvalidArgument, request,
                                reply);
}

int relayValidators(IPack* request, IPack** reply) {
  return relayDescribingManager(CValidatorManager::getInstance(), "Vali"_4cc, &CValidatorManager::getValidators,
                                kgdbErrInvalidArgument, request, reply);
}

int relayMail(IPack* request, IPack** reply) {
  u32 code = 0;
  if (!innerCodeOf(request, &code)) return 0;
  CMailManager* const mail = CMailManager::getInstance();
  if (code == "Read"_4cc) return mail->getConfigurations(reply);
  if (code == "Queu"_4cc) return mail->getQueueInformation(reply);
  // The rest take the arguments in 'Data'.
  const struct {
    u32 code;
    int (CMailManager::*run)(IPack*);
  } taking[] = {{"Writ"_4cc, &CMailManager::setConfigurations},     {"Test"_4cc, &CMailManager::testConfiguration},
                {"SenA"_4cc, &CMailManager::sendMessageAsset},      {"SenF"_4cc, &CMailManager::sendMessageFinished},
                {"SenN"_4cc, &CMailManager::sendNotificationMessage}, {"DelM"_4cc, &CMailManager::deleteMessages}};
  tPackRef data;
  for (const auto& row : taking) {
    if (row.code == code) return innerDataOf(request, data) && (mail->*row.run)(data) && replyEmpty(reply);
  }
  if (code != "Send"_4cc) return uerNoError(kgdbErrInvalidArgument);
  return innerDataOf(request, data) && mail->sendMessage(data, reply) && replyOrEmpty(reply);
}

// The binary form of a relay: the request bytes as a record pack in stream
// order, its reply in stream order in a new memory block.
template <class Relay>
int relayBinary(Relay relay, const tBytes& request, unsigned char** answer) {
  *answer = nullptr;
  tPackRef inner, reply;
  if (request.empty() || comFailed(createPackInstance(&inner)) ||
      comFailed(inner->readFromBuffer(request.data(), unsigned(request.size()))) || comFailed(inner->swap(0)) ||
      !relay(static_cast<IPack*>(inner), &reply)) {
    return 0;
  }
  if (!reply) return uerNoError(kgdbErrNoTable);
  unsigned size = 0;
  void* block = nullptr;
  if (comFailed(reply->swap(1)) || comFailed(reply->getSize(&size)) || !ommNewPtr(size, &block)) return 0;
  if (comFailed(reply->copyToBuffer(static_cast<unsigned char*>(block), &size))) {
    ommDisposePtr(block);
    return 0;
  }
  *answer = static_cast<unsigned char*>(block);
  return 1;
}

// A memory block of `bytes`, as the plug-ins take their message.
int blockOf(const tBytes& bytes, unsigned char** block) {
  void* made = nullptr;
  if (!ommNewPtr(u32(bytes.size()), &made)) return 0;
  if (!bytes.empty()) std::memcpy(made, bytes.data(), bytes.size());
  *block = static_cast<unsigned char*>(made);
  return 1;
}

// Takes a memory block's bytes and frees it.
tBytes takeBlock(unsigned char* block) {
  tBytes bytes;
  if (!block) return bytes;
  bytes.assign(block, block + ommGetPtrSize(block));
  ommDisposePtr(block);
  return bytes;
}

}  // namespace

int CDBManagerServer::serverPlugInMessage(IPack* request, IPack** reply) {
  CInterfacePtr<CServerPlugIns> host = plugIns();
  if (!host) return uerNoError(kgdbErrNoTable);
  CXString module;
  unsigned size = 0;
  if (!gdbNeedsItem(request, kModuleKey) || comFailed(request->getString(kModuleKey, &module)) ||
      !gdbNeedsItem(request, kModuleDataKey) || comFailed(request->getByteArray(kModuleDataKey, nullptr, &size))) {
    return 0;
  }
  tBytes data(size);
  if (comFailed(request->getByteArray(kModuleDataKey, data.data(), &size)) || size != data.size()) return 0;
  tBytes answer;
  return (reply || uerNoError(kgdbErrNoTable)) && relayModuleMessage(host, module, data, &answer) &&
         replyEmpty(reply) && succeeded((*reply)->putByteArray(kModuleDataKey, answer.data(), unsigned(answer.size())));
}

int CDBManagerServer::relayModuleMessage(CServerPlugIns* host, const CXString& module, const tBytes& data,
                                         tBytes* answer) {
  unsigned char* block = nullptr;
  const struct {
    const char* id;
    int (*relay)(IPack*, IPack**);
  } managers[] = {{kTriggerManagerID, relayTriggers},   {kMirrorManagerID, relayMirrors},
                  {kSchedulerManagerID, relayScheduler}, {kReportGeneratorManagerID, relayReportGenerators},
                  {kMailManagerID, relayMail},           {kValidatorManagerID, relayValidators}};
  for (const auto& manager : managers) {
    if (module == CXString(manager.id)) {
      if (!relayBinary(manager.relay, data, &block)) return 0;
      *answer = takeBlock(block);
      return 1;
    }
  }
  if (module == CXString(kPermissionManagerID)) {
    if (!relayBinary([this](IPack* inner, IPack** out) { return handlePermissionManagerMessage(inner, out); }, data,
                     &block)) {
      return 0;
    }
    *answer = takeBlock(block);
    return 1;
  }
  if (module == CXString(kDiscussionCommentsID)) return relayDiscussionComments(data, answer);

  unsigned char* message = nullptr;
  if (!blockOf(data, &message)) return 0;
  int answered = 0;
  {
    CuerSilentScope silent;  // a module no plug-in has goes on to the managers' modules
    answered = host->clientMessage(module, message, &block);
  }
  ommDisposePtr(message);
  if (answered) {
    *answer = takeBlock(block);
    return 1;
  }
  _GUID classID = {};
  std::string text = module.getUTF8String();
  if (!com_getComponentRegistryInterface()->stringToGUID(text.data(), &classID)) {
    return uerNoError(kgdbErrInvalidArgument);
  }
  if (classID == CLSID_OptionsMgr) {
    if (!relayBinary([this](IPack* inner, IPack** out) { return handleOptionsManagerMessage(inner, out); }, data,
                     &block)) {
      return 0;
    }
    *answer = takeBlock(block);
    return 1;
  }
  return relayToRemoteHandler(classID, data, answer);
}

int CDBManagerServer::handleOptionsManagerMessage(IPack* request, IPack** reply) {
  if (!m_optionsMgr) return uerNoError(kgdbErrNoCatalogObject);
  CInterfacePtr<IUserInfo> user;
  CInterfacePtr<IMessageSink> sink;
  u32 code = 0;
  scGetCurrentUserInfo(&user);
  if (!innerCodeOf(request, &code) || !interfaceOf(m_optionsMgr, IID_IMessageSink, &sink) ||
      comFailed(sink->handleMessage(user, code, request, nullptr, reply, nullptr))) {
    return 0;
  }
  return replyOrEmpty(reply);
}

int CDBManagerServer::relayDiscussionComments(const tBytes& data, tBytes* answer) {
  CInterfacePtr<IDBManagerServer> root;
  if (comFailed(ExternalQueryInterface(IID_IDBManagerServer, reinterpret_cast<void**>(&root)))) return 0;
  unsigned char* message = nullptr;
  unsigned char* reply = nullptr;
  if (!blockOf(data, &message)) return 0;
  const int handled = CSitesCommunity::handleMessage(root, message, &reply);
  ommDisposePtr(message);
  if (handled) *answer = takeBlock(reply);
  return handled;
}

int CDBManagerServer::relayToRemoteHandler(const _GUID& classID, const tBytes& data, tBytes* answer) {
  CInterfacePtr<IPlugInModule> module;
  {
    CuerSilentScope silent;  // a module the asset-store manager lacks may be the filter manager's
    if (m_assetStoreMgr) m_assetStoreMgr->getModule(classID, &module);
    if (!module && m_filterMgr) m_filterMgr->getModule(classID, &module);
  }
  CInterfacePtr<IRemoteHandler> handler;
  CInterfacePtr<IDataStream> request, reply;
  u64 size = 0;
  if (!module) return uerNoError(kgdbErrNoSuchPlugIn);
  if (!interfaceOf(module, IID_IRemoteHandler, &handler) || comFailed(createMemoryStreamInstance(&request)) ||
      comFailed(createMemoryStreamInstance(&reply)) ||
      (!data.empty() && comFailed(request->write(data.data(), data.size()))) || comFailed(request->setPos(0)) ||
      comFailed(handler->handleMessage(classID, nullptr, request, reply)) || comFailed(reply->getSize(&size)) ||
      comFailed(reply->setPos(0))) {
    return 0;
  }
  answer->resize(size_t(size));
  return size == 0 || succeeded(reply->read(answer->data(), size));
}
