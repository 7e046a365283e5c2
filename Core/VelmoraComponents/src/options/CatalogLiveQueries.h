// Role preselection queries: what a role lets its users see at all of a
// catalog's records ("AssetRecords") and categories ("Categories").
// CCatalogLiveQuery is one role's entry for one catalog, CCatalogLiveQueries
// the entries of one catalog, CLiveQueries those of every catalog, in the
// order catalogs were first added. Plain value types without a lock.
//
// Pack form (CLiveQueries::toPack, initialize): a list pack with one record
// per catalog, in order: 'CNam' (String) and 'Qeri', a list pack with one
// record per entry: 'RUID' (String, role unique ID), 'QFlg' (Long, flags),
// 'CQer' (String, category query text), 'CSFl' (Long, its search options),
// 'RQer' (String, record query text), 'RSFl' (Long, its search options).
// The role pack and the user-context pack carry it under 'LQer'.
//
// Operations return 1 on success and 0 on failure, the error on the
// calling thread.

#ifndef CATALOG_LIVE_QUERIES_H
#define CATALOG_LIVE_QUERIES_H

#include "CStdVector.h"
#include "CXString.h"

class CCatalog;
class IPack;
class IQuery;

// Flags of an entry.
constexpr unsigned kLiveQueryCategories = 1;  // the category preselection is on
constexpr unsigned kLiveQueryRecords = 2;     // the record preselection is on
// The record preselection selects the records assigned to the categories
// that the category query finds, instead of the record query.
constexpr unsigned kLiveQueryRecordsByCategories = 4;

class CCatalogLiveQuery {
 public:
  CCatalogLiveQuery() = default;
  CCatalogLiveQuery(unsigned flags, const CXString& categoryQuery, unsigned categorySearchOptions,
                    const CXString& recordQuery, unsigned recordSearchOptions, const CXString& roleUID);
  CCatalogLiveQuery(const CCatalogLiveQuery&) = default;
  CCatalogLiveQuery& operator=(const CCatalogLiveQuery&) = default;
  virtual ~CCatalogLiveQuery() = default;

  // The preselection of `table` ("Categories" or "AssetRecords") parsed
  // for `catalog` in the current locale, with one reference for the
  // caller. Success without a query for any other table and when the
  // table's preselection is off; a text that does not parse fails.
  int getQuery(CCatalog* catalog, const CXString& table, IQuery** query) const;

  // Whether the preselection of `table` is on; 0 for any other table.
  int isOn(const CXString& table) const;

  CXString categoryQuery;
  CXString recordQuery;
  unsigned flags = 0;
  unsigned categorySearchOptions = 0;
  unsigned recordSearchOptions = 0;
  CXString roleUID;
};

class CCatalogLiveQueries {
 public:
  CCatalogLiveQueries() = default;
  virtual ~CCatalogLiveQueries() = default;

  int add(const CCatalogLiveQuery& entry) { return m_entries.add(entry); }
  unsigned countEntries() const { return m_entries.size(); }
  int getIndEntry(unsigned index, CCatalogLiveQuery* out) const { return m_entries.get(index, out); }
  // Whether an entry (of the role `roleUID` only, when given) has the
  // preselection of `table` on.
  int hasLiveQuery(const CXString& table, const CXString* roleUID) const;
  // getQuery of the first entry of the role; 0 when the role has none.
  int getLiveQuery(CCatalog* catalog, const CXString& table, const CXString& roleUID, IQuery** query) const;

 private:
  CStdVector<CCatalogLiveQuery> m_entries;
};

class CLiveQueries {
 public:
  CLiveQueries() = default;
  CLiveQueries(const CLiveQueries&) = delete;
  CLiveQueries& operator=(const CLiveQueries&) = delete;
  virtual ~CLiveQueries();

  // Appends a copy of the entry to the catalog's entries, making the
  // catalog's entries at the end when it is new (error 1000 when they
  // cannot be allocated).
  int add(const CXString& catalog, const CCatalogLiveQuery& entry);
  // Appends every entry of `other`, catalog by catalog in its order.
  int add(const CLiveQueries& other);

  // Empties the map and reads the pack form: each catalog needs 'CNam',
  // each entry 'RUID' when `withRoleUID` is set (otherwise its role unique
  // ID stays empty); the other keys are read when present.
  int initialize(IPack* list, int withRoleUID);
  // A new list pack with one reference for the caller, every key written.
  int toPack(IPack** out) const;

  // The number of catalogs.
  unsigned countEntries() const { return m_catalogs.size(); }
  // Either output may be null; the entries stay owned by the map.
  int getIndEntry(unsigned index, CXString* catalog, CCatalogLiveQueries** entries) const;
  // The entries of `catalog`; success with null when it has none.
  int getCatalogEntry(const CXString& catalog, CCatalogLiveQueries** entries) const;
  int removeAll();

  // hasLiveQuery of the entries of `catalog`, or of the first catalog when
  // `catalog` is null; 0 when there is no such catalog.
  int hasLiveQuery(const CXString* catalog, const CXString& table, const CXString* roleUID) const;
  // getLiveQuery of the entries of the catalog's name.
  int getLiveQuery(CCatalog* catalog, const CXString& table, const CXString& roleUID, IQuery** query) const;

 private:
  struct tCatalogEntries {
    CXString catalog;
    CCatalogLiveQueries* entries;
  };

  CStdVector<tCatalogEntries> m_catalogs;
};

#endif  // CATALOG_LIVE_QUERIES_H
