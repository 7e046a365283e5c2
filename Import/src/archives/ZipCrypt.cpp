// The traditional ZIP cipher (ZipCrypt.h): the CRC-32 table it updates its
// keys through, the cipher's two steps, in-place decryption and the check
// of a candidate key against an entry's encryption header.

#include "ZipCrypt.h"

#include <array>
#include <cstring>

#include "ZipUtils.h"
#include "ummBytes.h"

namespace {

// Table 0 is the byte step's; table k advances a byte k further, so that
// sixteen bytes are taken per step (slicing by sixteen): the entry data
// stream checks every decoded byte.
constexpr int kCrcSlices = 16;
constexpr std::array<std::array<u32, 256>, kCrcSlices> makeCrcTables() {
  std::array<std::array<u32, 256>, kCrcSlices> tables = {};
  for (u32 n = 0; n < 256; ++n) {
    u32 c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (u32 n = 0; n < 256; ++n) {
    for (int k = 1; k < kCrcSlices; ++k) tables[k][n] = tables[0][tables[k - 1][n] & 0xFF] ^ (tables[k - 1][n] >> 8);
  }
  return tables;
}

constexpr std::array<std::array<u32, 256>, kCrcSlices> kCrcTables = makeCrcTables();
constexpr const std::array<u32, 256>& kCrcTable = kCrcTables[0];

}  // namespace

u32 zipCrc32Step(u32 crc, u8 byte) { return kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8); }

u32 zipCrc32(u32 crc, const void* bytes, u64 count) {
  const u8* at = static_cast<const u8*>(bytes);
  crc = ~crc;
  for (; count >= kCrcSlices; count -= kCrcSlices, at += kCrcSlices) {
    // Word w of the sixteen bytes goes through the tables 15 - 4w down to
    // 12 - 4w; the running CRC is folded into the first word.
    u32 folded = 0;
    for (int w = 0; w < 4; ++w) {
      const u32 word = ummReadLE32(at + 4 * w) ^ (w == 0 ? crc : 0);
      const int top = kCrcSlices - 1 - 4 * w;
      folded ^= kCrcTables[top][word & 0xFF] ^ kCrcTables[top - 1][(word >> 8) & 0xFF] ^
                kCrcTables[top - 2][(word >> 16) & 0xFF] ^ kCrcTables[top - 3][word >> 24];
    }
    crc = folded;
  }
  for (; count; --count) crc = zipCrc32Step(crc, *at++);
  return ~crc;
}

void updateKey(tDecryptionKey* key, u8 plain) {
  key->key0 = zipCrc32Step(key->key0, plain);
  key->key1 = (key->key1 + (key->key0 & 0xFF)) * 134775813u + 1;
  key->key2 = zipCrc32Step(key->key2, u8(key->key1 >> 24));
}

u8 decryptByte(u32 key2) {
  const u32 k = (key2 & 0xFFFF) | 2;
  return u8((k * (k ^ 1)) >> 8);
}

void decryptBuffer(tDecryptionKey* key, u8* bytes, u64 count) {
  for (u64 i = 0; i < count; ++i) {
    bytes[i] ^= decryptByte(key->key2);
    updateKey(key, bytes[i]);
  }
}

bool checkDecryptionKey(const tDecryptionKey& candidate, const tZipEntry& entry, tDecryptionKey* entryKey) {
  if (candidate.isEmpty()) return false;
  tDecryptionKey key = candidate;
  u8 header[kzipEncryptionHeaderSize];
  std::memcpy(header, entry.encryptionHeader, sizeof header);
  decryptBuffer(&key, header, sizeof header);
  // Writers that stream their data (bit 3) know no CRC when they write the
  // header and check against the DOS time instead; old ones used 16 bits.
  const u32 crc = entry.crc32();
  const u16 time = entry.dosTime();
  const u16 checkWord = ummReadLE16(header + 10);
  const bool fits =
      header[11] == u8(crc >> 24) || header[11] == u8(time >> 8) || checkWord == u16(crc >> 16) || checkWord == time;
  if (fits && entryKey) *entryKey = key;
  return fits;
}
