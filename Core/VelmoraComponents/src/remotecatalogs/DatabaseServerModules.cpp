// The catalog server object's server-module messages (DatabaseServer.h):
// 'SMMe' (a text message with a text parameter) and 'SMM2' (bytes) to the
// module named by its class ID text in 'SMCl'. The catalog engine, the
// catalog's triggers and its mirroring-slave state are served here; every
// other module, and these in the other form, goes to the server root's
// plug-in host. The identifiers are compared exactly, as clients send
// them. The frame holds the message lock for reading.
//
// Trigger and mirror messages are record packs in their stream form
// (big-endian) and so are their answers. They change the catalog for
// everyone, so a remote caller needs "$ModifyCatalogSettings".

#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "IDatabase.h"
#include "ITable.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"

namespace {


constexpr char kEngineModuleID[] = "{1209fdaf-2811-48fe-a118-75810baf2184}";
constexpr char kTriggerModuleID[] = "{EFA034AD-126F-401F-A007-6D8D110DFC55}";
constexpr char kMirrorModuleID[] = "{D45E462E-4083-4427-A5D7-4A68FD09DBD6}";

constexpr u32 kModuleKey = "SMCl"_4cc;
constexpr u32 kMessageKey = "SMMs"_4cc;
constexpr u32 kParameterKey = "SMPa"_4cc;
constexpr u32 kReplyKey = "SMRp"_4cc;
constexpr u32 kBytesType = "Byte"_4cc;
constexpr u32 kInnerCodeKey = "Mess"_4cc;
constexpr u32 kSourceKey = "Srce"_4cc;
constexpr u32 kRecordIDKey = "ID  "_4cc;
constexpr u32 kTriggerKey = "Trig"_4cc;
constexpr u32 kTriggerIDKey = "TrID"_4cc;
constexpr u32 kClearSlaveStateCode = "CSlS"_4cc;

typedef CInterfacePtr<IPack> tPackRef;
typedef std::vector<unsigned char> tBytes;

// The catalog trigger sources; 3 and 5 are the record triggers of the
// record and category tables.
bool isCatalogSource(int source) { return source == 2 || source == 4 || source == 6; }

int readLong(IPack* pack, u32 key, int* value) {
  return gdbNeedsItem(pack, key) && succeeded(pack->getLong(key, value));
}

int emptyReply(IPack** reply) { return succeeded(createRecPackInstance(reply)); }

// One trigger message on the catalog's (`Triggers` IDatabaseTriggers) or a
// record's (IRecordTriggers) triggers, `owner` the source or the record ID.
template <class Triggers>
int runTriggerMessage(Triggers* triggers, int owner, u32 code, IPack* request, IPack** reply) {
  tPackRef trigger;
  int triggerID = 0, has = 0;
  const auto readTrigger = [&] {
    return gdbNeedsItem(request, kTriggerKey) && succeeded(request->getPack(kTriggerKey, &trigger));
  };
  switch (code) {
    case "Inst"_4cc: {
      unsigned installed = 0;
      return readTrigger() && succeeded(triggers->installTrigger(owner, trigger, &installed)) &&
             emptyReply(reply) && succeeded((*reply)->putLong(kRecordIDKey, int(installed)));
    }
    case "Remv"_4cc:
      if (!readTrigger()) return 0;
      if (succeeded(request->hasKey(kTriggerIDKey, &has)) && has) {
        if (!readLong(request, kTriggerIDKey, &triggerID) ||
            comFailed(triggers->removeTriggerByID(owner, unsigned(triggerID)))) {
          return 0;
        }
      } else if (comFailed(triggers->removeTrigger(owner, trigger))) {
        return 0;
      }
      return emptyReply(reply);
    case "Save"_4cc:
      return readTrigger() && readLong(request, kTriggerIDKey, &triggerID) &&
             succeeded(triggers->saveTrigger(owner, triggerID, trigger)) && emptyReply(reply);
    default:  // 'List'
      return succeeded(triggers->getTriggers(owner, reply));
  }
}

// The binary form: `handle` on the request bytes as a record pack, its
// reply as bytes in stream order.
template <class Handle>
int runBinary(const tBytes& request, tBytes* answer, Handle handle) {
  tPackRef inner, reply;
  unsigned size = 0;
  if (request.empty() || comFailed(createPackInstance(&inner)) ||
      comFailed(inner->readFromBuffer(request.data(), unsigned(request.size()))) || comFailed(inner->swap(0)) ||
      !handle(static_cast<IPack*>(inner), &reply)) {
    return 0;
  }
  if (!reply) return uerNoError(kgdbErrNoTable);
  if (comFailed(reply->swap(1)) || comFailed(reply->getSize(&size))) return 0;
  answer->resize(size);
  return succeeded(reply->copyToBuffer(answer->data(), &size));
}

}  // namespace

int CDatabaseServer::handleServerModuleMessage(IUserInfo* user, IPack* request, IPack** reply) {
  if (!hasDatabase()) return 0;
  if (!request || !reply) return uerNoError(kgdbErrNoTable);
  CXString module;
  unsigned type = 0, size = 0;
  if (!gdbNeedsItem(request, kModuleKey) || comFailed(request->getString(kModuleKey, &module)) ||
      !gdbNeedsItem(request, kMessageKey) || comFailed(request->getItemInfo(kMessageKey, &type, &size))) {
    return 0;
  }
  CInterfacePtr<IPack> made;
  if (comFailed(createRecPackInstance(&made))) return 0;
  if (type != kBytesType) {
    CXString message, parameter, answer;
    int hasParameter = 0;
    if (comFailed(request->getString(kMessageKey, &message)) ||
        comFailed(request->hasKey(kParameterKey, &hasParameter)) ||
        (hasParameter && comFailed(request->getString(kParameterKey, &parameter)))) {
      return 0;
    }
    CDBManagerServer* const root = CDBManagerServer::getInstance();
    const int sent = module == CXString(kEngineModuleID)
                         ? succeeded(m_database->sendServerModuleMessage(module, message, parameter, &answer))
                         : (root || uerNoError(kgdbErrNotBound)) &&
                               root->handleServerModuleMessage(m_database, module, message, parameter, &answer);
    // The engine's answer is not passed on.
    if (module == CXString(kEngineModuleID)) answer = CXString();
    if (!sent || comFailed(made->putString(kReplyKey, answer))) return 0;
    *reply = made.detach();
    return 1;
  }
  tBytes message(size), answer;
  if (comFailed(request->getByteArray(kMessageKey, message.data(), &size)) || size != message.size() ||
      !relayBinaryModuleMessage(user, module, message, &answer) ||
      comFailed(made->putByteArray(kReplyKey, answer.data(), unsigned(answer.size())))) {
    return 0;
  }
  *reply = made.detach();
  return 1;
}

int CDatabaseServer::relayBinaryModuleMessage(IUserInfo* user, const CXString& module, const tBytes& message,
                                              tBytes* answer) {
  if (module == CXString(kTriggerModuleID)) {
    return mayModify(user) && runBinary(message, answer, [this](IPack* inner, IPack** out) {
             return handleTriggerMessage(inner, out);
           });
  }
  if (module == CXString(kMirrorModuleID)) {
    return mayModify(user) && runBinary(message, answer, [this](IPack* inner, IPack** out) {
             return handleMirrorModuleMessage(inner, out);
           });
  }
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  void* block = nullptr;
  unsigned char* reply = nullptr;
  if (!root) return uerNoError(kgdbErrNotBound);
  if (!ommNewPtr(u32(message.size()), &block)) return 0;
  if (!message.empty()) std::memcpy(block, message.data(), message.size());
  const int handled = root->handleServerModuleMessage(module, static_cast<unsigned char*>(block), &reply);
  ommDisposePtr(block);
  if (reply) {
    answer->assign(reply, reply + ommGetPtrSize(reply));
    ommDisposePtr(reply);
  }
  return handled;
}

int CDatabaseServer::handleTriggerMessage(IPack* request, IPack** reply) {
  int code = 0, source = 0, recordID = 0;
  if (!readLong(request, kInnerCodeKey, &code)) return 0;
  const u32 message = u32(code);
  if (message != "Inst"_4cc && message != "Remv"_4cc && message != "Save"_4cc && message != "List"_4cc) {
    return uerNoError(kgdbErrInvalidArgument);
  }
  if (!readLong(request, kSourceKey, &source)) return 0;
  if (isCatalogSource(source)) {
    CInterfacePtr<IDatabaseTriggers> triggers;
    return (interfaceOf(m_database, IID_IDatabaseTriggers, &triggers) || uerNoError(kgdbErrNoUpdateSource)) &&
           runTriggerMessage(static_cast<IDatabaseTriggers*>(triggers), source, message, request, reply);
  }
  CInterfacePtr<IRecordTriggers> triggers;
  return getIRecordTriggers(source, 0, &triggers) && readLong(request, kRecordIDKey, &recordID) &&
         runTriggerMessage(static_cast<IRecordTriggers*>(triggers), recordID, message, request, reply);
}

int CDatabaseServer::handleMirrorModuleMessage(IPack* request, IPack** reply) {
  int code = 0;
  CInterfacePtr<IDBMirroring2> mirror;
  if (!readLong(request, kInnerCodeKey, &code)) return 0;
  if (u32(code) != kClearSlaveStateCode) return uerNoError(kgdbErrInvalidArgument);
  return (interfaceOf(m_database, IID_IDBMirroring2, &mirror) || uerNoError(kgdbErrNoUpdateSource)) &&
         succeeded(mirror->clearMirroringSlaveState()) && emptyReply(reply);
}
