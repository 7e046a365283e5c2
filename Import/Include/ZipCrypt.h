// The traditional ZIP cipher (the stream cipher of the ZIP application note
// with three 32-bit keys updated through the CRC-32 table): the key record
// that travels from the ZIP store through the archive to the entry data
// stream, the rule that accepts a candidate key for an entry, and in-place
// decryption. The system only decrypts. Compiled into the ZipFormat object
// library of Import/src (ZipCrypt.cpp).

#ifndef ZIP_CRYPT_H
#define ZIP_CRYPT_H

#include "OrvanTypes.h"

class tZipEntry;

// The whole state of the cipher. A candidate key is the state after a
// password was taken in; an entry key the state after the entry's 12-byte
// encryption header was decrypted with it. Three zero words mean no key.
struct tDecryptionKey {
  u32 key0 = 0;
  u32 key1 = 0;
  u32 key2 = 0;

  bool isEmpty() const { return key0 == 0 && key1 == 0 && key2 == 0; }
  // Word by word, key 0 first, as unsigned numbers.
  friend bool operator<(const tDecryptionKey& a, const tDecryptionKey& b) {
    if (a.key0 != b.key0) return a.key0 < b.key0;
    if (a.key1 != b.key1) return a.key1 < b.key1;
    return a.key2 < b.key2;
  }
  friend bool operator==(const tDecryptionKey& a, const tDecryptionKey& b) {
    return a.key0 == b.key0 && a.key1 == b.key1 && a.key2 == b.key2;
  }
};

// One byte step of the standard CRC-32 (reflected, polynomial 0xEDB88320).
u32 zipCrc32Step(u32 crc, u8 byte);
// The running CRC-32 of a buffer: start with 0, pass the previous result.
u32 zipCrc32(u32 crc, const void* bytes, u64 count);

// Takes one plain byte into the key.
void updateKey(tDecryptionKey* key, u8 plain);
// The key-stream byte of key word 2.
u8 decryptByte(u32 key2);
// Decrypts `count` bytes in place, the key continuing where they end, so
// that consecutive pieces decrypt as one run.
void decryptBuffer(tDecryptionKey* key, u8* bytes, u64 count);

// Whether `candidate` fits `entry` (its stored 12-byte header decrypts to
// a check byte or word matching the entry's CRC-32 or DOS time); when it
// does, `entryKey` receives the state past the header. An empty candidate
// never fits.
bool checkDecryptionKey(const tDecryptionKey& candidate, const tZipEntry& entry, tDecryptionKey* entryKey);

#endif  // ZIP_CRYPT_H
