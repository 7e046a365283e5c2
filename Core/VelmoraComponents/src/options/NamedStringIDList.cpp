// The granted names of a role or a user with their IDs, their two pack
// forms and the merges of several roles (NamedStringIDList.h). Relies on
// the pack objects of OrvanComponents, made through the components
// factory.

#include "options/NamedStringIDList.h"

#include <new>
#include <vector>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "options/PackLists.h"

namespace {

// Holds which names are granted globally and per catalog: one table gives each name an ID, and the
// global set and the catalogs' sets hold only such IDs. A grant test goes from the name to its ID
// and then to a set. Two lists may number the same name differently, so merges go name by name
// through addStringIdToList and use the receiving list's ID. getIDList makes a catalog's set on
// demand, owned by the catalog table until removeAll, while const lookups use findIDList, which
// makes nothing. Of the two pack forms, one requires all its keys and the other leaves the global
// and catalog keys optional.
constexpr u32 kListNames = "PStr"_4cc;
constexpr u32 kListCatalogs = "CLst"_4cc;
constexpr u32 kListCatalogIDs = "CIDs"_4cc;
constexpr u32 kListGlobal = "CKey"_4cc;
constexpr u32 kPropertyNames = "Name"_4cc;
constexpr u32 kPropertyGlobal = "Glob"_4cc;
constexpr u32 kPropertyCatalogs = "Cata"_4cc;
constexpr u32 kPropertyCatalogIDs = "CObj"_4cc;
constexpr u32 kCatalogName = "CNam"_4cc;

// Writes `ids` as a Long array under `key`.
int putIDArray(IPack* pack, u32 key, const CStdSet<int>& ids) {
  std::vector<int> values;
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  int id = 0;
  while (it.next(&id)) values.push_back(id);
  // The data() of an empty vector may be null, so an empty set passes the address of a real int
  // with a count of 0.
  int none = 0;
  return succeeded(pack->putLongArray(key, values.empty() ? &none : values.data(), unsigned(values.size())));
}

// Adds the Long array under `key` (required) to `ids`.
int addIDArray(IPack* pack, u32 key, CStdSet<int>& ids) {
  unsigned count = 0;
  // The call without a buffer asks for the count, the second one fills the vector. The vector has
  // at least one element, so that data() is not null for an empty array either.
  if (!succeeded(pack->getLongArray(key, nullptr, &count))) return 0;
  std::vector<int> values(count ? count : 1);
  // The values join what `ids` already holds; readObjectIDArray clears the set first, for callers
  // that want them to replace it.
  return succeeded(pack->getLongArray(key, values.data(), &count)) && ids.addAll(values.data(), count);
}

// A record pack of one String per name, keyed by the name's ID.
int namesPack(const tNameTable& names, IPack** out) {
  CInterfacePtr<IPack> pack;
  if (!succeeded(createRecPackInstance(&pack))) return 0;
  tNameTable::CIterator it;
  names.iterator(&it);
  CXString name;
  int id = 0;
  while (it.next(&name, &id)) {
    // The ID serves as the item's key, which readNames turns back into the ID: "Edit" with ID 7
    // becomes the String "Edit" under key 7.
    if (!succeeded(pack->putString(u32(id), name))) return 0;
  }
  *out = pack.detach();
  return 1;
}

// Puts every String of the record pack `names` into `table` under the
// item's key.
int readNames(IPack* names, tNameTable& table) {
  // The table is not emptied first, so names it already holds stay beside the ones read.
  unsigned count = 0;
  if (!succeeded(names->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    u32 key = 0;
    CXString name;
    if (!succeeded(names->getIndKey(i, &key)) || !succeeded(names->getString(key, &name)) || !table.put(name, int(key)))
      return 0;
  }
  return 1;
}

// The nested pack under `key` of `pack`, read as a name table.
int readNamesAt(IPack* pack, u32 key, tNameTable& table) {
  CInterfacePtr<IPack> names;
  return succeeded(pack->getPack(key, &names)) && readNames(names, table);
}

// A list pack of one record per catalog: 'CNam' and the catalog's set
// under `idsKey`.
int catalogsPack(const tCatalogTable& catalogs, u32 idsKey, IPack** out) {
  CInterfacePtr<IPack> list;
  if (!succeeded(createListPackInstance(&list))) return 0;
  tCatalogTable::CIterator it;
  catalogs.iterator(&it);
  CXString catalog;
  CStdSet<int>* ids = nullptr;
  while (it.next(&catalog, &ids)) {
    CInterfacePtr<IPack> entry;
    if (!succeeded(createRecPackInstance(&entry)) || !succeeded(entry->putString(kCatalogName, catalog)) ||
        !putIDArray(entry, idsKey, *ids) || !succeeded(list->appendPack(entry)))
      return 0;
  }
  *out = list.detach();
  return 1;
}

// Calls `read(catalog, entry)` for each record of the list pack under
// `key`, with the entry's required 'CNam'; stops at the first failure.
template <class Read>
int forEachCatalogEntry(IPack* pack, u32 key, Read read) {
  CInterfacePtr<IPack> list;
  return succeeded(pack->getPack(key, &list)) && forEachListPack(list, [&](IPack* entry) {
           CXString catalog;
           return succeeded(entry->getString(kCatalogName, &catalog)) && read(catalog, entry);
         });
}

// The names of `table` whose ID is in `ids`, into `out` (emptied first).
int namesWithIDs(const tNameTable& table, const CStdSet<int>* ids, CStdSet<CXString>* out) {
  if (!out->clear()) return 0;
  // findIDList gives null for an unknown catalog, which thus yields an empty result and success.
  if (!ids) return 1;
  tNameTable::CIterator it;
  table.iterator(&it);
  CXString name;
  int id = 0;
  // The sets hold no names, so the whole table is walked. With "Edit" at 3 and "Print" at 5, the
  // IDs {3, 9} give only "Edit"; 9 has no name and adds nothing.
  while (it.next(&name, &id)) {
    if (ids->contains(id) && !out->add(name)) return 0;
  }
  return 1;
}

}  // namespace

// ---- Free functions

int hasPermission(const CXString& name, const tNameTable& names, const CStdSet<int>& ids) {
  // An unknown name gives 0, just as a known name whose ID is not in the set does.
  int id = 0;
  return names.get(name, &id) && ids.contains(id) ? 1 : 0;
}

// A name the table already knows keeps its ID, and `id` is ignored: with "Edit" at 3, adding
// "Edit" as 7 puts 3 into `ids`. Only a new name is entered under `id`. IDs of another list must
// therefore come in through here and not be copied from set to set.
int addStringIdToList(const CXString& name, int id, tNameTable& names, CStdSet<int>& ids) {
  // Starts as `id` for the case of a new name, which relies on a failed get leaving the variable
  // alone.
  int used = id;
  if (!names.get(name, &used) && !names.put(name, id)) return 0;
  return ids.add(used);
}

int addStringIdsToList(const tNameTable& fromNames, const CStdSet<int>& fromIds, tNameTable& toNames,
                       CStdSet<int>& toIds) {
  tNameTable::CIterator it;
  fromNames.iterator(&it);
  CXString name;
  int id = 0;
  // Walks the names, not the IDs, so a name that is not granted does not reach `toNames`, and an
  // ID without a name is not carried over. From "Edit" at 7 and "Print" at 8 with the IDs {7},
  // only "Edit" is merged.
  while (it.next(&name, &id)) {
    if (fromIds.contains(id) && !addStringIdToList(name, id, toNames, toIds)) return 0;
  }
  return 1;
}

int readObjectIDArray(IPack* pack, unsigned key, CStdSet<int>& ids) {
  // Cleared before the key is looked for, so an absent key means an empty set and not the old one.
  if (!ids.clear()) return 0;
  return !packHasKey(pack, key) || addIDArray(pack, key, ids);
}

int copyGlobalPermissionsListsIntoCatalogPermissions(const CXString& catalog, CNamedStringIDList& list) {
  CStdSet<int>* set = nullptr;
  // The IDs can be copied as they are, because both sets belong to one list and share its name
  // table. A catalog the list does not have yet is made by getIDList. Later changes of the global
  // set do not reach the copy.
  return list.getIDList(catalog, &set) && set->addAll(list.globalIDs());
}

// ---- CNamedStringIDList

CNamedStringIDList::CNamedStringIDList(const CNamedStringIDList& other) { copyFrom(other); }

CNamedStringIDList& CNamedStringIDList::operator=(const CNamedStringIDList& other) {
  // Self-assignment must stop here, since removeAll would empty the source before it is copied.
  if (&other != this && removeAll()) copyFrom(other);
  return *this;
}

CNamedStringIDList::~CNamedStringIDList() { removeAll(); }

int CNamedStringIDList::copyFrom(const CNamedStringIDList& other) {
  // The names go first: addCatalogs then finds each of them under its own ID, and the copied sets
  // keep their numbers.
  return m_names.putAll(other.m_names) && m_global.addAll(other.m_global) && addCatalogs(other, 0);
}

// With `withGlobal`, the other list's global names go into the sets of the catalogs that the other
// list has. This list's m_global stays as it is, and so does a catalog that only this list has.
int CNamedStringIDList::addCatalogs(const CNamedStringIDList& other, int withGlobal) {
  tCatalogTable::CIterator it;
  other.m_catalogs.iterator(&it);
  CXString catalog;
  CStdSet<int>* otherSet = nullptr;
  while (it.next(&catalog, &otherSet)) {
    CStdSet<int>* set = nullptr;
    // getIDList comes first, so a catalog whose set is empty in the other list still appears in
    // this one.
    if (!getIDList(catalog, &set) || !addStringIdsToList(other.m_names, *otherSet, m_names, *set) ||
        (withGlobal && !addStringIdsToList(other.m_names, other.m_global, m_names, *set)))
      return 0;
  }
  return 1;
}

// Adds to what the list holds, as nothing is cleared. Two records of one catalog are joined: the
// IDs {1} and {2} give {1, 2}. A missing ID array makes the read fail, and what was read until
// then stays.
int CNamedStringIDList::initialize(IPack* pack) {
  return readNamesAt(pack, kListNames, m_names) &&
         forEachCatalogEntry(pack, kListCatalogs,
                             [this](const CXString& catalog, IPack* entry) {
                               CStdSet<int>* set = nullptr;
                               return getIDList(catalog, &set) && addIDArray(entry, kListCatalogIDs, *set);
                             }) &&
         addIDArray(pack, kListGlobal, m_global);
}

int CNamedStringIDList::toPack(IPack** out) const {
  CInterfacePtr<IPack> pack, names, catalogs;
  if (!succeeded(createRecPackInstance(&pack)) || !namesPack(m_names, &names) ||
      !succeeded(pack->putPack(kListNames, names)) || !catalogsPack(m_catalogs, kListCatalogIDs, &catalogs) ||
      !succeeded(pack->putPack(kListCatalogs, catalogs)) || !putIDArray(pack, kListGlobal, m_global))
    return 0;
  *out = pack.detach();
  return 1;
}

int CNamedStringIDList::buildProperties(const tNameTable& names, const CStdSet<int>* global,
                                        const tCatalogTable* catalogs, IPack** out) {
  CInterfacePtr<IPack> pack, namesItem;
  if (!succeeded(createRecPackInstance(&pack)) || !namesPack(names, &namesItem) ||
      !succeeded(pack->putPack(kPropertyNames, namesItem)))
    return 0;
  // An empty global set is left out like a null one, and readProperties takes the missing key as
  // an empty set. An empty catalog table is still written, as an empty list; only a null one is
  // left out.
  if (global && !global->isEmpty() && !putIDArray(pack, kPropertyGlobal, *global)) return 0;
  if (catalogs) {
    CInterfacePtr<IPack> catalogsItem;
    if (!catalogsPack(*catalogs, kPropertyCatalogIDs, &catalogsItem) ||
        !succeeded(pack->putPack(kPropertyCatalogs, catalogsItem)))
      return 0;
  }
  *out = pack.detach();
  return 1;
}

// The names are added to those of `list`, while the global set and the set of each catalog read
// are replaced. Two records of one catalog with the IDs {1} and {2} leave {2}, where initialize
// would join them.
int CNamedStringIDList::readProperties(IPack* pack, CNamedStringIDList* list) {
  if (!readNamesAt(pack, kPropertyNames, list->m_names) || !readObjectIDArray(pack, kPropertyGlobal, list->m_global))
    return 0;
  if (!packHasKey(pack, kPropertyCatalogs)) return 1;
  return forEachCatalogEntry(pack, kPropertyCatalogs, [list](const CXString& catalog, IPack* entry) {
    CStdSet<int>* set = nullptr;
    return list->getIDList(catalog, &set) && readObjectIDArray(entry, kPropertyCatalogIDs, *set);
  });
}

// The table keeps ownership of the set. Unlike getIDList, a miss enters no catalog, so a query
// does not change the answer of hasCatalog.
const CStdSet<int>* CNamedStringIDList::findIDList(const CXString& catalog) const {
  CStdSet<int>* set = nullptr;
  return m_catalogs.get(catalog, &set) ? set : nullptr;
}

// A miss changes the list: an empty set is entered, and hasCatalog gives 1 for the catalog from
// then on. The caller may fill the set but must not delete it, as removeAll does that.
int CNamedStringIDList::getIDList(const CXString& catalog, CStdSet<int>** set) {
  if (m_catalogs.get(catalog, set)) return 1;
  CStdSet<int>* const made = new (std::nothrow) CStdSet<int>;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  // Until put succeeds the set has no other owner, so a failure must free it here.
  if (!m_catalogs.put(catalog, made)) {
    delete made;
    return 0;
  }
  *set = made;
  return 1;
}

int CNamedStringIDList::add(const CXString& catalog, const CXString& name, int id) {
  CStdSet<int>* set = nullptr;
  return getIDList(catalog, &set) && addStringIdToList(name, id, m_names, *set);
}

int CNamedStringIDList::putNameEntry(const CXString& name, int id) { return m_names.put(name, id); }

int CNamedStringIDList::setObjectIDs(const CXString& catalog, const CStdSet<int>& ids) {
  CStdSet<int>* set = nullptr;
  return getIDList(catalog, &set) && set->clear() && set->addAll(ids);
}

int CNamedStringIDList::setGlobalObjectIDs(const CStdSet<int>& ids) {
  // Given its own global set, the call does nothing, since clear would empty the source before
  // addAll reads it.
  return &ids == &m_global || (m_global.clear() && m_global.addAll(ids));
}

int CNamedStringIDList::addGlobalIDs(const CNamedStringIDList& other) {
  // Goes through the names because the other list's IDs mean nothing in this one; each granted
  // name is looked up here or entered first.
  return addStringIdsToList(other.m_names, other.m_global, m_names, m_global);
}

int CNamedStringIDList::addCatalogIDsAndMergeGlobalIDs(const CNamedStringIDList& other) {
  return addCatalogs(other, 1);
}

int CNamedStringIDList::hasGlobalName(const CXString& name, int* granted) const {
  *granted = hasPermission(name, m_names, m_global);
  return 1;
}

int CNamedStringIDList::hasName(const CXString& catalog, const CXString& name, int* granted) const {
  // Only the catalog's own set is asked: a globally granted name gives 0 here unless its ID was
  // also put into that set. An unknown catalog gives 0 as well, still with a return value of 1.
  const CStdSet<int>* const set = findIDList(catalog);
  *granted = set ? hasPermission(name, m_names, *set) : 0;
  return 1;
}

int CNamedStringIDList::hasNameInAnyCatalog(const CXString& name, int* granted) const {
  *granted = 0;
  int id = 0;
  // A name without an ID cannot be in a set, so there is nothing to walk.
  if (!m_names.get(name, &id)) return 1;
  // The walk ends at the first catalog whose set holds the ID. The global set is not looked at, so
  // a grant made only there leaves *granted 0.
  tCatalogTable::CIterator it;
  m_catalogs.iterator(&it);
  CStdSet<int>* set = nullptr;
  while (!*granted && it.next(nullptr, &set)) *granted = set->contains(id);
  return 1;
}

int CNamedStringIDList::hasCatalog(const CXString& catalog) const { return m_catalogs.contains(catalog); }

unsigned CNamedStringIDList::countCatalogs() const { return m_catalogs.size(); }

// Counts IDs, which can be more than the names getGlobalNames returns when an ID in the set has no
// name.
unsigned CNamedStringIDList::countGlobalNames() const { return m_global.size(); }

unsigned CNamedStringIDList::countNames(const CXString& catalog) const {
  const CStdSet<int>* const set = findIDList(catalog);
  return set ? set->size() : 0;
}

int CNamedStringIDList::getCatalogNames(CStdSet<CXString>* out) const {
  tCatalogTable::CIterator it;
  m_catalogs.iterator(&it);
  CXString catalog;
  if (!out->clear()) return 0;
  while (it.next(&catalog, nullptr)) {
    if (!out->add(catalog)) return 0;
  }
  return 1;
}

int CNamedStringIDList::getGlobalNames(CStdSet<CXString>* out) const { return namesWithIDs(m_names, &m_global, out); }

int CNamedStringIDList::getNamesForCatalog(const CXString& catalog, CStdSet<CXString>* out) const {
  return namesWithIDs(m_names, findIDList(catalog), out);
}

int CNamedStringIDList::removeAll() {
  // The table holds plain pointers, so the sets are deleted before clear drops the way to reach
  // them. Set pointers obtained from getIDList or findIDList are invalid afterwards. The names go
  // too, so IDs used before have no meaning in the emptied list.
  tCatalogTable::CIterator it;
  m_catalogs.iterator(&it);
  CStdSet<int>* set = nullptr;
  while (it.next(nullptr, &set)) delete set;
  return m_catalogs.clear() && m_names.clear() && m_global.clear();
}

int CNamedStringIDList::dump() const { return 1; }
