// CPreLoginConnections: the connections of a server whose peers have not
// logged in yet, oldest first, with the bounds and deadlines that keep a
// client who knows no password from holding the server's port.
//
// Bounds: at most `inAll` such connections, and at most `perAddress` from
// one client address. A new connection always gets in; one that would pass
// a bound makes room: the oldest connection of its own address when that
// address holds its bound already, else the oldest of the address that
// holds the most (its own among them), so that a client who opens
// connections without end pushes out only its own, and a newcomer at
// another address is never the one turned away.
//
// Deadlines: the TLS hand-shake must end within `handshakeSeconds` of the
// accept, and the first login request must come within `loginSeconds` of
// the hand-shake's end. While a request is being checked (it may wait its
// turn at the login throttle) no deadline runs; a refused login gives the
// connection `loginSeconds` from the refusal for another. A connection that
// logs in, or goes, leaves. An HTTP client's connection never logs in: each
// of its requests counts as a login request, and each answer gives it
// `loginSeconds` for the next request; one that lets them pass after an
// answer has ended as HTTP connections end (kIdleAfterAnswer), which is no
// sign of an attack.
//
// The set holds a reference on each of its channels and decides only;
// closing the connections it names is its owner's. Times are the transport
// clock's (TransportClock.h), in seconds. One lock guards it; nothing else
// is called under it.

#ifndef PRE_LOGIN_CONNECTIONS_H
#define PRE_LOGIN_CONNECTIONS_H

#include <list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CInterfacePtr.h"
#include "IChannel.h"
#include "OrvanTypes.h"

class CPreLoginConnections {
 public:
  struct tLimits {
    u32 inAll;
    u32 perAddress;
    double handshakeSeconds;
    double loginSeconds;
  };
  enum tDropReason {
    kTooManyFromAddress,
    kTooManyInAll,
    kHandshakeTimedOut,
    kLoginTimedOut,
    kIdleAfterAnswer,
  };
  struct tDropped {
    CInterfacePtr<IChannel> channel;
    tDropReason reason;
  };

  CPreLoginConnections() = default;
  CPreLoginConnections(const CPreLoginConnections&) = delete;
  CPreLoginConnections& operator=(const CPreLoginConnections&) = delete;

  // `channel`, accepted at `now` from `host`, joins; the connections that
  // leave to make room for it are appended to *dropped, oldest first.
  // REQUIRES: the channel is not in the set. A channel that cannot be kept
  // (memory) is appended itself.
  void admit(IChannel* channel, const std::string& host, double now, const tLimits& limits,
             std::vector<tDropped>* dropped);
  // Whether `channel` is in the set with its hand-shake not ended.
  bool awaitsHandshake(IChannel* channel);
  // The channel's TLS hand-shake has ended at `now`.
  void handshakeEnded(IChannel* channel, double now);
  // A login request has come on `channel`: no deadline runs until it is
  // refused (loginRefused) or the channel leaves.
  void loginAsked(IChannel* channel);
  // The login was refused at `now`.
  void loginRefused(IChannel* channel, double now);
  // The HTTP request of `channel` was answered at `now`.
  void requestAnswered(IChannel* channel, double now);
  // The channel has logged in, or gone; one not in the set is passed by.
  void leave(IChannel* channel);
  // The connections whose deadline has passed at `now` leave; appended to
  // *dropped.
  void takeOverdue(double now, const tLimits& limits, std::vector<tDropped>* dropped);
  // How many connections the set holds; of them, how many from `host`.
  size_t count();
  size_t countFrom(const std::string& host);

  // The name of a reason in the security log ("hand-shake-time-out").
  static const char* reasonText(tDropReason reason);

 private:
  struct tEntry {
    CInterfacePtr<IChannel> channel;
    std::string host;
    double acceptedAt = 0;
    double handshakeEndedAt = -1;  // -1 until it ends
    double loginDueFrom = 0;       // when the login's deadline began
    bool asking = false;           // a login request is being checked
    bool answered = false;         // an HTTP request was answered
  };
  typedef std::list<tEntry> tEntries;

  // The oldest entry of the address that a new connection from `host`
  // pushes out, or end() when it fits; *reason why.
  tEntries::iterator victimFor_locked(const std::string& host, const tLimits& limits, tDropReason* reason);
  tEntries::iterator oldestFrom_locked(const std::string& host);
  void erase_locked(tEntries::iterator entry);
  tEntry* find_locked(IChannel* channel);
  // The request of `channel` is no longer checked at `now`: the deadline
  // of the next runs.
  void requestEnded(IChannel* channel, double now, bool answered);

  std::mutex m_lock;
  tEntries m_entries;  // oldest first
  std::unordered_map<IChannel*, tEntries::iterator> m_byChannel;
  std::map<std::string, u32> m_perHost;
};

#endif  // PRE_LOGIN_CONNECTIONS_H
