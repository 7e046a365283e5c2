// The copied result of one host-name lookup.

#include "VAZHost.h"

#include <sys/socket.h>

#include <new>

#include "CSockInAddr.h"
#include "UrlStackErrors.h"

// Keeps the results of one host lookup, which the constructor moves into the members, and makes a
// socket address from one of them plus the caller's port.
VAZHost::VAZHost(std::string officialName, std::vector<std::string> aliases, std::vector<unsigned> addresses)
    : m_officialName(std::move(officialName)), m_aliases(std::move(aliases)), m_addresses(std::move(addresses)) {}

int VAZHost::addressType() const { return AF_INET; }

int VAZHost::getSockInAddr(unsigned char index, unsigned short port, PtrReference<CSockInAddr>& out,
                           int* found) const {
  *found = 0;
  // Indexes start at 1: with three addresses, 3 picks m_addresses[2], while 0 and 4 return 0 and
  // leave out untouched.
  if (index == 0 || index > m_addresses.size()) return 0;
  CSockInAddr* const made = new (std::nothrow) CSockInAddr(m_addresses[index - 1u], port);
  if (!made) return urlBaseError(kurlBaseErrOutOfMemory);
  out = made;
  *found = 1;
  return 1;
}
