// The catalog server object's maintenance, properties and fixed answers
// (DatabaseServer.h): compress, repair, rebuild, migrate and back up the
// catalog, the questions whether each is possible, its two property packs,
// and the write-access password, user-permission and group codes, of which
// the server keeps nothing. The frame holds the message lock for reading
// around every handler here.
//
// The class library checks the client's rights before it asks; the server
// checks them again, since a client may skip that check: maintenance and
// property writes need "$ModifyCatalogSettings", a backup "$BackupAdmin",
// and a backup lands only in the server's catalogs or backups folder.
//
// The database properties are written under optimistic concurrency: the
// reader gets the change counter as 'Time' and must send it back
// unchanged, so that of two writers who read the same state only the first
// succeeds.

#include <mutex>
#include <shared_mutex>

#include "CInterfacePtr.h"
#include "IUserInfo.h"
#include "TriggerManager.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/DatabaseServer.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerFolders.h"
#include "tables/ProgressHelpers.h"
#include "uscProgress.h"

namespace {

constexpr char kBackupPermission[] = "$BackupAdmin";

constexpr int kgdbErrStalePropertiesCounter = 107;

constexpr u32 kBackupPathKey = "SBkp"_4cc;
constexpr u32 kCatalogIDKey = "CUID"_4cc;
constexpr u32 kSharedKey = "SHAR"_4cc;
constexpr u32 kWebSharedKey = "PCTI"_4cc;
constexpr u32 kChangeCounterKey = "Time"_4cc;
constexpr u32 kUserKey = "User"_4cc;
constexpr u32 kPermissionsKey = "Prms"_4cc;
constexpr u32 kPasswordKey = "PSWD"_4cc;
constexpr u32 kHasPasswordKey = "HPWD"_4cc;
constexpr char kPasswordPlaceholder[] = "???";
// The permission value of every user: the server keeps no per-catalog
// user permissions.
constexpr int kEveryUsersPermissions = 7;

// The engine's questions and the keys of their answers.
struct tQuestion {
  u32 code;
  u32 key;
  tResultCode (IDatabase::*ask)(int*);
};
constexpr tQuestion kQuestions[] = {{"CCML"_4cc, "CCML"_4cc, &IDatabase::canCompress},
                                    {"CREL"_4cc, "CREP"_4cc, &IDatabase::canRepair},
                                    {"CREB"_4cc, "CREB"_4cc, &IDatabase::canRebuild},
                                    {"CBKP"_4cc, "CBKP"_4cc, &IDatabase::canBackup},
                                    {"CMig"_4cc, "CMig"_4cc, &IDatabase::canMigrate}};

// The maintenance that takes only a progress object.
struct tMaintenance {
  u32 code;
  tResultCode (IDatabase::*run)(IProgress*);
};
constexpr tMaintenance kMaintenance[] = {{"COML"_4cc, &IDatabase::compress},
                                         {"RELR"_4cc, &IDatabase::repair},
                                         {"RBLD"_4cc, &IDatabase::rebuild},
                                         {"Migr"_4cc, &IDatabase::migrate}};
constexpr u32 kBackupCode = "BkUp"_4cc;

// Codes accepted without effect: with a pack that must be there, and
// without.
constexpr u32 kIgnoredWithPack[] = {"SPWD"_4cc, "SUPM"_4cc, "SGRP"_4cc};
constexpr u32 kIgnored[] = {"CPWD"_4cc, "PrmD"_4cc, "RstD"_4cc};

template <class Row, size_t count>
const Row* rowOf(u32 code, const Row (&rows)[count]) {
  for (const Row& row : rows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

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

// A new record pack filled by `fill`, into *reply.
template <class Fill>
int replyWith(IPack** reply, Fill fill) {
  CInterfacePtr<IPack> made;
  return succeeded(createRecPackInstance(&made)) && fill(static_cast<IPack*>(made)) && handOut(made, reply);
}

// The 'GUPM' answer: one record for every user.
int replyUserPermissions(IPack** reply) {
  CInterfacePtr<IPack> list, record;
  return succeeded(createListPackInstance(&list)) && succeeded(createRecPackInstance(&record)) &&
         succeeded(record->putString(kUserKey, CXString())) &&
         succeeded(record->putLong(kPermissionsKey, kEveryUsersPermissions)) &&
         succeeded(list->appendPack(record)) && handOut(list, reply);
}

int replyEmptyList(IPack** reply) {
  CInterfacePtr<IPack> list;
  return succeeded(createListPackInstance(&list)) && handOut(list, reply);
}

// The thread's current progress for the scope of a property write.
class CCurrentProgress {
 public:
  explicit CCurrentProgress(IProgress* progress) { uscSetCurrentProgress(progress); }
  ~CCurrentProgress() { uscSetCurrentProgress(nullptr); }
  CCurrentProgress(const CCurrentProgress&) = delete;
  CCurrentProgress& operator=(const CCurrentProgress&) = delete;
};

}  // namespace

int CDatabaseServer::handleMaintenanceMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender,
                                              IPack** reply, int* handled) {
  *handled = 1;
  if (const tQuestion* question = rowOf(code, kQuestions)) {
    return hasDatabase() && replyWith(reply, [&](IPack* made) -> int {
             int can = 0;
             return succeeded((m_database->*question->ask)(&can)) && succeeded(made->putBool(question->key, can != 0));
           });
  }
  if (rowOf(code, kMaintenance) || code == kBackupCode) return hasDatabase() && maintain(user, code, request, sender);
  if (isOneOf(code, kIgnoredWithPack)) return request || uerNoError(kgdbErrNoTable);
  if (isOneOf(code, kIgnored)) return 1;
  switch (code) {
    case "GCPR"_4cc:
      return hasDatabase() && getProperties(0, reply);
    case "gPrp"_4cc:
      return hasDatabase() && getProperties(1, reply);
    case "SCPR"_4cc:
      return hasDatabase() && setProperties(user, 0, request, sender);
    case "sPrp"_4cc:
      return hasDatabase() && setProperties(user, 1, request, sender);
    case "HPWD"_4cc:
      return replyWith(reply, [](IPack* made) { return int(succeeded(made->putBool(kHasPasswordKey, 0))); });
    case "GPWD"_4cc:
      return replyWith(reply, [](IPack* made) {
        return int(succeeded(made->putString(kPasswordKey, CXString(kPasswordPlaceholder))));
      });
    case "GUPM"_4cc:
      return replyUserPermissions(reply);
    case "GGRP"_4cc:
      return replyEmptyList(reply);
    default:
      *handled = 0;
      return 0;
  }
}

int CDatabaseServer::maintain(IUserInfo* user, unsigned code, IPack* request, ITarget* sender) {
  CXString path;
  if (code == kBackupCode) {
    if (!hasCatalogPermission(user, kBackupPermission) || !gdbNeedsItem(request, kBackupPathKey) ||
        comFailed(request->getString(kBackupPathKey, &path)) || !gdbIsWritableServerLocation(path)) {
      return 0;
    }
  } else if (!mayModify(user)) {
    return 0;
  }
  CInterfacePtr<IProgress> progress;
  if (sender && !createProgressServerForTarget(sender, &progress)) return 0;
  if (code == kBackupCode) return succeeded(m_database->backup(path, progress));
  return succeeded((m_database->*rowOf(code, kMaintenance)->run)(progress));
}

int CDatabaseServer::getProperties(int kind, IPack** reply) {
  if (!reply) return uerNoError(kgdbErrNoTable);
  const std::shared_lock<std::shared_mutex> reading(m_propertiesLock);
  CInterfacePtr<IPack> engines, made;
  if (comFailed(m_database->getProperties(kind, &engines)) || !engines) return 0;
  if (kind == 0) return handOut(engines, reply);
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  int shared = 0, webShared = 0;
  if (root) {
    root->getSharing(m_catalogID, &shared);
    root->getWebSharing(m_catalogID, &webShared);
  }
  // A copy, so that the engine's own pack never holds the server's items.
  return succeeded(engines->createCopy(&made)) && succeeded(made->putLong(kCatalogIDKey, m_catalogID)) &&
         succeeded(made->putLong(kSharedKey, shared)) && succeeded(made->putLong(kWebSharedKey, webShared)) &&
         succeeded(made->putLong(kChangeCounterKey, m_propertiesChangeCounter)) && handOut(made, reply);
}

int CDatabaseServer::setProperties(IUserInfo* user, int kind, IPack* pack, ITarget* sender) {
  if (!pack) return uerNoError(kgdbErrNoTable);
  if (!mayModify(user)) return 0;
  const std::unique_lock<std::shared_mutex> writing(m_propertiesLock);
  if (kind == 0) return succeeded(m_database->setProperties(0, pack));
  CInterfacePtr<IProgress> progress;
  if (sender) {
    CuerSilentScope silent;  // the write goes on without progress
    createProgressServerForTarget(sender, &progress);
  }
  const CCurrentProgress current(progress);
  if (!setDatabaseProperties(pack)) return 0;
  // The engine took the pack: the counter moves on even when the trigger
  // below fails, so that the state read before is stale either way.
  ++m_propertiesChangeCounter;
  CXString userUID;
  return scGetUserUID(nullptr, &userUID) &&
         CTriggerManager::getInstance()->fireCatalogSettingsChanged(m_database, &userUID);
}

int CDatabaseServer::setDatabaseProperties(IPack* pack) {
  int catalogID = -1, counter = -1, has = 0;
  if (comFailed(pack->hasKey(kCatalogIDKey, &has)) || !has || comFailed(pack->getLong(kCatalogIDKey, &catalogID)) ||
      catalogID != m_catalogID) {
    return uerNoError(kgdbErrCatalogNotListed);
  }
  if (comFailed(pack->hasKey(kChangeCounterKey, &has)) || !has ||
      comFailed(pack->getLong(kChangeCounterKey, &counter))) {
    return uerNoError(kgdbErrInvalidArgument);
  }
  if (counter != m_propertiesChangeCounter) return uerNoError(kgdbErrStalePropertiesCounter);
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  const struct {
    u32 key;
    int (CDBManagerServer::*set)(int, int);
  } flags[] = {{kSharedKey, &CDBManagerServer::setSharing}, {kWebSharedKey, &CDBManagerServer::setWebSharing}};
  for (const auto& flag : flags) {
    int value = 0;
    if (comFailed(pack->hasKey(flag.key, &has)) || !has) continue;
    if (comFailed(pack->getLong(flag.key, &value)) || !root || !(root->*flag.set)(m_catalogID, value != 0)) return 0;
  }
  return succeeded(m_database->setProperties(1, pack));
}
