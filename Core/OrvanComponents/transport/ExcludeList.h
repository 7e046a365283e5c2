// The exclude list of the process: server addresses ("host:port") that
// refused this process's protocol. An address on it is refused without a
// connection attempt and its discovery answers are ignored. The list
// forgets everything when it is consulted more than an hour after it was
// started (at module load, or when it was last emptied), so that a server
// that was updated is tried again; the connection manager's shut-down
// empties it. Safe on any thread; times by TransportClock.h.

#ifndef EXCLUDE_LIST_H
#define EXCLUDE_LIST_H

#include "CXString.h"

inline constexpr double kExcludeListLife = 3600;

// Whether `address` is on the list (after expiring it as told above); with
// `add`, an address neither on the list nor empty is put on it.
int checkExcludeList(const CXString& address, int add);
// Empties the list, whose hour starts anew.
void emptyExcludeList();

#endif  // EXCLUDE_LIST_H
