// The web service's settings (WebSettings.h).

#include "service/WebSettings.h"

#include <algorithm>

#include "CPrefs.h"
#include "uerErrors.h"

namespace {

// A preference that is not stored is no error: its default applies.
u32 preference(const char* key, u32 defaultValue, u32 least) {
  CuerSilentScope notStoredIsNoError;
  return std::max(CPrefs().getPrefInteger(key, defaultValue), least);
}

}  // namespace

tWebSettings tWebSettings::read() {
  tWebSettings settings;
  settings.sessionIdleSeconds = preference(kprefWebSessionIdleTimeoutKey, settings.sessionIdleSeconds, 1);
  settings.sessionsPerUser = preference(kprefWebSessionsPerUserKey, settings.sessionsPerUser, 1);
  settings.sessions = preference(kprefWebSessionsKey, settings.sessions, 1);
  settings.threads = preference(kprefWebServiceThreadsKey, settings.threads, 2);
  settings.loginsPerAddress = preference(kprefWebLoginsPerAddressKey, settings.loginsPerAddress, 1);
  return settings;
}
