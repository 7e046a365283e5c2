// Role preselection queries and their pack form (CatalogLiveQueries.h).
// Relies on the class library's query text functions and on the pack
// objects of OrvanComponents.

#include "options/CatalogLiveQueries.h"

#include <new>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "QueryUtils.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "options/PackLists.h"
#include "uiuLanguage.h"

namespace {

// Stores the category and record preselections of roles per catalog, turns them to and from packs,
// and parses the one that applies into a query. A lookup goes from the map to a catalog's entries
// and on to one entry, which picks the query text and the parse options by its flags. Catalogs are
// found by a linear search over a vector of raw pointers; the map owns what they point to and
// frees it in removeAll, which the destructor and initialize both run. Reading a pack ends in the
// same add that direct callers use, so both build the map alike.
constexpr u32 kCatalogName = "CNam"_4cc;
constexpr u32 kEntries = "Qeri"_4cc;
constexpr u32 kRoleUID = "RUID"_4cc;
constexpr u32 kFlags = "QFlg"_4cc;
constexpr u32 kCategoryQuery = "CQer"_4cc;
constexpr u32 kCategoryOptions = "CSFl"_4cc;
constexpr u32 kRecordQuery = "RQer"_4cc;
constexpr u32 kRecordOptions = "RSFl"_4cc;

// Parse options the preselections always add to their stored ones.
constexpr unsigned kCategoryParseOptions = 0xA0000;
// These are the category bits and 0x10 besides, so a stored option of 0x1 becomes 0xA0011 for
// records and 0xA0001 for categories.
constexpr unsigned kRecordParseOptions = 0xA0010;

// The records assigned to a category that the category query finds: a
// condition on the record's categories field (g_fidCategories).
constexpr char kAssignedToCategoriesPrefix[] = "{af4b2e0c-5f6a-11d2-8f20-0000c0e166dc} == (";

// A function-local static is built on first use, so the name does not depend on the order in which
// static objects of different files are initialised.
const CXString& categoriesTable() {
  static const CXString name("Categories");
  return name;
}

const CXString& recordsTable() {
  static const CXString name("AssetRecords");
  return name;
}

// The record preselection's text of an entry that selects by categories.
CXString recordsOfCategoriesText(CXString categoryQuery) {
  // An empty category query stays empty: wrapped, it would become a condition with nothing between
  // its parentheses.
  if (categoryQuery.isEmpty()) return categoryQuery;
  // The text is placed inside another condition, so it is brought to the complex form first. The
  // closing parenthesis added below matches the one the prefix opens.
  if (!quIsComplexQuery(categoryQuery)) quConvertToComplexQuery(categoryQuery);
  return CXString(kAssignedToCategoriesPrefix) + categoryQuery + ")";
}

// An optional item of an entry pack; an absent one leaves the value.
int readOptional(IPack* pack, u32 key, unsigned* value) {
  int read = 0;
  // A record without 'QFlg' thus keeps the entry's default flags 0, with both preselections off; a
  // key that is there but cannot be read still fails.
  if (!packHasKey(pack, key)) return 1;
  if (!succeeded(pack->getLong(key, &read))) return 0;
  *value = unsigned(read);
  return 1;
}

int readOptional(IPack* pack, u32 key, CXString* text) {
  return !packHasKey(pack, key) || succeeded(pack->getString(key, text));
}

// The chain stops at the first item that fails and may leave the entry partly filled. The caller
// then drops it, since an entry is added only after this returned 1.
int readEntry(IPack* pack, int withRoleUID, CCatalogLiveQuery* entry) {
  return (!withRoleUID || succeeded(pack->getString(kRoleUID, &entry->roleUID))) &&
         readOptional(pack, kFlags, &entry->flags) && readOptional(pack, kCategoryQuery, &entry->categoryQuery) &&
         readOptional(pack, kCategoryOptions, &entry->categorySearchOptions) &&
         readOptional(pack, kRecordQuery, &entry->recordQuery) &&
         readOptional(pack, kRecordOptions, &entry->recordSearchOptions);
}

// *out is set only after every item was stored. Until then the pack belongs to the local pointer,
// which releases it on failure; detach hands that reference to the caller.
int entryPack(const CCatalogLiveQuery& entry, IPack** out) {
  CInterfacePtr<IPack> pack;
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->putString(kRoleUID, entry.roleUID)) ||
      !succeeded(pack->putLong(kFlags, int(entry.flags))) ||
      !succeeded(pack->putString(kCategoryQuery, entry.categoryQuery)) ||
      !succeeded(pack->putLong(kCategoryOptions, int(entry.categorySearchOptions))) ||
      !succeeded(pack->putString(kRecordQuery, entry.recordQuery)) ||
      !succeeded(pack->putLong(kRecordOptions, int(entry.recordSearchOptions))))
    return 0;
  *out = pack.detach();
  return 1;
}

int catalogPack(const CXString& catalog, const CCatalogLiveQueries& entries, IPack** out) {
  CInterfacePtr<IPack> pack, list;
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->putString(kCatalogName, catalog)) ||
      !newListPack(
          entries.countEntries(),
          [&](unsigned i, IPack** item) {
            CCatalogLiveQuery entry;
            return entries.getIndEntry(i, &entry) && entryPack(entry, item);
          },
          &list) ||
      !succeeded(pack->putPack(kEntries, list)))
    return 0;
  *out = pack.detach();
  return 1;
}

}  // namespace

// ---- CCatalogLiveQuery

CCatalogLiveQuery::CCatalogLiveQuery(unsigned flags, const CXString& categoryQuery, unsigned categorySearchOptions,
                                     const CXString& recordQuery, unsigned recordSearchOptions, const CXString& roleUID)
    : categoryQuery(categoryQuery),
      recordQuery(recordQuery),
      flags(flags),
      categorySearchOptions(categorySearchOptions),
      recordSearchOptions(recordSearchOptions),
      roleUID(roleUID) {}

// The flag 4 alone switches nothing on: flags 4 gives 0 for both tables, 5 gives 1 for the
// categories only, and 6 gives 1 for the records only.
int CCatalogLiveQuery::isOn(const CXString& table) const {
  if (table == categoriesTable()) return (flags & kLiveQueryCategories) ? 1 : 0;
  if (table == recordsTable()) return (flags & kLiveQueryRecords) ? 1 : 0;
  return 0;
}

int CCatalogLiveQuery::getQuery(CCatalog* catalog, const CXString& table, IQuery** query) const {
  // *query is not written on this path, so a caller that must tell "no preselection" from a parsed
  // query sets it to null before the call.
  if (!isOn(table)) return 1;
  const bool categories = table == categoriesTable();
  CXString text;
  // The category table uses the category text as it stands, whatever flag 4 says; only the record
  // table chooses between the wrapped category text and its own text.
  if (categories)
    text = categoryQuery;
  else if (flags & kLiveQueryRecordsByCategories)
    text = recordsOfCategoriesText(categoryQuery);
  else
    text = recordQuery;
  // The options follow the table, not the text: under flag 4 the category text is parsed with the
  // record options, and categorySearchOptions plays no part.
  const unsigned options =
      categories ? categorySearchOptions | kCategoryParseOptions : recordSearchOptions | kRecordParseOptions;
  return quFromString(text, uiuGetCurrentLocale(), catalog, table, options, query);
}

// ---- CCatalogLiveQueries

int CCatalogLiveQueries::hasLiveQuery(const CXString& table, const CXString* roleUID) const {
  for (unsigned i = 0; i < m_entries.size(); ++i) {
    CCatalogLiveQuery entry;
    if (!m_entries.get(i, &entry)) return 0;
    // An entry of the role whose preselection is off does not end the search, so a second entry of
    // the same role can still give 1.
    if ((!roleUID || entry.roleUID == *roleUID) && entry.isOn(table)) return 1;
  }
  return 0;
}

int CCatalogLiveQueries::getLiveQuery(CCatalog* catalog, const CXString& table, const CXString& roleUID,
                                      IQuery** query) const {
  for (unsigned i = 0; i < m_entries.size(); ++i) {
    CCatalogLiveQuery entry;
    if (!m_entries.get(i, &entry)) return 0;
    // The role's first entry decides, even when its preselection is off; the result is then 1
    // without a query, while a role without an entry gives 0 below.
    if (entry.roleUID == roleUID) return entry.getQuery(catalog, table, query);
  }
  return 0;
}

// ---- CLiveQueries

CLiveQueries::~CLiveQueries() { removeAll(); }

int CLiveQueries::add(const CXString& catalog, const CCatalogLiveQuery& entry) {
  CCatalogLiveQueries* entries = nullptr;
  if (!getCatalogEntry(catalog, &entries)) return 0;
  if (entries) return entries->add(entry);
  entries = new (std::nothrow) CCatalogLiveQueries;
  if (!entries) return uerNoError(kgdbErrOutOfMemory);
  // The map owns the new object only once the vector holds its pointer, so a failed add must free
  // it here.
  if (!m_catalogs.add({catalog, entries})) {
    delete entries;
    return 0;
  }
  return entries->add(entry);
}

int CLiveQueries::add(const CLiveQueries& other) {
  // Counted first, so that adding the map to itself appends it once.
  const unsigned catalogs = other.countEntries();
  for (unsigned c = 0; c < catalogs; ++c) {
    CXString catalog;
    CCatalogLiveQueries* entries = nullptr;
    if (!other.getIndEntry(c, &catalog, &entries)) return 0;
    // Counted before the loop as well: when `other` is this map, `entries` is the very list that
    // grows, and a live count would never be reached. A list of 2 entries ends with 4.
    const unsigned count = entries->countEntries();
    for (unsigned i = 0; i < count; ++i) {
      CCatalogLiveQuery entry;
      if (!entries->getIndEntry(i, &entry) || !add(catalog, entry)) return 0;
    }
  }
  return 1;
}

// A catalog record without 'Qeri', or with an empty list there, leaves no trace, because add makes
// a catalog together with its first entry. Two records with the same 'CNam' join into one catalog.
// What was read before a failure stays in the map.
int CLiveQueries::initialize(IPack* list, int withRoleUID) {
  return removeAll() && forEachListPack(list, [&](IPack* catalogPack) -> int {
           CXString catalog;
           CInterfacePtr<IPack> entries;
           if (!succeeded(catalogPack->getString(kCatalogName, &catalog))) return 0;
           if (!packHasKey(catalogPack, kEntries)) return 1;
           return succeeded(catalogPack->getPack(kEntries, &entries)) && forEachListPack(entries, [&](IPack* item) {
                    CCatalogLiveQuery entry;
                    return readEntry(item, withRoleUID, &entry) && add(catalog, entry);
                  });
         });
}

int CLiveQueries::toPack(IPack** out) const {
  return newListPack(
      m_catalogs.size(),
      [this](unsigned c, IPack** item) {
        tCatalogEntries catalog;
        return m_catalogs.get(c, &catalog) && catalogPack(catalog.catalog, *catalog.entries, item);
      },
      out);
}

int CLiveQueries::getIndEntry(unsigned index, CXString* catalog, CCatalogLiveQueries** entries) const {
  tCatalogEntries found;
  if (!m_catalogs.get(index, &found)) return 0;
  if (catalog) *catalog = found.catalog;
  if (entries) *entries = found.entries;
  return 1;
}

// Null with 1 means that the catalog was not found, 0 that the vector could not be read. The first
// add relies on the difference: it makes a new list only in the first case.
int CLiveQueries::getCatalogEntry(const CXString& catalog, CCatalogLiveQueries** entries) const {
  *entries = nullptr;
  for (unsigned c = 0; c < m_catalogs.size(); ++c) {
    tCatalogEntries found;
    if (!m_catalogs.get(c, &found)) return 0;
    if (found.catalog == catalog) {
      *entries = found.entries;
      return 1;
    }
  }
  return 1;
}

// The elements hold plain pointers, so the lists are deleted before clear drops the way to reach
// them. Pointers handed out earlier by getIndEntry or getCatalogEntry are invalid afterwards.
int CLiveQueries::removeAll() {
  for (unsigned c = 0; c < m_catalogs.size(); ++c) {
    tCatalogEntries found;
    if (m_catalogs.get(c, &found)) delete found.entries;
  }
  return m_catalogs.clear();
}

int CLiveQueries::hasLiveQuery(const CXString* catalog, const CXString& table, const CXString* roleUID) const {
  CCatalogLiveQueries* entries = nullptr;
  // The test for an empty map comes first, so that index 0 is asked for only when there is a first
  // catalog.
  if (catalog ? !getCatalogEntry(*catalog, &entries) : m_catalogs.isEmpty() || !getIndEntry(0, nullptr, &entries))
    return 0;
  // `entries` is still null when a named catalog is not in the map, since getCatalogEntry reports
  // that as success.
  return entries && entries->hasLiveQuery(table, roleUID);
}

int CLiveQueries::getLiveQuery(CCatalog* catalog, const CXString& table, const CXString& roleUID,
                               IQuery** query) const {
  CXString name;
  CCatalogLiveQueries* entries = nullptr;
  // The catalog must not be null, as its name is the key of the lookup. A catalog without entries
  // gives 0, unlike a preselection that is off, which gives 1 without a query.
  return catalog->getName(&name) && getCatalogEntry(name, &entries) && entries &&
         entries->getLiveQuery(catalog, table, roleUID, query);
}
