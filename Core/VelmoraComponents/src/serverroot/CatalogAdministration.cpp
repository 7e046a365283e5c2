// The server root's catalog administration (DBManagerServer.h): clients
// create, publish, clone and copy catalogs on the server through one of
// the installed database selectors, and look catalog IDs up by location.
// Each new catalog is published through appendDatabase, after which the
// list file is written again and the root's clients hear 'DBCh'.
//
// These messages create, open and delete files at paths the client names,
// so they are served only to a caller logged in as administrator; copies
// and clones, which write a new catalog file, go only into the server's
// catalogs or backups folder (ServerFolders.h).
//
// Creating, opening, cloning and copying run without the list lock, which
// only appendDatabase and the look-ups take.

#include "COrvanCOM.h"
#include "IFileRef.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/DatabaseMigration.h"
#include "serverroot/ServerFolders.h"
#include "tables/CatalogNames.h"
#include "tables/ProgressHelpers.h"

namespace {

constexpr u32 kSelectorCountKey = "SCnt"_4cc;
constexpr u32 kSelectorIndexKey = "SIdx"_4cc;
constexpr u32 kReplaceKey = "Repl"_4cc;
constexpr u32 kLocationStringKey = "LocS"_4cc;
constexpr u32 kFileLocationKey = "LOCT"_4cc;

constexpr int kgdbErrNoCatalogAtLocation = 506;
constexpr int kgdbErrCatalogAlreadyOpen = 510;

constexpr char kUsersCatalogPrefix[] = "$Users";
constexpr char kStatisticsCatalogName[] = "$Statistics";

int hasItem(IPack* request, u32 key) {
  int has = 0;
  return request && succeeded(request->hasKey(key, &has)) && has;
}

int locationOf(IPack* request, CXString* location) {
  return gdbNeedsItem(request, kgdbCatalogLocationKey) && succeeded(request->getString(kgdbCatalogLocationKey, location));
}

int sourceIDOf(IPack* request, int* catalogID) {
  return gdbNeedsItem(request, kgdbCatalogIDKey) && succeeded(request->getLong(kgdbCatalogIDKey, catalogID));
}

int replyCatalogID(int catalogID, IPack** reply) {
  CInterfacePtr<IPack> made;
  if (!reply) return uerNoError(kgdbErrNoTable);
  if (comFailed(createRecPackInstance(&made)) || comFailed(made->putLong(kgdbCatalogIDKey, catalogID))) return 0;
  *reply = made.detach();
  return 1;
}

// Removes the file at `location` when there is one.
int deleteExistingFile(const CXString& location) {
  CInterfacePtr<IFileRef> file;
  int exists = 0;
  return succeeded(createFileRefInstance(&file)) && succeeded(file->setNativePath(&location)) &&
         succeeded(file->fileExists(&exists)) && (!exists || succeeded(file->deleteFile()));
}

}  // namespace

int CDBManagerServer::administer(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply) {
  if (!callerIsAdministrator(user)) return 0;
  switch (code) {
    case "NWDS"_4cc:
      return addNew_silent(request, reply);
    case "ADDS"_4cc:
      return addExisting_silent(request, reply);
    case "ADCS"_4cc:
      return addClone_silent(request, reply);
    default:
      return copy_silent(request, caller);
  }
}

int CDBManagerServer::getSelector(IPack* request, IDBSelector** selector, _GUID* classID) {
  if (!request) return uerNoError(kgdbErrInvalidArgument);
  if (hasItem(request, kgdbSelectorClassKey)) {
    return succeeded(request->getGUID(kgdbSelectorClassKey, classID)) && m_selectors.get(*classID, selector, nullptr);
  }
  if (hasItem(request, kgdbSelectorNameKey)) {
    CXString name;
    if (comFailed(request->getString(kgdbSelectorNameKey, &name))) return 0;
    CuerSilentScope silent;  // a name that is not installed means the default
    if (m_selectors.get(&name, selector, classID)) return 1;
  }
  return m_selectors.getDefault(selector, classID);
}

int CDBManagerServer::listChanged() {
  const int saved = savePersistenceData();
  return notifyChangedDatabaseList() && saved;
}

int CDBManagerServer::addNew_silent(IPack* request, IPack** reply) {
  CInterfacePtr<IDBSelector> selector;
  _GUID classID = {};
  CXString location;
  if (!getSelector(request, &selector, &classID) || !locationOf(request, &location)) return 0;
  int replace = 0;
  if (hasItem(request, kReplaceKey) && comFailed(request->getBool(kReplaceKey, &replace))) return 0;
  if (replace && !location.isEmpty() && !deleteExistingFile(location)) return 0;
  CInterfacePtr<IDatabase> database;
  return succeeded(selector->create(location, &database)) && migrateDatabaseCloneSilently(database, 0, 0) &&
         appendDatabase(database, 0, classID, location, reply) && listChanged();
}

int CDBManagerServer::flagsOfOpenedCatalog(IDatabase* database, unsigned* flags) {
  *flags = 0;
  int users = 0, statistics = 0;
  if (!isCatalogAlreadyLoaded(&users, &statistics)) return 0;
  if (users && statistics) return 1;
  CXString name;
  ducGetNonEmptyCatalogName(database, &name, 0);
  if (!users && name.startsWith(CXString(kUsersCatalogPrefix), kStringCompareIgnoreCase)) *flags = CDBNotifyItem::kUsersCatalog;
  if (!statistics && name.equals(CXString(kStatisticsCatalogName), kStringCompareIgnoreCase)) {
    *flags |= CDBNotifyItem::kStatisticsCatalog;
  }
  return 1;
}

int CDBManagerServer::addExisting_silent(IPack* request, IPack** reply) {
  CInterfacePtr<IDBSelector> selector;
  _GUID classID = {};
  CXString location;
  int loaded = 0;
  if (!getSelector(request, &selector, &classID) || !locationOf(request, &location) ||
      !isCatalogAlreadyLoaded(location, &loaded)) {
    return 0;
  }
  if (loaded) return uerNoErrorParam(kgdbErrCatalogAlreadyOpen, &location);
  CInterfacePtr<IDatabase> database;
  unsigned flags = 0;
  if (comFailed(selector->open(location, 0, &database)) || !flagsOfOpenedCatalog(database, &flags)) {
    if (database) database->close();
    return 0;
  }
  return appendDatabase(database, flags, classID, location, reply) && listChanged();
}

int CDBManagerServer::addClone_silent(IPack* request, IPack** reply) {
  CInterfacePtr<IDBSelector> selector;
  _GUID classID = {};
  CXString location;
  int sourceID = -1, users = 0, statistics = 0;
  CInterfacePtr<IDatabase> source, clone;
  return getSelector(request, &selector, &classID) && locationOf(request, &location) &&
         sourceIDOf(request, &sourceID) && getOpenDB(sourceID, &source, &users, &statistics) &&
         gdbIsWritableServerLocation(location) && succeeded(selector->clone(source, location, &clone)) &&
         migrateDatabaseCloneSilently(clone, users, statistics) &&
         appendDatabase(clone, 0, classID, location, reply) && listChanged();
}

int CDBManagerServer::copy_silent(IPack* request, ITarget* caller) {
  CInterfacePtr<IDBSelector> selector;
  _GUID classID = {};
  CXString location;
  int sourceID = -1;
  CInterfacePtr<IDatabase> source;
  CInterfacePtr<IProgress> progress;
  return getSelector(request, &selector, &classID) && locationOf(request, &location) &&
         sourceIDOf(request, &sourceID) && getOpenDB(sourceID, &source, nullptr, nullptr) &&
         gdbIsWritableServerLocation(location) && (!caller || createProgressServerForTarget(caller, &progress)) &&
         succeeded(selector->copy(source, location, progress));
}

int CDBManagerServer::countSelectors(IPack** reply) {
  int installed = 0, usable = 0;
  if (!m_selectors.countSelectors(&installed)) return 0;
  for (int index = 0; index < installed; ++index) {
    CuerSilentScope silent;  // a selector that cannot be made is not counted
    CXString name;
    _GUID classID = {};
    CInterfacePtr<IDBSelector> selector;
    if (m_selectors.getIndSelectorInfo(index, &name, &classID) && m_selectors.get(classID, &selector, nullptr)) {
      ++usable;
    }
  }
  CInterfacePtr<IPack> made;
  if (!reply) return uerNoError(kgdbErrNoTable);
  if (comFailed(createRecPackInstance(&made)) || comFailed(made->putLong(kSelectorCountKey, usable))) return 0;
  *reply = made.detach();
  return 1;
}

int CDBManagerServer::getIndSelectorInfo(IPack* request, IPack** reply) {
  int wanted = 0, installed = 0;
  if (!request) return uerNoError(kgdbErrInvalidArgument);
  if (!gdbNeedsItem(request, kSelectorIndexKey) || comFailed(request->getLong(kSelectorIndexKey, &wanted)) ||
      !m_selectors.countSelectors(&installed)) {
    return 0;
  }
  for (int index = 0, usable = 0; index < installed; ++index) {
    CXString name;
    _GUID classID = {};
    int made = 0;
    {
      CuerSilentScope silent;  // a selector that cannot be made is skipped
      CInterfacePtr<IDBSelector> selector;
      made = m_selectors.getIndSelectorInfo(index, &name, &classID) && m_selectors.get(classID, &selector, nullptr);
    }
    if (!made || usable++ != wanted) continue;
    CInterfacePtr<IPack> answer;
    if (!reply) return uerNoError(kgdbErrNoTable);
    if (comFailed(createRecPackInstance(&answer)) || comFailed(answer->putString(kgdbSelectorNameKey, name)) ||
        comFailed(answer->putGUID(kgdbSelectorClassKey, classID))) {
      return 0;
    }
    *reply = answer.detach();
    return 1;
  }
  return uerNoError(kgdbErrInvalidArgument);
}

int CDBManagerServer::catalogAtLocation(const CXString& location, int* catalogID) {
  *catalogID = -1;
  const CListLock locked(m_listLock, false);
  if (!locked.held()) return 0;
  if (!m_first) return 1;
  CDBNotifyItem* entry = m_first;
  do {
    CXString open;
    if (entry->database() && succeeded(entry->database()->getLocationString(&open)) && open == location) {
      *catalogID = entry->catalogID();
      break;
    }
    entry = entry->next();
  } while (entry != m_first);
  return 1;
}

int CDBManagerServer::getDatabaseID(IPack* request, IPack** reply) {
  CXString location;
  if (!request) return uerNoError(kgdbErrInvalidArgument);
  if (!gdbNeedsItem(request, kLocationStringKey) || comFailed(request->getString(kLocationStringKey, &location))) {
    return 0;
  }
  int catalogID = -1;
  if (!catalogAtLocation(location, &catalogID)) return 0;
  return replyCatalogID(catalogID, reply);
}

int CDBManagerServer::getIDofDatabaseLocation(IPack* request, IPack** reply) {
  CXString location;
  if (!gdbNeedsItem(request, kFileLocationKey) || comFailed(request->getString(kFileLocationKey, &location))) {
    return 0;
  }
  CXString asked(location);
  int catalogID = -1;
  {
    CuerSilentScope silent;  // every failure here is "no catalog there"
    CInterfacePtr<IFileRef> file;
    int exists = 0;
    if (succeeded(createFileRefInstance(&file)) && succeeded(file->setNativePath(&asked)) &&
        succeeded(file->fileExists(&exists)) && exists) {
      file->getNativePath(&location);
    }
    if (!catalogAtLocation(location, &catalogID)) catalogID = -1;
  }
  return (catalogID >= 0 || uerNoErrorParam(kgdbErrNoCatalogAtLocation, &asked)) && replyCatalogID(catalogID, reply);
}
