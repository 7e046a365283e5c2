// CLoginThrottle: the failed logins of a server, counted for each login
// name and for each client address. After five failures in a row of a name
// (or from an address), every further attempt of that name (or from that
// address) waits before its password is checked: one second after the
// fifth failure, twice as long after each further one, at most thirty
// seconds. The waits of one name (or address) follow each other, so that
// attempts made at once over many connections wait as long in all as the
// same attempts made one after another. A login that succeeds resets the
// counts of its name and its address.
//
// Times are the transport clock's (TransportClock.h), in seconds. A count
// that has not grown for an hour is forgotten, and at most kMostKept of
// each kind are kept (the stalest go first), so that guesses under ever
// new names take no more memory than that. One lock guards the counts;
// nothing waits under it.

#ifndef LOGIN_THROTTLE_H
#define LOGIN_THROTTLE_H

#include <map>
#include <mutex>
#include <string>

class CLoginThrottle {
 public:
  static constexpr int kFreeFailures = 5;
  static constexpr double kFirstWait = 1;
  static constexpr double kLongestWait = 30;
  static constexpr double kForgetAfter = 3600;
  static constexpr size_t kMostKept = 65536;

  // The time from which an attempt of `login` from `address`, made at
  // `now`, may be checked: `now` itself unless the name or the address has
  // failed too often. The attempt takes its turn: a further attempt waits
  // until this one's time has passed as well.
  double admit(const std::string& login, const std::string& address, double now);
  // The attempt failed, or succeeded.
  void failed(const std::string& login, const std::string& address, double now);
  void succeeded(const std::string& login, const std::string& address);

  // The wait of an attempt after `failures` failures in a row.
  static double waitAfter(int failures);

 private:
  struct tCount {
    int failures = 0;
    double lastFailure = 0;
    double nextTurn = 0;  // when the attempt admitted last may be checked
  };
  typedef std::map<std::string, tCount> tCounts;

  // Whether `count` has not grown for kForgetAfter and holds no turn.
  static bool isStale(const tCount& count, double now);
  // The time of an attempt on `count` made at `now`, its turn taken.
  static double takeTurn(tCount* count, double now);
  // Forgets the counts that have not grown since `now` - kForgetAfter,
  // and the stalest beyond kMostKept.
  static void prune(tCounts* counts, double now);

  std::mutex m_lock;
  tCounts m_logins;
  tCounts m_addresses;
};

#endif  // LOGIN_THROTTLE_H
