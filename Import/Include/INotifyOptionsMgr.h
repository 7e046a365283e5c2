// INotifyOptionsMgr: registration of preference-change listeners with an
// options store, by option path; INotifyPrefsChanged: the listener.

#ifndef I_NOTIFY_OPTIONS_MGR_H
#define I_NOTIFY_OPTIONS_MGR_H

#include "IUnknown.h"

class CXString;

// {A12709D2-DA12-42D2-A9C8-7A1388D222B6}
inline constexpr _GUID IID_INotifyPrefsChanged = {
    0xA12709D2, 0xDA12, 0x42D2, {0xA9, 0xC8, 0x7A, 0x13, 0x88, 0xD2, 0x22, 0xB6}};
// {A45D1F83-2B6E-4C07-9E38-6F1B7C2D8E94}
inline constexpr _GUID IID_INotifyOptionsMgr = {
    0xA45D1F83, 0x2B6E, 0x4C07, {0x9E, 0x38, 0x6F, 0x1B, 0x7C, 0x2D, 0x8E, 0x94}};

class INotifyPrefsChanged : public IUnknown {
 public:
  // Options under `changedPath` changed; `listenerPath` is the registered
  // path that matched.
  virtual tResultCode preferencesChanged(const CXString& changedPath, const CXString& listenerPath) = 0;

 protected:
  ~INotifyPrefsChanged() = default;
};

// Every operation returns 0 on success and a failing result code otherwise.
class INotifyOptionsMgr : public IUnknown {
 public:
  virtual tResultCode addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) = 0;
  virtual tResultCode removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) = 0;
  // Removes every registration of the listener, whatever its path.
  virtual tResultCode removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener) = 0;

 protected:
  ~INotifyOptionsMgr() = default;
};

#endif  // I_NOTIFY_OPTIONS_MGR_H
