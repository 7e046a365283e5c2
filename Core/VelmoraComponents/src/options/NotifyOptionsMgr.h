// CNotifyOptionsMgr: the preference-change listeners of one options store,
// each registered for an option path. A change of a path is told to every
// listener whose path is related to it by prefix, either way round, without
// a separator check: a listener of "/SSET" hears "/SS" and "/SSETX" too.
//
// The registry is locked for the whole of each call, the listeners' calls
// included: a listener must not change the registrations of the registry
// that tells it, nor wait for a thread that uses it.

#ifndef NOTIFY_OPTIONS_MGR_H
#define NOTIFY_OPTIONS_MGR_H

#include <memory>
#include <vector>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CStdIndexedMap.h"
#include "CXString.h"
#include "INotifyOptionsMgr.h"

class CNotifyOptionsMgr {
 public:
  CNotifyOptionsMgr() = default;
  virtual ~CNotifyOptionsMgr() = default;
  CNotifyOptionsMgr(const CNotifyOptionsMgr&) = delete;
  CNotifyOptionsMgr& operator=(const CNotifyOptionsMgr&) = delete;

  // Each returns 1, or 0 with the error recorded. A listener is held once
  // per path (a second registration changes nothing); the registry keeps a
  // reference to it while it is registered.
  int addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener);
  // Succeeds without change for a path not registered; fails for a
  // registered path that does not hold the listener.
  int removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener);
  int removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener);
  // Tells the listeners of every related path, paths in the order of their
  // first registration, listeners in theirs; their results are ignored.
  // `origin` is accepted for the callers that know one and not used.
  int firePreferencesChanged(const CXString& changedPath, const CXString* origin);

  int hasListeners();
  // Whether some registered path begins with `path`.
  int hasListenersForPath(const CXString& path);

 private:
  typedef std::vector<CInterfacePtr<INotifyPrefsChanged>> tListeners;
  // Shared only so that the map can copy its values; the registry is the
  // one owner.
  typedef std::shared_ptr<tListeners> tListenersPtr;

  static bool related(const CXString& registered, const CXString& changed);

  CCthRecursiveLock m_lock;
  CStdIndexedMap<CXString, tListenersPtr> m_listenersByPath;
};

#endif  // NOTIFY_OPTIONS_MGR_H
