// The system's memory figures that the page-cache budget weighs
// (CCacheResourceMgr.h): the physical memory, and the total and available
// memory of the system's virtual-memory accounting. On Linux the physical
// memory comes from sysconf (physical pages x page size), total and
// available memory from /proc/meminfo: MemTotal, and MemAvailable as the
// free memory, since MemFree stays low for as long as the kernel keeps
// file pages cached.

#ifndef SYSTEM_MEMORY_H
#define SYSTEM_MEMORY_H

#include <string>

struct tSystemMemoryFigures {
  // Each pair is valid only when its flag is 1.
  int physicalKnown = 0;
  long long physicalBytes = 0;
  int virtualKnown = 0;
  long long totalBytes = 0;
  long long freeBytes = 0;
};

// Reads the figures of this machine; what cannot be read is left unknown.
// Returns 1 when every figure is known.
int smemReadSystemMemory(tSystemMemoryFigures* figures);

// The MemTotal and MemAvailable lines of a /proc/meminfo text, in bytes.
// Returns 0, leaving both unchanged, unless both are present and well
// formed ("Name:  <number> kB").
int smemParseMeminfo(const std::string& text, long long* totalBytes, long long* availableBytes);

#endif  // SYSTEM_MEMORY_H
