// AES in CBC mode with the IV at the head, the IV source, and CCryptFilter's
// per-object keys and the en- and decryption of strings and streams (see
// CryptBytes.h and CryptFilter.h).
//
// The IVs come from the system's random source: CBC needs IVs that nobody
// can predict, and a generator seeded from the clock repeats itself in every
// process started in the same second.

#include "CryptBytes.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "CryptFilter.h"
#include "MD5.h"
#include "PDFStream.h"
#include "aes.h"
#include "rc4.h"

namespace {

constexpr u32 kMD5Size = 16;
// Appended to the MD5 input of per-object keys for the AES methods only, so RC4 and AES keys
// differ even for the same file key and object.
const unsigned char kAESSalt[4] = {'s', 'A', 'l', 'T'};

// The length of the plain text without its padding, read leniently: a last
// byte p counts only when it is 1 to 16 and the p - 1 bytes before are p.
u32 unpaddedLength(const unsigned char* plain, u32 length) {
  // Needs length >= 1; aesDecode passes at least 16, so a p of up to 16 never reaches before the
  // buffer. A block ending in 04 04 04 04 loses 4 bytes, one ending in 03 04 keeps all 16.
  const unsigned char p = plain[length - 1];
  if (p == 0 || p > kAESBlockSize) return length;
  for (u32 i = 2; i <= p; ++i) {
    if (plain[length - i] != p) return length;
  }
  return length - p;
}

// The text's bytes become `length` bytes of `bytes`; its kind stays.
int replaceBytes(CPDFText* text, const unsigned char* bytes, u32 length) {
  // An empty result goes through setLength, since the vector behind `bytes` may then have no
  // storage to point to.
  return length ? text->setData(bytes, length) : text->setLength(0);
}

}  // namespace

int fillrand(unsigned char* buffer, u32 n) {
  u32 done = 0;
  while (done < n) {
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // continues from `done` until all n bytes are there. Any other error ends it with 0.
    const ssize_t got = getrandom(buffer + done, n - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    done += u32(got);
  }
  return 1;
}

int aesDecode(const unsigned char* input, u32 length, unsigned char* output, u32 capacity, const tAESContext* ctx,
              u32* outLength) {
  if (length % kAESBlockSize != 0) {
    *outLength = std::min(length, capacity);
    if (*outLength) std::memmove(output, input, *outLength);
    return 1;
  }
  *outLength = 0;
  // The first block is the IV and holds no text, so an input without a second block succeeds with
  // length 0.
  if (length <= kAESBlockSize) return 1;
  const u32 plainLength = length - kAESBlockSize;
  if (capacity < plainLength) return 0;
  // Each plain block goes where the cipher block before it was, which has
  // been kept by then: so `output` may be `input`.
  unsigned char previous[kAESBlockSize];
  std::memcpy(previous, input, kAESBlockSize);
  // With 48 bytes of input, the blocks at 16 and 32 are decrypted to output offsets 0 and 16.
  for (u32 at = kAESBlockSize; at < length; at += kAESBlockSize) {
    unsigned char cipher[kAESBlockSize];
    unsigned char plain[kAESBlockSize];
    // When `output` is `input`, the next round overwrites this cipher block, yet still needs it
    // for its XOR; hence the copy.
    std::memcpy(cipher, input + at, kAESBlockSize);
    if (aes_dec_blk(cipher, plain, ctx) < 1) return 0;
    for (u32 i = 0; i < kAESBlockSize; ++i) output[at - kAESBlockSize + i] = plain[i] ^ previous[i];
    std::memcpy(previous, cipher, kAESBlockSize);
  }
  *outLength = unpaddedLength(output, plainLength);
  return 1;
}

// Padding is always added, so a multiple of 16 grows by a whole extra block: 15 bytes need 32, 16
// bytes need 48. The sum is 64-bit because it can exceed u32 for lengths near the limit.
u64 aesEncodedSize(u32 length) { return kAESBlockSize + (u64(length) / kAESBlockSize + 1) * kAESBlockSize; }

int aesEncode(const unsigned char* input, u32 length, unsigned char* output, u32 capacity, const tAESContext* ctx,
              u32* outLength) {
  const u64 size = aesEncodedSize(length);
  // The IV is written straight to the head of the output, so room is checked first. Passing this
  // check also means that `size` fits in u32.
  if (capacity < size || !fillrand(output, kAESBlockSize)) return 0;
  const u32 padding = kAESBlockSize - length % kAESBlockSize;
  for (u64 at = kAESBlockSize; at < size; at += kAESBlockSize) {
    unsigned char block[kAESBlockSize];
    // Bytes of input left for this block. For length 20 the two rounds take 16 and 4, and the
    // second is filled with 12 bytes of value 12; for length 16 the second takes 0 and is all
    // padding.
    const u64 taken = std::min<u64>(kAESBlockSize, length - std::min<u64>(length, at - kAESBlockSize));
    if (taken) std::memcpy(block, input + (at - kAESBlockSize), size_t(taken));
    std::memset(block + taken, int(padding), size_t(kAESBlockSize - taken));
    // The 16 output bytes before this block are the IV in the first round and the previous cipher
    // block afterwards.
    for (u32 i = 0; i < kAESBlockSize; ++i) block[i] ^= output[at - kAESBlockSize + i];
    if (aes_enc_blk(block, output + at, ctx) < 1) return 0;
  }
  *outLength = u32(size);
  return 1;
}

bool CCryptFilter::usesAES() const { return m_method.equals("AESV2") || m_method.equals("AESV3"); }

u64 CCryptFilter::encryptedCapacity(u32 length) const { return usesAES() ? aesEncodedSize(length) : length; }

int CCryptFilter::objectKey(tPDFObjID objectID, unsigned char key[kMaxKeyBytes], u32* keyLength) const {
  // The file key serves every object directly here, so the object number plays no part and 0 is
  // accepted.
  if (m_method.equals("AESV3") && m_keyBytes == kMaxKeyBytes) {
    std::memcpy(key, m_fileKey, kMaxKeyBytes);
    *keyLength = kMaxKeyBytes;
    return 1;
  }
  // Below, the key is mixed from the object's number, so 0 is refused; the upper bound keeps MD5
  // from reading past m_fileKey.
  if (objectID == 0 || m_keyBytes == 0 || m_keyBytes > kMaxKeyBytes) return 0;
  const u32 number = pdfObjectNumber(objectID);
  const u32 generation = pdfGeneration(objectID);
  // Low-order bytes first, three of the number and two of the generation: object 258, generation 1
  // gives 02 01 00 01 00.
  const unsigned char objectBytes[5] = {u8(number), u8(number >> 8), u8(number >> 16), u8(generation),
                                        u8(generation >> 8)};
  tMD5Context context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const char*>(m_fileKey), int(m_keyBytes));
  MD5Update(&context, reinterpret_cast<const char*>(objectBytes), int(sizeof(objectBytes)));
  if (usesAES()) MD5Update(&context, reinterpret_cast<const char*>(kAESSalt), int(sizeof(kAESSalt)));
  unsigned char digest[kMD5Size];
  MD5Final(digest, &context);
  *keyLength = std::min(m_keyBytes + (usesAES() ? 9 : 5), kMD5Size);
  std::memcpy(key, digest, *keyLength);
  return 1;
}

int CCryptFilter::cryptBytes(const unsigned char* input, u32 inputLength, unsigned char* output, u32 outputCapacity,
                             tPDFObjID objectID, bool encrypt, u32* outputLength) const {
  unsigned char key[kMaxKeyBytes];
  u32 keyLength = 0;
  if (!objectKey(objectID, key, &keyLength)) return 0;
  // RC4 XORs with a key stream, so the same steps encrypt and decrypt and `encrypt` is not
  // consulted. Output is cut to the capacity rather than refused.
  if (!usesAES()) {
    tRC4State state;
    if (!prepare_key(key, keyLength, &state)) return 0;
    *outputLength = std::min(inputLength, outputCapacity);
    if (*outputLength) std::memmove(output, input, *outputLength);
    rc4(output, *outputLength, &state);
    return 1;
  }
  tAESContext aes;
  if (encrypt) {
    return aes_enc_key(key, keyLength, &aes) >= 1 &&
           aesEncode(input, inputLength, output, outputCapacity, &aes, outputLength);
  }
  return aes_dec_key(key, keyLength, &aes) >= 1 &&
         aesDecode(input, inputLength, output, outputCapacity, &aes, outputLength);
}

int CCryptFilter::decryptString(CPDFText* text, tPDFObjID objectID) const {
  // Decrypting a copy leaves the text untouched when cryptBytes fails partway.
  std::vector<unsigned char> plain(text->getDataPtr(), text->getDataPtr() + text->getLength());
  u32 length = 0;
  if (!cryptBytes(plain.data(), u32(plain.size()), plain.data(), u32(plain.size()), objectID, false, &length)) {
    return 0;
  }
  return replaceBytes(text, plain.data(), length);
}

int CCryptFilter::encryptString(CPDFText* text, tPDFObjID objectID) const {
  const u64 capacity = encryptedCapacity(text->getLength());
  if (capacity > UINT32_MAX) return 0;
  // AES encryption needs an output apart from its input, and the result is longer than the text.
  std::vector<unsigned char> cipher(static_cast<size_t>(capacity));
  u32 length = 0;
  if (!cryptBytes(text->getDataPtr(), text->getLength(), cipher.data(), u32(capacity), objectID, true, &length)) {
    return 0;
  }
  return replaceBytes(text, cipher.data(), length);
}

int CCryptFilter::decryptStream(CPDFStream* stream, tPDFObjID objectID) const {
  const u32 size = stream->getSize();
  unsigned char* data = stream->getDataPtr();
  // Without data, only an empty stream counts as decrypted.
  if (!data) return size == 0;
  u32 length = 0;
  const int decrypted = cryptBytes(data, size, data, size, objectID, false, &length);
  stream->releaseDataPtr();
  // The plain text is never longer than the stored data, so this only shrinks the stream or keeps
  // its size.
  return decrypted && stream->resizeStream(length);
}

int CCryptFilter::encryptStream(CPDFStream* stream, tPDFObjID objectID) const {
  const u32 size = stream->getSize();
  const u64 capacity = encryptedCapacity(size);
  if (capacity > UINT32_MAX) return 0;
  unsigned char* data = stream->getDataPtr();
  if (!data && size) return 0;
  std::vector<unsigned char> cipher(static_cast<size_t>(capacity));
  u32 length = 0;
  const int encrypted = cryptBytes(data, size, cipher.data(), u32(capacity), objectID, true, &length);
  stream->releaseDataPtr();
  if (!encrypted || !stream->resizeStream(length)) return 0;
  // The pointer is fetched anew because the earlier one was released and belonged to the stream
  // before its resize.
  data = stream->getDataPtr();
  std::memcpy(data, cipher.data(), length);
  stream->releaseDataPtr();
  return 1;
}
