// CLoginThrottle: the failed logins of a server, counted for each pair of
// login name and client address, and for each client address. After five
// failures in a row of a pair (or from an address), every further attempt
// of that pair (or from that address) waits before its password is
// checked: one second after the fifth failure, twice as long after each
// further one, and never longer than thirty seconds from the moment it is
// made. The waits of one pair (or address) follow each other up to that
// bound, so that attempts made at once over a few connections wait as long
// in all as the same attempts made one after another, and attempts made at
// once over many connections all wait the longest wait, not a queue of
// them. A login that succeeds resets the counts of its pair and its
// address.
//
// A name's failures elsewhere never hold up its user: a right password
// from an address that has not failed passes at once, however many other
// addresses guess at the name, so that guessers cannot lock an account
// out.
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
  // `now`, may be checked: `now` itself unless the pair or the address
  // has failed too often, and never later than `now` + kLongestWait. The
  // attempt takes its turn: a further attempt waits until this one's time
  // has passed as well, within its own bound.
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

  // The key of a pair: the address, a line feed (which no address holds,
  // so that no name can make another pair's key) and the name.
  static std::string pairKey(const std::string& login, const std::string& address);
  // Whether `count` has not grown for kForgetAfter and holds no turn.
  static bool isStale(const tCount& count, double now);
  // The time of an attempt on `count` made at `now`, its turn taken.
  static double takeTurn(tCount* count, double now);
  // Forgets the counts that have not grown since `now` - kForgetAfter,
  // and the stalest beyond kMostKept.
  static void prune(tCounts* counts, double now);

  std::mutex m_lock;
  tCounts m_pairs;
  tCounts m_addresses;
};

#endif  // LOGIN_THROTTLE_H
