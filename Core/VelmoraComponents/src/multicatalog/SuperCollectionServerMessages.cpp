// The message table of the multi-catalog collection's server sink
// (SuperCollectionServer.h), and its membership, counts, searches and
// sorting. The item, field and statistics messages are in
// SuperCollectionServerItems.cpp, the saved lists and collection files in
// SuperCollectionServerFiles.cpp.

#include <map>
#include <new>

#include "ICollectionServer.h"
#include "IGetBaseObject.h"
#include "IProgress.h"
#include "IQuery.h"
#include "ISuperCollection.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SinkRequestItems.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionServer.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"
#include "tables/ProgressHelpers.h"

// Turns a message code into the method that serves it, or null for a code that is not in the
// table; no error is set here, so the caller has to test for null. A new message needs its own
// line here besides its serve method.
CSuperCollectionServer::tHandler CSuperCollectionServer::handlerOf(unsigned code) {
  typedef CSuperCollectionServer S;
  // Built once, on the first call, and only read after that; the language makes this first
  // initialisation happen once even when several threads arrive together.
  static const std::map<unsigned, tHandler> handlers = {
      {kscAddCatalog, &S::serveAddCatalog},
      {kscRemoveCatalog, &S::serveRemoveCatalog},
      {kscMakeEmpty, &S::serveMakeEmptySink},
      {kscCloneItems, &S::serveCloneItems},
      {kscInit3, &S::serveAcknowledge},
      {kscSetFlag, &S::serveSetFlag},
      {kscGetFlag, &S::serveGetFlag},
      {kscCount, &S::serveCount},
      {kscCountTotal, &S::serveCountTotal},
      {kscGetIdentifiers, &S::serveGetIdentifiers},
      {kscGetPosition, &S::serveGetPosition},
      {kscAddItem, &S::serveAddItem},
      {kscAddItems, &S::serveAddItems},
      {kscRemoveItem, &S::serveRemoveItem},
      {kscRemoveItems, &S::serveRemoveItems},
      {kscMoveItem, &S::serveMoveItem},
      {kscFindAll, &S::serveFindAll},
      {kscFind, &S::serveFind},
      {kscFilter, &S::serveFilter},
      {kscSetSorting, &S::serveSetSorting},
      {kscGetSorting, &S::serveGetSorting},
      {kscSetDirection, &S::serveSetDirection},
      {kscGetDirection, &S::serveGetDirection},
      {kscSetFreesorted, &S::serveSetFreesorted},
      {kscIsSuper, &S::serveIsSuper},
      {kscCountFields, &S::serveCountFields},
      {kscFieldAtIndex, &S::serveFieldAtIndex},
      {kscFieldType, &S::serveFieldType},
      {kscFieldSortable, &S::serveFieldSortable},
      {kscFieldName, &S::serveFieldName},
      {kscFieldDescriptions, &S::serveFieldDescriptions},
      {kscHasMoreFields, &S::serveHasMoreFields},
      {kscFieldValues, &S::serveGetFieldValues},
      {kscDailyStatistics, &S::serveDailyStatistics},
      {kscFieldsWithStatistics, &S::serveFieldsWithStatistics},
      {kscFieldStatistics, &S::serveFieldStatistics},
      {kscSave, &S::serveSave},
      {kscLoad, &S::serveLoad},
      {kscLoadForServer, &S::serveLoadForServer},
      {kscWriteCollectionFile, &S::serveWriteCollectionFile},
      {kscDeleteCollectionFile, &S::serveDeleteCollectionFile},
  };
  const auto found = handlers.find(code);
  return found == handlers.end() ? nullptr : found->second;
}

// Puts the same number under both keys, the count and the new count, so that one reply suits plain
// count requests as well as messages that changed the list. Call it after the change, since it
// reads the count afresh.
int CSuperCollectionServer::replyCount(IPack** reply) {
  unsigned count = 0;
  return countItems(&count) && scNewReply(reply) && succeeded((*reply)->putLong(kscCountKey, int(count))) &&
         succeeded((*reply)->putLong(kscNewCountKey, int(count)));
}

// ---- Membership

int CSuperCollectionServer::connectionManager(IConnectionManager** manager) {
  // The pattern used throughout: when the test on the left fails, uerNoError sets the error and
  // its result makes the whole expression false.
  return (m_services || uerNoError(kgdbErrNotBound)) &&
         (interfaceOf(static_cast<IConnectionMgrServices*>(m_services), IID_IConnectionManager, manager) ||
          uerNoError(kgdbErrNotBound));
}

int CSuperCollectionServer::sinkOfOwnTarget(int targetID, IMessageSink** sink) {
  CInterfacePtr<IConnectionTargets> targets;
  // The lookup starts from this sink's own target, so a client can name only targets of its own
  // connection. The explicit this-> is needed because the parameter hides the method of the same
  // name.
  return (m_services || uerNoError(kgdbErrNotBound)) &&
         (interfaceOf(static_cast<IConnectionMgrServices*>(m_services), IID_IConnectionTargets, &targets) ||
          uerNoError(kgdbErrNotBound)) &&
         succeeded(targets->findTargetOfSameConnection(this->targetID(), targetID, sink));
}

// Empties a catalog's collection by running a query that finds nothing, set to this collection's
// table; the collection object stays usable and can be searched again.
int CSuperCollectionServer::emptyCatalog(ICollection* collection) {
  CInterfacePtr<IQuery> nothing;
  return succeeded(createQueryInstance(&nothing)) && succeeded(nothing->setTable(m_tableName)) &&
         succeeded(nothing->setSpecial(kQueryFindNone)) && succeeded(collection->queryNew(nothing));
}

// Finds the catalog collection behind a target and proves that it belongs to the expected catalog.
// The out parameter is filled before the catalog is compared, so it may hold a collection even
// when the method fails: look at the result first.
int CSuperCollectionServer::collectionOfCatalog(int targetID, int catalogID, ICollection** collection) {
  CInterfacePtr<IMessageSink> sink;
  CInterfacePtr<ICollectionServer> server;
  CInterfacePtr<IDatabase> database;
  // getID must overwrite this before the comparison with catalogID; the null tests on database and
  // collection run ahead of it in the same chain.
  int databaseID = -1;
  // A collection of another catalog would make this one's items read
  // from the wrong catalog.
  return sinkOfOwnTarget(targetID, &sink) &&
         (interfaceOf(static_cast<IMessageSink*>(sink), IID_ICollectionServer, &server) ||
          uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(server->getDatabase(&database)) && succeeded(server->getCollection(collection)) &&
         ((database && *collection && succeeded(database->getID(&databaseID)) && databaseID == catalogID) ||
          uerNoError(kgdbErrInvalidArgument));
}

int CSuperCollectionServer::serveAddCatalog(const tMessage& message) {
  int catalogID = -1, targetID = 0;
  CInterfacePtr<ICollection> collection;
  CInterfacePtr<IDatabase> database;
  CDBManagerServer* const manager = CDBManagerServer::getInstance();
  // The order matters: target, catalog and open database are all checked before anything changes.
  // Only then is the collection emptied, if the flag asks for it, and joined. Emptying comes
  // before addCatalog so that the catalog joins without its earlier items.
  if (!scLongOf(message.request, kscCatalogIDKey, &catalogID) ||
      !scLongOf(message.request, kscTargetIDKey, &targetID) || !collectionOfCatalog(targetID, catalogID, &collection) ||
      !(manager || uerNoError(kgdbErrNoOpenCatalog)) || !manager->getDatabase(catalogID, &database) ||
      (m_collectionFlag && !emptyCatalog(collection)) || !addCatalog(database, collection)) {
    return 0;
  }
  // Clients before 8.0 hear the catalog's own events through this sink;
  // without its relay the catalog stays a member all the same.
  if (scGetCurrentClientVersion() < kscRelease80 && !registerUpdateInterfaces(catalogID, database)) return 0;
  // Counted after the catalog joined, so the client can take the number as the current length of
  // the list.
  unsigned count = 0;
  return countItems(&count) && scNewReply(message.reply) &&
         succeeded((*message.reply)->putLong(kscCatalogKey, catalogID)) &&
         succeeded((*message.reply)->putBool(kscAddedKey, 1)) &&
         succeeded((*message.reply)->putLong(kscNewCountKey, int(count)));
}

int CSuperCollectionServer::serveRemoveCatalog(const tMessage& message) {
  int catalogID = -1, targetID = -1;
  if (!scLongOf(message.request, kscCatalogKey, &catalogID)) return 0;
  // The target is optional. A request without it, or with -1, leaves this sink on its present
  // connection; in both cases the catalog is removed below.
  if (scHasItem(message.request, kscTargetIDKey)) {
    CInterfacePtr<IConnectionManager> manager;
    if (!succeeded(message.request->getLong(kscTargetIDKey, &targetID))) return 0;
    // The client moved to another connection: so does this sink.
    if (targetID != -1 &&
        (!connectionManager(&manager) || !succeeded(manager->setChannelByTargetID(&m_xIMessageSink, targetID)))) {
      return 0;
    }
  }
  // The event relay is taken down before the catalog leaves, while it is still a member. If that
  // fails, the catalog stays in the list and no count is sent.
  return unregisterUpdateInterfaces(catalogID) && removeCatalog(catalogID) && replyCount(message.reply);
}

int CSuperCollectionServer::serveMakeEmptySink(const tMessage& message) {
  if (!message.created) return uerNoError(kgdbErrInvalidArgument);
  // Neither table, nor catalogs, nor items: a client that wants the
  // items sends 'ClII' to the new sink.
  CSuperCollectionServer* const made = new (std::nothrow) CSuperCollectionServer;
  // The nothrow form returns null instead of throwing, so lack of memory is reported through the
  // error code like other failures.
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  CInterfacePtr<IMessageSink> sink;
  // The query takes its own reference for the smart pointer, so the reference from creation can be
  // given up right away. If the query failed, that release is the last one and frees the new
  // object, which is why it runs whatever the result.
  const int handed = succeeded(made->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
  made->ExternalRelease();
  return handed && gdbHandOut(sink, message.created);
}

// Copies the items of another multi-catalog collection on the same connection. The path runs from
// target ID to sink, from the sink to the object behind it, and from there to ISuperCollection; a
// target of another kind fails with kgdbErrInvalidArgument before this list is touched.
int CSuperCollectionServer::serveCloneItems(const tMessage& message) {
  int targetID = 0;
  CInterfacePtr<IMessageSink> sink;
  CInterfacePtr<IGetBaseObject> base;
  CInterfacePtr<IUnknown> object;
  CInterfacePtr<ISuperCollection> source;
  unsigned count = 0;
  return scLongOf(message.request, kscTargetIDKey, &targetID) && sinkOfOwnTarget(targetID, &sink) &&
         (interfaceOf(static_cast<IMessageSink*>(sink), IID_IGetBaseObject, &base) ||
          uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(base->getSingleObject(&object)) &&
         (interfaceOf(static_cast<IUnknown*>(object), IID_ISuperCollection, &source) ||
          uerNoError(kgdbErrInvalidArgument)) &&
         cloneItemIDs(static_cast<ISuperCollection*>(source)) && countItems(&count) && scNewReply(message.reply) &&
         succeeded((*message.reply)->putLong(kscNewCountKey, int(count)));
}

// Accepts the message without reading it or changing state, so the client sees success and no
// reply data.
int CSuperCollectionServer::serveAcknowledge(const tMessage&) { return 1; }

// Affects catalogs that join later: serveAddCatalog empties their collections while the flag is
// set. Catalogs that are members already keep their items, and the message carries no value, so it
// cannot clear the flag.
int CSuperCollectionServer::serveSetFlag(const tMessage&) {
  m_collectionFlag = 1;
  return 1;
}

// Clients read 0 whatever the flag holds.
int CSuperCollectionServer::serveGetFlag(const tMessage& message) {
  return scNewReply(message.reply) && succeeded((*message.reply)->putLong(kscFlagKey, 0));
}

int CSuperCollectionServer::serveIsSuper(const tMessage& message) {
  return scNewReply(message.reply) && succeeded((*message.reply)->putBool(kscIsSuperKey, 1));
}

// Constant, since serveFieldDescriptions sends the complete field list in one reply.
int CSuperCollectionServer::serveHasMoreFields(const tMessage& message) {
  return scNewReply(message.reply) && succeeded((*message.reply)->putBool(kscHasMoreFieldsKey, 0));
}

// ---- Counts and searches

int CSuperCollectionServer::serveCount(const tMessage& message) { return replyCount(message.reply); }

int CSuperCollectionServer::serveCountTotal(const tMessage& message) {
  unsigned total = 0;
  // Puts the total under the count key alone, unlike replyCount, which answers with the length of
  // the list under two keys.
  return (message.reply || uerNoError(kgdbErrInvalidArgument)) && countItemsTotal_deprecatedIn8(&total) &&
         scNewReply(message.reply) && succeeded((*message.reply)->putLong(kscCountKey, int(total)));
}

// The count is taken after the search, so it is the number of items found.
int CSuperCollectionServer::serveFindAll(const tMessage& message) { return findAll() && replyCount(message.reply); }

int CSuperCollectionServer::serveFind(const tMessage& message) {
  int combine = 0;
  CStdPtrMap<int, IQuery*> queries;
  // Everything is read from the request before find runs, so a malformed request leaves the list
  // as it was. The combine value is passed through unchanged.
  return (message.request || uerNoError(kgdbErrInvalidArgument)) &&
         scLongOf(message.request, kscCombineKey, &combine) && getMultiQuery(message.request, &queries) &&
         find(queries, combine) && replyCount(message.reply);
}

int CSuperCollectionServer::serveFilter(const tMessage& message) {
  CStdPtrMap<int, IQuery*> queries;
  CStdVector<tItemIdentifier> items;
  CXString table, set;
  // Uses the find overload that is given its table, items and set by the request. No count is sent
  // back; the result of the call is the answer.
  return getMultiQuery(message.request, &queries) && scIdentifierPairsOf(message.request, kscRecordKey, &items) &&
         scStringOf(message.request, kscSourceTableKey, &table) && scStringOf(message.request, kscFilterSetKey, &set) &&
         find(table, items, set, queries);
}

// ---- Sorting

int CSuperCollectionServer::oneFieldOf(IPack* request, CStdVector<tSortFieldDescriptor>* fields) {
  int mode = 0;
  tSortFieldDescriptor field{};
  CStdVector<tSortFieldDescriptor> current;
  // The request names a field but no direction, so the direction that getSorting reports is used.
  // The mode and the current fields are fetched just because the call returns them.
  return scGUIDOf(request, kscFieldKey, &field.field) && getSorting(&mode, &field.direction, &current) &&
         fields->add(field);
}

int CSuperCollectionServer::serveSetSorting(const tMessage& message) {
  if (!message.request) return uerNoError(kgdbErrNoTable);
  CStdVector<tSortFieldDescriptor> fields;
  // Two forms of request are accepted: a list of sort fields, or a single field under another key.
  // Which one it is depends on the presence of the list key, not on whether the list has entries.
  const int named = scHasItem(message.request, kscSortFieldsKey);
  if (named ? !scSortFieldsOf(message.request, &fields) : !oneFieldOf(message.request, &fields)) return 0;
  CInterfacePtr<IProgress> progress;
  if (message.caller && !createProgressServerForTarget(message.caller, &progress)) return 0;
  // An empty list that was sent explicitly means free order. The single-field form cannot get here
  // empty, because oneFieldOf adds one entry or fails.
  const int sorted = named && fields.isEmpty() ? setFreesorted() : setSorting(fields, progress);
  // The reply is optional here: a caller that gave no place for one still gets the result of the
  // sort.
  if (!sorted || !message.reply) return sorted;
  int cancelled = 0;
  // Without a progress object nothing could be cancelled, and the client reads 0.
  return (!progress || succeeded(progress->getCanceled(&cancelled))) && scNewReply(message.reply) &&
         succeeded((*message.reply)->putBool(kscCancelledKey, cancelled));
}

int CSuperCollectionServer::serveGetSorting(const tMessage& message) {
  int mode = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  // createSortingPack makes the reply itself, so scNewReply is not called first.
  return (message.reply || uerNoError(kgdbErrInvalidArgument)) && getSorting(&mode, &direction, &fields) &&
         createSortingPack(mode, direction, fields, message.reply);
}

int CSuperCollectionServer::serveSetDirection(const tMessage& message) {
  int direction = 0;
  return scLongOf(message.request, kscDirectionKey, &direction) && setSortDirection(direction);
}

int CSuperCollectionServer::serveGetDirection(const tMessage& message) {
  int mode = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  // The direction is the same one that serveGetSorting sends; mode and fields are read but not
  // returned.
  return (message.reply || uerNoError(kgdbErrInvalidArgument)) && getSorting(&mode, &direction, &fields) &&
         scNewReply(message.reply) && succeeded((*message.reply)->putLong(kscDirectionKey, direction));
}

int CSuperCollectionServer::serveSetFreesorted(const tMessage&) { return setFreesorted(); }
