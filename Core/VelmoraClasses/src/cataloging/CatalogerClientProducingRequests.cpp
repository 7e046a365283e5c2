// The worker's requests that produce assets or run actions: each reads its
// option pack, logs in or opens what its command needs (a conversion of a
// file or a preview needs no server) and runs the command.

#include "CCatalogerChannel.h"
#include "CCatalogerClient.h"
#include "CCatalogerServer.h"
#include "CVelmoraSession.h"
#include "IPack.h"
#include "uerErrors.h"

namespace {

// The set of a file conversion, resolved for the local session: the named
// set, else the default; the name as given when neither resolves.
CXString resolvedLocalSet(CVelmoraSession* session, const CXString& set) {
  // A set that does not resolve is an expected case here, so errors of the failed attempts are
  // kept quiet.
  const CuerSilentScope silent;
  CXString resolved;
  if (session->getAppEnv(set, CXString(), 0, 0, &resolved, nullptr)) return resolved;
  // Skipped for an empty name, since the call above has then already asked for the default. With a
  // set "A" that is unknown, the default is tried next, and "A" itself is returned only if that
  // fails too.
  if (!set.isEmpty() && session->getAppEnv(CXString(), CXString(), 0, 0, &resolved, nullptr)) return resolved;
  return set;
}

}  // namespace

// Converts the asset of a catalog record: the catalog is opened first, then the convertAsset
// overload that takes a catalog and record ID fetches the item. The other two conversion requests
// use the overload that takes the asset's text.
int CCatalogerClient::runConvertRequest(IPack* pack, int* previousShowUI) {
  CXString server, login, password, table, assetText, destination, parameters, set, sessionId;
  int catalogID = -1;
  int recordID = -1;
  _GUID converter{};
  CInterfacePtr<IPack> remoteStores;
  int showUI = 0;
  u32 version = 0;
  if (!CCatalogerChannel::getFromConvertOptionPack(pack, &server, &login, &password, &table, &catalogID, &recordID,
                                                   &assetText, &destination, &parameters, &converter, &set, &sessionId,
                                                   &remoteStores, &showUI, &version))
    return 0;
  *previousShowUI = setShowUI(showUI);
  return openCatalog(0, server, login, password, sessionId, table, catalogID, &set, 0, remoteStores) &&
         convertAsset(set, catalogID, recordID, destination, parameters, converter);
}

// Needs no login. The local session becomes m_session, because convertAsset takes its session from
// there, and serveRequest releases it once the request is answered.
int CCatalogerClient::runConvertFileRequest(IPack* pack, int* previousShowUI) {
  CXString assetText, destination, parameters, set;
  _GUID converter{};
  CInterfacePtr<IPack> remoteStores;
  int showUI = 0;
  u32 version = 0;
  // Comes before the pack is read, so catalogs of an earlier request are closed even when these
  // options turn out unreadable. The member session is replaced below, and no open catalog should
  // outlast the one it belongs to.
  closeCatalogs();
  if (!CCatalogerChannel::getFromConvertOptionPack(pack, &assetText, &destination, &parameters, &converter, &set,
                                                   &remoteStores, &showUI, &version))
    return 0;
  *previousShowUI = setShowUI(showUI);
  CInterfacePtr<CVelmoraSession> local;
  if (!CVelmoraSession::getLocalVelmoraSession(&local)) return 0;
  m_session = local;
  // The set is resolved against the same local session that does the conversion, and convertAsset
  // then uses the resolved name for both source and destination.
  return convertAsset(resolvedLocalSet(local, set), assetText, destination, parameters, converter, version);
}

// Connects to the server but opens no catalog, as the asset is named by its text and not by a
// record. The session stays for the next request, since leavesNoSession does not name this
// command.
int CCatalogerClient::runConvertReferenceRequest(IPack* pack, int* previousShowUI) {
  CXString server, login, password, assetText, destination, parameters, set, sessionId;
  _GUID converter{};
  CInterfacePtr<IPack> remoteStores;
  int showUI = 0;
  u32 version = 0;
  // The null pointers stand where runConvertRequest passes the table, catalog ID and record ID,
  // which this request does not use.
  if (!CCatalogerChannel::getFromConvertOptionPack(pack, &server, &login, &password, nullptr, nullptr, nullptr,
                                                   &assetText, &destination, &parameters, &converter, &set, &sessionId,
                                                   &remoteStores, &showUI, &version))
    return 0;
  *previousShowUI = setShowUI(showUI);
  return connect(server, 0, login, password, sessionId) &&
         convertAsset(set, assetText, destination, parameters, converter, version);
}

// Passes no asset handling set: getAssetPixmap asks its own local session for the default one.
// Unlike a file conversion, it does not touch m_session here.
int CCatalogerClient::runPixmapRequest(IPack* pack, int* previousShowUI) {
  CXString assetText, destination;
  _GUID filter{};
  int showUI = 0;
  u32 version = 0;
  closeCatalogs();
  if (!CCatalogerChannel::getFromGetAssetPixmapOptionPack(pack, &assetText, &destination, &filter, &showUI, &version))
    return 0;
  *previousShowUI = setShowUI(showUI);
  return getAssetPixmap(assetText, destination, filter, version);
}

int CCatalogerClient::runAssetActionRequest(IPack* pack, int* previousShowUI) {
  CXString server, login, password, table, destination, action, sessionId;
  CStdVector<tItemIdentifier> items;
  CInterfacePtr<IPack> remoteStores;
  int showUI = 0;
  int wantResult = 0;
  // Collects the catalog IDs of the items, each once: items in catalogs 3, 3 and 5 give the set 3
  // and 5. openCatalogs then opens them all before the action runs, since its items may be spread
  // over several catalogs.
  CStdSet<int> catalogIDs;
  if (!CCatalogerChannel::getFromDoAssetActionOptionPack(pack, &server, &login, &password, &table, &items, &destination,
                                                         &action, &sessionId, &remoteStores, &showUI, &wantResult) ||
      !CCatalogerServer::addAllCatalogIDsToSet(items, &catalogIDs))
    return 0;
  *previousShowUI = setShowUI(showUI);
  return openCatalogs(0, server, login, password, sessionId, table, catalogIDs, nullptr, 0, remoteStores) &&
         doAssetAction(action, items, destination, wantResult);
}

// Takes no previousShowUI, as this option pack carries no such flag, so the process's setting is
// left alone while the action runs. The pack is unpacked first, because the login data for connect
// comes out of it, and the action runs only on a successful connection.
int CCatalogerClient::runTriggerRequest(IPack* pack) {
  CXString server, login, password, sessionId;
  CInterfacePtr<IPack> info, condition, actionData, recordData;
  int conditionType = 0;
  _GUID actionID{};
  return CCatalogerChannel::getFromPerformVJCTriggerActionPack(&server, &login, &password, &sessionId, pack, &info,
                                                               &conditionType, &condition, &actionID, &actionData,
                                                               &recordData) &&
         connect(server, 1, login, password, sessionId) &&
         performVJCTriggerAction(info, conditionType, condition, actionID, actionData, recordData);
}
