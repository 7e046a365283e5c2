// Bit strings: bit n lies in byte n / 8 under the mask 0x80 >> (n % 8), so
// the most significant bit of each byte comes first. Multi-bit values are
// read and written most significant bit first.

#ifndef UMM_BITS_H
#define UMM_BITS_H

#include "OrvanTypes.h"

extern "C" {

int ummTestBit(const void* buffer, u32 bit);
void ummSetBit(void* buffer, u32 bit);
void ummClearBit(void* buffer, u32 bit);
void ummSetBits(void* buffer, u32 first, u32 count);
void ummClearBits(void* buffer, u32 first, u32 count);

// The run of `count` bits (0 to 32) as an unsigned number, first bit most
// significant; reads only the bytes that hold the run.
u32 ummGetBits(const void* buffer, u32 first, u32 count);
// Writes the low `count` bits (0 to 32) of `value`; the other bits of the
// bytes touched are kept.
void ummPutBits(u32 value, void* buffer, u32 first, u32 count);
u32 ummCountBits(const void* buffer, u32 first, u32 count);

// Copies a run of bits; overlapping runs are copied correctly.
void ummCopyBits(const void* source, u32 sourceFirst, void* destination, u32 destinationFirst, u32 count);

// The first clear (set) bit of the run, or first + count when there is none.
// No byte past the run is read.
u32 ummFind0inBits(const void* buffer, u32 first, u32 count);
u32 ummFind1inBits(const void* buffer, u32 first, u32 count);

}  // extern "C"

#endif  // UMM_BITS_H
