// What the logins hold on the server, counted against their bounds
// (LoginHold.h). The counts live in one table of the process, by kind and
// login; a login's row goes with its last hold, and each hold keeps its
// login's context alive, so a row never outlives the context it names.

#include "common/LoginHold.h"

#include <cassert>
#include <map>
#include <mutex>
#include <utility>

#include "CNumberFormat.h"
#include "CPrefs.h"
#include "CXString.h"
#include "common/VelmoraComponentsErrors.h"
#include "scSessionContext.h"
#include "uerErrors.h"

const tLoginBound kgdbLoginCollections = {"MaxCollectionsPerLogin", kgdbErrLoginHoldsTooManyCollections};

namespace {

typedef std::pair<const tLoginBound*, ISessionContext*> tHolder;

std::mutex& countsLock() {
  static std::mutex lock;
  return lock;
}

std::map<tHolder, unsigned>& counts() {
  static std::map<tHolder, unsigned> held;
  return held;
}

}  // namespace

int CLoginHold::take(const tLoginBound& bound) {
  assert(!m_bound);
  CInterfacePtr<ISessionContext> login;
  if (!scGetCurrentSessionContext(&login) || !login) return 1;
  const u32 most = CPrefs::getPredefinedInteger(bound.setting);
  {
    const std::lock_guard<std::mutex> guard(countsLock());
    unsigned& held = counts()[tHolder(&bound, login)];
    if (held < most) {
      ++held;
      m_bound = &bound;
      m_login = login;
      return 1;
    }
    if (held == 0) counts().erase(tHolder(&bound, login));
  }
  CXString named = CNumberFormat::groupedText(most);
  return uerNoErrorParam(bound.error, &named);
}

void CLoginHold::release() {
  if (!m_bound) return;
  {
    const std::lock_guard<std::mutex> guard(countsLock());
    const auto found = counts().find(tHolder(m_bound, m_login));
    if (found != counts().end() && --found->second == 0) counts().erase(found);
  }
  m_bound = nullptr;
  m_login = nullptr;
}

unsigned CLoginHold::heldBy(const tLoginBound& bound, ISessionContext* login) {
  const std::lock_guard<std::mutex> guard(countsLock());
  const auto found = counts().find(tHolder(&bound, login));
  return found == counts().end() ? 0 : found->second;
}
