// The addresses a server listens on, for its TCP port and for discovery:
// the setting "ListenAddresses", IPv4 addresses or host names separated by
// blanks, commas or semicolons; 0.0.0.0, every interface, when it is empty.

#ifndef LISTEN_ADDRESSES_H
#define LISTEN_ADDRESSES_H

#include <vector>

#include "CXString.h"
#include "transport/TCP_Socket.h"

// The addresses of `setting` (port 0), each once, in the order given: 1, or
// 0 with error 35 (parameter: the name) for a name that gives no address.
int listenAddresses(const CXString& setting, std::vector<tSocketAddress>* addresses);

#endif  // LISTEN_ADDRESSES_H
