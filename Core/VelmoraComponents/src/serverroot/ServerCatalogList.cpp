// The server root's catalog list (DBManagerServer.h): reopening the
// catalogs of "databases.xml" at start-up, publishing one catalog,
// rewriting the file from the list and the catalog information packs
// through which clients see the list.
//
// "databases.xml" (configuration folder) is a document of type
// "Databases" whose root element "Databases" holds one element "Database"
// per catalog, all in the namespace kNamespace. A "Database" element has
// the attributes "shared", "webshared", "usersdb" and "statisticsdb", each
// only when set and then "true", and the children "Clsid" (the selector's
// class ID as braced upper-case GUID text) and "ConnectString" (the
// catalog's location as the selector takes it).

#include <algorithm>
#include <climits>
#include <new>
#include <string>

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "IDOMCharacterData.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDOMNode.h"
#include "IOrvanErrorInfo.h"
#include "IVleDB.h"
#include "ModuleIdentity.h"
#include "StatisticsManager.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ofiClaims.h"
#include "oslSystemLog.h"
#include "ospAppFolders.h"
#include "remotecatalogs/DatabaseServer.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/DatabaseMigration.h"
#include "tables/CatalogNames.h"
#include "xmlConfigFiles.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace {

constexpr char kFileName[] = "databases.xml";
constexpr char kNamespace[] = "http://www.orvan.com/ns/DatabasesConfig/1.0";
constexpr char kDocumentType[] = "Databases";
constexpr char kRootElement[] = "Databases";
constexpr char kDatabaseElement[] = "Database";
constexpr char kClassIDElement[] = "Clsid";
constexpr char kLocationElement[] = "ConnectString";
constexpr char kTrue[] = "true";
constexpr char kUsersCatalogPath[] = "etc/Users.vkf";
constexpr char kStatisticsCatalogPath[] = "etc/Statistics.vkf";

// The attributes of the flags, in the order in which they are written.
struct tFlagAttribute {
  const char* name;
  unsigned flag;
};
constexpr tFlagAttribute kFlagAttributes[] = {{"shared", CDBNotifyItem::kShared},
                                              {"webshared", CDBNotifyItem::kWebShared},
                                              {"usersdb", CDBNotifyItem::kUsersCatalog},
                                              {"statisticsdb", CDBNotifyItem::kStatisticsCatalog}};

// System-log events.
constexpr int kCatalogOpenedEvent = 264;
constexpr int kCatalogNotOpenedEvent = 265;
constexpr int kCatalogDamagedEvent = 286;
constexpr int kCatalogRebuiltEvent = 288;
constexpr unsigned kCatalogDamagedResource = 114;
constexpr unsigned kCatalogRebuiltResource = 115;
constexpr unsigned kCatalogNotRebuiltResource = 116;

// The permission bits of the information pack: an administrator's, and a
// user's while there is no authenticator or on a catalog not shared.
constexpr int kAdministratorPermissions = 0x8007;
constexpr int kRestrictedPermissions = 0x18;
constexpr unsigned kMayOpenCatalog = 1;

// The keys of the catalog information pack, in its order.
constexpr u32 kNameKey = "Name"_4cc;
constexpr u32 kLocationKey = "LOCT"_4cc;
constexpr u32 kDamagedKey = "Dama"_4cc;
constexpr u32 kPermissionsKey = "UPer"_4cc;
constexpr u32 kAdministratorKey = "IsAd"_4cc;
constexpr u32 kGuestKey = "IsGu"_4cc;
constexpr u32 kCanMigrateKey = "CMig"_4cc;
constexpr u32 kDescriptionKey = "Desc"_4cc;
constexpr u32 kDisplayNameKey = "DiNm"_4cc;

inline constexpr tPackPart GDB_PACK_CATALOG_INFO[] = {{kgdbCatalogIDKey, "Long"_4cc},
                                                      {kNameKey, "UChr"_4cc},
                                                      {kLocationKey, "UChr"_4cc},
                                                      {kDamagedKey, "Bool"_4cc},
                                                      {kPermissionsKey, "Long"_4cc},
                                                      {kAdministratorKey, "Bool"_4cc},
                                                      {kGuestKey, "Bool"_4cc},
                                                      {kgdbSharedKey, "Bool"_4cc},
                                                      {kgdbWebSharedKey, "Bool"_4cc},
                                                      {kCanMigrateKey, "Bool"_4cc},
                                                      {0, 0}};
inline constexpr tPackPart GDB_PACK_CATALOG_ID_ASW[] = {{kgdbCatalogIDKey, "Long"_4cc}, {0, 0}};

CXString quoted(const CXString& name) { return CXString("\"") + name + CXString("\""); }

void logEvent(unsigned severity, int event, const CXString& text) {
  CXString parameter(text);
  oslReportEvent(severity, event, &parameter, nullptr);
}

// The resource's text with `name` in place of its "%s".
void logResource(unsigned severity, int event, unsigned resource, const CXString& name) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), resource, getModuleDefaultLanguage());
  text.replaceAllSubstrings(CXString("%s"), name);
  logEvent(severity, event, text);
}

// The text of the thread's current error, which is taken; "???" without one.
CXString takeErrorText() {
  CInterfacePtr<IOrvanErrorInfo> info;
  CXString text;
  COrvanCOM* const framework = comGetFramework();
  if (!framework || comFailed(framework->GetErrorInfo(&info)) || !info ||
      comFailed(info->getErrorMessageString(&text, nullptr)) || text.isEmpty()) {
    return CXString("???");
  }
  return text;
}

// The text of the first child node of the child element `name`.
int childText(IDOMElement* element, const char* name, CXString* text) {
  CInterfacePtr<IDOMElement> child;
  CInterfacePtr<IDOMNode> node;
  return xmlGetElementByNameNS(element, CXString(kNamespace), CXString(name), &child) &&
         succeeded(child->getFirstChild(&node)) && node && succeeded(node->getNodeValue(text));
}

int appendTextChild(IDOMDocument* document, IDOMElement* parent, const char* name, const CXString& text) {
  CInterfacePtr<IDOMElement> child;
  CInterfacePtr<IDOMText> node;
  return succeeded(document->createElementNS(CXString(kNamespace), CXString(name), &child)) &&
         succeeded(document->createTextNode(text, &node)) && succeeded(child->appendChild(node)) &&
         succeeded(parent->appendChild(child));
}

int classIDText(const _GUID& classID, CXString* text) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  if (!registry) return uerNoError(kgdbErrCannotCreateComponent);
  char buffer[40] = {};
  registry->GUIDtoString(classID, buffer);
  *text = CXString(buffer);
  return 1;
}

int classIDOf(const CXString& text, _GUID* classID) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  CXString copy(text);
  return registry && registry->stringToGUID(const_cast<char*>(copy.getCharBuf()), classID);
}

int switchEngineStatisticsOff(IDatabase* database) {
  CInterfacePtr<IDatabaseStatistics> statistics;
  return !interfaceOf(database, IID_IDatabaseStatistics, &statistics) || succeeded(statistics->enableStatistics(0));
}

int boolOf(IDatabase* database, tResultCode (IDatabase::*question)(int*), int* value) {
  return succeeded((database->*question)(value));
}

// Copies the sub-pack `key` of `from` into `to` when there is one.
int copySubPack(IPack* from, IPack* to, u32 key) {
  int has = 0;
  CInterfacePtr<IPack> nested;
  if (comFailed(from->hasKey(key, &has))) return 0;
  return !has || (succeeded(from->getPack(key, &nested)) && succeeded(to->putPack(key, nested)));
}

}  // namespace

// ---- Reopening at start-up

int CDBManagerServer::claimCatalogList() {
  if (m_listClaim >= 0) return 1;
  const CXString path((std::string(ospGetConfDir()) + "/" + kdbmCatalogListClaimFile).c_str());
  int heldElsewhere = 0;
  if (ofiClaimFile(path, &m_listClaim, &heldElsewhere)) return 1;
  if (!heldElsewhere) return 0;
  CXString parameter((std::string(ospGetConfDir()) + "/" + kFileName).c_str());
  return uerNoErrorParam(kgdbErrCatalogListInUse, &parameter);
}

int CDBManagerServer::reopenDatabases() {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!claimCatalogList()) return 0;
  if (!xmlReadConfigFile(kFileName, 0, &document) || comFailed(document->getDocumentElement(&root)) || !root) {
    return 0;
  }
  CInterfacePtr<IDOMElement> element;
  for (int more = xmlGetFirstElement(root, &element); more;) {
    reopenElement(element);
    CInterfacePtr<IDOMElement> next;
    more = xmlGetNextElement(element, &next);
    element = next;
  }
  int users = 0, statistics = 0;
  isCatalogAlreadyLoaded(&users, &statistics);
  if (!currentAuthenticator() && !users) {
    CuerSilentScope silent;
    reopenDatabase(CLSID_CDBSelector_vle, CXString(kUsersCatalogPath), CDBNotifyItem::kUsersCatalog);
  }
  if (!statistics) {
    reopenDatabase(CLSID_CDBSelector_vle, CXString(kStatisticsCatalogPath), CDBNotifyItem::kStatisticsCatalog);
  }
  return 1;
}

int CDBManagerServer::readElement(IDOMElement* element, tUnopened* read, unsigned* flags, _GUID* classID) {
  *flags = 0;
  for (const auto& attribute : kFlagAttributes) {
    int has = 0;
    CXString value;
    if (comFailed(element->hasAttribute(CXString(attribute.name), &has)) || !has ||
        comFailed(element->getAttribute(CXString(attribute.name), &value))) {
      continue;
    }
    read->attributes.emplace_back(CXString(attribute.name), value);
    if (value == CXString(kTrue)) *flags |= attribute.flag;
  }
  return childText(element, kClassIDElement, &read->classID) && classIDOf(read->classID, classID) &&
         childText(element, kLocationElement, &read->location);
}

int CDBManagerServer::reopenElement(IDOMElement* element) {
  tUnopened read;
  unsigned flags = 0;
  _GUID classID = {};
  if (!readElement(element, &read, &flags, &classID)) return 0;
  // A statistics catalog is never web-shared.
  if (flags & CDBNotifyItem::kStatisticsCatalog) flags &= ~CDBNotifyItem::kWebShared;
  read.beforeCatalogID = m_lastCatalogID + 1;
  int published = 0;
  if (reopenDatabase(classID, read.location, flags, &published)) return 1;
  if (!published) {
    const CListLock locked(m_listLock, true);
    m_unopened.push_back(read);
  }
  return 0;
}

int CDBManagerServer::reopenDatabase(const _GUID& classID, const CXString& location, unsigned flags, int* published) {
  if (published) *published = 0;
  // The event of a failure names this catalog's own error.
  uerResetError();
  CInterfacePtr<IDBSelector> selector;
  CInterfacePtr<IDatabase> database;
  const int opened = m_selectors.get(classID, &selector, nullptr) &&
                     succeeded(selector->open(location, (flags & CDBNotifyItem::kUsersCatalog) ? 1 : 0, &database));
  if (!opened || !appendDatabase(database, flags, classID, location, nullptr)) {
    logEvent(koslError, kCatalogNotOpenedEvent, takeErrorText());
    // A catalog that is not served is not kept open.
    if (database) database->close();
    return 0;
  }
  if (published) *published = 1;
  return notifyChangedDatabaseList();
}

int CDBManagerServer::adoptSpecialCatalog(IDatabase* database, unsigned flags) {
  if (flags & CDBNotifyItem::kUsersCatalog) {
    setAuthenticator(nullptr);
    CInterfacePtr<CAuthenticator> authenticator;
    if (!CAuthenticator::newObject(database, this, &authenticator)) return 0;
    setAuthenticator(authenticator);
    return switchEngineStatisticsOff(database);
  }
  if (flags & CDBNotifyItem::kStatisticsCatalog) {
    return CStatisticsManager::getInstance()->initialize(database) && switchEngineStatisticsOff(database);
  }
  return 1;
}

// ---- Publishing

int CDBManagerServer::repairDamagedCatalog(IDatabase* database, const CXString& name) {
  int damaged = 0;
  if (comFailed(database->isDamaged(&damaged))) return 0;
  if (!damaged) return 1;
  logResource(koslError, kCatalogDamagedEvent, kCatalogDamagedResource, name);
  const int rebuilt = succeeded(database->rebuild(nullptr));
  logResource(koslInfo, kCatalogRebuiltEvent, rebuilt ? kCatalogRebuiltResource : kCatalogNotRebuiltResource, name);
  return rebuilt;
}

int CDBManagerServer::makeCrashSafe(IDatabase* database, const CXString& name) {
  CInterfacePtr<IVleDBSettings> settings;
  int readOnly = 0;
  // Another selector's catalogs keep their own ways; a read-only catalog
  // is never written.
  if (!interfaceOf(database, IID_IVleDBSettings, &settings) || comFailed(database->isReadOnly(&readOnly)) || readOnly) {
    return 1;
  }
  if (succeeded(settings->useJournaling(1)) && succeeded(settings->setCommitEveryWrite(1))) return 1;
  logEvent(koslError, kCatalogNotOpenedEvent, quoted(name) + CXString(": ") + takeErrorText());
  return 0;
}

int CDBManagerServer::appendDatabase(IDatabase* database, unsigned flags, const _GUID& classID,
                                     const CXString& location, IPack** reply) {
  if (!database) return uerNoError(kgdbErrInvalidArgument);
  CXString name;
  database->getName(&name);
  int catalogID = -1;
  if (!publish(database, flags, classID, location, &catalogID)) {
    logEvent(koslWarning, kCatalogNotOpenedEvent, quoted(name));
    return 0;
  }
  logEvent(koslInfo, kCatalogOpenedEvent, quoted(name));
  return !reply || succeeded(comsCreatePack(reply, GDB_PACK_CATALOG_ID_ASW, catalogID));
}

int CDBManagerServer::publish(IDatabase* database, unsigned flags, const _GUID& classID, const CXString& location,
                              int* catalogID) {
  const int users = (flags & CDBNotifyItem::kUsersCatalog) != 0;
  const int statistics = (flags & CDBNotifyItem::kStatisticsCatalog) != 0;
  CXString name;
  database->getName(&name);
  // A catalog that a crash left damaged is rebuilt before anyone sees it;
  // the users catalog is served only whole.
  if (!repairDamagedCatalog(database, quoted(name)) && users) return 0;
  // Served catalogs journal and commit every change before the server
  // answers it, so that what a client was told is stored survives a
  // crash of the server. One that cannot is still served; the log says
  // why.
  makeCrashSafe(database, name);
  CDatabaseServer* const server = new (std::nothrow) CDatabaseServer;
  if (!server) return uerNoError(kgdbErrOutOfMemory);
  CInterfacePtr<IMessageSink> sink;
  CInterfacePtr<ISetBaseObject> binding;
  const int made = succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink))) &&
                   interfaceOf(sink, IID_ISetBaseObject, &binding);
  server->Release();  // the sink's reference keeps it
  if (!made) return uerNoError(kgdbErrNoUpdateSource);
  // The ID is taken even when a later step fails: IDs are never reused.
  *catalogID = ++m_lastCatalogID;
  server->setID(*catalogID);
  // A special catalog enters the list only with what serves it in place: a
  // client that sees the users catalog listed may log in as one of its
  // users at once, and until its authenticator is set logins go to the
  // base library, which knows none of those users.
  if (comFailed(database->setID(*catalogID)) || comFailed(binding->setSingleObject(database)) ||
      !migrateDatabaseSilently(database, users, statistics) || !adoptSpecialCatalog(database, flags)) {
    return 0;
  }
  CDBNotifyItem* const entry = new (std::nothrow) CDBNotifyItem(this);
  if (!entry) return uerNoError(kgdbErrCannotAllocate);
  if (!entry->initialize(*catalogID, sink, database, flags, classID, location)) {
    entry->ExternalRelease();
    return uerNoError(kgdbErrNoUpdateSource);
  }
  const CListLock locked(m_listLock, true);
  if (!locked.held()) {
    entry->ExternalRelease();
    return 0;
  }
  // Published again, the catalog is written again.
  m_removed.erase(std::remove_if(m_removed.begin(), m_removed.end(),
                                 [&](const tListed& removed) {
                                   return removed.classID == classID && removed.location == location;
                                 }),
                  m_removed.end());
  if (m_first) {
    m_first->linkBefore(entry);  // before the head: at the end of the ring
  } else {
    m_first = entry;
  }
  sink->setConnectionMgrServices(services(), 0);
  return 1;
}

// ---- The file

int CDBManagerServer::appendElement(IDOMDocument* document, IDOMElement* root, const tAttributes& attributes,
                                    const CXString& classID, const CXString& location) {
  CInterfacePtr<IDOMElement> element;
  if (comFailed(document->createElementNS(CXString(kNamespace), CXString(kDatabaseElement), &element))) return 0;
  for (const auto& [name, value] : attributes) {
    if (comFailed(element->setAttribute(name, value))) return 0;
  }
  return appendTextChild(document, element, kClassIDElement, classID) &&
         appendTextChild(document, element, kLocationElement, location) && succeeded(root->appendChild(element));
}

int CDBManagerServer::appendDatabaseElement(IDOMDocument* document, IDOMElement* root, unsigned flags,
                                            const _GUID& classID, const CXString& location) {
  tAttributes attributes;
  for (const auto& attribute : kFlagAttributes) {
    if (flags & attribute.flag) attributes.emplace_back(CXString(attribute.name), CXString(kTrue));
  }
  CXString text;
  return classIDText(classID, &text) && appendElement(document, root, attributes, text, location);
}

int CDBManagerServer::appendUnopened_locked(IDOMDocument* document, IDOMElement* root, int catalogID, size_t* next) {
  for (; *next < m_unopened.size() && m_unopened[*next].beforeCatalogID <= catalogID; ++*next) {
    const tUnopened& kept = m_unopened[*next];
    if (!appendElement(document, root, kept.attributes, kept.classID, kept.location)) return 0;
  }
  return 1;
}

int CDBManagerServer::addListToDocument_locked(CDBNotifyItem* first, IDOMDocument* document, IDOMElement* root,
                                               int includeAll) {
  size_t unopened = 0;
  if (first) {
    CDBNotifyItem* entry = first;
    do {
      if (!appendUnopened_locked(document, root, entry->catalogID(), &unopened)) return 0;
      if ((includeAll || entry->database()) &&
          !appendDatabaseElement(document, root, entry->flags(), entry->selectorClassID(), entry->connectString())) {
        return 0;
      }
      entry = entry->next();
    } while (entry != first);
  }
  return appendUnopened_locked(document, root, INT_MAX, &unopened);
}

bool CDBManagerServer::isKnown_locked(const _GUID& classID, const CXString& location) {
  const auto same = [&](const _GUID& otherID, const CXString& otherLocation) {
    return otherID == classID && otherLocation == location;
  };
  if (m_first) {
    CDBNotifyItem* entry = m_first;
    do {
      if (same(entry->selectorClassID(), entry->connectString())) return true;
      entry = entry->next();
    } while (entry != m_first);
  }
  for (const tUnopened& kept : m_unopened) {
    _GUID keptID = {};
    if (classIDOf(kept.classID, &keptID) && same(keptID, kept.location)) return true;
  }
  for (const tListed& removed : m_removed)
    if (same(removed.classID, removed.location)) return true;
  return false;
}

int CDBManagerServer::appendForeign_locked(IDOMDocument* document, IDOMElement* root) {
  CInterfacePtr<IDOMDocument> current;
  CInterfacePtr<IDOMElement> currentRoot;
  {
    // No file, or one the server cannot read, holds nothing to keep.
    CuerSilentScope silent;
    if (!xmlReadConfigFile(kFileName, 0, &current) || comFailed(current->getDocumentElement(&currentRoot)) ||
        !currentRoot) {
      return 1;
    }
  }
  CInterfacePtr<IDOMElement> element;
  for (int more = xmlGetFirstElement(currentRoot, &element); more;) {
    tUnopened read;
    unsigned flags = 0;
    _GUID classID = {};
    int keep = 0;
    {
      CuerSilentScope silent;
      keep = readElement(element, &read, &flags, &classID) && !isKnown_locked(classID, read.location);
    }
    if (keep && !appendElement(document, root, read.attributes, read.classID, read.location)) return 0;
    CInterfacePtr<IDOMElement> next;
    more = xmlGetNextElement(element, &next);
    element = next;
  }
  return 1;
}

int CDBManagerServer::savePersistenceData() {
  const std::lock_guard<std::mutex> saving(m_saveLock);
  const CListLock locked(m_listLock, false);
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  return locked.held() && xmlCreateNewDocumentOfType(CXString(kDocumentType), CXString(), CXString(), &document) &&
         succeeded(document->createElementNS(CXString(kNamespace), CXString(kRootElement), &root)) &&
         addListToDocument_locked(m_first, document, root, 0) && appendForeign_locked(document, root) &&
         succeeded(document->appendChild(root)) && xmlWriteConfigFile(document, 0, kFileName);
}

int CDBManagerServer::addDatabaseToStartupConfig(const CXString& location, const _GUID& classID, int shared,
                                                 int webShared) {
  const std::lock_guard<std::mutex> saving(m_saveLock);
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  const unsigned flags = (shared ? CDBNotifyItem::kShared : 0) | (webShared ? CDBNotifyItem::kWebShared : 0);
  return xmlReadConfigFile(kFileName, 0, &document) && succeeded(document->getDocumentElement(&root)) && root &&
         appendDatabaseElement(document, root, flags, classID, location) && xmlWriteConfigFile(document, 0, kFileName);
}

// ---- What clients see

int CDBManagerServer::callerOf(int* isAdministrator, CXString* loginName, IUserInfo** user) {
  return scGetCurrentUserInfo(user) && *user && succeeded((*user)->getLoggedIn(nullptr, isAdministrator)) &&
         succeeded((*user)->getLoginName(loginName));
}

int CDBManagerServer::createDatabaseInfoPack(CDBNotifyItem* entry, IPack** pack) {
  *pack = nullptr;
  IDatabase* const database = entry->database();
  CXString name, loginName;
  CInterfacePtr<IUserInfo> user;
  int administrator = 0;
  if (!database || comFailed(database->getName(&name)) || !callerOf(&administrator, &loginName, &user)) return 0;
  const int guest = !administrator && loginName.isEmpty();
  const int shared = (entry->flags() & CDBNotifyItem::kShared) != 0;
  int permissions = kAdministratorPermissions;
  if (!administrator) {
    unsigned bits = kRestrictedPermissions;
    if (m_authenticator && !m_authenticator->getVelmoraPermissionFlags(user, loginName, name, &bits)) return 0;
    permissions = m_authenticator && shared ? int(bits) : kRestrictedPermissions;
  }
  if (!(unsigned(permissions) & kMayOpenCatalog)) return 1;
  int damaged = 0, canMigrate = 0;
  if (!boolOf(database, &IDatabase::isDamaged, &damaged)) return 0;
  if (damaged && !administrator) return 1;
  CXString location;
  CInterfacePtr<IPack> made, properties;
  if (comFailed(database->getLocationString(&location)) || !boolOf(database, &IDatabase::canMigrate, &canMigrate)) {
    return 0;
  }
  // A user without the administrator's rights knows the catalog by its
  // name: its location is shown without the server's folders.
  location = ducLocationShownTo(user, location);
  if (comFailed(comsCreatePack(&made, GDB_PACK_CATALOG_INFO, entry->catalogID(), &name, &location, damaged,
                               permissions, administrator, guest, shared,
                               int((entry->flags() & CDBNotifyItem::kWebShared) != 0), canMigrate))) {
    return 0;
  }
  if (!damaged &&
      (comFailed(database->getProperties(0, &properties)) || !properties ||
       !copySubPack(properties, made, kDescriptionKey) || !copySubPack(properties, made, kDisplayNameKey))) {
    return 0;
  }
  *pack = made.detach();
  return 1;
}

int CDBManagerServer::getDatabases(IPack** reply) {
  CInterfacePtr<IPack> list;
  if (comFailed(createListPackInstance(&list))) return 0;
  {
    const CListLock locked(m_listLock, false);
    if (!locked.held()) return 0;
    for (CDBNotifyItem* entry = m_first; entry;) {
      int accessible = 0;
      CInterfacePtr<IPack> info;
      // A catalog whose answers fail is left out rather than failing the
      // whole list for every other catalog.
      if (entry->database() && succeeded(entry->database()->isAccessible(&accessible)) && accessible) {
        CuerSilentScope silent;
        if (createDatabaseInfoPack(entry, &info) && info && comFailed(list->appendPack(info))) return 0;
      }
      entry = entry->next() == m_first ? nullptr : entry->next();
    }
  }
  CInterfacePtr<IPack> made;
  if (comFailed(createRecPackInstance(&made)) || comFailed(made->putPack(kgdbCatalogListKey, list))) return 0;
  *reply = made.detach();
  return 1;
}

int CDBManagerServer::getDatabaseByID(IPack* request, IPack** reply, IMessageSink** newObject) {
  if (!request || !newObject) return uerNoError(kgdbErrInvalidArgument);
  *newObject = nullptr;
  int catalogID = -1;
  if (comFailed(request->getLong(kgdbCatalogIDKey, &catalogID))) return 0;
  CInterfacePtr<IPack> info;
  CInterfacePtr<IMessageSink> sink;
  int built = 0, listed = 0;
  {
    // Looked up first, so that an unknown ID reports its own error.
    CuerSilentScope silent;
    listed = readEntry(catalogID, [](CDBNotifyItem*) { return 1; });
  }
  if (!listed) return uerNoError(kgdbErrNoOpenCatalog);
  const int found = readEntry(catalogID, [&](CDBNotifyItem* entry) {
    sink = entry->sink();
    built = createDatabaseInfoPack(entry, &info);
    return 1;
  });
  if (!found) return uerNoError(kgdbErrNoOpenCatalog);
  if (!built) return 0;
  if (!info || !sink) return uerNoError(kgdbErrCatalogNotVisible);
  if (reply) *reply = info.detach();
  *newObject = sink.detach();
  return 1;
}
