// CWebSession: one login of a web client: the class library's connection
// to the server's own port as the user (CServer.h), which the port logged
// in for the client (IHTTPService.h), so that every call the client makes
// is the user's call, with the user's rights and the bounds of one login,
// as from any other client. Besides the connection it keeps what requests
// of the session share: the last searches, whose pages are read from one
// collection, and the collections through which records are looked up by
// ID, a few per catalog.
//
// Threads share a session; a collection is used by one thread at a time,
// under the lock of the search or of the lending. A session ends with its
// last holder: its collections close, then its connection.

#ifndef VELMORA_WEB_WEB_SESSION_H
#define VELMORA_WEB_WEB_SESSION_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CServer.h"
#include "sessions/WebFields.h"

class CWebSession {
 public:
  // The searches a session keeps, and the look-up collections it keeps of
  // one catalog.
  static constexpr size_t kSearchesKept = 4;
  static constexpr size_t kLookupsPerCatalog = 4;
  // How long the session uses a catalog it opened, and the fields it read
  // of it, before it asks the server again: the calls of a page in between
  // ask for neither, and a change of rights or layout counts soon after.
  static constexpr double kCatalogKeptSeconds = 30;

  // One search: its collection and the count it found, under its lock.
  struct tSearch {
    std::mutex lock;
    CInterfacePtr<CRecordItemCollection> records;
    int count = 0;
  };
  // How a search is made into an empty collection of its catalog.
  typedef std::function<int(CRecordItemCollection* records)> tFind;

  // The session of the connection `server` (null: one that reaches no
  // server, for what keeps sessions without using them).
  CWebSession(CServer* server, const std::string& login, const std::string& csrfToken);
  ~CWebSession();
  CWebSession(const CWebSession&) = delete;
  CWebSession& operator=(const CWebSession&) = delete;

  const std::string& login() const { return m_login; }
  const std::string& csrfToken() const { return m_csrfToken; }
  CServer* server() const { return m_server; }

  // The catalog of `name` that the server shows the user, opened, and the
  // fields of its records the user is shown: 1, or 0 with the error (9
  // when the user is shown no catalog of that name).
  int catalog(const std::string& name, CCatalog** catalog, CWebFields* fields);
  // The search `key` of `catalog`: the one kept, or one made by `find` (and
  // kept, the least recently used one going when kSearchesKept are). 1,
  // or 0 with the error of the making.
  int search(CCatalog* catalog, const std::string& key, const tFind& find, std::shared_ptr<tSearch>* search);
  // Runs `body` with a collection of `catalog` that holds the record `id`
  // alone, at position 0, while the user may see the record: `body`'s
  // result; 0 with error 10 when the catalog has no such record for the
  // user. `fields` are the record's fields that `body` gets read.
  int withRecord(CCatalog* catalog, int id, const CStdSet<_GUID>& fields,
                 const std::function<int(CRecordItemCollection* records, IRecord* record)>& body);
  // Runs `body` with the catalog's collection of categories, which one
  // thread at a time uses: `body`'s result.
  int withCategories(CCatalog* catalog, const std::function<int(CCategoryItemCollection* categories)>& body);

 private:
  struct tLookups {
    std::vector<CInterfacePtr<CRecordItemCollection>> free;
    size_t made = 0;
  };
  struct tKeptCatalog {
    CInterfacePtr<CCatalog> catalog;
    CWebFields fields;
    std::chrono::steady_clock::time_point opened;
  };
  struct tKeptSearch {
    int catalogID;
    std::string key;
    std::shared_ptr<tSearch> search;
  };

  // A look-up collection of `catalog`, lent: made when fewer than
  // kLookupsPerCatalog are, else waited for. 1, or 0 with the error.
  int borrowLookup(CCatalog* catalog, CRecordItemCollection** lookup);
  // The catalog of `name` opened and its fields read, as catalog() answers.
  int openCatalog(const std::string& name, CCatalog** catalog, CWebFields* fields);
  void giveBack(int catalogID, CInterfacePtr<CRecordItemCollection> lookup);

  CInterfacePtr<CServer> m_server;
  const std::string m_login;
  const std::string m_csrfToken;

  std::mutex m_lock;
  std::condition_variable m_lookupFreed;
  std::list<tKeptSearch> m_searches;  // most recently used first
  std::map<int, tLookups> m_lookups;  // by catalog ID
  std::map<int, std::shared_ptr<std::mutex>> m_categoryLocks;
  std::map<std::string, tKeptCatalog> m_catalogs;  // by name
};

#endif  // VELMORA_WEB_WEB_SESSION_H
