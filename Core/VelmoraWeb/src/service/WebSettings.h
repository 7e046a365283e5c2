// The settings of the web service, read once when it starts: the
// preferences of the server's configuration (conf/server.xml) named
// "WebSessionIdleTimeout" (seconds a session lives unused, 28800: eight
// hours), "WebSessionsPerUser" (16), "WebSessions" (512 in all),
// "WebServiceThreads" (8, of which half at most stream assets) and
// "WebLoginsPerAddress" (logins of one client address that the login
// throttle may hold at once, 8; one more is answered 429).

#ifndef VELMORA_WEB_WEB_SETTINGS_H
#define VELMORA_WEB_WEB_SETTINGS_H

#include "OrvanTypes.h"

inline constexpr char kprefWebSessionIdleTimeoutKey[] = "{270AFCEF-0074-4317-99EC-D95445D18037}";
inline constexpr char kprefWebSessionsPerUserKey[] = "{F3427F46-C0D5-4EB5-9100-6ACECB83602E}";
inline constexpr char kprefWebSessionsKey[] = "{F1D5FD23-F311-44C0-A06A-A78E59AD04E1}";
inline constexpr char kprefWebServiceThreadsKey[] = "{DDBA6E2A-A5D6-4E26-A5DF-6077313FC793}";
inline constexpr char kprefWebLoginsPerAddressKey[] = "{22DE8DF1-4E9C-446E-8BE9-7A048350C58A}";

struct tWebSettings {
  u32 sessionIdleSeconds = 28800;
  u32 sessionsPerUser = 16;
  u32 sessions = 512;
  u32 threads = 8;
  u32 loginsPerAddress = 8;

  // The settings as the preferences give them now, each at least 1 (and
  // at least 2 threads).
  static tWebSettings read();
};

#endif  // VELMORA_WEB_WEB_SETTINGS_H
