// The standard security handler's password checks and file keys (see
// CryptFilter.h). MD5 is the base library's; RC4, AES and SHA-256 come from
// the cipher layer (Import/aeslib).

#include "CryptFilter.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "EncryptInfo.h"
#include "MD5.h"
#include "XRef.h"
#include "aes.h"
#include "rc4.h"
#include "sha256.h"

const unsigned char CCryptFilter::kPadding[kPaddingSize] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

constexpr u32 kMD5Size = 16;
// Revision 5: the password is cut to 127 bytes; U holds the hash, then an
// 8-byte validation salt and an 8-byte key salt.
constexpr u32 kRev5MaxPassword = 127;
constexpr u32 kRev5SaltSize = 8;
constexpr u32 kRev5ValidationSalt = 32;
constexpr u32 kRev5KeySalt = 40;
constexpr u32 kRev5UserSize = 48;

void md5Update(tMD5Context* context, const void* bytes, u32 length) {
  MD5Update(context, static_cast<const char*>(bytes), int(length));
}

void md5(const void* bytes, u32 length, unsigned char digest[kMD5Size]) {
  tMD5Context context;
  MD5Init(&context);
  md5Update(&context, bytes, length);
  MD5Final(digest, &context);
}

// RC4 over `length` bytes of `buffer` in place with `key`.
void rc4With(const unsigned char* key, u32 keyLength, unsigned char* buffer, u32 length) {
  tRC4State state;
  if (prepare_key(key, keyLength, &state)) rc4(buffer, length, &state);
}

// The RC4 passes of revisions 3 and 4 over `buffer`: with the key XORed
// with each pass number, from `first` to `last` in either direction.
void rc4Passes(const unsigned char* key, u32 keyLength, int first, int last, unsigned char* buffer, u32 length) {
  const int step = first <= last ? 1 : -1;
  for (int pass = first;; pass += step) {
    unsigned char passKey[CCryptFilter::kMaxKeyBytes];
    for (u32 i = 0; i < keyLength; ++i) passKey[i] = key[i] ^ static_cast<unsigned char>(pass);
    rc4With(passKey, keyLength, buffer, length);
    if (pass == last) break;
  }
}

// SHA-256 of the password followed by the 8-byte salt at `salt` of U.
void rev5Hash(const unsigned char* password, u32 length, const CPDFText& u, u32 salt, unsigned char digest[32]) {
  unsigned char message[kRev5MaxPassword + kRev5SaltSize];
  std::memcpy(message, password, length);
  std::memcpy(message + length, u.getDataPtr() + salt, kRev5SaltSize);
  sha256(message, length + kRev5SaltSize, digest);
}

}  // namespace

void CCryptFilter::reset() {
  m_name.setChars("Identity");
  m_method.setChars("V2");
  m_authEvent.setChars("DocOpen");
  m_keyBits = 40;
  m_keyBytes = 0;
  std::memset(m_fileKey, 0, sizeof(m_fileKey));
  m_passwordAccepted = 0;
}

void CCryptFilter::padOrTruncate(const unsigned char* password, u32 length, unsigned char* out, u32 size) {
  const u32 copied = std::min(length, size);
  std::memcpy(out, password, copied);
  const u32 end = std::min(size, kPaddingSize);
  if (end > copied) std::memcpy(out + copied, kPadding, end - copied);
}

void CCryptFilter::computeEncryptionKey(const unsigned char* password, const CEncryptInfo& info,
                                        const CXRefTrailer& trailer) {
  assert(m_keyBytes <= kMD5Size);
  unsigned char padded[kPaddingSize];
  padOrTruncate(password + 1, password[0], padded, kPaddingSize);
  const unsigned char permissions[4] = {u8(info.m_p), u8(info.m_p >> 8), u8(info.m_p >> 16), u8(info.m_p >> 24)};
  static const unsigned char kMetadataMark[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  tMD5Context context;
  MD5Init(&context);
  md5Update(&context, padded, kPaddingSize);
  md5Update(&context, info.m_o.getDataPtr(), info.m_o.getLength());
  md5Update(&context, permissions, sizeof(permissions));
  md5Update(&context, trailer.m_id1.getDataPtr(), trailer.m_id1.getLength());
  if (info.m_r >= 3 && !info.m_encryptMetadata) md5Update(&context, kMetadataMark, sizeof(kMetadataMark));
  unsigned char digest[kMD5Size];
  MD5Final(digest, &context);
  if (info.m_r >= 3) {
    for (int pass = 0; pass < 50; ++pass) md5(digest, m_keyBytes, digest);
  }
  std::memset(m_fileKey, 0, sizeof(m_fileKey));
  std::memcpy(m_fileKey, digest, kMD5Size);
}

void CCryptFilter::computeUserPasswordRev2(unsigned char out[32]) const {
  assert(m_keyBytes <= kMD5Size);
  std::memcpy(out, kPadding, kPaddingSize);
  rc4With(m_fileKey, m_keyBytes, out, kPaddingSize);
}

void CCryptFilter::computeUserPasswordRev3(const CXRefTrailer& trailer, unsigned char out[16]) const {
  assert(m_keyBytes <= kMD5Size);
  tMD5Context context;
  MD5Init(&context);
  md5Update(&context, kPadding, kPaddingSize);
  md5Update(&context, trailer.m_id1.getDataPtr(), trailer.m_id1.getLength());
  MD5Final(out, &context);
  rc4Passes(m_fileKey, m_keyBytes, 0, 19, out, kMD5Size);
}

int CCryptFilter::computeUserPasswordRev5(const unsigned char* password, const CEncryptInfo& info) {
  std::memset(m_fileKey, 0, sizeof(m_fileKey));
  if (info.m_u.getLength() < kRev5UserSize || info.m_ue.getLength() < kMaxKeyBytes) return 0;
  const u32 length = std::min<u32>(password[0], kRev5MaxPassword);
  unsigned char hash[kSHA256DigestSize];
  rev5Hash(password + 1, length, info.m_u, kRev5ValidationSalt, hash);
  if (std::memcmp(hash, info.m_u.getDataPtr(), kSHA256DigestSize) != 0) return 0;
  rev5Hash(password + 1, length, info.m_u, kRev5KeySalt, hash);
  tAESContext aes;
  if (aes_dec_key(hash, kSHA256DigestSize, &aes) < 1) return 0;
  // CBC with a zero IV over the two blocks of UE, no padding.
  unsigned char previous[kAESBlockSize] = {};
  for (u32 at = 0; at < kMaxKeyBytes; at += kAESBlockSize) {
    const unsigned char* block = info.m_ue.getDataPtr() + at;
    if (aes_dec_blk(block, m_fileKey + at, &aes) < 1) {
      std::memset(m_fileKey, 0, sizeof(m_fileKey));
      return 0;
    }
    for (u32 i = 0; i < kAESBlockSize; ++i) m_fileKey[at + i] ^= previous[i];
    std::memcpy(previous, block, kAESBlockSize);
  }
  return 1;
}

int CCryptFilter::checkUserPassword(const unsigned char* password, const CEncryptInfo& info,
                                    const CXRefTrailer& trailer) {
  if (m_keyBytes == 0) m_keyBytes = m_keyBits / 8;
  m_passwordAccepted = 0;
  // A filter whose method is unknown ("None" among them) would turn data it
  // cannot decrypt into noise: it stays unaccepted and the data as stored.
  if (trailer.m_id1.isEmpty() || !(usesAES() || m_method.equals("V2"))) return 0;
  if (info.m_r == 5) {
    m_passwordAccepted = computeUserPasswordRev5(password, info);
    return int(m_passwordAccepted);
  }
  // The MD5 algorithms give 16 key bytes at most, and read 32 bytes of O.
  if (m_keyBytes > kMD5Size || info.m_o.getLength() < kPaddingSize) return 0;
  computeEncryptionKey(password, info, trailer);
  if (info.m_r < 3) {
    unsigned char u[kPaddingSize];
    computeUserPasswordRev2(u);
    m_passwordAccepted = info.m_u.getLength() >= kPaddingSize && std::memcmp(u, info.m_u.getDataPtr(), kPaddingSize) == 0;
  } else {
    unsigned char u[kMD5Size];
    computeUserPasswordRev3(trailer, u);
    m_passwordAccepted = info.m_u.getLength() >= kMD5Size && std::memcmp(u, info.m_u.getDataPtr(), kMD5Size) == 0;
  }
  return int(m_passwordAccepted);
}

int CCryptFilter::checkOwnerPassword(const unsigned char* password, const CEncryptInfo& info,
                                     const CXRefTrailer& trailer) {
  if (m_keyBytes == 0) m_keyBytes = m_keyBits / 8;
  m_passwordAccepted = 0;
  if (info.m_r < 2 || info.m_r > 4 || m_keyBytes > kMD5Size || info.m_o.getLength() < kPaddingSize) return 0;
  unsigned char padded[kPaddingSize];
  padOrTruncate(password + 1, password[0], padded, kPaddingSize);
  unsigned char key[kMD5Size];
  md5(padded, kPaddingSize, key);
  if (info.m_r >= 3) {
    for (int pass = 0; pass < 50; ++pass) md5(key, kMD5Size, key);
  }
  // The user password, length-prefixed.
  unsigned char user[1 + kPaddingSize];
  user[0] = kPaddingSize;
  std::memcpy(user + 1, info.m_o.getDataPtr(), kPaddingSize);
  if (info.m_r >= 3) {
    rc4Passes(key, m_keyBytes, 19, 0, user + 1, kPaddingSize);
  } else {
    rc4With(key, m_keyBytes, user + 1, kPaddingSize);
  }
  return checkUserPassword(user, info, trailer);
}

int CCryptFilterList::findCryptFilter(const CPDFText& name, CCryptFilter* out) const {
  for (u32 i = 0; i < count; ++i) {
    if (!elements[i].m_name.equals(name)) continue;
    if (out) *out = elements[i];
    return 1;
  }
  return 0;
}

int CCryptFilterList::checkPassword(const unsigned char* password, const CEncryptInfo& info,
                                    const CXRefTrailer& trailer) {
  for (u32 i = 0; i < count; ++i) {
    if (elements[i].m_passwordAccepted) continue;
    // A failed check leaves the filter as it was.
    CCryptFilter checked = elements[i];
    if (checked.checkUserPassword(password, info, trailer)) elements[i] = checked;
  }
  return 1;
}
