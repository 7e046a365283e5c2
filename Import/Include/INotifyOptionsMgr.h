// INotifyOptionsMgr: registration of preference-change listeners with an
// options store, by option path; INotifyPrefsChanged: the listener.

#ifndef I_NOTIFY_OPTIONS_MGR_H
#define I_NOTIFY_OPTIONS_MGR_H

#include "IUnknown.h"

class CXString;

// {3E8C5A21-7D4B-4F96-8C13-9B0E2F5A6D72}
inline constexpr _GUID IID_INotifyPrefsChanged = {
    0x3E8C5A21, 0x7D4B, 0x4F96, {0x8C, 0x13, 0x9B, 0x0E, 0x2F, 0x5A, 0x6D, 0x72}};
// {A45D1F83-2B6E-4C07-9E38-6F1B7C2D8E94}
inline constexpr _GUID IID_INotifyOptionsMgr = {
    0xA45D1F83, 0x2B6E, 0x4C07, {0x9E, 0x38, 0x6F, 0x1B, 0x7C, 0x2D, 0x8E, 0x94}};

class INotifyPrefsChanged : public IUnknown {
 public:
  // Options under `changedPath` changed.
  virtual tResultCode preferencesChanged(const CXString& changedPath, const CXString& secondPath) = 0;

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
