// The IPv4 socket-address helpers of the transport: making addresses from
// numbers, dotted texts, host names and address objects, and their texts
// "a.b.c.d:port". Names are resolved with the system's resolver, IPv4 only,
// through the process's host-name cache (HostNameCache.h).

#ifndef SOCKET_ADDRESS_H
#define SOCKET_ADDRESS_H

#include "CXString.h"
#include "transport/HostNameCache.h"
#include "transport/TCP_Socket.h"

class IAddress;

// An IPv4 address 0.0.0.0 with `port`.
void initAddress(tSocketAddress* address, u16 port);
// The address part set to 255.255.255.255, or to 0.0.0.0 (any); the port
// stays.
void initAddressBroadcast(tSocketAddress* address);
void initAddressAny(tSocketAddress* address);

// A dotted address as the system's inet_addr reads it, port 0. It cannot
// tell 255.255.255.255 from a failure, so that text fails here.
int addressStringToAddress(const char* text, tSocketAddress* address);
// Up to the first 15 characters of `text` as exactly four decimal numbers
// 0 to 255 between dots, port 0 (this rule takes 255.255.255.255).
int fourNumberAddress(const char* text, tSocketAddress* address);
// The address of a dotted text, a cached name, the four-number rule or the
// resolver, in that order, port 0; what the last two find is cached for an
// hour. 0 when none finds one (nothing recorded).
int getHostAddress(const CXString& name, tSocketAddress* address);
// getHostAddress with the port set.
int initAddressHost(tSocketAddress* address, u16 port, const CXString& host);
// The socket address of an address object's text; error 10 for a null
// object, the errors of parseAddrString for its text.
int makeSocketAddress(IAddress* object, tSocketAddress* address);

// Host = the text before the first colon, port = the decimal number that
// begins the text after it (as "%d" reads it), cut to 16 bits. Errors
// (none recorded when `silent`): 10 a missing out-argument; 22 an empty
// text, a colon first or a port text that does not begin with a number
// (host "" and port 0); 10 no colon or nothing after it (when silent these
// succeed with the host, the port unchanged).
int parseAddrString(const CXString& text, CXString* host, u16* port, int silent);

// "a.b.c.d:port", the numbers in decimal.
CXString getAddressString(const tSocketAddress& address);

// The reverse lookup of an address: 1 with its name, or 0.
typedef int (*tReverseLookup)(const tSocketAddress& address, CXString* name);
int systemReverseLookup(const tSocketAddress& address, CXString* name);
// The host name of a dotted address text (any other text comes back as it
// is): from `cache`, else from `lookup`, cached for an hour; when the lookup
// finds none, the text itself, cached for 20 seconds.
CXString getHostName(const CXString& text, CHostNameCache& cache = CHostNameCache::process(),
                     tReverseLookup lookup = systemReverseLookup);

#endif  // SOCKET_ADDRESS_H
