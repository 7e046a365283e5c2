// What the asset-store manager tells about the addresses of hosts: whether
// an address names this machine, whether two name the same server, and
// whether a text is a usable numeric address. An address may end in ":"
// and a port.

#ifndef ASSET_STORE_MGR_LOCAL_ADDRESSES_H
#define ASSET_STORE_MGR_LOCAL_ADDRESSES_H

#include "CXString.h"

// 1 when the host of `address` (its port cut off) is 127.0.0.1, an IPv4
// address of one of this machine's interfaces (read once per process, at
// most 10) or an item of the preference LocalAddresses (names or addresses
// separated by blanks, commas, semicolons or tabs).
int oneIsLocalAddress(const CXString& address);
// With `withoutPort` 0 the exact texts are compared; otherwise the texts
// before their first ":".
int hostsAreEqual(const CXString& a, const CXString& b, int withoutPort);
// 1 when `text` starts with a dotted IPv4 address other than 0.0.0.0 and
// 127.0.0.1; what follows it is not looked at.
int isRealIPAddress(const CXString& text);

#endif  // ASSET_STORE_MGR_LOCAL_ADDRESSES_H
