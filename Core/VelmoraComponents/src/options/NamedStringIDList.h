// CNamedStringIDList: the names a role or a user is granted (permission
// names and option-set names), each with its 32-bit ID, and which of those
// IDs are granted globally and which in each catalog. It is a plain value
// type: the role reader fills it, the authentication component merges the
// lists of a user's roles with addGlobalIDs and
// addCatalogIDsAndMergeGlobalIDs, and the user context reads it back from
// the user-context pack and tests it.
//
// A name is granted globally when the name table has it and its ID is in
// the global set, and in a catalog when its ID is in that catalog's set; an
// ID whose name is missing from the name table is never found. Names are
// compared exactly, UTF-16 unit by unit. The key kAllCatalogsKey stands for
// every catalog.
//
// Two pack forms (record packs; four-character keys):
//   list form (toPack, initialize):
//     'PStr' record pack: one String per name, keyed by the name's ID
//     'CLst' list pack: per catalog a record of 'CNam' (String, the catalog
//            key) and 'CIDs' (Long array, the IDs of its set)
//     'CKey' Long array: the global set
//   properties form (buildProperties, readProperties):
//     'Name' as 'PStr'
//     'Glob' Long array: the global set, only when one is given and not
//            empty
//     'Cata' list pack: per catalog 'CNam' (String) and 'CObj' (Long
//            array), whenever a catalog table is given
//
// Operations return 1 on success and 0 on failure, the error recorded on
// the calling thread; tests answer through `granted` (0 or 1), and a test
// whose lookups succeed but find nothing succeeds with 0. A failing merge
// or read keeps what it did before the failure. No lock: one thread uses a
// list at a time.

#ifndef NAMED_STRING_ID_LIST_H
#define NAMED_STRING_ID_LIST_H

#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"

class IPack;

// The catalog key that stands for every catalog in permission lists.
inline constexpr char kAllCatalogsKey[] = "$ACCESS_ALL_CATALOGS{40AFC8FD-1962-4705-A66C-9C0C3947C0DA}";

typedef CStdMap<CXString, int> tNameTable;
typedef CStdMap<CXString, CStdSet<int>*> tCatalogTable;

class CNamedStringIDList {
 public:
  CNamedStringIDList() = default;
  // An empty list assigned from `other`.
  CNamedStringIDList(const CNamedStringIDList& other);
  // Empties this list, then copies the name table and the global set of
  // `other`, and for each of its catalogs a new set filled with the names
  // `other` grants there (addStringIdsToList).
  CNamedStringIDList& operator=(const CNamedStringIDList& other);
  virtual ~CNamedStringIDList();

  // Adds the list form in `pack` to what the list holds (nothing is
  // cleared): names replace the IDs of names already there, catalog IDs
  // and global IDs are added. 'PStr', 'CLst' and 'CKey' are required.
  int initialize(IPack* pack);
  // A new record pack in the list form, with one reference for the caller.
  int toPack(IPack** out) const;

  // A new record pack in the properties form of a name table, an optional
  // global set and an optional catalog table.
  static int buildProperties(const tNameTable& names, const CStdSet<int>* global, const tCatalogTable* catalogs,
                             IPack** out);
  // Reads the properties form into `list`: 'Name' (required) is put into
  // the name table; the global set becomes 'Glob', or empty without it;
  // with 'Cata', each catalog it names (each entry needs 'CNam') gets its
  // 'CObj' as set (none: empty), and the other catalogs keep theirs.
  static int readProperties(IPack* pack, CNamedStringIDList* list);

  // The catalog's set, created empty when missing (error 1000 when it
  // cannot be allocated); the list keeps ownership.
  int getIDList(const CXString& catalog, CStdSet<int>** set);
  // Grants `name` in `catalog`; a name already known keeps its ID,
  // otherwise it gets `id`.
  int add(const CXString& catalog, const CXString& name, int id);
  // Puts the name table entry, replacing the ID of a known name.
  int putNameEntry(const CXString& name, int id);
  // Replace the catalog's set (creating it) and the global set.
  int setObjectIDs(const CXString& catalog, const CStdSet<int>& ids);
  int setGlobalObjectIDs(const CStdSet<int>& ids);

  // The global names of `other` become global names here.
  int addGlobalIDs(const CNamedStringIDList& other);
  // For each catalog of `other`, in name order: the names `other` grants
  // there and its global names are granted in that catalog here. The global
  // set here is not touched, and catalogs only this list has get nothing;
  // so in a merged list a role's global names count in exactly the
  // catalogs that role lists.
  int addCatalogIDsAndMergeGlobalIDs(const CNamedStringIDList& other);

  int hasGlobalName(const CXString& name, int* granted) const;
  // 0 also when the catalog has no set.
  int hasName(const CXString& catalog, const CXString& name, int* granted) const;
  // In the set of any catalog, the all-catalogs key included.
  int hasNameInAnyCatalog(const CXString& name, int* granted) const;

  int hasCatalog(const CXString& catalog) const;
  unsigned countCatalogs() const;
  // The size of the global set.
  unsigned countGlobalNames() const;
  // The size of the catalog's set, 0 for a catalog without one.
  unsigned countNames(const CXString& catalog) const;
  // Each empties `out` first.
  int getCatalogNames(CStdSet<CXString>* out) const;
  int getGlobalNames(CStdSet<CXString>* out) const;
  int getNamesForCatalog(const CXString& catalog, CStdSet<CXString>* out) const;

  // Deletes the catalog sets and empties the three tables.
  int removeAll();
  // Nothing to show: always 1.
  int dump() const;

  const tNameTable& names() const { return m_names; }
  const CStdSet<int>& globalIDs() const { return m_global; }
  const tCatalogTable& catalogs() const { return m_catalogs; }

 private:
  // The catalog's set without creating it; null when missing.
  const CStdSet<int>* findIDList(const CXString& catalog) const;
  int copyFrom(const CNamedStringIDList& other);
  // For each catalog of `other`, the names it grants there, and with
  // `withGlobal` its global names, granted in that catalog here.
  int addCatalogs(const CNamedStringIDList& other, int withGlobal);

  tNameTable m_names;
  tCatalogTable m_catalogs;
  CStdSet<int> m_global;
};

// 1 when `names` has `name` and its ID is in `ids`, else 0.
int hasPermission(const CXString& name, const tNameTable& names, const CStdSet<int>& ids);
// Adds `name` to `ids` under the ID `names` already has for it; a new name
// is put with `id`.
int addStringIdToList(const CXString& name, int id, tNameTable& names, CStdSet<int>& ids);
// addStringIdToList for each name of `fromNames`, in name order, whose ID
// is in `fromIds`; stops at the first failure.
int addStringIdsToList(const tNameTable& fromNames, const CStdSet<int>& fromIds, tNameTable& toNames,
                       CStdSet<int>& toIds);
// Empties `ids` and reads the Long array under `key` into it; an absent key
// leaves it empty and succeeds.
int readObjectIDArray(IPack* pack, unsigned key, CStdSet<int>& ids);
// Adds the list's global IDs to its set for `catalog` (created if missing).
int copyGlobalPermissionsListsIntoCatalogPermissions(const CXString& catalog, CNamedStringIDList& list);

#endif  // NAMED_STRING_ID_LIST_H
