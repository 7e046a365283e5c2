// CNotifyPrefs: a preference-change listener of a session's options store,
// subscribed by option path; changes reach its preferencesChanged. It comes
// with the preferences; until then registering fails as not implemented
// (error 0x80000001), so that nothing is ever registered.

#ifndef C_NOTIFY_PREFS_H
#define C_NOTIFY_PREFS_H

class CVelmoraSession;
class CXString;

class CNotifyPrefs {
 public:
  virtual ~CNotifyPrefs() = default;

  // Registers with the session's options store: 1, or 0.
  int registerTo(CVelmoraSession* session);
  // Subscribes the registered listener to a path: 1, or 0 when not
  // registered.
  int addPreferencesChangeListenerPath(const CXString& path);
  // Unregisters from every path; 1 also when nothing is registered.
  int unregister();

  // Options under `changedPath` changed: 1 when the listener dealt with it,
  // else 0.
  virtual int preferencesChanged(const CXString& changedPath, const CXString& secondPath) = 0;
};

#endif  // C_NOTIFY_PREFS_H
