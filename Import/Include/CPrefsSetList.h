// CPrefsSetList: the named sets of one set-list key (such as 'Cols') for a
// session's user, joining the server's shared list ("/SSET/<key>") and the
// user's own list (<user entry>/<key>). A set is a record pack named by
// 'SNam'; 'IDEF' non-zero marks the default set of the server list, 'ExpD'
// its expiry (seconds since 1970), 'Desc' and 'DNam' its descriptions and
// display names, one string per language identifier.
//
// Both lists are looked up once, at initialize: with a session that caches
// its options tree they are live nodes of that cache, and the session keeps
// them for the next list of the key until its cache changes. Changes go to the
// options store at once and are then mirrored in the cached lists; nothing
// is left to save at release.
//
// Operations return 1 on success and 0 on failure; packs handed out carry
// one reference. Lookups by name compare exactly or ignoring case, as the
// list was initialised. Error 33087 means a named set (or, by index, a set)
// is missing.

#ifndef C_PREFS_SET_LIST_H
#define C_PREFS_SET_LIST_H

#include "CBasePrefs.h"
#include "CStdSet.h"

class CPrefsSetList : public CBasePrefs {
 public:
  // An unbound list; "CPrefsSetList" names one of no class of its own.
  explicit CPrefsSetList(const char* typeName);

  // Binds to `session` (CBasePrefs::initialize) and finds both lists of
  // `key`. A missing list is made empty in its parent when the parent (the
  // user entry, or "/SSET") exists; otherwise it stays null, counted as
  // empty. Set names compare ignoring case when `ignoreCase` is non-zero.
  // Fails also when the user's unique ID cannot be had.
  int initialize(CVelmoraSession* session, int childReference, unsigned key, int ignoreCase);
  // REQUIRES: the lock is held.
  void reset_locked() override;

  // The first server set whose 'IDEF' is non-zero; 0 (no error) when none.
  virtual int getDefaultSetPack(IPack** out);
  // A new set pack of this kind's default content, not stored.
  virtual int createDefaultSetPack(IPack** out);
  // The set of that name, the user's own before the server's; `isServer`
  // (may be null) tells which. An empty name fails without an error; a
  // missing set fails with error 33087 and the name. `out` may be null.
  virtual int getSetPack(const CXString& name, IPack** out, int* isServer);
  // Empties `names`, then adds the names of the user's sets (`user`) and of
  // the server's (`server`).
  virtual int getSetNames(CStdSet<CXString>* names, int user, int server);
  virtual int countSets(unsigned* count, int user, int server);
  // The name at `index` over the chosen lists, the user's first. The index
  // must be below the count of both lists together.
  virtual int getIndSetName(unsigned index, CXString* name, int user, int server);
  // Whether that list holds a set of the name; no error.
  virtual int isServerSet(const CXString& name);
  virtual int isUserSet(const CXString& name);
  // Empties `name`, then the name of the first server set whose 'IDEF' is
  // exactly 1. Without a server list: success with the empty name; no such
  // set: 0 with the empty name.
  virtual int getDefaultSetName(CXString* name);

  // Changes through the options store (error 54 of the session when it has
  // none). A store failure (504 name already used, 27 missing right) is
  // returned and leaves the cached lists as they were.
  //
  // Copies `from` as `to` into the server list (`toServer`) or the user's;
  // the copy has 'IDEF' 0 when it had one. Fails after the store's copy
  // when the cached lists do not hold `from`.
  virtual int copySet(const CXString& from, const CXString& to, int toServer);
  // Names equal exactly: nothing to do. The cache is adjusted silently; the
  // result is the store's.
  virtual int renameSet(const CXString& oldName, const CXString& newName);
  // Silent throughout. The store deletes the user's own set of the name if
  // there is one, else the server's, and the cache drops the same entry.
  virtual int deleteSet(const CXString& name);
  // Stores `pack` as a new set. A server process, whose store the session
  // does not hear from, also appends it to its cached list with its name
  // and 'IDEF' 0; a client's cache reloads the path the store reports.
  virtual int newSetFromPack(const CXString& name, int toServer, IPack* pack);
  // Stores `pack`, named `name`, in place of the server set of that name,
  // else of the user's; fails without an error when neither list holds it.
  // The cached lists are not changed.
  virtual int replaceSetWithPack(const CXString& name, IPack* pack);

  // The description of the named set in `language` (empty when it has
  // none), and its display name there (else its 'SNam').
  virtual int getSetDescription(const CXString& name, unsigned language, CXString* text);
  virtual int getSetUIName(const CXString& name, unsigned language, CXString* text);
  // The same for the set at `index` over the user's sets, then the server's
  // (as getIndSetPack).
  virtual int getSetDescription(unsigned index, unsigned language, CXString* text);
  virtual int getSetUIName(unsigned index, unsigned language, CXString* text);

  // The set at `index` over the user's sets followed by the server's; error
  // 33087 (no parameter) when there is none.
  int getIndSetPack(unsigned index, IPack** out, int* isServer);
  // What the named forms read, on a set pack.
  int getSetDescription(IPack* set, unsigned language, CXString* text);
  int getSetUIName(IPack* set, unsigned language, CXString* text);

 protected:
  // What getSet of a list class makes of an empty name.
  enum tEmptyName { kEmptyNameFails, kEmptyNameNewDefault, kEmptyNameDefaultSet };

  unsigned listKey() const { return m_key; }
  // The pack a list's getSet hands to its set object: the named set
  // (getSetPack), or for an empty name what `emptyName` says (the default
  // set falling back to a new default pack). `isServer` (may be null) tells
  // whether it is a server set.
  int getPackForSet(const CXString& name, tEmptyName emptyName, IPack** pack, int* isServer);
  // The pack of a view set list's getSet: the set's own (an empty name: a
  // new default view pack) when `tableName` is empty or `ownTable`, else
  // its 'SubT' entry whose 'TNam' is `tableName`, or a new default view
  // pack when it has none.
  int getViewPackForSet(const CXString& name, const CXString& tableName, const char* ownTable, IPack** pack);
  // The default content of a view set (record and category views).
  int createDefaultViewSetPack(IPack** out);

 private:
  int storeOf(IOptionsMgr** store);
  // Finds both lists of `key` for initialize.
  int findLists(unsigned key);
  int findIn(IPack* list, const CXString& name, IPack** out, unsigned* index);
  int appendNamed(IPack* list, IPack* set, const CXString& name);

  unsigned m_key = 0;
  int m_exactNames = 0;
  CInterfacePtr<IPack> m_userList;
  CInterfacePtr<IPack> m_serverList;
};

#endif  // C_PREFS_SET_LIST_H
