// Thin wrappers over the operating system that the rest of the system calls
// instead of the system directly.

#ifndef OSU_SYSTEM_H
#define OSU_SYSTEM_H

#include "CXString.h"

extern "C" {

// The C library's pseudo-random number, 0 to RAND_MAX.
int osuRandom();
// 32- and 16-bit values between host and network (big-endian) order; the
// 16-bit forms use the low 16 bits of argument and result.
unsigned osuLongHostToNet(unsigned value);
unsigned osuLongNetToHost(unsigned value);
unsigned osuShortHostToNet(unsigned value);
unsigned osuShortNetToHost(unsigned value);
// The operating-system version packed as 0xMMmb (10.5.8 gives 0x1058): 0
// here, where the system's version is not comparable with those numbers.
unsigned osuGetSystemVersion();
// The number of processors available to the process, else the number
// installed; at least 1.
int osuGetNumberOfProcessors();

}  // extern "C"

// The login name of the process's effective user, looked up once per
// thread and user; empty when the system has none.
CXString osuGetUserName();

#endif  // OSU_SYSTEM_H
