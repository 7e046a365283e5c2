// The collection server object's message table (CollectionServer.h): the
// searches and filters, the records and their positions, the sorting and
// the clone. The frame (CollectionServer.cpp) holds the read side of the
// lock around every handler here.

#include <new>
#include <vector>

#include "ICollectionPrivate.h"
#include "ICollectionRecordBatch.h"
#include "IIDList.h"
#include "IObjectPack.h"
#include "IProgress.h"
#include "IQuery.h"
#include "IRecord.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/CollectionPacks.h"
#include "remotecatalogs/CollectionServer.h"
#include "remotecatalogs/DatabaseServer.h"
#include "remotecatalogs/RecordFrame.h"
#include "scSessionContext.h"
#include "tables/CategoryIDs.h"
#include "tables/ProgressHelpers.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

// A request pack or reply slot that the handler needs, or `missing`.
int present(const void* needed, int missing) { return needed || uerNoError(missing); }

// Tests the slot before creating the pack, so later links of an && chain may dereference *reply.
int newReply(IPack** reply) { return present(reply, kgdbErrNoTable) && succeeded(createRecPackInstance(reply)); }

// Reads without the gdbNeedsItem test; a failed getLong ends the caller's chain. The optional keys
// in this file are probed with hasKey first.
int longOf(IPack* request, u32 key, int* value) { return succeeded(request->getLong(key, value)); }

// The master category of a search; empty when the request names none. A
// missing key is no error.
CXString masterCategoryOf(IPack* request) {
  CXString master;
  // The silent scope must be open before getString is called, since a search without a master
  // category is normal. The error state is reset as well, so the failed read does not linger as
  // the error of the message.
  CuerSilentScope silent;
  if (comFailed(request->getString(kgdbCltnMasterCategoryKey, &master))) {
    uerResetError();
    master = CXString();
  }
  return master;
}

// The Long array 'TIDL'.
int idsOf(IPack* request, std::vector<int>* ids) {
  // Reads in two steps: a call with a null buffer gives the length, then the vector is sized and
  // filled. The last resize follows the length reported by the second call, so if 5 were announced
  // and 4 delivered, the vector ends with 4.
  unsigned count = 0;
  if (!gdbNeedsItem(request, kgdbCltnIDListKey) || !succeeded(request->getLongArray(kgdbCltnIDListKey, nullptr, &count)))
    return 0;
  ids->resize(count);
  if (!succeeded(request->getLongArray(kgdbCltnIDListKey, ids->data(), &count))) return 0;
  ids->resize(count);
  return 1;
}

}  // namespace

// A closed object is reported as closed even if it has no collection either, so the order of the
// two tests decides which error the client sees.
int CCollectionServer::isServing() const {
  if (m_closed) return uerNoError(kgdbErrCollectionClosed);
  return m_collection || uerNoError(kgdbErrNotBound);
}

// Answers in three stages: the version, which needs no collection, then the category codes, which
// test their own pointer, then the rest behind isServing. The caller is used only for adding or
// removing records by ID, and created only for the clone.
int CCollectionServer::dispatch(unsigned code, IPack* request, ITarget* caller, IPack** reply, IUnknown** created) {
  if (code == kgdbCltnVersion) {
    return newReply(reply) && succeeded((*reply)->putLong(kgdbCltnVersionKey, kgdbCollectionVersion));
  }
  if (isCategoryCode(code)) return categoryMessage(code, request, reply);
  // From here on m_collection is set, so the handlers below use it without testing it again.
  if (!isServing()) return 0;
  switch (code) {
    case kgdbCltnCount: return replyCount(reply);
    case kgdbCltnFindAll:
    case kgdbCltnQueryNew:
    case kgdbCltnQueryIn:
    case kgdbCltnQueryExtend: return query(code, request, reply);
    case kgdbCltnAddFilter:
    case kgdbCltnRemoveFilter: return filter(code, request, reply);
    case kgdbCltnHasRecord: return hasRecord(request, reply);
    case kgdbCltnGetIDs: return getIDs(request, reply);
    case kgdbCltnGetRecord: return getRecord(request, reply);
    case kgdbCltnGetRecords: return getRecords(request, reply);
    case kgdbCltnAddRecord: return addRecord(request, reply);
    case kgdbCltnAddRecords:
    case kgdbCltnRemoveRecordsByID: return addOrRemoveRecords(code, request, caller, reply);
    case kgdbCltnRemoveRecords: return removeRecords(request, reply);
    case kgdbCltnMoveRecord:
    case kgdbCltnMoveRecordByID: return moveRecord(code, request, reply);
    case kgdbCltnRecordPosition: return getRecordPosition(request, reply);
    case kgdbCltnCurrentPosition:
      // Releases before 8 had a current position; it is always the first.
      return newReply(reply) && succeeded((*reply)->putLong(kgdbCltnPositionKey, 0));
    case kgdbCltnTableName: return getTableName(reply);
    // The sorting commands return just success or failure and create no reply pack.
    case kgdbCltnSetUnsorted: return succeeded(m_collection->setUnsorted());
    case kgdbCltnSetFreesorted: return succeeded(m_collection->setFreesorted());
    case kgdbCltnSetSorting: return setSorting(request);
    case kgdbCltnSetDirection: return setDirection(request);
    case kgdbCltnGetSorting: return getSorting(reply);
    case kgdbCltnLogUsage: return logUsage(request);
    case kgdbCltnClone: return clone(created);
    default: return uerNoError(kgdbErrUnknownListenerCommand);
  }
}

// Writes the current size of the collection into an existing pack. Pass 0 for alsoAsCount where
// kgdbCltnCountKey already means something else: after removing 3 of 10 records, that key holds 3
// and kgdbCltnNewCountKey holds 7.
int CCollectionServer::putNewCount(IPack* pack, int alsoAsCount) {
  int count = 0;
  // The local pointer holds a reference while the count is taken.
  const CInterfacePtr<ICollection> collection = m_collection;
  return collection && succeeded(collection->getCount(&count)) &&
         succeeded(pack->putLong(kgdbCltnNewCountKey, count)) &&
         (!alsoAsCount || succeeded(pack->putLong(kgdbCltnCountKey, count)));
}

// Puts the same number under both keys, as the count and as the new count.
int CCollectionServer::replyCount(IPack** reply) { return newReply(reply) && putNewCount(*reply, 1); }

// Runs the four kinds of search. Finding all needs no request pack; for the others the request
// itself is the query, and the master category is an extra key in the same pack.
int CCollectionServer::query(unsigned code, IPack* request, IPack** reply) {
  CInterfacePtr<IQuery> search;
  if (code != kgdbCltnFindAll &&
      (!present(request, kgdbErrNoTable) || !succeeded(createQueryInstanceFromPack(request, &search)))) {
    return 0;
  }
  const CXString master = request ? masterCategoryOf(request) : CXString();
  // A null restriction selects the plain collection call. With a master category named, the search
  // goes through m_categories, which takes the name as an additional argument.
  const CXString* const restriction = master.isEmpty() ? nullptr : &master;
  tResultCode done = kcomFailure;
  switch (code) {
    case kgdbCltnFindAll: done = restriction ? m_categories->findAll(restriction) : m_collection->findAll(); break;
    case kgdbCltnQueryNew:
      done = restriction ? m_categories->queryNew(search, restriction) : m_collection->queryNew(search);
      break;
    case kgdbCltnQueryIn:
      done = restriction ? m_categories->queryIn(search, restriction) : m_collection->queryIn(search);
      break;
    default:
      done = restriction ? m_categories->queryExtend(search, restriction) : m_collection->queryExtend(search);
      break;
  }
  return succeeded(done) && replyCount(reply);
}

// Both codes need the filter's name, but only adding reads a query. That query lies in a nested
// pack under its own key, unlike in query, where the request itself is turned into one.
int CCollectionServer::filter(unsigned code, IPack* request, IPack** reply) {
  CXString name;
  tPackRef queryPack;
  CInterfacePtr<IQuery> filterQuery;
  if (!present(request, kgdbErrNoTable) || !gdbTextItem(request, kgdbCltnFilterNameKey, &name)) return 0;
  if (code == kgdbCltnAddFilter) {
    if (!succeeded(request->getPack(kgdbCltnFilterQueryKey, &queryPack)) ||
        !succeeded(createQueryInstanceFromPack(queryPack, &filterQuery)) ||
        !succeeded(m_collection->addFilter(name, filterQuery))) {
      return 0;
    }
  } else if (!succeeded(m_collection->removeFilter(name))) {
    return 0;
  }
  // A filter can change how many records the collection shows, so the answer is the new count.
  return replyCount(reply);
}

// A record that is not in the collection is no failure: the message succeeds and the reply holds
// false.
int CCollectionServer::hasRecord(IPack* request, IPack** reply) {
  int id = 0, has = 0;
  return present(request, kgdbErrNoTable) && present(reply, kgdbErrNoTable) &&
         longOf(request, kgdbCltnRecordIDKey, &id) && succeeded(m_collection->hasRecord(id, &has)) &&
         newReply(reply) && succeeded((*reply)->putBool(kgdbCltnHasRecordKey, has));
}

// Takes a start index and a count, and passes both to the collection as they came.
int CCollectionServer::getIDs(IPack* request, IPack** reply) {
  int first = 0, count = 0;
  CInterfacePtr<IUnsortedIDList> ids;
  CInterfacePtr<IObjectPack> form;
  if (!present(request, kgdbErrInvalidArgument) || !present(reply, kgdbErrInvalidArgument) ||
      !longOf(request, kgdbCltnIndexKey, &first) || !longOf(request, kgdbCltnCountKey, &count) ||
      !succeeded(m_collection->getIDs(first, count, &ids))) {
    return 0;
  }
  // The list writes itself into the reply through its IObjectPack interface, so newReply is not
  // used here.
  if (!interfaceOf(static_cast<IUnsortedIDList*>(ids), IID_IObjectPack, &form)) return uerNoError(kgdbErrUnavailable);
  return succeeded(form->getPack(reply));
}

// Has three outcomes: 1 with a null list when the request names no fields, 1 with a list the
// caller must release, and 0 when the key is there but cannot be read. Callers pass the null list
// on to the collection as it is.
int CCollectionServer::fieldListOf(IPack* request, IIDList** fields) {
  int has = 0;
  *fields = nullptr;
  if (!succeeded(request->hasKey(kgdbCltnFieldListKey, &has))) return 0;
  if (!has) return 1;
  tPackRef fieldPack;
  CInterfacePtr<IIDList> list;
  CInterfacePtr<IObjectPack> form;
  if (!succeeded(request->getPack(kgdbCltnFieldListKey, &fieldPack)) || !succeeded(createMemIDListInstance(&list))) {
    return 0;
  }
  // The second interface belongs to the same list object, so filling it from the pack fills the
  // list that is handed out below.
  if (!interfaceOf(static_cast<IIDList*>(list), IID_IObjectPack, &form)) return uerNoError(kgdbErrNoUpdateSource);
  if (!succeeded(form->initFromPack(fieldPack))) return 0;
  *fields = list.detach();
  return 1;
}

// Gives -1 with success for tables other than the record table, which tells recordPackOf to leave
// the categories alone. Only for the record table is the catalog server asked, and its failure
// fails the message.
int CCollectionServer::recordsCatalogID(int* catalogID) {
  *catalogID = -1;
  return !(m_tableName == CXString(kgdbRecordTable)) || m_catalogServer->getDatabaseID(catalogID);
}

// The categories the user may not see must be removed before getIPack is called, because the pack
// is made from the record as it stands then. A negative catalog ID skips that step.
int CCollectionServer::recordPackOf(IRecord* record, int catalogID, IPack** pack) {
  int recordID = 0;
  return (catalogID < 0 || removeInaccessibleAssignedCategories(catalogID, record)) &&
         succeeded(record->getID(&recordID)) && succeeded(record->getIPack(pack)) &&
         succeeded((*pack)->putLong(kgdbCltnRecordIDKey, recordID));
}

// The chain runs from the request's ID and field list to the record, then to the catalog ID, and
// builds the reply last. The reply is the record's own pack with its ID added.
int CCollectionServer::getRecord(IPack* request, IPack** reply) {
  int id = 0, catalogID = -1;
  CInterfacePtr<IIDList> fields;
  CInterfacePtr<IRecord> record;
  return present(request, kgdbErrInvalidArgument) && present(reply, kgdbErrInvalidArgument) &&
         longOf(request, kgdbCltnRecordIDKey, &id) && fieldListOf(request, &fields) &&
         succeeded(m_collection->getRecordByID(id, fields, &record)) && recordsCatalogID(&catalogID) &&
         recordPackOf(record, catalogID, reply);
}

// The batch form of getRecord: the field list and catalog ID are worked out once and used for the
// whole batch, and each record goes through the same recordPackOf.
int CCollectionServer::getRecords(IPack* request, IPack** reply) {
  int version = 0, catalogID = -1;
  std::vector<int> ids;
  CInterfacePtr<IIDList> fields;
  tPackRef list;
  if (!present(request, kgdbErrInvalidArgument) || !present(reply, kgdbErrInvalidArgument) ||
      !gdbNeedsItem(request, kgdbCltnRecordsVersionKey) || !longOf(request, kgdbCltnRecordsVersionKey, &version)) {
    return 0;
  }
  // A form of the request this server does not know is a request it does
  // not know: the client falls back as it does with an older server.
  if (version != kgdbCltnRecordsVersion) return uerNoError(kgdbErrUnknownListenerCommand);
  if (!idsOf(request, &ids) || !fieldListOf(request, &fields) || !recordsCatalogID(&catalogID) ||
      !succeeded(createListPackInstance(&list))) {
    return 0;
  }
  // A batch of exactly kCollectionRecordBatchIDs is accepted, one more is refused. The test comes
  // before any record is read.
  if (ids.size() > kCollectionRecordBatchIDs) return uerNoError(kgdbErrInvalidArgument);
  // Called with a null record when there is none for an ID. It then appends an element with the ID
  // and the gone flag, so for IDs 4 and 9 with 9 missing, the list still tells the client what
  // became of 9. Returning 0 reports a failed append.
  const tRecordFrameTake take = [&](unsigned index, IRecord* record) {
    tPackRef element;
    const int made = record ? recordPackOf(record, catalogID, &element)
                            : succeeded(createRecPackInstance(&element)) &&
                                  succeeded(element->putLong(kgdbCltnRecordIDKey, ids[index])) &&
                                  succeeded(element->putBool(kgdbCltnGoneKey, 1));
    return made && succeeded(list->appendPack(element));
  };
  unsigned answered = 0;
  // The reply is created only after the whole frame was read, so a failure midway does not send a
  // partial list.
  return gdbReadRecordFrame(m_collection, ids.data(), unsigned(ids.size()), fields, take, &answered) &&
         newReply(reply) && succeeded((*reply)->putPack(kgdbCltnRecordsKey, list));
}

// The reply slot is tested before the record is added, so a call without one changes nothing. The
// answer holds the position, the valid flag and the new count.
int CCollectionServer::addRecord(IPack* request, IPack** reply) {
  int id = 0, position = 0, valid = 0;
  return present(request, kgdbErrNoTable) && present(reply, kgdbErrNoTable) &&
         longOf(request, kgdbCltnRecordIDKey, &id) && succeeded(m_collection->addRecordByID(id, &position, &valid)) &&
         newReply(reply) && succeeded((*reply)->putLong(kgdbCltnIndexKey, position)) &&
         succeeded((*reply)->putLong(kgdbCltnValidKey, valid)) && putNewCount(*reply, 0);
}

// Adding and removing share the ID list and the answer. The reply's kgdbCltnCountKey holds how
// many records changed, which may differ from the number of IDs sent.
int CCollectionServer::addOrRemoveRecords(unsigned code, IPack* request, ITarget* caller, IPack** reply) {
  std::vector<int> ids;
  CInterfacePtr<IProgress> progress;
  int changed = 0;
  if (!present(request, kgdbErrNoTable) || !idsOf(request, &ids)) return 0;
  if (code == kgdbCltnAddRecords) {
    // Progress is reported to the caller's target when there is one; without a caller the add runs
    // with a null progress.
    if ((caller && !createProgressServerForTarget(caller, &progress)) ||
        !succeeded(m_collection->addRecordsByID(ids.data(), int(ids.size()), &changed, progress))) {
      return 0;
    }
  } else if (!succeeded(m_collection->removeRecordsByID(ids.data(), int(ids.size()), &changed))) {
    return 0;
  }
  // A removal may be sent without waiting for its answer.
  if (!reply && code == kgdbCltnRemoveRecordsByID) return 1;
  return newReply(reply) && succeeded((*reply)->putLong(kgdbCltnCountKey, changed)) && putNewCount(*reply, 0);
}

// Removes by position, not by ID. kgdbCltnCountKey is the number asked for in the request and the
// number removed in the reply.
int CCollectionServer::removeRecords(IPack* request, IPack** reply) {
  int first = 0, count = 0, removed = 0;
  return present(request, kgdbErrNoTable) && present(reply, kgdbErrNoTable) &&
         longOf(request, kgdbCltnPositionKey, &first) && longOf(request, kgdbCltnCountKey, &count) &&
         succeeded(m_collection->removeRecords(first, count, &removed)) && newReply(reply) &&
         succeeded((*reply)->putLong(kgdbCltnCountKey, removed)) && putNewCount(*reply, 0);
}

// The variable from holds a position for kgdbCltnMoveRecord and a record ID for
// kgdbCltnMoveRecordByID. The first form sends no reply; the second needs a slot, because its
// caller does not know the old position and gets it back.
int CCollectionServer::moveRecord(unsigned code, IPack* request, IPack** reply) {
  int from = 0, to = 0, oldPosition = 0;
  if (!present(request, kgdbErrNoTable) || !longOf(request, kgdbCltnTargetPositionKey, &to)) return 0;
  if (code == kgdbCltnMoveRecord) {
    return longOf(request, kgdbCltnPositionKey, &from) && succeeded(m_collection->moveRecord(from, to));
  }
  return present(reply, kgdbErrNoTable) && longOf(request, kgdbCltnRecordIDKey, &from) &&
         succeeded(m_collection->moveRecordByID(from, to, &oldPosition)) && newReply(reply) &&
         succeeded((*reply)->putLong(kgdbCltnOldPositionKey, oldPosition));
}

// Position 0 is also the first place in the collection, so the flag is sent along to tell a found
// record from an absent one.
int CCollectionServer::getRecordPosition(IPack* request, IPack** reply) {
  int id = 0, position = 0, has = 0;
  return present(request, kgdbErrNoTable) && present(reply, kgdbErrNoTable) &&
         longOf(request, kgdbCltnRecordIDKey, &id) && succeeded(m_collection->getRecordPosition(id, &position, &has)) &&
         newReply(reply) && succeeded((*reply)->putLong(kgdbCltnPositionKey, position)) &&
         succeeded((*reply)->putBool(kgdbCltnHasRecordKey, has));
}

// The name is asked from the collection, not taken from m_tableName.
int CCollectionServer::getTableName(IPack** reply) {
  CXString name;
  return succeeded(m_collection->getPrincipalTableName(&name)) && newReply(reply) &&
         succeeded((*reply)->putString(kgdbCltnTableNameKey, name));
}

// Reaches the table in steps: from the collection to its private interface, from there to the
// table, and from the table to its field properties. A step that fails gives 0, and on success the
// caller owns the reference.
int CCollectionServer::fieldPropertiesOf(IFieldProperties** properties) {
  CInterfacePtr<ICollectionPrivate> inner;
  CInterfacePtr<ITable> table;
  const CInterfacePtr<ICollection> collection = m_collection;
  return interfaceOf(static_cast<ICollection*>(collection), IID_ICollectionPrivate, &inner) &&
         succeeded(inner->getITable(&table)) && interfaceOf(static_cast<ITable*>(table), IID_IFieldProperties, properties);
}

int CCollectionServer::setSorting(IPack* request) {
  CStdVector<tSortFieldDescriptor> fields;
  CInterfacePtr<IFieldProperties> properties;
  if (!present(request, kgdbErrNoTable)) return 0;
  {
    // Only a request by field ID needs the table.
    CuerSilentScope silent;
    // On failure properties stays null and the error is cleared; whether the request can do
    // without it is then left to gdbSortingOfRequest.
    if (!fieldPropertiesOf(&properties)) uerResetError();
  }
  return gdbSortingOfRequest(request, properties, &fields) && succeeded(m_collection->setSorting(fields));
}

// A free sorting takes the wanted direction directly. A sorting by fields is turned round as a
// whole when its first field differs from the wanted direction; in the remaining cases nothing is
// done and the message succeeds.
int CCollectionServer::setDirection(IPack* request) {
  int wanted = 0, kind = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  if (!present(request, kgdbErrNoTable) || !longOf(request, kgdbSortDirectionKey, &wanted) ||
      !succeeded(m_collection->getSorting(&kind, &direction, &fields))) {
    return 0;
  }
  if (kind == kgdbFreeSorted) return succeeded(m_collection->setFreeSortDirection(wanted));
  tSortFieldDescriptor first{};
  if (kind != kgdbSortedByFields || !fields.get(0, &first) || first.direction == wanted) return 1;
  // Flipping each field keeps their directions relative to one another: 0, 1, 0 with 1 wanted
  // becomes 1, 0, 1. The work is done on a local copy, so a failure inside the loop leaves the
  // collection's sorting as it was.
  for (unsigned index = 0; index < fields.size(); ++index) {
    tSortFieldDescriptor field{};
    if (!fields.get(index, &field)) return 0;
    field.direction = field.direction == 0 ? 1 : 0;
    if (!fields.set(index, field)) return 0;
  }
  return succeeded(m_collection->setSorting(fields));
}

// The shape of the reply depends on the client's release. Clients before kgdbRelease80 need the
// field properties for it, so for them a failed lookup fails the message; for newer ones the
// lookup is skipped.
int CCollectionServer::getSorting(IPack** reply) {
  int kind = 0, direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  CInterfacePtr<IFieldProperties> properties;
  const unsigned release = scGetCurrentClientVersion();
  return present(reply, kgdbErrNoTable) && succeeded(m_collection->getSorting(&kind, &direction, &fields)) &&
         (release >= kgdbRelease80 || fieldPropertiesOf(&properties)) &&
         gdbCreateSortingPack(release, properties, kind, direction, fields, reply);
}

// The info text is optional, but if its key is present it must be readable. A missing key is
// passed on as null, which keeps it distinct from an empty text.
int CCollectionServer::logUsage(IPack* request) {
  int id = 0, usage = 0, has = 0;
  CXString info;
  if (!present(request, kgdbErrNoTable) || !longOf(request, kgdbCltnRecordIDKey, &id) ||
      !longOf(request, kgdbCltnUsageKey, &usage) || !succeeded(request->hasKey(kgdbCltnUsageInfoKey, &has)) ||
      (has && !gdbTextItem(request, kgdbCltnUsageInfoKey, &info))) {
    return 0;
  }
  return succeeded(m_collection->logUsage(id, usage, has ? &info : nullptr));
}

// Copies the collection and wraps the copy in a new server object for the same catalog server and
// table. The slot is tested first, so no copy is made that could not be handed out.
int CCollectionServer::clone(IUnknown** created) {
  CInterfacePtr<IMessageSink> sink;
  const CInterfacePtr<ICollection> original = m_collection;
  return present(created, kgdbErrInvalidArgument) &&
         newObject(
             m_catalogServer, m_tableName,
             [&](ICollection** copy) { return succeeded(original->clone(copy)); }, &sink) &&
         gdbHandOut(sink, created);
}
