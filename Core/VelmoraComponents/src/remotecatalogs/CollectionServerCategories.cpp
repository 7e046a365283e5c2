// The collection server object's category messages (CollectionServer.h):
// the category operations, each approved by the table's transaction
// plug-ins and checked against the user's category rights before the
// engine is asked, the category tree, category searches and the category
// statistics of the records. They run under the read side of the lock as
// every other message. The category tree's events go to the listener
// targets on the thread that changed the tree, without the lock.

#include <functional>
#include <string>
#include <vector>

#include "CCthLockGuard.h"
#include "IQuery.h"
#include "ITable.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "plugins/TableTransactions.h"
#include "remotecatalogs/CollectionPacks.h"
#include "remotecatalogs/CollectionServer.h"
#include "remotecatalogs/DatabaseServer.h"
#include "tables/CategoryIDs.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

// The gdbNeedsItem test runs first, so getLong is not reached when it fails. A result of 0 means
// the value must not be used.
int longOf(IPack* request, u32 key, int* value) {
  return gdbNeedsItem(request, key) && succeeded(request->getLong(key, value));
}

// The text counterpart of longOf, with the same test before the read. Both give 0 on failure, so
// reads can be chained with && and the first one that fails ends the chain.
int textOf(IPack* request, u32 key, CXString* value) {
  return gdbNeedsItem(request, key) && gdbTextItem(request, key, value);
}

// What an operation checks before the engine is asked.
enum tCategoryCheck { kNoCheck, kParentAllowed, kAccessible, kAccessibleThenParent };

// The request keys of the category operations, read once for every code.
struct tCategoryRequest {
  // The category an operation works on. It stays 0 for the adding codes, whose new ID comes back
  // through newID instead.
  int id = 0;
  int parent = 0;
  int referenced = 0;
  // Volume and directory belong together: the two Mac directory codes read both or fail.
  int volume = 0;
  int directory = 0;
  CXString name;
  // Holds the text of kgdbCatPathKey for the Windows directory codes and that of kgdbCatURLKey for
  // the URL directory codes, so the two kinds share one field.
  CXString path;
};

}  // namespace

// dispatch uses this list to route a code to categoryMessage, so a new category request must be
// added here as well as to the switches below. The codes that are sent out as events and never
// accepted as requests, such as kgdbCatTreeReset, are left out on purpose of routing and end as
// unknown commands.
int CCollectionServer::isCategoryCode(unsigned code) {
  switch (code) {
    case kgdbCatStatistics: case kgdbCatFindIDs: case kgdbCatTree: case kgdbCatAdd: case kgdbCatAddRelated:
    case kgdbCatAddMacDir: case kgdbCatAddWinDir: case kgdbCatAddURLDir: case kgdbCatDelete: case kgdbCatSetParent:
    case kgdbCatSetNormal: case kgdbCatSetRelated: case kgdbCatSetMacDir: case kgdbCatSetWinDir:
    case kgdbCatSetURLDir: case kgdbCatSetName: case kgdbCatSetMaster:
      return 1;
    default:
      return 0;
  }
}

// dispatch comes here before it calls isServing, so the test of m_categories is what protects the
// calls below from a null pointer. The statistics do not use m_categories themselves but are
// refused without it too.
int CCollectionServer::categoryMessage(unsigned code, IPack* request, IPack** reply) {
  if (!m_categories) return uerNoError(kgdbErrNotBound);
  switch (code) {
    case kgdbCatStatistics: return categoryStatistics(request, reply);
    // The engine fills the reply slot with its own pack, so no reply pack is created here.
    case kgdbCatTree: return succeeded(m_categories->getCategoryTreePack(reply));
    case kgdbCatFindIDs: return findCategoryIDs(request, reply);
    default: return categoryOperation(code, request, reply);
  }
}

// Works in two passes over the code: the first switch reads the request, the second asks the
// plug-ins and prepares the engine call without running it. The rights check and the change then
// follow in one place for all codes. A new operation needs a case in both switches.
int CCollectionServer::categoryOperation(unsigned code, IPack* request, IPack** reply) {
  tCategoryRequest r;
  const u32 idKey = kgdbCatIDKey;
  bool read = true;
  // The keys of each code, as its request template holds them.
  switch (code) {
    case kgdbCatAdd: read = read && longOf(request, kgdbCatParentKey, &r.parent) && textOf(request, kgdbCatNameKey, &r.name); break;
    case kgdbCatAddRelated:
      read = read && longOf(request, kgdbCatParentKey, &r.parent) && longOf(request, kgdbCatReferencedKey, &r.referenced) &&
             textOf(request, kgdbCatNameKey, &r.name);
      break;
    case kgdbCatAddMacDir:
      read = read && longOf(request, kgdbCatParentKey, &r.parent) && longOf(request, kgdbCatVolumeKey, &r.volume) &&
             longOf(request, kgdbCatDirectoryKey, &r.directory) && textOf(request, kgdbCatNameKey, &r.name);
      break;
    case kgdbCatAddWinDir:
    case kgdbCatAddURLDir:
      // One case serves both kinds of directory: the code picks the key, and the text lands in
      // r.path either way.
      read = read && longOf(request, kgdbCatParentKey, &r.parent) &&
             textOf(request, code == kgdbCatAddWinDir ? kgdbCatPathKey : kgdbCatURLKey, &r.path) &&
             textOf(request, kgdbCatNameKey, &r.name);
      break;
    case kgdbCatSetParent: read = read && longOf(request, idKey, &r.id) && longOf(request, kgdbCatParentKey, &r.parent); break;
    case kgdbCatSetRelated: read = read && longOf(request, idKey, &r.id) && longOf(request, kgdbCatReferencedKey, &r.referenced); break;
    case kgdbCatSetMacDir:
      read = read && longOf(request, idKey, &r.id) && longOf(request, kgdbCatVolumeKey, &r.volume) &&
             longOf(request, kgdbCatDirectoryKey, &r.directory);
      break;
    case kgdbCatSetWinDir: read = read && longOf(request, idKey, &r.id) && textOf(request, kgdbCatPathKey, &r.path); break;
    case kgdbCatSetURLDir: read = read && longOf(request, idKey, &r.id) && textOf(request, kgdbCatURLKey, &r.path); break;
    case kgdbCatSetName: read = read && longOf(request, idKey, &r.id) && textOf(request, kgdbCatNameKey, &r.name); break;
    case kgdbCatDelete: case kgdbCatSetNormal: case kgdbCatSetMaster: read = read && longOf(request, idKey, &r.id); break;
    // Unknown codes leave here, which is why the default of the second switch can stand for
    // kgdbCatSetMaster alone.
    default: return uerNoError(kgdbErrUnknownListenerCommand);
  }
  // An incomplete request ends here, before a plug-in has been asked and before anything has
  // changed.
  if (!read) return 0;

  CInterfacePtr<CTableTransactions> transactions;
  // A result of 1 with a null pointer means there are no plug-ins to ask. Approval then stays at
  // kcomSuccess, while the rights checks further down still apply.
  if (!categoryTransactions(&transactions)) return 0;
  // Filled by the engine call of an adding code and sent back in the reply.
  int newID = 0;
  IDBCategories* const c = m_categories;
  CTableTransactions* const t = transactions;
  // Approval, check and engine call of each code.
  tResultCode approved = kcomSuccess;
  tCategoryCheck check = kNoCheck;
  // Holds the engine call until approval and rights are settled. The lambdas capture r, c and
  // newID by reference, so change must not outlive this function.
  std::function<tResultCode()> change;
  switch (code) {
    case kgdbCatAdd:
      if (t) approved = t->addCategory(r.parent, r.name);
      change = [&] { return c->addCategory(r.parent, r.name, &newID); };
      break;
    case kgdbCatAddRelated:
      // The plug-ins take the name before the referenced category, the engine call below takes it
      // after. Both are plain integers and a string in differing order, so keep an eye on the
      // arguments when copying a case.
      if (t) approved = t->addRelatedCategory(r.parent, r.name, r.referenced);
      check = kParentAllowed;
      change = [&] { return c->addRelatedCategory(r.parent, r.referenced, r.name, &newID); };
      break;
    case kgdbCatAddMacDir:
      if (t) approved = t->addMacDirCategory(r.parent, r.name, r.volume, r.directory);
      check = kParentAllowed;
      change = [&] { return c->addDirectoryCategory(r.parent, r.volume, r.directory, r.name, &newID); };
      break;
    case kgdbCatAddWinDir:
      if (t) approved = t->addWinDirCategory(r.parent, r.name, r.path);
      check = kParentAllowed;
      change = [&] { return c->addPathDirectoryCategory(r.parent, r.path, r.name, &newID); };
      break;
    case kgdbCatAddURLDir:
      if (t) approved = t->addURLDirCategory(r.parent, r.name, r.path);
      check = kParentAllowed;
      change = [&] { return c->addURLDirectoryCategory(r.parent, r.path, r.name, &newID); };
      break;
    case kgdbCatDelete:
      // The plug-ins have no category call for this one here: since transactions exist only for
      // the category table, the category is announced as a record of that table.
      if (t) approved = t->deleteRecord(r.id);
      check = kAccessible;
      change = [&] { return c->deleteCategory(r.id); };
      break;
    case kgdbCatSetParent:
      if (t) approved = t->setCategoryParent(r.id, r.parent);
      // A move touches two categories, so the moved one must be accessible and the new parent must
      // be allowed. For id 12 and parent 5, category 12 is tested first and 5 only if 12 passes.
      check = kAccessibleThenParent;
      change = [&] { return c->setParentCategory(r.id, r.parent); };
      break;
    case kgdbCatSetNormal:
      if (t) approved = t->setCategoryToNormal(r.id);
      check = kAccessible;
      change = [&] { return c->setCategoryToNormal(r.id); };
      break;
    case kgdbCatSetRelated:
      if (t) approved = t->setRelatedCategory(r.id, r.referenced);
      check = kAccessible;
      change = [&] { return c->setRelatedCategory(r.id, r.referenced); };
      break;
    case kgdbCatSetMacDir:
      if (t) approved = t->setMacDirCategory(r.id, r.volume, r.directory);
      check = kAccessible;
      change = [&] { return c->setDirectoryCategory(r.id, r.volume, r.directory); };
      break;
    case kgdbCatSetWinDir:
      if (t) approved = t->setWinDirCategory(r.id, r.path);
      check = kAccessible;
      change = [&] { return c->setPathDirectoryCategory(r.id, r.path); };
      break;
    case kgdbCatSetURLDir:
      if (t) approved = t->setURLDirCategory(r.id, r.path);
      check = kAccessible;
      change = [&] { return c->setURLDirectoryCategory(r.id, r.path); };
      break;
    case kgdbCatSetName:
      if (t) approved = t->setCategoryName(r.id, r.name);
      check = kAccessible;
      change = [&] { return c->setCategoryName(r.id, r.name); };
      break;
    default:  // kgdbCatSetMaster
      if (t) approved = t->setMasterCategory(r.id);
      change = [&] { return c->setMasterCategory(r.id); };
      break;
  }
  // A refusal by the plug-ins ends the operation before the rights check and the engine call, and
  // finished() is not called for it.
  if (comFailed(approved)) return 0;
  // The && keeps the order: when categoryChecked returns 0, change is not run at all. The result
  // is kept instead of returned so that finished() can be called first.
  const int done = categoryChecked(check, r.id, r.parent) && succeeded(change());
  // The plug-ins hear of the end whatever became of the change.
  if (t) t->finished();
  if (!done) return 0;
  // Only the adding codes have something to answer. The others return 1 here and leave the reply
  // slot as it was.
  const bool adds = code == kgdbCatAdd || code == kgdbCatAddRelated || code == kgdbCatAddMacDir ||
                    code == kgdbCatAddWinDir || code == kgdbCatAddURLDir;
  // The new ID goes out under kgdbCatIDKey, the same key under which the other operations expect
  // the ID of their category.
  return !adds || ((reply || uerNoError(kgdbErrNoTable)) && succeeded(createRecPackInstance(reply)) &&
                   succeeded((*reply)->putLong(kgdbCatIDKey, newID)));
}

// Takes a tCategoryCheck value as an int, the enum being local to this file. It returns 1 when the
// change may go on; the category is tested before the parent.
int CCollectionServer::categoryChecked(int check, int id, int parent) {
  // Without a catalog server the rights are asked for catalog -1.
  const int catalogID = m_catalogServer ? m_catalogServer->getDatabaseID() : -1;
  // A refused category sets an error that carries its ID as text, for example "12" for id 12.
  if ((check == kAccessible || check == kAccessibleThenParent) && !isCategoryAccessible(catalogID, id)) {
    CXString parameter(std::to_string(id).c_str());
    return uerNoErrorParam(kgdbErrCategoryNotAccessible, &parameter);
  }
  // A parent the user may not use refuses the change without an error of
  // its own, as the plug-ins' refusal does.
  return (check != kParentAllowed && check != kAccessibleThenParent) || isCategoryAllowedAsParent(catalogID, parent);
}

// Returns 0 only for a real failure to get the table or create the transactions. When the object
// serves another table, or has no catalog server or database, it returns 1 and leaves the pointer
// null, so callers must test both the result and the pointer.
int CCollectionServer::categoryTransactions(CTableTransactions** transactions) {
  *transactions = nullptr;
  // Comparing the name first keeps the table from being fetched for objects that do not serve the
  // category table.
  if (m_tableName != CXString(kgdbCategoryTable) || !m_catalogServer || !m_database) return 1;
  CInterfacePtr<ITable> table;
  return succeeded(m_database->getTable(m_tableName, &table)) &&
         m_catalogServer->createTableTransactions(m_database, m_tableName, table, transactions);
}

// The same request pack serves twice: the query is built from it and the search flags are read
// from it. The reply slot is tested first, so no search runs when its result could not be
// delivered.
int CCollectionServer::findCategoryIDs(IPack* request, IPack** reply) {
  CInterfacePtr<IQuery> query;
  int flags = 0;
  // The engine gathers the hits in a set, so an ID occurs once in the answer. The set is turned
  // into an array below because the pack takes a plain run of longs.
  CStdSet<int> found;
  if (!(reply || uerNoError(kgdbErrNoTable)) || !gdbNeedsItem(request, kgdbCatFlagsKey) ||
      !succeeded(createQueryInstanceFromPack(request, &query)) || !longOf(request, kgdbCatFlagsKey, &flags) ||
      !succeeded(m_categories->findCategoryIDs(query, unsigned(flags), &found))) {
    return 0;
  }
  CStdArray<int> ids;
  return found.toArray(&ids) && succeeded(createRecPackInstance(reply)) &&
         succeeded((*reply)->putLongArray(kgdbCatIDKey, ids.elements, ids.count));
}

// Answers with one count for each requested ID, in the order of the request. For three IDs the
// reply holds three longs under kgdbCatCountsKey.
int CCollectionServer::categoryStatistics(IPack* request, IPack** reply) {
  int flags = 0;
  std::vector<int> ids;
  CInterfacePtr<ITable> records;
  if (!(reply || uerNoError(kgdbErrNoTable)) || !longOf(request, kgdbCatFlagsKey, &flags) || !gdbNeedsItem(request, kgdbCatIDKey) ||
      !gdbLongArrayOf(request, kgdbCatIDKey, &ids) || !m_database ||
      !succeeded(m_database->getTable(CXString(kgdbRecordTable), &records))) {
    return 0;
  }
  // The counts start at zero. If the record table does not offer ITableServer, these zeros are the
  // answer: three IDs then give 0, 0, 0.
  std::vector<int> counts(ids.size(), 0);
  CInterfacePtr<ITableServer> server;
  if (interfaceOf(static_cast<ITable*>(records), IID_ITableServer, &server)) {
    CInterfacePtr<IQuery> first, second;
    // The user's two queries go with the request into the engine, so failing to get them ends the
    // message instead of counting without them.
    if (!permissionQueries(&first, &second) ||
        !succeeded(server->getCategoryStatistics(ids.data(), unsigned(ids.size()), unsigned(flags), first, second,
                                                 reinterpret_cast<unsigned*>(counts.data())))) {
      return 0;
    }
  }
  return succeeded(createRecPackInstance(reply)) &&
         succeeded((*reply)->putLongArray(kgdbCatCountsKey, counts.data(), unsigned(counts.size())));
}

// Hands out the user's two queries for the record table, fetched once and kept in members. The
// caller receives its own references and must release them; either query may be null even on
// success.
int CCollectionServer::permissionQueries(IQuery** first, IQuery** second) {
  // Messages hold only the read side of the object's lock, so several may arrive here at once.
  // This separate lock keeps them from filling the members together.
  const CCthLockGuard<CCthSimpleLock> guard(m_queriesLock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // The flag, not the pointers, tells whether the queries were fetched, because null can be a
  // valid result.
  if (!m_queriesFetched) {
    // Clears what a failed earlier attempt may have left in one of the members before both are
    // passed on to be filled again.
    m_firstQuery = nullptr;
    m_secondQuery = nullptr;
    if (!m_catalogServer || !m_catalogServer->getUserQueries(CXString(kgdbRecordTable), &m_firstQuery, &m_secondQuery))
      return 0;
    // Set only after success, so a failed fetch is tried again by the next message.
    m_queriesFetched = 1;
  }
  *first = m_firstQuery;
  *second = m_secondQuery;
  // The references are added while the lock is still held, so the pointers handed out match the
  // members they came from.
  if (*first) (*first)->AddRef();
  if (*second) (*second)->AddRef();
  return 1;
}

// ---- The category tree's events

GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, categoryAdded,
                 (long long source, int32 catalogID, int32 parentID, int32 categoryID, unsigned type,
                  const CXString& name),
                 (source, catalogID, parentID, categoryID, type, name))
GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, relatedCategoryAdded,
                 (long long source, int32 catalogID, int32 parentID, int32 referencedID, int32 categoryID,
                  const CXString& name),
                 (source, catalogID, parentID, referencedID, categoryID, name))
GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, categoryDeleted,
                 (long long source, int32 catalogID, int32 categoryID), (source, catalogID, categoryID))
GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, categoryChangedParent,
                 (long long source, int32 catalogID, int32 categoryID, int32 parentID),
                 (source, catalogID, categoryID, parentID))
GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, categoryChangedType,
                 (long long source, int32 catalogID, int32 categoryID, unsigned type),
                 (source, catalogID, categoryID, type))
GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, categoryChangedToRelated,
                 (long long source, int32 catalogID, int32 categoryID, int32 referencedID),
                 (source, catalogID, categoryID, referencedID))
GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, categoryRenamed,
                 (long long source, int32 catalogID, int32 categoryID, const CXString& name),
                 (source, catalogID, categoryID, name))
GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, categoryTreeReset, (long long source, int32 catalogID),
                 (source, catalogID))
GDB_FORWARD_PART(CCollectionServer, ICategoriesListener, recordAssignmentChanged,
                 (long long source, int32 catalogID, const CStdSet<int32>& categoryIDs),
                 (source, catalogID, categoryIDs))

int CCollectionServer::notifyCategory(unsigned code, std::initializer_list<std::pair<u32, int>> items,
                                      const CXString* name) {
  // The pack is built completely before it is sent: if one item cannot be put, no target hears of
  // the event. Passing a null name leaves out the name key.
  tPackRef pack;
  if (!succeeded(createRecPackInstance(&pack))) return 0;
  for (const auto& [key, value] : items) {
    if (!succeeded(pack->putLong(key, value))) return 0;
  }
  return (!name || succeeded(pack->putString(kgdbCatNameKey, *name))) && sendToAllTargets(code, pack);
}

// The source and catalog ID are dropped here and do not reach the targets. The event reuses the
// code of the request, but its pack also carries the new ID and the type.
int CCollectionServer::categoryAdded(long long, int, int parentID, int categoryID, unsigned type,
                                     const CXString& name) {
  return notifyCategory(kgdbCatAdd,
                        {{kgdbCatParentKey, parentID}, {kgdbCatIDKey, categoryID}, {kgdbCatTypeKey, int(type)}}, &name);
}

int CCollectionServer::relatedCategoryAdded(long long, int, int parentID, int referencedID, int categoryID,
                                            const CXString& name) {
  return notifyCategory(kgdbCatAddRelated,
                        {{kgdbCatParentKey, parentID}, {kgdbCatReferencedKey, referencedID}, {kgdbCatIDKey, categoryID}},
                        &name);
}

int CCollectionServer::categoryDeleted(long long, int, int categoryID) {
  return notifyCategory(kgdbCatDelete, {{kgdbCatIDKey, categoryID}}, nullptr);
}

int CCollectionServer::categoryChangedParent(long long, int, int categoryID, int parentID) {
  return notifyCategory(kgdbCatSetParent, {{kgdbCatIDKey, categoryID}, {kgdbCatParentKey, parentID}}, nullptr);
}

// Requests have a separate code for each kind of category, whereas this event has a single code
// and names the kind in its type item.
int CCollectionServer::categoryChangedType(long long, int, int categoryID, unsigned type) {
  return notifyCategory(kgdbCatTypeChanged, {{kgdbCatIDKey, categoryID}, {kgdbCatTypeKey, int(type)}}, nullptr);
}

int CCollectionServer::categoryChangedToRelated(long long, int, int categoryID, int referencedID) {
  return notifyCategory(kgdbCatSetRelated, {{kgdbCatIDKey, categoryID}, {kgdbCatReferencedKey, referencedID}},
                        nullptr);
}

int CCollectionServer::categoryRenamed(long long, int, int categoryID, const CXString& name) {
  return notifyCategory(kgdbCatSetName, {{kgdbCatIDKey, categoryID}}, &name);
}

// Sends no pack, so a target learns only that the tree was reset and gets no IDs with it.
int CCollectionServer::categoryTreeReset(long long, int) { return sendToAllTargets(kgdbCatTreeReset, nullptr); }

// One event carries the whole set of affected categories as a long array, which is why it builds
// its pack itself: notifyCategory can put only single longs and a name.
int CCollectionServer::recordAssignmentChanged(long long, int, const CStdSet<int>& categoryIDs) {
  CStdArray<int> ids;
  tPackRef pack;
  return categoryIDs.toArray(&ids) && succeeded(createRecPackInstance(&pack)) &&
         succeeded(pack->putLongArray(kgdbCatIDKey, ids.elements, ids.count)) &&
         sendToAllTargets(kgdbCatAssignmentChanged, pack);
}
