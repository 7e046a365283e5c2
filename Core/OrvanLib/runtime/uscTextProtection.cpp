// Reversible protection of secret texts, passwords in packs, the older
// password scrambling and the string hash (uscTextProtection.h).
//
// This is obfuscation, not encryption. Texts that leave the installation
// use the shared setting, which every installation has by default; texts
// that it stores use its own key (uscInstallationKey.h) in place of the
// setting's 16 key bytes. Nothing here may be relied on to keep a secret
// from someone who can read the installation's key file.

#include "uscTextProtection.h"

#include <cstring>

#include "CByteReader.h"
#include "CPrefs.h"
#include "CXString.h"
#include "CommHdlOwner.h"
#include "IPack.h"
#include "MD5.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uscInstallationKey.h"
#include "uscSecrets.h"

namespace {

constexpr int kErrBadLength = 1003;
constexpr int kErrUnknownHashKind = 51012;

constexpr u32 kPlainBlock = 9;
constexpr u32 kProtectedBlock = 10;
constexpr u32 kHeader = 5;  // the marker and the 32-bit length
constexpr unsigned char kMarker = 0xB7;
// The longest password that uscGetDecryptedPassword reads back, in units.
constexpr u32 kMaxPasswordUnits = 255;

// The block scrambler's tables: where each of the 9 plain bytes goes, and
// the value that hides the block's check byte.
constexpr unsigned char kPermutation[kPlainBlock] = {4, 7, 1, 8, 0, 3, 6, 2, 5};
constexpr unsigned char kCheckMask = 0x5C;

struct tProtectionKey {
  unsigned char key[16];
  u32 multiplier;
  u32 increment;
  u32 passwordVariant;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `count` bytes written as two hexadecimal digits each at *text,
// after any blanks; advances *text.
bool parseHexBytes(const char** text, unsigned char* out, size_t count) {
  while (**text == ' ') ++*text;
  for (size_t i = 0; i < count; ++i) {
    const int high = hexDigit((*text)[0]);
    const int low = high < 0 ? -1 : hexDigit((*text)[1]);
    if (low < 0) return false;
    out[i] = static_cast<unsigned char>(high << 4 | low);
    *text += 2;
  }
  return true;
}

bool parseNumber(const char** text, u32* out) {
  unsigned char bytes[4];
  if (!parseHexBytes(text, bytes, 4)) return false;
  *out = CByteReader(bytes, sizeof bytes).readBE32();
  return true;
}

bool parseKey(const char* text, tProtectionKey* out) {
  if (!text) return false;
  const bool parsed = parseHexBytes(&text, out->key, sizeof out->key) && parseNumber(&text, &out->multiplier) &&
                      parseNumber(&text, &out->increment) && parseNumber(&text, &out->passwordVariant);
  return parsed && *text == '\0';
}

// The setting, or the built-in default when it is absent or malformed.
tProtectionKey protectionKey() {
  tProtectionKey key{};
  const CXString text = CPrefs().getPrefString(kprefTextProtectionKey, kprefTextProtectionDefault, 1);
  if (!parseKey(text.getCharBuf(), &key)) parseKey(kprefTextProtectionDefault, &key);
  return key;
}

// The setting with the installation's own key bytes; see
// uscReadInstallationKey for `create` and the failures.
bool installationProtectionKey(bool create, tProtectionKey* key) {
  *key = protectionKey();
  return uscReadInstallationKey(create, key->key);
}

// XORs `length` bytes with the keystream of `variant`; its own inverse.
void mix(const tProtectionKey& key, int variant, unsigned char* bytes, u32 length) {
  u32 state = u32(variant) ^ (u32(key.key[0]) << 24 | u32(key.key[5]) << 16 | u32(key.key[10]) << 8 | key.key[15]);
  for (u32 i = 0; i < length; ++i) {
    state = state * key.multiplier + key.increment;
    bytes[i] ^= static_cast<unsigned char>(state >> 24) ^ key.key[i % sizeof key.key];
  }
}

unsigned char rotateLeft(unsigned char value, unsigned shift) {
  shift %= 8;
  return shift ? static_cast<unsigned char>(value << shift | value >> (8 - shift)) : value;
}

// The byte that hides plain byte `index` of a block whose check byte is
// `check`.
unsigned char blockMask(unsigned char check, u32 index) {
  return rotateLeft(check, index % 7 + 1) ^ static_cast<unsigned char>(index * 0x1D);
}

void scrambleBlock(const unsigned char* plain, unsigned char* out) {
  unsigned char check = 0;
  for (u32 i = 0; i < kPlainBlock; ++i) check = rotateLeft(check, 1) ^ plain[i];
  for (u32 i = 0; i < kPlainBlock; ++i) out[i] = plain[kPermutation[i]] ^ blockMask(check, i);
  out[kPlainBlock] = check ^ kCheckMask;
}

void unscrambleBlock(const unsigned char* in, unsigned char* plain) {
  const unsigned char check = in[kPlainBlock] ^ kCheckMask;
  for (u32 i = 0; i < kPlainBlock; ++i) plain[kPermutation[i]] = in[i] ^ blockMask(check, i);
}

u64 blockCount(u64 length) { return (length + kHeader + kPlainBlock - 1) / kPlainBlock; }

int protect(const tProtectionKey& key, int variant, const void* data, int length, unsigned char** out) {
  if (length < 0 || (length > 0 && !data)) return uerNoError(kErrBadLength);
  const u64 blocks = blockCount(u64(length));
  if (blocks * kProtectedBlock > 0xFFFFFF00u) return uerNoError(1000);
  CuscSecretBlock plain(u32(blocks * kPlainBlock));
  if (!plain.data()) return 0;
  plain.data()[0] = kMarker;
  for (int i = 0; i < 4; ++i) plain.data()[1 + i] = static_cast<unsigned char>(u32(length) >> (24 - 8 * i));
  if (length > 0) std::memcpy(plain.data() + kHeader, data, size_t(length));
  mix(key, variant, plain.data(), plain.size());

  const int wasLocked = ommSetHdlLock(out, 0);
  const int resized = ommResizeHdl(out, u32(blocks * kProtectedBlock));
  if (resized) {
    for (u64 b = 0; b < blocks; ++b) scrambleBlock(plain.data() + b * kPlainBlock, *out + b * kProtectedBlock);
  }
  ommSetHdlLock(out, wasLocked);
  return resized;
}

// Unscrambles the `blocks` blocks of `in` and undoes the mixing with `key`.
void openBlocks(const tProtectionKey& key, int variant, unsigned char** in, u32 blocks, CuscSecretBlock* plain) {
  {
    CommHdlLock lock(in);
    for (u32 b = 0; b < blocks; ++b) unscrambleBlock(lock.data() + b * kProtectedBlock, plain->data() + b * kPlainBlock);
  }
  mix(key, variant, plain->data(), plain->size());
}

int32 carriedLength(const CuscSecretBlock& plain) {
  // The marker, then the length.
  CByteReader header(plain.data(), plain.size());
  header.skip(1);
  return int32(header.readBE32());
}

// Whether an opened block is just what protect makes: the marker, a length
// that the blocks hold and zero padding. Opened with another key it is not,
// but for a chance far below one in a billion.
bool opensAsProtected(const CuscSecretBlock& plain) {
  const int32 length = carriedLength(plain);
  if (plain.data()[0] != kMarker || length < 0 || u32(length) > plain.size() - kHeader) return false;
  unsigned char padding = 0;
  for (u32 i = kHeader + u32(length); i < plain.size(); ++i) padding |= plain.data()[i];
  return padding == 0;
}

// Unprotects with the installation's key where there is one and the text
// opens as protected with it, else with the shared setting, whose texts
// have always been taken as they open.
int unprotect(int variant, unsigned char** in, char* out, int* size) {
  const u32 blocks = in ? ommGetHdlSize(in) / kProtectedBlock : 0;
  if (blocks == 0) return uerNoError(kErrBadLength);
  CuscSecretBlock plain(blocks * kPlainBlock);
  if (!plain.data()) return 0;
  tProtectionKey own;
  bool opened = false;
  {
    const CuerSilentScope silent;  // an unreadable key file leaves the shared setting
    opened = installationProtectionKey(false, &own);
    if (opened) openBlocks(own, variant, in, blocks, &plain);
    explicit_bzero(&own, sizeof own);
  }
  if (!opened || !opensAsProtected(plain)) openBlocks(protectionKey(), variant, in, blocks, &plain);
  const int32 length = carriedLength(plain);
  if (length < 0 || u32(length) > plain.size() - kHeader || length > *size) return uerNoError(kErrBadLength);
  if (length > 0) std::memcpy(out, plain.data() + kHeader, size_t(length));
  *size = length;
  return 1;
}

// Stores `password` under `key` of `pack`, protected with `protection`.
int putPassword(const tProtectionKey& protection, IPack* pack, unsigned key, CXString* password) {
  u32 count = 0;
  const unsigned short* const units = password->getUCharPtrReadOnly(&count);
  if (!units && count > 0) return uerNoError(kErrBadLength);
  if (count > kMaxPasswordUnits) return uerNoError(kErrBadLength);
  CuscSecretBlock bigEndian(2 * count + 1);
  if (!bigEndian.data()) return 0;
  for (u32 i = 0; i < count; ++i) {
    bigEndian.data()[2 * i] = static_cast<unsigned char>(units[i] >> 8);
    bigEndian.data()[2 * i + 1] = static_cast<unsigned char>(units[i]);
  }
  CommHdlOwner protectedText;
  if (!ommNewHdl(0, 0, protectedText.out()) ||
      !protect(protection, int(protection.passwordVariant), bigEndian.data(), int(2 * count), protectedText.get()))
    return 0;
  CommHdlLock lock(protectedText.get());
  return pack->putByteArray(key, lock.data(), ommGetHdlSize(protectedText.get())) == kcomSuccess;
}

}  // namespace

extern "C" {

u32 uscProtectedLength(u32 length) { return u32(blockCount(length) * kProtectedBlock); }

int uscEncryptText(int variant, const void* data, int length, unsigned char** out) {
  return protect(protectionKey(), variant, data, length, out);
}

int uscProtectStoredText(int variant, const void* data, int length, unsigned char** out) {
  tProtectionKey own;
  const int done = installationProtectionKey(true, &own) && protect(own, variant, data, length, out);
  explicit_bzero(&own, sizeof own);
  return done;
}

int uscDecryptText(int variant, unsigned char** in, char* out, int* size) { return unprotect(variant, in, out, size); }

int uscPutEncryptedPassword(IPack* pack, unsigned key, CXString* password) {
  return putPassword(protectionKey(), pack, key, password);
}

int uscPutStoredPassword(IPack* pack, unsigned key, CXString* password) {
  tProtectionKey own;
  const int done = installationProtectionKey(true, &own) && putPassword(own, pack, key, password);
  explicit_bzero(&own, sizeof own);
  return done;
}

int uscGetDecryptedPassword(IPack* pack, unsigned key, CXString* password) {
  int has = 0;
  if (pack->hasKey(key, &has) != kcomSuccess) return 0;
  if (!has) return 1;
  unsigned size = 0;
  CommHdlOwner protectedText;
  if (pack->getByteArray(key, nullptr, &size) != kcomSuccess || !ommNewHdl(size, 0, protectedText.out())) return 0;
  {
    CommHdlLock lock(protectedText.get());
    if (size > 0 && pack->getByteArray(key, lock.data(), &size) != kcomSuccess) return 0;
  }
  CuscSecretBlock plain(2 * kMaxPasswordUnits);
  if (!plain.data()) return 0;
  int length = int(plain.size());
  if (!unprotect(int(protectionKey().passwordVariant), protectedText.get(), reinterpret_cast<char*>(plain.data()),
                 &length))
    return 0;
  unsigned short units[kMaxPasswordUnits];
  const u32 count = u32(length) / 2;
  CByteReader text(plain.data(), u64(count) * 2);
  for (u32 i = 0; i < count; ++i) units[i] = text.readBE16();
  password->setUChars(units, count, 0);
  explicit_bzero(units, sizeof units);
  return 1;
}

int uscEncryptPassword(const char* password, char* out, int size) {
  static constexpr unsigned char kPattern[] = {0x3A, 0x91, 0x5E, 0xC7, 0x28, 0x6D, 0xF4, 0x13};
  const size_t length = std::strlen(password);
  if (size < 0 || size_t(size) < length + 1) return uerNoError(kErrBadLength);
  for (size_t i = 0; i < length; ++i) {
    const unsigned mixed = static_cast<unsigned char>(password[i]) ^ kPattern[i % sizeof kPattern] ^ (i * 31 & 0xFF);
    out[i] = static_cast<char>('!' + mixed % 94);  // '!' to '~'
  }
  out[length] = '\0';
  return 1;
}

int uscHashString(const CXString& text, int kind, int, CXString* hash) {
  if (kind != kuscHashMD5) return uerNoError(kErrUnknownHashKind);
  const char* const utf8 = text.getCharBuf();
  if (!utf8) return 0;
  char digest[33];
  MD5String(digest, utf8, int(std::strlen(utf8)));
  *hash = digest;
  return 1;
}

}  // extern "C"
