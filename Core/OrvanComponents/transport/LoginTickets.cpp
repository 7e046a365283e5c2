// The one-time login tickets of a server's port (LoginTickets.h).

#include "transport/LoginTickets.h"

#include <algorithm>

#include "IHTTPService.h"
#include "secRandomText.h"

namespace {

constexpr unsigned kTicketBytes = 32;

}  // namespace

int CLoginTickets::issue(tTicket what, double now, std::string* text) {
  if (!secRandomText(kTicketBytes, text)) return 0;
  what.expires = now + kHTTPLoginTicketSeconds;
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto ticket = m_tickets.begin(); ticket != m_tickets.end();) {
    ticket = ticket->second.expires < now ? m_tickets.erase(ticket) : std::next(ticket);
  }
  if (m_tickets.size() >= kMostKept) {
    m_tickets.erase(std::min_element(m_tickets.begin(), m_tickets.end(), [](const auto& a, const auto& b) {
      return a.second.expires < b.second.expires;
    }));
  }
  m_tickets[*text] = std::move(what);
  return 1;
}

bool CLoginTickets::redeem(const std::string& text, const std::string& login, double now, tTicket* what) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_tickets.find(text);
  if (found == m_tickets.end()) return false;
  *what = found->second;
  m_tickets.erase(found);
  return what->login == login && what->expires >= now;
}
