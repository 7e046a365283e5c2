// CWebSessions: the web service's sessions by their tokens. A token is 256
// bits of the system's random source in hexadecimal, which the client holds
// in a cookie (or gives as a bearer token); the service never logs one.
//
// Bounds: a session that no request used for `idleSeconds` ends; a user
// holds at most `perUser` sessions and all users `inAll`: a new session
// past a bound ends the least recently used one of its user, else of all.
// Each session is one login of the server (WebSession.h), with that
// login's bounds.
//
// Times are seconds of the clock given (a monotonic one by default). One
// lock guards the map; a session that ends is let go after it, since its
// end logs out over the network.

#ifndef VELMORA_WEB_WEB_SESSIONS_H
#define VELMORA_WEB_WEB_SESSIONS_H

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "sessions/WebSession.h"

class CWebSessions {
 public:
  struct tLimits {
    double idleSeconds;
    unsigned perUser;
    unsigned inAll;
  };
  typedef std::function<double()> tClock;

  explicit CWebSessions(const tLimits& limits, tClock clock = tClock());
  ~CWebSessions();
  CWebSessions(const CWebSessions&) = delete;
  CWebSessions& operator=(const CWebSessions&) = delete;

  // Keeps `session` under a new token, in *token: 1, or 0 with the error
  // of the random source.
  int add(std::shared_ptr<CWebSession> session, std::string* token);
  // The session of `token`, whose idle time begins anew; null when there
  // is none (any more).
  std::shared_ptr<CWebSession> find(const std::string& token);
  // Ends the session of `token`.
  void remove(const std::string& token);
  size_t count();

  const tLimits& limits() const { return m_limits; }

 private:
  struct tEntry {
    std::shared_ptr<CWebSession> session;
    double lastUse = 0;
  };
  typedef std::unordered_map<std::string, tEntry> tEntries;

  // Moves the sessions idle too long into *ended.
  void sweep_locked(double now, std::vector<std::shared_ptr<CWebSession>>* ended);
  // Moves the least recently used session for which `whose` holds into
  // *ended.
  void endOldest_locked(const std::function<bool(const tEntry&)>& whose,
                        std::vector<std::shared_ptr<CWebSession>>* ended);

  const tLimits m_limits;
  const tClock m_clock;
  std::mutex m_lock;
  tEntries m_entries;
};

#endif  // VELMORA_WEB_WEB_SESSIONS_H
