// CCommonPreferences: the common settings over one preference accessor.

#include "CCommonPreferences.h"

#include "CPrefs.h"
#include "ConfigFile.h"

namespace {

CPrefs& prefs() {
  static CPrefs accessor;
  return accessor;
}

}  // namespace

int CCommonPreferences::load() { return loadConfigFile(); }

int CCommonPreferences::save() { return saveConfigFile(); }

u16 CCommonPreferences::getServerPort() { return u16(prefs().getPrefInteger(kprefPortNumberKey, 9287)); }

u16 CCommonPreferences::getClientPort() { return getServerPort(); }

u32 CCommonPreferences::getSendToClientTimeout() { return prefs().getPrefInteger(kprefClientAnswerTimeoutKey, 60); }

u32 CCommonPreferences::getClientIdleTimeout() { return prefs().getPrefInteger(kprefClientIdleTimeoutKey, 86400); }

u32 CCommonPreferences::getDelayAfterDisconnectTimeout() {
  return prefs().getPrefInteger(kprefDisconnectClientTimeoutKey, 5);
}

u32 CCommonPreferences::getConnectingClientTimeout() { return prefs().getPrefInteger(kprefConnectTimeoutKey, 60); }

u32 CCommonPreferences::getShutdownTimeout() { return prefs().getPrefInteger(kprefWaitOnShutdownKey, 60); }

u32 CCommonPreferences::getMaxCacheSize() {
  if (!prefs().getPrefInteger(kprefCacheSizeSetKey, 0)) return 0;
  const u32 size = prefs().getPrefInteger(kprefCacheSizeKey, 32);
  return int32(size) < 0 ? 0 : size;
}

CXString CCommonPreferences::getAdministrator() {
  return prefs().getPrefString(kprefAdministratorKey, CXString("velmora"));
}

CXString CCommonPreferences::getGuestLoginName() { return prefs().getPrefString(kprefGuestKey, CXString()); }
