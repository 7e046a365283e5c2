// Byte-range helpers and the hexadecimal text form of bytes.

#ifndef UMM_BYTES_H
#define UMM_BYTES_H

#include "OrvanTypes.h"

extern "C" {

void ummClearBytes(void* buffer, u32 count);
// Sets every byte to the low byte of `value`.
void ummSetBytes(void* buffer, u32 count, int value);
// Complements every byte; returns `count`.
u32 ummInvertBytes(void* buffer, u32 count);
// Copies; overlapping ranges are copied correctly.
void ummCopyBytes(const void* source, void* destination, u32 count);
// ORs each source byte into the destination byte, overlap-safe.
void ummOrBytes(const void* source, void* destination, u32 count);
// Compares unsigned 16-bit units in order: -1, 0 or 1.
int ummCompareWords(const u16* first, const u16* second, u32 count);

// Writes two upper-case digits per byte, high nibble first; no terminator.
void ummBin2Hex(const void* data, char* text, u32 count);
// Reads two digits per byte (either case). Returns 0 at the first character
// that is no hexadecimal digit; the bytes written so far stay, and a byte
// whose second digit is bad keeps its first digit in the high nibble.
int ummHex2Bin(const char* text, void* data, u32 count);

}  // extern "C"

// Numbers stored in file formats, read from and written to byte buffers in a
// given byte order whatever the host's. A parser of outside bytes reads them
// through the bounded reader built on these (CByteReader.h), never from a
// raw pointer of its own.
inline u16 ummReadBE16(const u8* bytes) { return u16(bytes[0] << 8 | bytes[1]); }
inline u32 ummReadBE32(const u8* bytes) {
  return u32(bytes[0]) << 24 | u32(bytes[1]) << 16 | u32(bytes[2]) << 8 | bytes[3];
}
inline u16 ummReadLE16(const u8* bytes) { return u16(bytes[1] << 8 | bytes[0]); }
inline u32 ummReadLE32(const u8* bytes) {
  return u32(bytes[3]) << 24 | u32(bytes[2]) << 16 | u32(bytes[1]) << 8 | bytes[0];
}
inline void ummWriteBE16(u8* bytes, u16 value) {
  bytes[0] = u8(value >> 8);
  bytes[1] = u8(value);
}
inline void ummWriteBE32(u8* bytes, u32 value) {
  ummWriteBE16(bytes, u16(value >> 16));
  ummWriteBE16(bytes + 2, u16(value));
}
inline u64 ummReadBE64(const u8* bytes) { return u64(ummReadBE32(bytes)) << 32 | ummReadBE32(bytes + 4); }
inline void ummWriteBE64(u8* bytes, u64 value) {
  ummWriteBE32(bytes, u32(value >> 32));
  ummWriteBE32(bytes + 4, u32(value));
}
inline u64 ummReadLE64(const u8* bytes) { return u64(ummReadLE32(bytes + 4)) << 32 | ummReadLE32(bytes); }
inline void ummWriteLE16(u8* bytes, u16 value) {
  bytes[0] = u8(value);
  bytes[1] = u8(value >> 8);
}
inline void ummWriteLE32(u8* bytes, u32 value) {
  ummWriteLE16(bytes, u16(value));
  ummWriteLE16(bytes + 2, u16(value >> 16));
}
inline void ummWriteLE64(u8* bytes, u64 value) {
  ummWriteLE32(bytes, u32(value));
  ummWriteLE32(bytes + 4, u32(value >> 32));
}

#endif  // UMM_BYTES_H
