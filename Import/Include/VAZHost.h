// VAZHost: what a host-name lookup found (getIPHost, CSockInAddr.h): the
// official name, the IPv4 addresses in the resolver's order, and the
// address type and length. It owns copies of them, so that later lookups
// on any thread leave it unchanged.

#ifndef VAZ_HOST_H
#define VAZ_HOST_H

#include <string>
#include <vector>

#include "CAtomicRefCounted.h"
#include "PtrReference.h"

class CSockInAddr;

class VAZHost : public CAtomicRefCounted {
 public:
  // `addresses` in network byte order.
  VAZHost(std::string officialName, std::vector<std::string> aliases, std::vector<unsigned> addresses);

  // The address at `index`, counted from 1, with `port`: *found 1 and
  // result 1. Past the last address (or index 0): *found 0 and result 0,
  // without an error. Allocation failure: error 1000, result 0.
  int getSockInAddr(unsigned char index, unsigned short port, PtrReference<CSockInAddr>& out, int* found) const;

  const std::string& officialName() const { return m_officialName; }
  const std::vector<std::string>& aliases() const { return m_aliases; }
  int addressType() const;
  int addressLength() const { return int(sizeof(unsigned)); }
  unsigned addressCount() const { return unsigned(m_addresses.size()); }

 private:
  std::string m_officialName;
  std::vector<std::string> m_aliases;
  std::vector<unsigned> m_addresses;
};

#endif  // VAZ_HOST_H
