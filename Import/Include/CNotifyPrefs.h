// CNotifyPrefs: a preference-change listener of a session's options store.
// It owns a small component, CNotifyPrefsAdapter, that answers
// INotifyPrefsChanged: registered with a session (registerTo) and
// subscribed to option paths, the adapter turns every change the store
// reports under those paths into a callback, by default the listener's
// own virtual preferencesChanged. The session itself listens this way.
//
// The adapter holds its session by a child reference, so that a session
// listening to itself is not kept alive by its listener. Operations return
// 1 on success and 0 on failure; only a failed allocation records an error
// (1000).

#ifndef C_NOTIFY_PREFS_H
#define C_NOTIFY_PREFS_H

#include <atomic>

#include "COrvanTarget.h"
#include "INotifyOptionsMgr.h"

class CVelmoraSession;
class CXString;
class IRef;

// Called for every change with the registration's context, the changed
// path and the subscribed path that matched it.
typedef void (*tNotifyPrefsCallback)(void* context, const CXString& changedPath, const CXString& listenerPath);

class CNotifyPrefsAdapter : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new adapter with one reference, or null.
  static CNotifyPrefsAdapter* newObject();

  // Forgets the session; keeps the context and callback. The IRef form
  // holds a reference to the context for the adapter's lifetime.
  int initialize(void* context, tNotifyPrefsCallback callback);
  int initialize(IRef* context, tNotifyPrefsCallback callback);
  // Holds `session` (none leaves the adapter unregistered).
  int registerTo(CVelmoraSession* session);
  int isRegistered();
  // The session, with one ordinary reference added.
  int getRegistrationSource(CVelmoraSession** session);
  // Subscribe and unsubscribe through the session; 0 only when not
  // registered (whether the session accepted the path is not told).
  int addPreferencesChangeListenerPath(const CXString& path);
  int removePreferencesChangeListenerPath(const CXString& path);
  // Leaves every path of the session and lets it go; 0 when not
  // registered.
  int unregister();
  // Calls the callback, when there is one; 1.
  int preferencesChanged(const CXString& changedPath, const CXString& listenerPath);
  // Drops the callback and the context, so that a change the store still
  // reports once the listener is gone reaches nothing.
  void detach();
  // The listener interface registered with the store (no reference added).
  INotifyPrefsChanged* listener();

  ORVAN_BEGIN_INTERFACE_PART(INotifyPrefsChanged, INotifyPrefsChanged)
  // Always answers success.
  tResultCode preferencesChanged(const CXString& changedPath, const CXString& listenerPath) override;
  ORVAN_END_INTERFACE_PART(INotifyPrefsChanged)

 private:
  CNotifyPrefsAdapter();
  ~CNotifyPrefsAdapter() override;

  void releaseContext();

  // Taken by exchange in unregister, so that of two threads withdrawing at
  // once only one gives the session back.
  std::atomic<CVelmoraSession*> m_session{nullptr};
  void* m_context = nullptr;
  int m_ownsContext = 0;
  tNotifyPrefsCallback m_callback = nullptr;
};

class CNotifyPrefs {
 public:
  CNotifyPrefs() = default;
  // Unregisters the adapter, detaches it and releases it.
  virtual ~CNotifyPrefs();
  CNotifyPrefs(const CNotifyPrefs&) = delete;
  CNotifyPrefs& operator=(const CNotifyPrefs&) = delete;

  // Options under `listenerPath` changed at `changedPath`. The base does
  // nothing and answers 1.
  virtual int preferencesChanged(const CXString& changedPath, const CXString& listenerPath);

  // Registers with the session's options store, notifications reaching
  // preferencesChanged. A null session makes the adapter but leaves the
  // listener unregistered. A listener registers once: a second registration
  // while registered fails.
  int registerTo(CVelmoraSession* session);
  int registerTo(CVelmoraSession* session, void* context, tNotifyPrefsCallback callback);
  // The listener holds a reference to `context` as long as it lives.
  int registerTo(CVelmoraSession* session, IRef* context, tNotifyPrefsCallback callback);
  int isRegistered();
  int getRegistrationSource(CVelmoraSession** session);
  // 0 when not registered.
  int addPreferencesChangeListenerPath(const CXString& path);
  int removePreferencesChangeListenerPath(const CXString& path);
  // 0 when not registered.
  int unregister();

  // Calls preferencesChanged of the CNotifyPrefs that `context` is.
  static void preferencesChangedCallback(void* context, const CXString& changedPath, const CXString& listenerPath);

 private:
  // A new adapter in place of one that is not registered.
  template <class Context>
  int registerWith(CVelmoraSession* session, Context context, tNotifyPrefsCallback callback);

  CNotifyPrefsAdapter* m_adapter = nullptr;
};

#endif  // C_NOTIFY_PREFS_H
