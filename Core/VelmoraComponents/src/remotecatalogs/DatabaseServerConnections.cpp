// The catalog server object's connected clients and mirror tables
// (DatabaseServer.h). Every client proxy registered with the catalog's
// listener list is one connected client, known by its registration ID
// (its connection ID); the counts, descriptions and disconnects read and
// change that list under its own lock. A mirroring peer fills and updates
// the catalog's mirror tables through the engine's IDBMirroring2. The
// frame holds the message lock for reading around every handler here.
//
// A disconnect warns the selected clients at once and sets their closing
// time; the idle pass closes their targets when it has come. Watching and
// disconnecting other users needs the catalog right "$MonitorAdmin", and
// the mirror tables "$ModifyCatalogSettings", of a remote caller.

#include "DBMirrorManager.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"

namespace {

constexpr char kMonitorPermission[] = "$MonitorAdmin";

constexpr u32 kClientCountKey = "CCLT"_4cc;
constexpr u32 kAdministratorCountKey = "ACLT"_4cc;
constexpr u32 kClientIndexKey = "ClIx"_4cc;
constexpr u32 kLoginNameKey = "USNM"_4cc;
constexpr u32 kHostKey = "HosN"_4cc;
constexpr u32 kAdministratorKey = "IsAd"_4cc;
constexpr u32 kConnectionIDKey = "CnID"_4cc;
constexpr u32 kAdministratorIDKey = "AdID"_4cc;
constexpr u32 kClientListKey = "CLTL"_4cc;
constexpr u32 kTableTypeKey = "TbTy"_4cc;
constexpr u32 kEntryDataKey = "RcDt"_4cc;
constexpr u32 kEntryNameKey = "RcNm"_4cc;
constexpr u32 kEntryIDKey = "RcId"_4cc;
constexpr u32 kEntryCountKey = "coun"_4cc;
constexpr u32 kEntryIndexKey = "indx"_4cc;

// The mirror table type whose entries are records of a named table.
constexpr int kNamedTableType = 2;

constexpr u32 kMirrorCodes[] = {"bIMr"_4cc, "eIMr"_4cc, "aTEn"_4cc, "uTEn"_4cc, "dTEn"_4cc, "cRec"_4cc, "gRec"_4cc};
constexpr u32 kDisconnectCodes[] = {"DiCl"_4cc, "DiID"_4cc, "DiNm"_4cc};

template <size_t count>
int isOneOf(u32 code, const u32 (&codes)[count]) {
  for (const u32 listed : codes) {
    if (listed == code) return 1;
  }
  return 0;
}

int handOut(CInterfacePtr<IPack>& made, IPack** reply) {
  if (!reply) return uerNoError(kgdbErrNoTable);
  *reply = made.detach();
  return 1;
}

int newReply(CInterfacePtr<IPack>& made) { return succeeded(createRecPackInstance(&made)); }

int readLong(IPack* request, u32 key, int* value) {
  return gdbNeedsItem(request, key) && succeeded(request->getLong(key, value));
}
int readString(IPack* request, u32 key, CXString* value) {
  return gdbNeedsItem(request, key) && succeeded(request->getString(key, value));
}

// An item that may be missing: the default then.
void readOptional(IPack* request, u32 key, int* value) {
  if (!request || comFailed(request->getLong(key, value))) *value = 0;
}
void readOptional(IPack* request, u32 key, CXString* value) {
  if (!request || comFailed(request->getString(key, value))) *value = CXString();
}

// The entry's table: a named table (type 2) and its record ID, or a
// table of the engine's mirror types and an entry name.
struct tMirrorEntry {
  int type = 0;
  CXString name;
  int recordID = 0;
  int named() const { return type == kNamedTableType; }
};

int mirrorEntryOf(IPack* request, int withRecordID, tMirrorEntry* entry) {
  return readLong(request, kTableTypeKey, &entry->type) &&
         (!entry->named() || !withRecordID || readLong(request, kEntryIDKey, &entry->recordID));
}

}  // namespace

int CDatabaseServer::handleConnectionsMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply,
                                              int* handled) {
  *handled = 1;
  if (isOneOf(code, kDisconnectCodes)) {
    return hasDatabase() && hasCatalogPermission(user, kMonitorPermission) && disconnect(code, request);
  }
  if (isOneOf(code, kMirrorCodes)) {
    return hasDatabase() && mayModify(user) && handleMirrorMessage(code, request, reply);
  }
  CInterfacePtr<IPack> made;
  switch (code) {
    case "CCLT"_4cc: {
      unsigned clients = 0, administrators = 0;
      return hasDatabase() && countConnectedClients(&clients, &administrators) && newReply(made) &&
             succeeded(made->putLong(kClientCountKey, int(clients))) &&
             succeeded(made->putLong(kAdministratorCountKey, int(administrators))) && handOut(made, reply);
    }
    case "gCli"_4cc: {
      int index = 0, administrator = 0, productID = 0;
      unsigned connectionID = 0;
      CXString loginName, host;
      return hasDatabase() && readLong(request, kClientIndexKey, &index) &&
             getIndConnectedClient(unsigned(index), &loginName, &host, &administrator, &connectionID, &productID) &&
             newReply(made) && succeeded(made->putString(kLoginNameKey, loginName)) &&
             succeeded(made->putString(kHostKey, host)) && succeeded(made->putBool(kAdministratorKey, administrator)) &&
             succeeded(made->putLong(kConnectionIDKey, int(connectionID))) && handOut(made, reply);
    }
    case "GAID"_4cc: {
      int connectionID = 0, flag = 0;
      return hasDatabase() && getAdminConnectionID(&connectionID, &flag) && newReply(made) &&
             succeeded(made->putLong(kAdministratorIDKey, connectionID)) &&
             succeeded(made->putBool(kAdministratorKey, connectionID != 0)) && handOut(made, reply);
    }
    case "gCDl"_4cc: {
      unsigned clients = 0, administrators = 0;
      CInterfacePtr<IPack> list;
      return hasDatabase() && countConnectedClients(&clients, &administrators) && getConnectedClients(&list) &&
             newReply(made) && succeeded(made->putLong(kClientCountKey, int(clients))) &&
             succeeded(made->putLong(kAdministratorCountKey, int(administrators))) &&
             succeeded(made->putPack(kClientListKey, list)) && handOut(made, reply);
    }
    default:
      *handled = 0;
      return 0;
  }
}

int CDatabaseServer::disconnect(unsigned code, IPack* request) {
  if (!request) return uerNoError(kgdbErrNoTable);
  CXString message, loginName;
  int delay = 0, connectionID = 0;
  readOptional(request, kgdbCloseMessageKey, &message);
  readOptional(request, kgdbCloseDelayKey, &delay);
  tClientSpec selection = kClientSpecLoggedInUsers;
  void* selected = nullptr;
  if (code == "DiID"_4cc) {
    readOptional(request, kConnectionIDKey, &connectionID);
    selection = kClientSpecRegistration;
    selected = &connectionID;
  } else if (code == "DiNm"_4cc) {
    readOptional(request, kLoginNameKey, &loginName);
    selection = kClientSpecLoginName;
    selected = &loginName;
  }
  CInterfacePtr<IPack> notice;
  return newReply(notice) && succeeded(notice->putLong(kgdbCloseDelayKey, delay)) &&
         succeeded(notice->putString(kgdbCloseMessageKey, message)) &&
         sendToTargetsSetClosingTime(kgdbCatalogClosingNotice, notice, gdbListClockNow() + delay, selection,
                                     selected) &&
         sendToAllRegisteredTargets(kgdbConnectedClientsChanged, kgdbKindConnectedClients, nullptr);
}

int CDatabaseServer::handleMirrorMessage(unsigned code, IPack* request, IPack** reply) {
  CInterfacePtr<IDBMirroring2> mirror;
  CInterfacePtr<IPack> made;
  if (!interfaceOf(m_database, IID_IDBMirroring2, &mirror)) return uerNoError(kgdbErrNoUpdateSource);
  if (!newReply(made)) return 0;
  tMirrorEntry entry;
  CInterfacePtr<IPack> data;
  int done = 0;
  switch (code) {
    case "bIMr"_4cc:
      done = succeeded(mirror->beginInitialMirroring());
      break;
    case "eIMr"_4cc:
      done = succeeded(mirror->endInitialMirroring());
      break;
    case "aTEn"_4cc:
    case "uTEn"_4cc: {
      if (!mirrorEntryOf(request, 1, &entry) || !readString(request, kEntryNameKey, &entry.name) ||
          !gdbNeedsItem(request, kEntryDataKey) || comFailed(request->getPack(kEntryDataKey, &data))) {
        return 0;
      }
      const tMirrorTableType type = tMirrorTableType(entry.type);
      if (code == "aTEn"_4cc) {
        done = succeeded(entry.named() ? mirror->addTableEntryToMirror(entry.name, entry.recordID, data)
                                       : mirror->addTableEntryToMirror(type, entry.name, data));
      } else {
        done = succeeded(entry.named() ? mirror->updateTableEntryInMirror(entry.name, entry.recordID, data)
                                       : mirror->updateTableEntryInMirror(type, entry.name, data));
      }
      break;
    }
    case "dTEn"_4cc:
      done = mirrorEntryOf(request, 1, &entry) && readString(request, kEntryNameKey, &entry.name) &&
             succeeded(entry.named() ? mirror->deleteTableEntryFromMirror(entry.name, entry.recordID)
                                     : mirror->deleteTableEntryFromMirror(tMirrorTableType(entry.type), entry.name));
      break;
    case "cRec"_4cc: {
      if (!mirrorEntryOf(request, 0, &entry) || (entry.named() && !readString(request, kEntryNameKey, &entry.name))) {
        return 0;
      }
      unsigned count = 0;
      // A count that cannot be taken answers 0.
      if (comFailed(entry.named() ? mirror->countRecords(entry.name, &count)
                                  : mirror->countRecords(tMirrorTableType(entry.type), &count))) {
        count = 0;
      }
      done = succeeded(made->putLong(kEntryCountKey, int(count)));
      break;
    }
    default: {  // 'gRec'
      int index = 0, recordID = 0;
      if (!mirrorEntryOf(request, 0, &entry) || !readLong(request, kEntryIndexKey, &index) ||
          (entry.named() && !readString(request, kEntryNameKey, &entry.name))) {
        return 0;
      }
      done = entry.named() ? succeeded(mirror->getIndRecord(entry.name, unsigned(index), &recordID, &data)) &&
                                 succeeded(made->putLong(kEntryIDKey, recordID))
                           : succeeded(mirror->getIndRecord(tMirrorTableType(entry.type), unsigned(index), &data));
      done = done && data && succeeded(made->putPack(kEntryDataKey, data));
      break;
    }
  }
  return done && handOut(made, reply);
}
