// The identity of this computer's hardware: 32-bit IDs taken from the
// link-level addresses of its network interfaces, by which a stored
// setting can tell the client computer it belongs to.

#ifndef SEC_HARDWARE_IDS_H
#define SEC_HARDWARE_IDS_H

#include "CSimpleListOf.h"

// The ID of a computer none of whose interfaces yields one.
inline constexpr unsigned ksecFallbackHardwareID = 0x12345678;

// Appends one ID for each interface that is not a loopback interface and
// has a link-level address longer than five bytes: the address's last four
// bytes, the first of them most significant, in the order the system lists
// the interfaces. Without any such interface it appends
// ksecFallbackHardwareID. Returns 1, or 0 when the list cannot grow.
int secGetHardwareIDs(CSimpleListOf<unsigned>* ids);

#endif  // SEC_HARDWARE_IDS_H
