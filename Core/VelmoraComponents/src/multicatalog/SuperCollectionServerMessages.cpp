// The message table of the multi-catalog collection's server sink
// (SuperCollectionServer.h): membership, counts and identifiers, searches
// and sorting.

#include <set>

#include "IGetBaseObject.h"
#include "IProgress.h"
#include "IQuery.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionServer.h"
#include "serverroot/DBManagerServer.h"
#include "tables/ProgressHelpers.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

int newReply(IPack** reply) {
  return (reply || uerNoError(kgdbErrInvalidArgument)) && succeeded(createRecPackInstance(reply));
}

int longOf(IPack* request, u32 key, int* value) {
  return gdbNeedsItem(request, key) && succeeded(request->getLong(key, value));
}

int hasItem(IPack* request, u32 key) {
  int has = 0;
  return request && succeeded(request->hasKey(key, &has)) && has;
}

// The messages whose operations are not served yet.
bool isLaterCode(unsigned code) {
  static const std::set<unsigned> later = {
      "SCLO"_4cc, "ClII"_4cc, "SCtc"_4cc, "SCgp"_4cc, "SCai"_4cc, "SATI"_4cc, "SDAT"_4cc, "SDAI"_4cc,
      "SCma"_4cc, "AFil"_4cc, "SCCF"_4cc, "SCIF"_4cc, "SCft"_4cc, "SCs2"_4cc, "SCFN"_4cc, "SCFD"_4cc,
      "GRVl"_4cc, "daly"_4cc, "RFSt"_4cc, "GRFS"_4cc, "Save"_4cc, "Load"_4cc, "FfSt"_4cc, "CSSF"_4cc,
      "DSSF"_4cc};
  return later.count(code) != 0;
}

}  // namespace

int CSuperCollectionServer::dispatch(unsigned code, IPack* request, ITarget* caller, IPack** reply) {
  switch (code) {
    case kscAddCatalog: return addCatalog(request, reply);
    case kscRemoveCatalog: return removeCatalog(request, reply);
    case kscInit3: return 1;
    case kscSetFlag: m_collectionFlag = 1; return 1;
    // Clients read 0 whatever the flag holds.
    case kscGetFlag: return newReply(reply) && succeeded((*reply)->putLong(kscFlagKey, 0));
    case kscCount: return replyCount(reply);
    case kscGetIdentifiers: return getIdentifiers(request, reply);
    case kscFindAll: return findAll() && replyCount(reply);
    case kscFind: return find(request, reply);
    case kscSetSorting: return setSorting(request, caller, reply);
    case kscGetSorting: return getSorting(reply);
    case kscSetDirection: return setDirection(request);
    case kscGetDirection: return getDirection(reply);
    case kscSetFreesorted: return setFreesorted();
    case kscIsSuper: return newReply(reply) && succeeded((*reply)->putBool(kscIsSuperKey, 1));
    case kscHasMoreFields: return newReply(reply) && succeeded((*reply)->putBool(kscHasMoreFieldsKey, 0));
    default: return uerNoError(isLaterCode(code) ? int(kcomNotImplemented) : kgdbErrUnknownListenerCommand);
  }
}

int CSuperCollectionServer::replyCount(IPack** reply) {
  unsigned count = 0;
  return countItems(&count) && newReply(reply) && succeeded((*reply)->putLong(kscCountKey, int(count))) &&
         succeeded((*reply)->putLong(kscNewCountKey, int(count)));
}

// ---- Membership

int CSuperCollectionServer::connectionManager(IConnectionManager** manager) {
  return (m_services || uerNoError(kgdbErrNotBound)) &&
         (interfaceOf(static_cast<IConnectionMgrServices*>(m_services), IID_IConnectionManager, manager) ||
          uerNoError(kgdbErrNotBound));
}

int CSuperCollectionServer::collectionOfTarget(int targetID, ICollection** collection) {
  CInterfacePtr<IConnectionManager> manager;
  CInterfacePtr<IMessageSink> sink;
  CInterfacePtr<IGetBaseObject> base;
  CInterfacePtr<IUnknown> object;
  return connectionManager(&manager) && succeeded(manager->findTarget(targetID, &sink)) &&
         (interfaceOf(static_cast<IMessageSink*>(sink), IID_IGetBaseObject, &base) ||
          uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(base->getSingleObject(&object)) &&
         (interfaceOf(static_cast<IUnknown*>(object), IID_ICollection, collection) ||
          uerNoError(kgdbErrInvalidArgument));
}

int CSuperCollectionServer::emptyCatalog(ICollection* collection) {
  CInterfacePtr<IQuery> nothing;
  return succeeded(createQueryInstance(&nothing)) && succeeded(nothing->setTable(m_tableName)) &&
         succeeded(nothing->setSpecial(kQueryFindNone)) && succeeded(collection->queryNew(nothing));
}

int CSuperCollectionServer::addCatalog(IPack* request, IPack** reply) {
  int catalogID = -1, targetID = 0;
  CInterfacePtr<ICollection> collection;
  CInterfacePtr<IDatabase> database;
  CDBManagerServer* const manager = CDBManagerServer::getInstance();
  if (!longOf(request, kscCatalogIDKey, &catalogID) || !longOf(request, kscTargetIDKey, &targetID) ||
      !collectionOfTarget(targetID, &collection) || !(manager || uerNoError(kgdbErrNoOpenCatalog)) ||
      !manager->getDatabase(catalogID, &database) || (m_collectionFlag && !emptyCatalog(collection)) ||
      !CSuperCollectionLocal::addCatalog(database, collection)) {
    return 0;
  }
  unsigned count = 0;
  return countItems(&count) && newReply(reply) && succeeded((*reply)->putLong(kscCatalogKey, catalogID)) &&
         succeeded((*reply)->putBool(kscAddedKey, 1)) && succeeded((*reply)->putLong(kscNewCountKey, int(count)));
}

int CSuperCollectionServer::removeCatalog(IPack* request, IPack** reply) {
  int catalogID = -1, targetID = -1;
  if (!longOf(request, kscCatalogKey, &catalogID)) return 0;
  if (hasItem(request, kscTargetIDKey)) {
    CInterfacePtr<IConnectionManager> manager;
    if (!succeeded(request->getLong(kscTargetIDKey, &targetID))) return 0;
    // The client moved to another connection: so does this sink.
    if (targetID != -1 &&
        (!connectionManager(&manager) || !succeeded(manager->setChannelByTargetID(&m_xIMessageSink, targetID)))) {
      return 0;
    }
  }
  return CSuperCollectionLocal::removeCatalog(catalogID) && replyCount(reply);
}

// ---- Items and searches

int CSuperCollectionServer::getIdentifiers(IPack* request, IPack** reply) {
  int first = 0, number = 0;
  CStdVector<tItemIdentifier> items;
  return longOf(request, kscIndexKey, &first) && longOf(request, kscCountKey, &number) &&
         getItemIdentifiers(unsigned(first), unsigned(number), &items) && newReply(reply) &&
         scPutIdentifierBytes(*reply, items);
}

int CSuperCollectionServer::find(IPack* request, IPack** reply) {
  int combine = 0;
  CStdPtrMap<int, IQuery*> queries;
  return (request || uerNoError(kgdbErrInvalidArgument)) && longOf(request, kscCombineKey, &combine) &&
         getMultiQuery(request, &queries) && CSuperCollectionLocal::find(queries, combine) && replyCount(reply);
}

// ---- Sorting

int CSuperCollectionServer::oneFieldOf(IPack* request, CStdVector<tSortFieldDescriptor>* fields) {
  int mode = 0;
  tSortFieldDescriptor field{};
  CStdVector<tSortFieldDescriptor> current;
  return succeeded(request->getGUID(kscFieldKey, &field.field)) &&
         CSuperCollectionLocal::getSorting(&mode, &field.direction, &current) && fields->add(field);
}

int CSuperCollectionServer::setSorting(IPack* request, ITarget* caller, IPack** reply) {
  if (!request) return uerNoError(kgdbErrNoTable);
  CInterfacePtr<IProgress> progress;
  if (caller && !createProgressServerForTarget(caller, &progress)) return 0;
  CStdVector<tSortFieldDescriptor> fields;
  int sorted = 0;
  if (hasItem(request, kscSortFieldsKey)) {
    if (!scSortFieldsOf(request, &fields)) return 0;
    sorted = fields.isEmpty() ? setFreesorted() : CSuperCollectionLocal::setSorting(fields, progress);
  } else {
    sorted = oneFieldOf(request, &fields) && CSuperCollectionLocal::setSorting(fields, progress);
  }
  if (!sorted || !reply) return sorted;
  int cancelled = 0;
  return (!progress || succeeded(progress->getCanceled(&cancelled))) && newReply(reply) &&
         succeeded((*reply)->putBool(kscCancelledKey, cancelled));
}

int CSuperCollectionServer::getSorting(IPack** reply) {
  int mode = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  return (reply || uerNoError(kgdbErrInvalidArgument)) &&
         CSuperCollectionLocal::getSorting(&mode, &direction, &fields) &&
         createSortingPack(mode, direction, fields, reply);
}

int CSuperCollectionServer::setDirection(IPack* request) {
  int direction = 0;
  return longOf(request, kscDirectionKey, &direction) && setSortDirection(direction);
}

int CSuperCollectionServer::getDirection(IPack** reply) {
  int mode = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  return (reply || uerNoError(kgdbErrInvalidArgument)) &&
         CSuperCollectionLocal::getSorting(&mode, &direction, &fields) && newReply(reply) &&
         succeeded((*reply)->putLong(kscDirectionKey, direction));
}
