// CLoginTickets: the one-time tickets of a server's port. When the port
// has checked a user's login for one of its HTTP clients (IHTTPService.h),
// the web service of the same process logs that user in to the port over
// the loopback with a ticket in place of the password, so that the
// password is checked once, and counted for the client's address, never
// for the loopback's. A ticket is 256 bits of the system's random source,
// good once, for its login name alone and for kHTTPLoginTicketSeconds; at
// most kMostKept are held (a new one pushes out the oldest). Tickets live
// in memory only and are never logged. Times are the transport clock's
// (TransportClock.h). One lock guards the set; nothing else is called
// under it.

#ifndef LOGIN_TICKETS_H
#define LOGIN_TICKETS_H

#include <map>
#include <mutex>
#include <string>

class CLoginTickets {
 public:
  static constexpr size_t kMostKept = 1024;

  // What a ticket stands for.
  struct tTicket {
    std::string login;
    std::string address;  // the client's, "host:port"
    int administrator = 0;
    double expires = 0;
  };

  // A new ticket for `what` (its expiry set from `now`) in *text: 1, or 0
  // with the error of the random source.
  int issue(tTicket what, double now, std::string* text);
  // Takes the ticket `text` away: true, with what it stands for in *what,
  // when it was held for `login` and has not expired at `now`.
  bool redeem(const std::string& text, const std::string& login, double now, tTicket* what);

 private:
  std::mutex m_lock;
  std::map<std::string, tTicket> m_tickets;
};

#endif  // LOGIN_TICKETS_H
