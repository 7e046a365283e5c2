// The settings that the network transport, the catalog server, the catalog
// engine and the authentication read, over one process-wide preference
// accessor (CPrefs.h), with the entry points that load and save the
// configuration file (ConfigFile.h). All of them live in the product key.
// Each getter gives its default while the value is absent, for example
// before the product information is set.

#ifndef C_COMMON_PREFERENCES_H
#define C_COMMON_PREFERENCES_H

#include "CXString.h"
#include "OrvanTypes.h"

class CCommonPreferences {
 public:
  CCommonPreferences() = delete;

  // Loads the configuration file into the preferences (once per process);
  // whether the file was read.
  static int load();
  // Writes the preferences back into the configuration file; whether it was
  // written.
  static int save();

  // The low 16 bits of PortNumber (default 9287); the client reads the same
  // preference.
  static u16 getServerPort();
  static u16 getClientPort();
  static u16 getDefaultPort() { return 9287; }
  // Seconds: ClientAnswerTimeout (60), ClientIdleTimeout (86400),
  // DisconnectClientTimeout (5), ConnectTimeout (60), WaitOnShutdown (60).
  static u32 getSendToClientTimeout();
  static u32 getClientIdleTimeout();
  static u32 getDelayAfterDisconnectTimeout();
  static u32 getConnectingClientTimeout();
  static u32 getShutdownTimeout();
  // The catalog engine's cache size limit: CacheSize (default 32) when a
  // configuration file set it (the cache-size marker is 1), else 0 for
  // "unset"; 0 also for a size that is negative as a signed number.
  static u32 getMaxCacheSize();
  // The built-in login names: Administrator ("velmora") and Guest (empty).
  static CXString getAdministrator();
  static CXString getGuestLoginName();
};

#endif  // C_COMMON_PREFERENCES_H
