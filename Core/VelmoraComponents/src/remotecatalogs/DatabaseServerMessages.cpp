// The catalog server object's message table (DatabaseServer.h): the
// catalog's state, its name and location, and the hand-out of its tables,
// string-list tables, collections and record browsers as new targets. The
// frame (DatabaseServer.cpp) holds the message lock for reading around
// every handler here.
//
// Renaming the catalog and creating or deleting its tables change it for
// every client, so a remote caller needs the catalog permission
// "$ModifyCatalogSettings"; callers in this process are trusted.

#include <new>
#include <vector>

#include "IFileRef.h"
#include "IIDList.h"
#include "IObjectPack.h"
#include "IRecordBrowser.h"
#include "ISessionContext.h"
#include "IStringListTable.h"
#include "IUserInfo.h"
#include "ModuleIdentity.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/CollectionServer.h"
#include "remotecatalogs/DatabaseServer.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"
#include "tables/RecordBrowserServer.h"
#include "tables/CatalogNames.h"
#include "tables/StringListTableServer.h"
#include "tables/TableServer.h"

namespace {

constexpr char kModifySettingsPermission[] = "$ModifyCatalogSettings";
// The module's name for a catalog without one.
constexpr unsigned kUntitledCatalogResource = 106;

constexpr u32 kTableNameKey = "TBNM"_4cc;
constexpr u32 kLocationKey = "LOCT"_4cc;
constexpr u32 kSelectorKey = "DBSe"_4cc;
constexpr u32 kHasFilePathKey = "HvFP"_4cc;
constexpr u32 kFileRefKey = "FRef"_4cc;
constexpr u32 kActivityKey = "SAct"_4cc;
constexpr u32 kHasTableKey = "hTbl"_4cc;
constexpr u32 kQueryKey = "MURY"_4cc;
constexpr u32 kRecordIDsKey = "FLID"_4cc;

// The answers that are one flag of the engine database.
struct tFlagMessage {
  u32 code;
  tResultCode (IDatabase::*question)(int*);
};
constexpr tFlagMessage kFlagMessages[] = {{kgdbCatalogAccessibility, &IDatabase::isAccessible},
                                          {"BWSB"_4cc, &IDatabase::isBrowseable},
                                          {kgdbCatalogDamaged, &IDatabase::isDamaged},
                                          {"RDOL"_4cc, &IDatabase::isReadOnly}};

int needsSlot(void* slot) { return slot || uerNoError(kgdbErrNoTable); }

// A new reply pack into *reply, filled by `fill`.
template <class Fill>
int replyWith(IPack** reply, Fill fill) {
  CInterfacePtr<IPack> made;
  if (!needsSlot(reply) || comFailed(createRecPackInstance(&made)) || !fill(static_cast<IPack*>(made))) return 0;
  *reply = made.detach();
  return 1;
}

int tableNameOf(IPack* request, CXString* name) {
  return gdbNeedsItem(request, kTableNameKey) && succeeded(request->getString(kTableNameKey, name));
}

int queryOf(IPack* request, IQuery** query) {
  CInterfacePtr<IPack> pack;
  return gdbNeedsItem(request, kQueryKey) && succeeded(request->getPack(kQueryKey, &pack)) &&
         succeeded(createQueryInstanceFromPack(pack, query));
}

// The record IDs of the Long array 'FLID' in a new in-memory list; a
// missing array fails the request.
int recordIDsOf(IPack* request, IIDList** list) {
  unsigned count = 0;
  if (!gdbNeedsItem(request, kRecordIDsKey) || comFailed(request->getLongArray(kRecordIDsKey, nullptr, &count))) return 0;
  std::vector<int> ids(count);
  CInterfacePtr<IIDList> made;
  if (comFailed(request->getLongArray(kRecordIDsKey, ids.data(), &count)) || count > ids.size() ||
      comFailed(createMemIDListInstance(&made))) {
    return 0;
  }
  for (unsigned index = 0; index < count; ++index) {
    if (comFailed(made->addID(ids[index], nullptr, nullptr))) return 0;
  }
  *list = made.detach();
  return 1;
}


}  // namespace

int CDatabaseServer::handleCatalogMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply,
                                          IUnknown** newObject) {
  if (!hasDatabase()) return 0;
  for (const tFlagMessage& flag : kFlagMessages) {
    if (flag.code == code) return replyFlag(code, flag.question, reply);
  }
  switch (code) {
    case "GTNM"_4cc:
      return replyName(reply);
    case "STNM"_4cc:
      return mayModify(user) && rename(request);
    case "GLOC"_4cc:
      return replyWith(reply, [&](IPack* made) -> int {
        CXString location;
        return succeeded(m_database->getLocationString(&location)) &&
               succeeded(made->putString(kLocationKey, ducLocationShownTo(user, location)));
      });
    case "gDBS"_4cc:
      return replyWith(reply, [&](IPack* made) -> int {
        _GUID selector = NULL_GUID;
        return succeeded(m_database->getSelectorClassID(&selector)) && succeeded(made->putGUID(kSelectorKey, selector));
      });
    case "GFPa"_4cc:
      return replyFilePath(reply);
    case "SAct"_4cc:
      return replyWith(reply, [&](IPack* made) -> int {
        double quotient = 0;
        return (m_services || uerNoError(kgdbErrNoTable)) && succeeded(m_services->getActivityQuotient(&quotient)) &&
               succeeded(made->putDouble(kActivityKey, quotient));
      });
    case "hTbl"_4cc:
      return replyHasTable(request, reply);
    case "VFTN"_4cc: {
      CXString name, stored;
      return tableNameOf(request, &name) && succeeded(m_database->verifyTableName(name, &stored)) &&
             replyWith(reply, [&](IPack* made) -> int { return succeeded(made->putString(kTableNameKey, stored)); });
    }
    case "GTBL"_4cc:
    case "NTFL"_4cc:
      return (code == "GTBL"_4cc || mayModify(user)) && handOutTable(code == "NTFL"_4cc, request, newObject);
    case "DLTB"_4cc: {
      CXString name;
      return mayModify(user) && tableNameOf(request, &name) && succeeded(m_database->deleteTable(name));
    }
    case "GTST"_4cc:
    case "NTST"_4cc:
      return (code == "GTST"_4cc || mayModify(user)) && handOutStringList(code == "NTST"_4cc, request, newObject);
    case "NCOL"_4cc:
      return handOutCollection(request, newObject);
    case "NRBW"_4cc:
      return handOutRecordBrowser(request, newObject);
    case "SMMe"_4cc:
    case "SMM2"_4cc:
      return handleServerModuleMessage(user, request, reply);
    default:
      return uerNoError(kgdbErrUnknownListenerCommand);
  }
}

int CDatabaseServer::mayModify(IUserInfo* user) { return hasCatalogPermission(user, kModifySettingsPermission); }

int CDatabaseServer::hasCatalogPermission(IUserInfo* user, const char* permission) {
  return !user || CDBManagerServer::callerHasCatalogPermission(user, m_catalogName, CXString(permission));
}

int CDatabaseServer::mayClose(IUserInfo* user) {
  int administrator = 0;
  return !user || (succeeded(user->getLoggedIn(nullptr, &administrator)) && administrator) ||
         uerNoError(kgdbErrPermissionMissing);
}

int CDatabaseServer::replyFlag(u32 code, tResultCode (IDatabase::*question)(int*), IPack** reply) {
  return replyWith(reply, [&](IPack* made) -> int {
    int value = 0;
    return succeeded((m_database->*question)(&value)) && succeeded(made->putBool(code, value != 0));
  });
}

int CDatabaseServer::replyName(IPack** reply) {
  return replyWith(reply, [&](IPack* made) -> int {
    CXString name;
    if (comFailed(m_database->getName(&name))) return 0;
    if (name.isEmpty()) name.loadRsrc(getModuleRsrcFile(), kUntitledCatalogResource, getModuleDefaultLanguage());
    return succeeded(made->putString(kgdbCatalogNameKey, name));
  });
}

int CDatabaseServer::rename(IPack* request) {
  CXString name;
  if (!gdbNeedsItem(request, kgdbCatalogNameKey) || comFailed(request->getString(kgdbCatalogNameKey, &name))) return 0;
  const int renamed = succeeded(m_database->setName(name));
  // The list shows the catalog's name as the engine has it, whichever way
  // the rename went.
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  if (root) root->notifyChangedDatabaseList();
  return renamed;
}

int CDatabaseServer::replyFilePath(IPack** reply) {
  return replyWith(reply, [&](IPack* made) -> int {
    CInterfacePtr<IFileRef> file;
    CInterfacePtr<IObjectPack> persistent;
    CInterfacePtr<IPack> filePack;
    int found = 0;
    if (comFailed(m_database->getFilePath(&file, &found)) || comFailed(made->putBool(kHasFilePathKey, found != 0))) {
      return 0;
    }
    if (!file) return 1;
    return interfaceOf(file, IID_IObjectPack, &persistent) && succeeded(persistent->getPack(&filePack)) &&
           succeeded(made->putPack(kFileRefKey, filePack));
  });
}

int CDatabaseServer::replyHasTable(IPack* request, IPack** reply) {
  CXString name;
  if (!tableNameOf(request, &name)) return 0;
  int exists = 0;
  {
    CuerSilentScope silent;  // a missing table is the answer, not a fault
    CInterfacePtr<ITable> table;
    exists = succeeded(m_database->getTable(name, &table)) && table;
  }
  return replyWith(reply, [&](IPack* made) -> int { return succeeded(made->putBool(kHasTableKey, exists)); });
}

int CDatabaseServer::handOutTable(int create, IPack* request, IUnknown** newObject) {
  CXString name;
  CInterfacePtr<ITable> table;
  if (!needsSlot(newObject) || !tableNameOf(request, &name) ||
      comFailed(create ? m_database->createTableWithFieldProperties(name, &table) : m_database->getTable(name, &table)) ||
      !assureAllAccessibleCategoriesCollection()) {
    return 0;
  }
  CTableServer* const server = new (std::nothrow) CTableServer;
  if (!server) return uerNoError(kgdbErrOutOfMemory);
  CInterfacePtr<IMessageSink> sink;
  const int bound = server->initialize(this, name, table) && server->setSingleObject(table) &&
                    (succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink))) ||
                     uerNoError(kgdbErrNoUpdateSource));
  server->ExternalRelease();
  return bound && gdbHandOut(sink, newObject);
}

int CDatabaseServer::handOutStringList(int create, IPack* request, IUnknown** newObject) {
  CXString name;
  CInterfacePtr<IStringListTable> list;
  CInterfacePtr<IMessageSink> sink;
  return needsSlot(newObject) && tableNameOf(request, &name) &&
         succeeded(create ? m_database->createStringListTable(name, &list)
                          : m_database->getStringListTable(name, &list)) &&
         newBoundObject<CStringListTableServer>(list, IID_IMessageSink, &sink) && gdbHandOut(sink, newObject);
}

int CDatabaseServer::assureAllAccessibleCategoriesCollection() {
  CInterfacePtr<ISessionContext> session;
  IUnknown* held = nullptr;  // the session's, lent without a reference
  if (!scGetCurrentSessionContext(&session) || !session) return uerNoError(kgdbErrNotBound);
  if (comFailed(session->getAllAccessibleCategoriesCollection(m_catalogID, &held))) return 0;
  if (held) return 1;
  const CXString table(kgdbCategoryTable);
  CInterfacePtr<IQuery> everything, first, second;
  CInterfacePtr<ICollection> categories;
  if (comFailed(createQueryInstance(&everything)) || comFailed(everything->setTable(table)) ||
      comFailed(everything->setSpecial(kQueryFindAll)) || !getUserQueries(table, &first, &second) ||
      comFailed(m_database->createCollection(everything, first, second, &categories))) {
    return 0;
  }
  return succeeded(session->putAllAccessibleCategoriesCollection(m_catalogID, categories.detach()));
}

int CDatabaseServer::handOutCollection(IPack* request, IUnknown** newObject) {
  CInterfacePtr<IQuery> query, first, second;
  CXString table;
  if (!needsSlot(newObject) || !queryOf(request, &query) || comFailed(query->getTable(&table))) return 0;
  if (table == CXString(kgdbRecordTable) && !assureAllAccessibleCategoriesCollection()) return 0;
  CInterfacePtr<IMessageSink> sink;
  return getUserQueries(table, &first, &second) &&
         CCollectionServer::newObject(
             this, table,
             [&](ICollection** collection) {
               return succeeded(m_database->createCollection(query, first, second, collection));
             },
             &sink) &&
         gdbHandOut(sink, newObject);
}

int CDatabaseServer::handOutRecordBrowser(IPack* request, IUnknown** newObject) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IIDList> ids;
  CInterfacePtr<IRecordBrowser> browser;
  if (!needsSlot(newObject) || !queryOf(request, &query) || !recordIDsOf(request, &ids) ||
      comFailed(m_database->createRecordBrowser(query, ids, &browser))) {
    return 0;
  }
  CInterfacePtr<IMessageSink> sink;
  return !browser || (newBoundObject<CRecordBrowserServer>(browser, IID_IMessageSink, &sink) &&
                      gdbHandOut(sink, newObject));
}

int CDatabaseServer::getDatabaseID(int* catalogID) {
  *catalogID = m_catalogID;
  return 1;
}

int CDatabaseServer::createTableTransactions(IDatabase* database, const CXString& tableName, ITable* table,
                                             CTableTransactions** transactions) {
  *transactions = nullptr;
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  return !root || root->createTableTransactions(database, tableName, table, transactions);
}
