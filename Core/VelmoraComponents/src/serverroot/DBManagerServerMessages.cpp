// The server root's message table (DBManagerServer.h): liveness, the
// listener list, the catalog list and its publication flags, and the
// hand-out of the other server components as new targets; catalog
// administration (CatalogAdministration.cpp) and the per-user messages
// (ServerRelays.cpp) and the relays of 'PlMs' (ManagerRelays.cpp).
//
// Browsing the server's disk concerns the whole server, so it needs a
// caller logged in as administrator. A catalog's publication belongs to its
// settings: it takes the right to change them, the right the class library
// asks for before it sends the change, which the root does not answer.

#include "COrvanCOM.h"
#include "ISetBaseObject.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "IUserInfo.h"
#include "assetstoremgr/AssetStoreMgrServer.h"
#include "assetstoremgr/FilterMgrServer.h"
#include "assetstoremgr/RemoteFileManagerServer.h"
#include "authentication/AuthenticationManagerServer.h"
#include "multicatalog/SuperCollectionServer.h"
#include "options/OptionsMgrServer.h"
#include "options/OptionsServer.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"

namespace {

// Answers the messages sent to the server root. handleMessage clears the object slot, turns away
// the codes refused after shut-down, passes listener traffic to m_listeners and gives the rest to
// dispatch, which picks a handler by code. Handlers are chains of conditions: the first that fails
// names its error through uerNoError and ends the chain as false, so the order of the tests
// decides which error a caller sees. Data goes back in the reply pack, while new components go
// through gdbHandOut into newObject. Rights are tested before a flag is changed or the file
// manager is created.
constexpr u32 kCollectionTableKey = "CTbN"_4cc;
constexpr char kDefaultCollectionTable[] = "AssetRecords";
constexpr char kModifySettingsPermission[] = "$ModifyCatalogSettings";

// What a shut-down server no longer does: hand out catalogs and change its
// list.
constexpr u32 kRefusedAfterShutdown[] = {"CPDS"_4cc, "ADCS"_4cc, "ADDS"_4cc, "IDDB"_4cc, "NWDS"_4cc, "GDBs"_4cc};

// The array is taken by reference so that its length is deduced; a code added to the list needs no
// change here.
template <size_t count>
int isOneOf(u32 code, const u32 (&codes)[count]) {
  for (const u32 listed : codes) {
    if (listed == code) return 1;
  }
  return 0;
}

// Requires the item to be present and readable as a long, but does not check the value. Negative
// IDs pass, which handOutOptions relies on.
int catalogIDOf(IPack* request, int* catalogID) {
  return gdbNeedsItem(request, kgdbCatalogIDKey) && succeeded(request->getLong(kgdbCatalogIDKey, catalogID));
}

}  // namespace

tResultCode CDBManagerServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller,
                                            IPack** reply, IUnknown** newObject) {
  // Cleared before the first return, so a refused or failed message leaves no stale pointer with
  // the caller.
  if (newObject) *newObject = nullptr;
  // Only the listed codes are refused. Others, such as 'Aliv' or the sharing queries, still reach
  // their handlers during shut-down.
  if (m_shutDown && isOneOf(code, kRefusedAfterShutdown)) return comResultOf(uerNoError(kgdbErrShuttingDown));
  // The listener list already answers with a result code, so this path bypasses comResultOf.
  if (code == kgdbRootListenerList) return m_listeners.handleMessage(user, request, caller, reply);
  return comResultOf(dispatch(user, code, request, caller, reply, newObject));
}

int CDBManagerServer::dispatch(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                               IUnknown** newObject) {
  switch (code) {
    case "NWDS"_4cc:
    case "ADDS"_4cc:
    case "ADCS"_4cc:
    case "CPDS"_4cc:
      return administer(user, code, request, caller, reply);
    case "CTSl"_4cc:
      return countSelectors(reply);
    case "InSl"_4cc:
      return getIndSelectorInfo(request, reply);
    case "DGID"_4cc:
      return getDatabaseID(request, reply);
    case "IDoL"_4cc:
      return getIDofDatabaseLocation(request, reply);
    case "AsAd"_4cc:
      return connectedAsAdmin(user, reply);
    case "GUCx"_4cc:
      return getUserContextData(user, reply);
    case "ChPW"_4cc:
      return changePassword(user, request);
    case "WURL"_4cc:
      return getBaseWebURLs(reply);
    case "GCVT"_4cc:
      return getContentOfVersionsTxt(reply);
    case "PlMs"_4cc:
      return serverPlugInMessage(request, reply);
    case "Aliv"_4cc:
      return 1;
    case "GDBs"_4cc:
      // The reply slot is tested first, so the list is not built when there is nowhere to put it.
      return (reply || uerNoError(kgdbErrNoTable)) && getDatabases(reply);
    // The braces give the smart pointer a scope of its own; without them the later case labels
    // would jump over its initialization, which C++ forbids.
    case "IDDB"_4cc: {
      CInterfacePtr<IMessageSink> sink;
      return getDatabaseByID(request, reply, &sink) && gdbHandOut(sink, newObject);
    }
    case "GShr"_4cc:
      return replySharingFlag(request, kgdbSharedKey, &CDBManagerServer::getSharing, reply);
    case "GWSh"_4cc:
      return replySharingFlag(request, kgdbWebSharedKey, &CDBManagerServer::getWebSharing, reply);
    case "SShr"_4cc:
      return changeSharingFlag(user, request, kgdbSharedKey, &CDBManagerServer::setSharing);
    case "SWSh"_4cc:
      return changeSharingFlag(user, request, kgdbWebSharedKey, &CDBManagerServer::setWebSharing);
    case "GAMr"_4cc:
      return handOutUserAdministration(newObject);
    case "GFMr"_4cc: {
      CInterfacePtr<IMessageSink> sink;
      // The right is tested before the argument: a caller who is no administrator gets the
      // permission error even when newObject is null.
      return callerIsAdministrator(user) && (newObject || uerNoError(kgdbErrInvalidArgument)) &&
             CRemoteFileManagerServer::newObject(&sink) && gdbHandOut(sink, newObject);
    }
    case "GASM"_4cc:
      return handOutManager(CLSID_AssetStoreMgrServer, m_assetStoreMgr, newObject);
    case "GFTM"_4cc:
      return handOutManager(CLSID_FilterMgrServer, m_filterMgr, newObject);
    case "GOMr"_4cc: {
      CInterfacePtr<IMessageSink> sink;
      return ((newObject && m_applicationOptions && m_optionsMgr) || uerNoError(kgdbErrInvalidArgument)) &&
             COptionsMgrServer::newObject(m_optionsMgr, &sink) && gdbHandOut(sink, newObject);
    }
    case "GOPT"_4cc:
      return handOutOptions(request, newObject);
    case "GSuC"_4cc:
      return handOutSuperCollection(request, newObject);
    case kmsgPeerGone:
      // Removes whatever targets are disconnected; the caller passed with the message is not used
      // to find them.
      return m_listeners.removeDisconnectedTargets();
    default:
      return uerNoError(kgdbErrUnknownListenerCommand);
  }
}

int CDBManagerServer::callerIsAdministrator(IUserInfo* user) {
  return isAdministrator(user) || uerNoError(kgdbErrPermissionMissing);
}

// A null user stands for the one of the current session. If there is none either, or the login
// state cannot be read, the answer is no. The local pointer keeps the session's user referenced
// until the question is answered.
int CDBManagerServer::isAdministrator(IUserInfo* user) {
  CInterfacePtr<IUserInfo> current;
  if (!user && scGetCurrentUserInfo(&current)) user = current;
  int administrator = 0;
  return user && succeeded(user->getLoggedIn(nullptr, &administrator)) && administrator;
}

// Administrators pass without a look at the catalog's permissions. For others a null user is not
// replaced by the session's user as in isAdministrator, so it is refused; changeSharingFlag
// therefore resolves the user before it calls this.
int CDBManagerServer::callerHasCatalogPermission(IUserInfo* user, const CXString& catalogName,
                                                 const CXString& permission) {
  if (isAdministrator(user)) return 1;
  int granted = 0;
  CXString loginName;
  CDBManagerServer* const root = getInstance();
  if (user && root && succeeded(user->getLoginName(&loginName))) {
    CuerSilentScope silent;  // a permission that cannot be read is not granted
    // A failed question may have left something in granted, so it is reset and the failure counts
    // as a refusal.
    if (!root->userHasCatalogPermission(loginName, catalogName, permission, &granted)) granted = 0;
  }
  return granted || uerNoError(kgdbErrPermissionMissing);
}

// Serves both sharing queries: the member pointer selects the flag and key names it in the reply.
// The pack is handed over only once it is complete, so a failure leaves *reply untouched. As both
// readers succeed for an unknown catalog, that gets the reply false and no error.
int CDBManagerServer::replySharingFlag(IPack* request, u32 key, int (CDBManagerServer::*read)(int, int*), IPack** reply) {
  int catalogID = -1, value = 0;
  CInterfacePtr<IPack> made;
  if (!catalogIDOf(request, &catalogID) || !(reply || uerNoError(kgdbErrNoTable)) || !(this->*read)(catalogID, &value) ||
      comFailed(createRecPackInstance(&made)) || comFailed(made->putBool(key, value != 0))) {
    return 0;
  }
  *reply = made.detach();
  return 1;
}

int CDBManagerServer::changeSharingFlag(IUserInfo* user, IPack* request, u32 key,
                                        int (CDBManagerServer::*write)(int, int)) {
  // Resolved once here, so the administrator test and the permission test below judge the same
  // user.
  CInterfacePtr<IUserInfo> current;
  if (!user && scGetCurrentUserInfo(&current)) user = current;
  int catalogID = -1, value = 0;
  if (!catalogIDOf(request, &catalogID) || !gdbNeedsItem(request, key) || comFailed(request->getBool(key, &value))) {
    return 0;
  }
  // Administrators skip the name lookup, so they get success for an unknown ID, which the setters
  // treat as nothing to change.
  if (isAdministrator(user)) return (this->*write)(catalogID, value);
  CInterfacePtr<IDatabase> database;
  CXString name;
  int named = 0;
  {
    // An administrator may name a catalog the list lacks, which changes
    // nothing; anyone else is refused for it as for one without the right.
    CuerSilentScope silent;
    named = getOpenDB(catalogID, &database, nullptr, nullptr) && database && succeeded(database->getName(&name));
  }
  // The permission is asked by catalog name, so the lookup must come first. The silent scope has
  // ended by now, and the refusal named here is reported.
  return (named || uerNoError(kgdbErrPermissionMissing)) &&
         callerHasCatalogPermission(user, name, CXString(kModifySettingsPermission)) && (this->*write)(catalogID, value);
}

int CDBManagerServer::handOutUserAdministration(IUnknown** newObject) {
  if (!newObject) return uerNoError(kgdbErrInvalidArgument);
  // Null after shut-down has cleared the authenticator, so the message then fails with
  // kgdbErrNoCatalogObject although its code is not among the refused ones.
  CInterfacePtr<CAuthenticator> authenticator = currentAuthenticator();
  CInterfacePtr<IMessageSink> sink;
  return (authenticator || uerNoError(kgdbErrNoCatalogObject)) &&
         CAuthenticationManagerServer::newObject(authenticator, &sink) && gdbHandOut(sink, newObject);
}

// Creates the component by class ID, binds it to the root's own manager and then hands it out.
// Binding comes before the hand-out so that no client receives a component without its manager.
int CDBManagerServer::handOutManager(const _GUID& classID, IUnknown* manager, IUnknown** newObject) {
  if (!newObject || !m_applicationOptions) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IMessageSink> sink;
  CInterfacePtr<ISetBaseObject> binding;
  // The pointer is tested as well as the result code, so a creation that reports success but gives
  // no object also ends in an error.
  if (comFailed(comGetFramework()->CoCreateInstance(classID, IID_IMessageSink, reinterpret_cast<void**>(&sink))) ||
      !sink) {
    return uerNoError(kgdbErrCannotCreateComponent);
  }
  return (interfaceOf(sink, IID_ISetBaseObject, &binding) || uerNoError(kgdbErrNoUpdateSource)) &&
         succeeded(binding->setSingleObject(manager)) && gdbHandOut(sink, newObject);
}

int CDBManagerServer::handOutOptions(IPack* request, IUnknown** newObject) {
  if (!newObject || !m_applicationOptions) return uerNoError(kgdbErrInvalidArgument);
  int catalogID = -1;
  // Stays null for an ID such as -1, and the options object is then made without a catalog. An ID
  // of 3 must belong to an open catalog, or the call fails.
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<IMessageSink> sink;
  // A negative ID asks for the server's own options.
  return catalogIDOf(request, &catalogID) && (catalogID < 0 || getOpenDB(catalogID, &catalog, nullptr, nullptr)) &&
         COptionsServer::newObject(catalog, m_applicationOptions, &sink) && gdbHandOut(sink, newObject);
}

int CDBManagerServer::handOutSuperCollection(IPack* request, IUnknown** newObject) {
  if (!newObject) return uerNoError(kgdbErrInvalidArgument);
  CXString table(kDefaultCollectionTable);
  int named = 0;
  // The table name is optional: without a request or without the key the default stands. A key
  // that is present but unreadable is an error, so the caller is not given a collection over a
  // table it did not ask for.
  if (request && succeeded(request->hasKey(kCollectionTableKey, &named)) && named &&
      comFailed(request->getString(kCollectionTableKey, &table))) {
    return uerNoError(kgdbErrNoTable);
  }
  CInterfacePtr<IMessageSink> sink;
  return CSuperCollectionServer::newObject(table, &sink) && gdbHandOut(sink, newObject);
}
