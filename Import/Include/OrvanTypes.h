// Fixed-width scalar names used throughout the system's interfaces.

#ifndef ORVAN_TYPES_H
#define ORVAN_TYPES_H

#include <cstdint>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int32_t int32;
typedef int64_t int64;

#endif  // ORVAN_TYPES_H
