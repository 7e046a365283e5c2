// CBasePrefs: the base of every preference object (setting lists, named
// sets, set lists, application and module preferences, ...). It is bound
// to a session, whose cached options tree it reads through option paths
// (CUtils.h), or to none, when it reads the process-wide options store
// (CVelmora::g_pIOptionsMgr). Packs it hands out from the cache are live
// nodes: changes made through them change the cache at once.
//
// The tree's root holds 'SSET', the server part (shared sets by set-list
// key), and 'USRS', one entry per user selected by 'UUID' and named by
// 'UNam'.
//
// Operations return 1 on success and 0 on failure; packs handed out carry
// one reference. Only reset takes the lock; an object is used by one thread
// at a time.

#ifndef C_BASE_PREFS_H
#define C_BASE_PREFS_H

#include <memory>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "IPack.h"

class CVelmoraSession;
class IOptionsMgr;
class IUserContext;

class CBasePrefs : public virtual CObjectHeap {
 public:
  // An unbound object: no session, no module identifier, no pack.
  explicit CBasePrefs(const char* typeName);
  ~CBasePrefs() override;

  // Binds to `session` (none: the process-wide store), holding it by a
  // child reference when `childReference` is non-zero, else an ordinary
  // one, and takes the module identifier and type of the session's default
  // application environment. The session is held even when that fails
  // (then 0).
  int initialize(CVelmoraSession* session, int childReference);
  // Back to the unbound state.
  void reset() override;

  // Stores the object's changes; nothing in the base.
  virtual int save();
  // Holds `pack` (not null) in place of the previous one.
  virtual int setIPack(IPack* pack);
  // The session with one ordinary reference added.
  virtual int getVelmoraSession(CVelmoraSession** session);
  // REQUIRES: the lock is held.
  virtual void reset_locked();
  // Stores a user entry (with a non-empty 'UNam') into the cached tree: an
  // entry of the same name, ignoring case, gives way and the new one ends
  // up last in 'USRS'. The options store is not told.
  virtual int setUserPack(IPack* pack);
  // The entry of the session's user and the server part, on the object's
  // own session.
  virtual int getUserPack(int create, IPack** pack);
  virtual int getServerPack(int create, IPack** pack);

  CVelmoraSession* peekVelmoraSession() const { return m_session; }

  // The pack at an option path: the session's cache, or without a session
  // the process-wide store after it loaded the current user's options.
  static int getOptionsPack(CVelmoraSession* session, const CXString& path, IPack** pack);
  // The server part "/SSET"; when it is missing and `create` is non-zero a
  // new empty record pack that is not in the tree.
  static int getServerPack(CVelmoraSession* session, int create, IPack** pack);
  // The session's server user context (none recorded as no error), or
  // without a session the current thread's user's.
  static int getUserContext(CVelmoraSession* session, IUserContext** context);
  // The user entry of the session's user (or of the thread's, or the
  // process's).
  static int getUserPack(CVelmoraSession* session, int create, IPack** pack);
  // The user entry of `userUID`; when it is missing and `create` is
  // non-zero a new record pack holding only 'UUID' that is not in the tree.
  static int getUserPackLocal(CVelmoraSession* session, int create, const CXString& userUID, IPack** pack);
  // The option path of the session's user's entry (without a session: of
  // the thread's user).
  static int getUserEntryPath(CVelmoraSession* session, CXString* path);
  // The option path of the set `name` of the set list `listKey`:
  // "/SSET/<key>/[SNam]:[<escaped name>]" for a server set, else the same
  // below the user's entry.
  static int getSetOptionPath(CVelmoraSession* session, unsigned listKey, const CXString& name, int serverSet,
                              CXString* path);
  // The session's options manager, or the process-wide one.
  static int getOptionsMgr(CVelmoraSession* session, IOptionsMgr** manager);
  // New empty change-tracking packs.
  static int createListPack(IPack** pack);
  static int createRecPack(IPack** pack);
  // The first entry of `list` whose string item `key` equals `name`
  // (exactly, or ignoring case); `pack` and `index` may be null. An empty
  // name never matches. Records no error.
  static int getSetPackLocal(IPack* list, unsigned key, const CXString& name, int exact, IPack** pack, unsigned* index);
  // The entry at `index` of `list`.
  static int getIndSetPackLocal(IPack* list, unsigned index, IPack** pack);
  // The item `key` of `pack` as a string, a 32-bit integer, a boolean, a
  // float64, a GUID or a nested pack (one reference); 0 (recording nothing, the output
  // untouched) when the pack is null or lacks it, or the item cannot be read
  // as that type.
  static int getStringItem(IPack* pack, unsigned key, CXString* text);
  static int getLongItem(IPack* pack, unsigned key, int* value);
  static int getBoolItem(IPack* pack, unsigned key, int* value);
  static int getDoubleItem(IPack* pack, unsigned key, double* value);
  static int getGUIDItem(IPack* pack, unsigned key, _GUID* value);
  static int getPackItem(IPack* pack, unsigned key, IPack** nested);

  // What the factories of preference objects share: initialises `made`
  // with `args` and hands it out with its reference, or releases it when
  // that fails. A null `made` (allocation failed) records error 1000.
  template <class tObject, class... tArgs>
  static int handOutInitialized(tObject* made, tObject** out, tArgs... args) {
    if (!made) return outOfMemory();
    if (!made->initialize(args...)) {
      made->Release();
      return 0;
    }
    *out = made;
    return 1;
  }

 protected:
  // The module identifier, or null before initialize and after reset.
  CXString* moduleID() const { return m_moduleID.get(); }
  // Replaces the module identifier; 0 (error 1000) when none can be made.
  int setModuleID(const CXString& id);
  unsigned moduleType() const { return m_moduleType; }
  // Whether the session is held by a child reference: objects this one
  // makes hold it alike.
  int childReference() const { return m_childReference; }
  IPack* pack() const { return m_pack; }
  void clearPack() { m_pack = nullptr; }

 private:
  int takeModuleOfDefaultAppEnv(CVelmoraSession* session);
  // Records error 1000; 0.
  static int outOfMemory();

  int m_childReference = 0;
  CVelmoraSession* m_session = nullptr;
  std::unique_ptr<CXString> m_moduleID;
  unsigned m_moduleType = 0;
  CInterfacePtr<IPack> m_pack;
  CCthSimpleLock m_lock;
};

#endif  // C_BASE_PREFS_H
