// CSockInAddr: an IPv4 socket address as the system's connect and
// getsockname take it (family, port and address in network byte order),
// shared by reference; and the functions that make one from a host text.
//
// Only IPv4 is served: names resolve to IPv4 addresses only.

#ifndef C_SOCK_IN_ADDR_H
#define C_SOCK_IN_ADDR_H

#include <netinet/in.h>

#include "CAtomicRefCounted.h"
#include "PtrReference.h"

class CXString;
class VAZHost;

class CSockInAddr : public CAtomicRefCounted {
 public:
  // All zeros with the IPv4 family.
  CSockInAddr();
  // `address` already in network byte order; `port` in host order.
  CSockInAddr(unsigned address, unsigned short port);

  unsigned char getFamily() const { return static_cast<unsigned char>(m_address.sin_family); }
  // In host byte order.
  unsigned short getPort() const { return ntohs(m_address.sin_port); }
  // In network byte order.
  unsigned getAddress() const { return m_address.sin_addr.s_addr; }

  sockaddr_in& record() { return m_address; }

 private:
  sockaddr_in m_address;
};

// Makes an address of `host` read as a dotted IPv4 address and `port`.
// Gives 0 without recording an error when the text is not such an address
// (255.255.255.255 included), for the caller to look the name up; records
// error 1000 when the object cannot be allocated.
int getSockInAddr(CXString& host, unsigned short port, PtrReference<CSockInAddr>& out);

// Looks `host` up with the system resolver (safe on several threads at
// once). An unknown host gives *found 0 and result 1; a known one a new
// VAZHost in `out`, *found 1 and result 1. Allocation failure: error 1000,
// result 0.
int getIPHost(CXString& host, PtrReference<VAZHost>& out, int* found);

#endif  // C_SOCK_IN_ADDR_H
