// One login of a web client (WebSession.h).

#include "sessions/WebSession.h"

#include "CCategoryItemCollection.h"
#include "CLayout.h"
#include "COrvanCOM.h"
#include "CStdPtrVector.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "IRecord.h"
#include "service/WebErrors.h"
#include "uerErrors.h"

namespace {

constexpr char kRecordsTable[] = "AssetRecords";

// The ID keys the session's searches, look-ups and category locks, so that several CCatalog
// objects of one catalog share them. It stays -1 if getID sets none.
int catalogIDOf(CCatalog* catalog) {
  int id = -1;
  catalog->getID(&id);
  return id;
}

// Accepts null, as a collection may not have been made when its owner gives up.
void closeQuietly(CItemCollection* collection) {
  CuerSilentScope closingIsNoMatter;
  if (collection) collection->close();
}

// Keeps the thread's pending error across calls that may end it (a
// successful call of the class library resets the thread's error).
class CKeptError {
 public:
  CKeptError() {
    COrvanCOM* const framework = comGetFramework();
    if (framework && comFailed(framework->GetErrorInfo(&m_error))) m_error = nullptr;
  }
  ~CKeptError() {
    uerResetError();
    if (m_error) uerSetErrorInfoAsError(m_error);
  }
  // A copy would put the same error back a second time.
  CKeptError(const CKeptError&) = delete;
  CKeptError& operator=(const CKeptError&) = delete;

 private:
  CInterfacePtr<IOrvanErrorInfo> m_error;
};

}  // namespace

CWebSession::CWebSession(CServer* server, const std::string& login, const std::string& csrfToken)
    : m_server(server), m_login(login), m_csrfToken(csrfToken) {}

// Takes no lock, so no other thread may still be inside a call of this session. Look-ups that are
// lent out are not in the free lists and would not be closed here.
CWebSession::~CWebSession() {
  // The collections close while the connection is still up: the server
  // lets go of them at once rather than when the connection goes.
  for (tKeptSearch& kept : m_searches) closeQuietly(kept.search->records);
  for (auto& [id, lookups] : m_lookups) {
    for (const CInterfacePtr<CRecordItemCollection>& lookup : lookups.free) closeQuietly(lookup);
  }
  m_searches.clear();
  m_lookups.clear();
  m_catalogs.clear();
  CuerSilentScope loggingOutIsNoMatter;
  if (m_server) m_server->forceCloseConnection();
}

// The lock is not held while the server opens the catalog, so other requests go on meanwhile. Two
// requests may then open the same one, and the later entry replaces the earlier. The age counts
// from before the opening, and a failed opening is not kept.
int CWebSession::catalog(const std::string& name, CCatalog** catalog, CWebFields* fields) {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto kept = m_catalogs.find(name);
    if (kept != m_catalogs.end() &&
        std::chrono::duration<double>(now - kept->second.opened).count() < kCatalogKeptSeconds) {
      *catalog = kept->second.catalog;
      (*catalog)->AddRef();
      *fields = kept->second.fields;
      return 1;
    }
  }
  if (!openCatalog(name, catalog, fields)) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  m_catalogs[name] = {CInterfacePtr<CCatalog>(*catalog), *fields, now};
  return 1;
}

int CWebSession::openCatalog(const std::string& name, CCatalog** catalog, CWebFields* fields) {
  int id = -1;
  int found = 0;
  {
    CuerSilentScope unknownIsNotFound;
    found = m_server->findCatalogID(CXString(name.c_str()), &id) && id >= 0;
  }
  if (!found) return uerNoError(kwebErrNoSuchCatalog);
  CInterfacePtr<CLayout> layout;
  // A catalog the user may not open is none for the user.
  if (!m_server->openCatalog(id, catalog)) {
    // The server's own error is dropped first, so that a refused catalog gives the same answer as
    // an unknown one.
    uerResetError();
    return uerNoError(kwebErrNoSuchCatalog);
  }
  // If the layout or its fields cannot be read, *catalog is already set although the result is 0.
  return (*catalog)->getLayout(CXString(kRecordsTable), &layout) && fields->read(layout);
}

// Looks for a kept search, runs a new one without the lock if there is none, then looks again
// before storing it, since another request may have stored the same search meanwhile. The shared
// pointer keeps a search alive for its readers after it has left the list.
int CWebSession::search(CCatalog* catalog, const std::string& key, const tFind& find,
                        std::shared_ptr<tSearch>* search) {
  const int catalogID = catalogIDOf(catalog);
  // Must be called with m_lock held, as it reads and reorders the list.
  const auto kept = [&]() {
    for (auto entry = m_searches.begin(); entry != m_searches.end(); ++entry) {
      if (entry->catalogID != catalogID || entry->key != key) continue;
      // The list runs from the most to the least recently used, which is why the surplus search is
      // taken from the back. Splicing moves the entry without copying it.
      m_searches.splice(m_searches.begin(), m_searches, entry);
      *search = entry->search;
      return true;
    }
    return false;
  };
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (kept()) return 1;
  }
  auto made = std::make_shared<tSearch>();
  if (!catalog->newRecordItemCollection(0, &made->records) || !find(made->records) ||
      !made->records->countItems(&made->count, nullptr)) {
    closeQuietly(made->records);
    return 0;
  }
  std::shared_ptr<tSearch> dropped;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Another request made the same search meanwhile: one is kept.
    if (kept()) {
      dropped = made;
    } else {
      m_searches.push_front({catalogID, key, made});
      *search = made;
      if (m_searches.size() > kSearchesKept) {
        dropped = m_searches.back().search;
        m_searches.pop_back();
      }
    }
  }
  // Closed once no request reads it any more.
  if (dropped && dropped.use_count() == 1) closeQuietly(dropped->records);
  return 1;
}

// made counts the look-ups of a catalog that are free, lent out or being created. A caller waits
// without a time limit while all are lent out, so a thread that holds one should not ask for
// another of the same catalog.
int CWebSession::borrowLookup(CCatalog* catalog, CRecordItemCollection** lookup) {
  const int catalogID = catalogIDOf(catalog);
  {
    std::unique_lock<std::mutex> guard(m_lock);
    tLookups& lookups = m_lookups[catalogID];
    m_lookupFreed.wait(guard, [&] { return !lookups.free.empty() || lookups.made < kLookupsPerCatalog; });
    if (!lookups.free.empty()) {
      *lookup = lookups.free.back().detach();
      lookups.free.pop_back();
      return 1;
    }
    // Counted before the look-up exists, because the lock is released for its creation; otherwise
    // several threads could pass the limit together. A failed creation takes the count back.
    ++lookups.made;
  }
  if (catalog->newRecordItemCollection(0, lookup)) return 1;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    --m_lookups[catalogID].made;
  }
  m_lookupFreed.notify_one();
  return 0;
}

// A null look-up says that the borrowed one was let go; lowering the count makes room for a new
// one in its place.
void CWebSession::giveBack(int catalogID, CInterfacePtr<CRecordItemCollection> lookup) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    tLookups& lookups = m_lookups[catalogID];
    if (lookup) {
      lookups.free.push_back(lookup);
    } else {
      --lookups.made;
    }
  }
  m_lookupFreed.notify_one();
}

// Relies on the borrowed look-up being empty: the added record is then at position 0, where it is
// read. Cleaning up removes this one ID, so body must leave no other items behind.
int CWebSession::withRecord(CCatalog* catalog, int id, const CStdSet<_GUID>& fields,
                            const std::function<int(CRecordItemCollection* records, IRecord* record)>& body) {
  CInterfacePtr<CRecordItemCollection> lookup;
  if (!borrowLookup(catalog, &lookup)) return 0;
  int position = -1, exists = 0, result = 0;
  const int added = lookup->addItemByID(id, &position, &exists);
  if (added && !exists) {
    uerNoError(kwebErrNoSuchRecord);
  } else if (added) {
    CStdPtrVector<IRecord*> read;
    CInterfacePtr<IRecord> record;
    if (lookup->getRecordsAt(0, 1, fields, &read)) {
      // A record the user may not see is read as gone.
      result = read.size() == 1 && read.get(0, &record) ? body(lookup, record) : uerNoError(kwebErrNoSuchRecord);
    }
  }
  // Emptied again for the next look-up; one that cannot be is let go.
  CStdVector<int> ids;
  unsigned removed = 0;
  ids.add(id);
  {
    // Declared before the silent scope and so destroyed after it: the error of the look-up or of
    // body is put back once the silence has ended, whatever the cleaning up did.
    const CKeptError theCallsError;
    CuerSilentScope cleaningUpIsNoError;
    // A failed addition leaves the contents in doubt, so the look-up is not reused. When the
    // record did not exist there is nothing to remove, and the look-up goes back as it is.
    if (!added || (exists && !lookup->removeItemsByID(ids, &removed))) {
      closeQuietly(lookup);
      lookup = nullptr;
    }
  }
  giveBack(catalogIDOf(catalog), lookup);
  return result;
}

// Calls for one catalog run one after the other, those for different catalogs side by side. body
// runs under the catalog's lock, and std::mutex is not recursive, so body must not call this
// method again for the same catalog.
int CWebSession::withCategories(CCatalog* catalog, const std::function<int(CCategoryItemCollection* categories)>& body) {
  std::shared_ptr<std::mutex> lock;
  {
    // m_lock is held just long enough to find or make the catalog's own mutex, so that a long body
    // does not hold up the rest of the session.
    std::lock_guard<std::mutex> guard(m_lock);
    std::shared_ptr<std::mutex>& own = m_categoryLocks[catalogIDOf(catalog)];
    if (!own) own = std::make_shared<std::mutex>();
    lock = own;
  }
  std::lock_guard<std::mutex> guard(*lock);
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  return catalog->getAllCategoriesItemCollection(&categories) && body(categories);
}
