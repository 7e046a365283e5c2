// The named sets of one set-list key (CPrefsSetList.h): the user's and the
// server's lists of the session's cached options tree, changed through the
// options store and mirrored in the cache.

#include "CPrefsSetList.h"

#include <new>

#include "CUtils.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IOptionsMgr.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// Reported when neither the user's nor the server's list has the set asked for, whether by name or
// by index.
constexpr int kSetMissing = 33087;

constexpr unsigned kName = "SNam"_4cc;
constexpr unsigned kDefault = "IDEF"_4cc;
constexpr unsigned kDescriptions = "Desc"_4cc;
constexpr unsigned kDisplayNames = "DNam"_4cc;
constexpr unsigned kSubTables = "SubT"_4cc;
constexpr unsigned kTableName = "TNam"_4cc;
constexpr unsigned kBackgroundColour = "BKCL"_4cc;
constexpr unsigned kFields = "FUID"_4cc;
// All three colour bytes are equal, so the order of the channels makes no difference.
constexpr int kGrey = 0x808080;

// A null list counts as empty.
int countList(IPack* list, unsigned* count) {
  *count = 0;
  // Since the count was zeroed first, a null list ends here with 0 and success, and callers can
  // loop up to the count without testing the list themselves.
  return !list || !comFailed(list->countItems(count));
}

// The list under `key` in the pack at `parentPath`; when it is missing but
// the parent exists, a new empty list put into the parent. *list stays null
// (success) when neither exists. Missing packs are no errors here.
int findList(CVelmoraSession* session, const CXString& parentPath, unsigned key, IPack** list) {
  CuerSilentScope silent;
  if (CBasePrefs::getOptionsPack(session, parentPath + "/" + CUtils::keyToString(key), list)) return 1;
  CInterfacePtr<IPack> parent;
  // Success with a null list: the members then stay null, and the methods that count, name or
  // append treat that as a list without entries.
  if (!CBasePrefs::getOptionsPack(session, parentPath, &parent)) return 1;
  CInterfacePtr<IPack> made;
  // The new list is handed out only once the parent has accepted it, so no caller works on a list
  // that the options tree doesn't have.
  if (!CBasePrefs::createListPack(&made) || comFailed(parent->putPack(key, made))) return 0;
  *list = made.detach();
  return 1;
}

// The first entry of `list` having 'IDEF' for which `isDefault(value)`
// holds; entries without 'IDEF' are passed over.
template <class tIsDefault>
int findDefault(IPack* list, tIsDefault isDefault, IPack** out) {
  unsigned count = 0;
  if (!countList(list, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    int has = 0;
    int value = 0;
    if (comFailed(list->getIndPack(i, &entry)) || comFailed(entry->hasKey(kDefault, &has))) return 0;
    if (!has) continue;
    // A value that can't be read ends the search with failure; only a missing 'IDEF' lets it go on
    // to the next entry.
    if (comFailed(entry->getLong(kDefault, &value))) return 0;
    if (!isDefault(value)) continue;
    *out = entry.detach();
    return 1;
  }
  // Having no match returns the same 0 as a pack error, so callers can't tell the two apart.
  return 0;
}

// The string under `language` in the nested pack `group` of `set`; *found
// tells whether both exist.
int languageText(IPack* set, unsigned group, unsigned language, CXString* text, int* found) {
  int has = 0;
  *found = 0;
  if (!set || comFailed(set->hasKey(group, &has))) return 0;
  // A missing group is a success with *found 0, which lets the callers choose their own fallback;
  // 0 is returned only for a null set or a failed pack call.
  if (!has) return 1;
  CInterfacePtr<IPack> texts;
  if (comFailed(set->getPack(group, &texts)) || comFailed(texts->hasKey(language, found))) return 0;
  return !*found || !comFailed(texts->getString(language, text));
}

// Adds the 'SNam' of every entry of `list` that has one.
int addNames(IPack* list, CStdSet<CXString>* names) {
  unsigned count = 0;
  if (!countList(list, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    int has = 0;
    CXString name;
    if (comFailed(list->getIndPack(i, &entry)) || comFailed(entry->hasKey(kName, &has))) return 0;
    // Entries without a name are passed over, but a name that is present and can't be read fails
    // the whole call.
    if (has && (comFailed(entry->getString(kName, &name)) || !names->add(name))) return 0;
  }
  return 1;
}

}  // namespace

CPrefsSetList::CPrefsSetList(const char* typeName) : CObjectHeap(typeName), CBasePrefs(typeName) {}

int CPrefsSetList::initialize(CVelmoraSession* session, int childReference, unsigned key, int ignoreCase) {
  // The key and the match mode are stored only after both lookups have succeeded, as the store
  // operations further down rely on m_key.
  if (!CBasePrefs::initialize(session, childReference) || !findLists(key)) return 0;
  m_key = key;
  // The flag is kept inverted because the search takes "exact" rather than "ignore case":
  // ignoreCase 1 becomes m_exactNames 0.
  m_exactNames = ignoreCase ? 0 : 1;
  return 1;
}

// The lists a session found at its current edition are taken as they are:
// looking them up again takes the session's lock several times, for every
// option question of a set. A lookup holds the lock throughout, so that
// both lists are of one state of the cache.
int CPrefsSetList::findLists(unsigned key) {
  CVelmoraSession* const session = peekVelmoraSession();
  const auto lookUp = [this, session, key] {
    CXString userPath;
    // An unknown user path doesn't stop the server list from being looked up, but the lookup as a
    // whole then returns 0, so its result isn't kept in the memo.
    const int knowsUser = getUserEntryPath(session, &userPath);
    return (!knowsUser || findList(session, userPath, key, &m_userList)) &&
           findList(session, CXString("/SSET"), key, &m_serverList) && knowsUser;
  };
  // The memo and the lock belong to the session, so without one the lookup runs directly.
  if (!session) return lookUp();
  CSetListMemo* const memo = session->setListMemo();
  if (memo->find(key, &m_userList, &m_serverList)) return 1;
  return session->readOneState([&] {
    // The edition is read inside the locked section and before the lookup, so the lists are filed
    // under the edition they were taken from.
    const u64 edition = memo->edition();
    // A failed lookup isn't remembered; the next object made for this key tries again.
    if (!lookUp()) return 0;
    memo->keep(key, edition, m_userList, m_serverList);
    return 1;
  });
}

// Lets go of both lists before the base resets its own part.
void CPrefsSetList::reset_locked() {
  m_userList = nullptr;
  m_serverList = nullptr;
  CBasePrefs::reset_locked();
}

// All searches by set name run through here and so follow the same case rule. Callers that only
// want to know whether the name exists pass null for both results.
int CPrefsSetList::findIn(IPack* list, const CXString& name, IPack** out, unsigned* index) {
  return getSetPackLocal(list, kName, name, m_exactNames, out, index);
}

// The user's list is searched first, so a user set hides a server set of the same name. An empty
// name fails at once, without reporting kSetMissing; getPackForSet is the method that gives empty
// names a meaning.
int CPrefsSetList::getSetPack(const CXString& name, IPack** out, int* isServer) {
  if (name.isEmpty()) return 0;
  int server = 0;
  if (!findIn(m_userList, name, out, nullptr)) {
    if (!findIn(m_serverList, name, out, nullptr)) {
      CXString param(name);
      return uerNoErrorParam(kSetMissing, &param);
    }
    server = 1;
  }
  if (isServer) *isServer = server;
  return 1;
}

// One numbering runs over both lists, the user's sets first. With 3 user sets, index 2 is the last
// of them and index 4 is entry 1 of the server's list.
int CPrefsSetList::getIndSetPack(unsigned index, IPack** out, int* isServer) {
  int server = 0;
  if (!getIndSetPackLocal(m_userList, index, out)) {
    unsigned users = 0;
    // The test index < users matters when a user entry exists but couldn't be fetched: index -
    // users would otherwise wrap round to a huge unsigned number.
    if (!countList(m_userList, &users) || index < users || !getIndSetPackLocal(m_serverList, index - users, out)) {
      return uerNoError(kSetMissing);
    }
    server = 1;
  }
  if (isServer) *isServer = server;
  return 1;
}

int CPrefsSetList::isUserSet(const CXString& name) { return findIn(m_userList, name, nullptr, nullptr); }

int CPrefsSetList::isServerSet(const CXString& name) { return findIn(m_serverList, name, nullptr, nullptr); }

// The flags choose which lists count. A name present in both lists is counted twice, in step with
// the numbering of getIndSetName.
int CPrefsSetList::countSets(unsigned* count, int user, int server) {
  unsigned users = 0;
  unsigned servers = 0;
  if ((user && !countList(m_userList, &users)) || (server && !countList(m_serverList, &servers))) return 0;
  *count = users + servers;
  return 1;
}

// The index counts only the lists chosen by the flags. With 3 user and 2 server sets, index 4 is
// server entry 1 when both flags are set, and index 1 is that same entry when user is 0. With
// server 0, index 3 fails.
int CPrefsSetList::getIndSetName(unsigned index, CXString* name, int user, int server) {
  unsigned total = 0;
  unsigned users = 0;
  // This bounds the index by both lists together whatever the flags are; the lookup in the chosen
  // list still has to find the entry.
  if (!countSets(&total, 1, 1) || index >= total || !countList(m_userList, &users)) return 0;
  CInterfacePtr<IPack> entry;
  if (user && index < users) {
    if (!getIndSetPackLocal(m_userList, index, &entry)) return 0;
  } else if (!server || !getIndSetPackLocal(m_serverList, index - (user ? users : 0), &entry)) {
    return 0;
  }
  return getStringItem(entry, kName, name);
}

int CPrefsSetList::getSetNames(CStdSet<CXString>* names, int user, int server) {
  // The result is cleared first, so names from an earlier call don't remain; after a failure it
  // may hold part of the names.
  names->clear();
  return (!user || addNames(m_userList, names)) && (!server || addNames(m_serverList, names));
}

// Only the server's list is searched for a default. Any value but 0 marks one, while
// getDefaultSetName asks for exactly 1.
int CPrefsSetList::getDefaultSetPack(IPack** out) {
  const auto isNonZero = [](int value) { return value != 0; };
  return findDefault(m_serverList, isNonZero, out);
}

// Entries without 'IDEF' are passed over here as in getDefaultSetPack, so
// that both name one set whenever its 'IDEF' is 1.
int CPrefsSetList::getDefaultSetName(CXString* name) {
  *name = CXString();
  // No server list is a success with an empty name, whereas a list in which no entry is marked
  // fails below.
  if (!m_serverList) return 1;
  CInterfacePtr<IPack> set;
  CXString found;
  const auto isOne = [](int value) { return value == 1; };
  if (!findDefault(m_serverList, isOne, &set) || !getStringItem(set, kName, &found)) return 0;
  *name = found;
  return 1;
}

// Makes a free-standing set whose only item is an empty name; it isn't added to either list or
// sent to the store.
int CPrefsSetList::createDefaultSetPack(IPack** out) {
  CInterfacePtr<IPack> made;
  if (!createRecPack(&made) || comFailed(made->putString(kName, CXString()))) return 0;
  *out = made.detach();
  return 1;
}

// Extends the plain default set by a grey background and an empty field list. *out is written only
// when all items are in place.
int CPrefsSetList::createDefaultViewSetPack(IPack** out) {
  CInterfacePtr<IPack> made;
  CInterfacePtr<IPack> fields;
  if (!createDefaultSetPack(&made) || comFailed(made->putLong(kBackgroundColour, kGrey)) || !createListPack(&fields) ||
      comFailed(made->putPack(kFields, fields))) {
    return 0;
  }
  *out = made.detach();
  return 1;
}

int CPrefsSetList::storeOf(IOptionsMgr** store) { return getOptionsMgr(peekVelmoraSession(), store); }

// The name is written into the set even when there is no list to append to; a null list is
// otherwise passed over as a success.
int CPrefsSetList::appendNamed(IPack* list, IPack* set, const CXString& name) {
  return !comFailed(set->putString(kName, name)) && (!list || !comFailed(list->appendPack(set)));
}

int CPrefsSetList::copySet(const CXString& from, const CXString& to, int toServer) {
  CInterfacePtr<IOptionsMgr> store;
  // The store is changed first, and the cache follows only if that worked, so a refused copy
  // leaves the cached lists as they were.
  if (!storeOf(&store) || comFailed(store->copyUserSet(int(m_key), from, to, toServer))) return 0;
  CInterfacePtr<IPack> source;
  CInterfacePtr<IPack> copy;
  int hasDefault = 0;
  // The cached copy gets 'IDEF' 0 if it has the key at all, as copying the default set would
  // otherwise leave two entries marked as default.
  return getSetPack(from, &source, nullptr) && !comFailed(source->createCopy(&copy)) &&
         !comFailed(copy->hasKey(kDefault, &hasDefault)) && (!hasDefault || !comFailed(copy->putLong(kDefault, 0))) &&
         appendNamed(toServer ? m_serverList : m_userList, copy, to);
}

int CPrefsSetList::renameSet(const CXString& oldName, const CXString& newName) {
  // The comparison is exact even where lookups ignore case, so a change from "draft" to "Draft"
  // still reaches the store.
  if (oldName.equals(newName, kStringCompareExact)) return 1;
  CInterfacePtr<IOptionsMgr> store;
  if (!storeOf(&store) || comFailed(store->renameUserSet(int(m_key), oldName, newName))) return 0;
  CuerSilentScope silent;
  CInterfacePtr<IPack> set;
  // The store has already been renamed at this point, so a set that isn't in the cache doesn't
  // turn the call into a failure.
  if (getSetPack(oldName, &set, nullptr)) set->putString(kName, newName);
  return 1;
}

// The store deletes the user's own set when there is one, so the cache does
// the same: dropping the server set would show the deleted set and hide the
// one still stored.
int CPrefsSetList::deleteSet(const CXString& name) {
  CuerSilentScope silent;
  CInterfacePtr<IOptionsMgr> store;
  if (!storeOf(&store) || comFailed(store->deleteUserSet(int(m_key), name))) return 0;
  unsigned index = 0;
  // The index found here is used directly on the same list. If neither list has the name, the call
  // still succeeds, since the store has done the deletion.
  if (findIn(m_userList, name, nullptr, &index)) {
    m_userList->deleteIndItem(index);
  } else if (findIn(m_serverList, name, nullptr, &index)) {
    m_serverList->deleteIndItem(index);
  }
  return 1;
}

int CPrefsSetList::newSetFromPack(const CXString& name, int toServer, IPack* pack) {
  CInterfacePtr<IOptionsMgr> store;
  if (!pack || !storeOf(&store) || comFailed(store->newUserSetFromPack(int(m_key), name, toServer, pack))) return 0;
  // Only when the product is a server is the new set also added to the cached list here; otherwise
  // the work ends with the store.
  if (!updProductIsServer()) return 1;
  // The caller's own pack is changed and appended: it gets 'IDEF' 0 and the new name, so a new set
  // never enters the cache as the default.
  return !comFailed(pack->putLong(kDefault, 0)) && appendNamed(toServer ? m_serverList : m_userList, pack, name);
}

int CPrefsSetList::replaceSetWithPack(const CXString& name, IPack* pack) {
  const int server = isServerSet(name);
  CXString path;
  // The option path depends on which list holds the set, so this must be known first; a name in
  // neither list fails, and nothing is created.
  if ((!server && !isUserSet(name)) || !getSetOptionPath(peekVelmoraSession(), m_key, name, server, &path)) return 0;
  CInterfacePtr<IOptionsMgr> store;
  // The name in the pack is overwritten before saving, so the saved set can't carry a name other
  // than the one its path was made for.
  return pack && !comFailed(pack->putString(kName, name)) && storeOf(&store) &&
         !comFailed(store->saveOptionsPack(path, pack));
}

int CPrefsSetList::getSetDescription(IPack* set, unsigned language, CXString* text) {
  int found = 0;
  if (!languageText(set, kDescriptions, language, text, &found)) return 0;
  // No text in this language gives an empty description, while getSetUIName falls back to the
  // set's own name.
  if (!found) *text = CXString();
  return 1;
}

int CPrefsSetList::getSetUIName(IPack* set, unsigned language, CXString* text) {
  int found = 0;
  return languageText(set, kDisplayNames, language, text, &found) && (found || getStringItem(set, kName, text));
}

int CPrefsSetList::getSetDescription(const CXString& name, unsigned language, CXString* text) {
  CInterfacePtr<IPack> set;
  return getSetPack(name, &set, nullptr) && getSetDescription(set, language, text);
}

int CPrefsSetList::getSetUIName(const CXString& name, unsigned language, CXString* text) {
  CInterfacePtr<IPack> set;
  return getSetPack(name, &set, nullptr) && getSetUIName(set, language, text);
}

int CPrefsSetList::getSetDescription(unsigned index, unsigned language, CXString* text) {
  CInterfacePtr<IPack> set;
  return getIndSetPack(index, &set, nullptr) && getSetDescription(set, language, text);
}

int CPrefsSetList::getSetUIName(unsigned index, unsigned language, CXString* text) {
  CInterfacePtr<IPack> set;
  return getIndSetPack(index, &set, nullptr) && getSetUIName(set, language, text);
}

// An empty name is resolved by emptyName: it fails, takes the server's default set, or gets a new
// unnamed one. A name that isn't empty is looked up as usual, and emptyName has no effect.
int CPrefsSetList::getPackForSet(const CXString& name, tEmptyName emptyName, IPack** pack, int* isServer) {
  if (isServer) *isServer = 0;
  if (!name.isEmpty()) return getSetPack(name, pack, isServer);
  switch (emptyName) {
    case kEmptyNameFails:
      return 0;
    case kEmptyNameDefaultSet:
      // Without a default set on the server, control falls through and a new empty set is made
      // instead.
      if (getDefaultSetPack(pack)) return 1;
      [[fallthrough]];
    case kEmptyNameNewDefault:
      return createDefaultSetPack(pack);
  }
  return 0;
}

// Finds the view of one table within a set. An empty table name or ownTable means the set itself;
// any other table is searched in the set's 'SubT' list.
int CPrefsSetList::getViewPackForSet(const CXString& name, const CXString& tableName, const char* ownTable,
                                     IPack** pack) {
  CInterfacePtr<IPack> set;
  if (name.isEmpty() ? !createDefaultViewSetPack(&set) : !getSetPack(name, &set, nullptr)) return 0;
  if (tableName.isEmpty() || tableName.equals(CXString(ownTable), kStringCompareExact)) {
    *pack = set.detach();
    return 1;
  }
  CuerSilentScope silent;
  CInterfacePtr<IPack> tables;
  if (!comFailed(set->getPack(kSubTables, &tables)) &&
      getSetPackLocal(tables, kTableName, tableName, 1, pack, nullptr)) {
    return 1;
  }
  // A set without a view for this table isn't an error: the caller gets the default view, an
  // unnamed set with no fields.
  return createDefaultViewSetPack(pack);
}
