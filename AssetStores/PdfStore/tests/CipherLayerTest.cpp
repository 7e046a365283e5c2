// The cipher layer (Import/aeslib) and the CBC mode with the IV at the head
// (CryptBytes.h) against published vectors: FIPS-197 for the AES block,
// FIPS 180-2 and the 56- and 64-byte padding boundaries for SHA-256, RFC
// 6229 and the classic short vectors for RC4, SP 800-38A and the openssl
// command line for CBC, and Nettle's own CBC for what aesEncode writes.

#include <gtest/gtest.h>
#include <nettle/cbc.h>
#include <nettle/nettle-meta.h>

#include <cstring>
#include <string>
#include <vector>

#include "CryptBytes.h"
#include "CryptTestSupport.h"
#include "aes.h"
#include "rc4.h"
#include "sha256.h"

namespace {

// Runs the AES, SHA-256 and RC4 primitives and then aesDecode and aesEncode over tables of known
// input and output. Vectors are kept as hex text, turned into bytes for the call and back into hex
// for the comparison, so a failure prints readably. In the CBC tests the first 16 bytes of the
// data are the IV and the cipher text follows. Where no published vector fits, Nettle does the
// opposite direction, so that an error shared by the encoder and the decoder cannot cancel out.
struct tBlockCase {
  const char* key;
  const char* cipher;
};

// FIPS-197, Appendix C: one plain block under 128-, 192- and 256-bit keys.
const tBlockCase kFips197[] = {
    {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
};
const char kFips197Plain[] = "00112233445566778899aabbccddeeff";

TEST(AESBlockTest, EncryptsAndDecryptsTheFips197Vectors) {
  for (const tBlockCase& c : kFips197) {
    SCOPED_TRACE(c.key);
    const std::string key = fromHex(c.key);
    const std::string plain = fromHex(kFips197Plain);
    tAESContext encrypt;
    tAESContext decrypt;
    // Encryption and decryption need separate key schedules, so each direction has its own
    // context.
    ASSERT_EQ(1, aes_enc_key(bytesOf(key), unsigned(key.size()), &encrypt));
    ASSERT_EQ(1, aes_dec_key(bytesOf(key), unsigned(key.size()), &decrypt));
    unsigned char block[16];
    ASSERT_EQ(1, aes_enc_blk(bytesOf(plain), block, &encrypt));
    EXPECT_EQ(c.cipher, toHex(block, 16));
    // Input and output are the same buffer here, which checks that a block may be decrypted in
    // place.
    ASSERT_EQ(1, aes_dec_blk(block, block, &decrypt));
    EXPECT_EQ(kFips197Plain, toHex(block, 16));
  }
}

TEST(AESBlockTest, RefusesOtherKeyLengthsAndTheWrongDirection) {
  // One byte longer than the longest valid key, so that the refused length 33 still lies within
  // the array.
  const unsigned char key[33] = {};
  for (unsigned length : {0u, 1u, 14u, 15u, 17u, 20u, 31u, 33u}) {
    tAESContext context;
    // The check accepts 0 as well as a negative result as a refusal.
    EXPECT_GT(1, aes_enc_key(key, length, &context)) << length;
    unsigned char block[16] = {};
    // A refused key must also leave the context unusable: the block call has to fail and not run
    // on an unset schedule.
    EXPECT_GT(1, aes_enc_blk(block, block, &context)) << length;
  }
  tAESContext encrypt;
  ASSERT_EQ(1, aes_enc_key(key, 16, &encrypt));
  unsigned char block[16] = {};
  // The context remembers its direction, so one keyed for encryption must refuse to decrypt.
  EXPECT_GT(1, aes_dec_blk(block, block, &encrypt));
}

struct tHashCase {
  std::string message;
  const char* digest;
};

TEST(SHA256Test, HashesTheFips180MessagesAndThePaddingBoundaries) {
  // Padding adds a marker byte and an 8-byte length, so 55 bytes are the most that fit one block
  // (55 + 1 + 8 = 64). The messages of 64 and 1000000 bytes (15625 blocks) fill their blocks
  // exactly and need a further block for the padding alone.
  const tHashCase cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const tHashCase& c : cases) {
    unsigned char digest[32];
    sha256(bytesOf(c.message), c.message.size(), digest);
    EXPECT_EQ(c.digest, toHex(digest, 32)) << c.message.size() << " bytes";
  }
}

TEST(SHA256Test, OneBlockFromTheInitialStateIsTheDigestOfItsMessage) {
  // "abc" padded by hand to one block: the marker bit, zeros, 24 bits.
  unsigned char block[64] = {'a', 'b', 'c', 0x80};
  // The length field is big-endian and counts bits, so the 3 bytes of the message put 24 into the
  // last byte of the block.
  block[63] = 24;
  // The initial hash values that SHA-256 defines; sha256HashBlock takes the state from its caller
  // and updates it in place.
  u32 state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  sha256HashBlock(block, state);
  // The digest of "abc" from the test above, taken as eight numbers, so the comparison does not
  // depend on the machine's byte order.
  const u32 expected[8] = {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223,
                           0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], state[i]) << i;
}

struct tStreamCase {
  std::string key;
  std::string plain;
  const char* cipher;
};

TEST(RC4Test, XorsThePublishedKeystreams) {
  // A plain text of zero bytes makes the cipher text equal to the keystream, which is how the last
  // two cases compare with published keystreams.
  const tStreamCase cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
      // RFC 6229: the first 16 keystream bytes of a 40- and a 128-bit key.
      {fromHex("0102030405"), std::string(16, '\0'), "b2396305f03dc027ccc3524a0a1118a8"},
      {fromHex("0102030405060708090a0b0c0d0e0f10"), std::string(16, '\0'), "9ac7cc9a609d1ef7b2932899cde41b97"},
  };
  for (const tStreamCase& c : cases) {
    tRC4State state;
    ASSERT_EQ(1, prepare_key(bytesOf(c.key), unsigned(c.key.size()), &state));
    // rc4 works in place, so it gets a copy and the case stays as it is.
    std::string buffer = c.plain;
    rc4(reinterpret_cast<unsigned char*>(buffer.data()), buffer.size(), &state);
    EXPECT_EQ(c.cipher, toHex(buffer)) << toHex(c.key);
  }
}

TEST(RC4Test, ContinuesTheKeystreamAcrossCallsAndRefusesAnEmptyKey) {
  const std::string key = "continuation";
  // More than 256 bytes, so the index into RC4's 256-byte state wraps around within the run.
  std::string whole(300, 'x');
  std::string pieces = whole;
  tRC4State state;
  ASSERT_EQ(1, prepare_key(bytesOf(key), unsigned(key.size()), &state));
  rc4(reinterpret_cast<unsigned char*>(whole.data()), whole.size(), &state);
  // Preparing the key again restarts the keystream; without it the pieces would go on from byte
  // 300.
  ASSERT_EQ(1, prepare_key(bytesOf(key), unsigned(key.size()), &state));
  rc4(reinterpret_cast<unsigned char*>(pieces.data()), 7, &state);
  // The second call must start at keystream byte 7, which works only if the state keeps its
  // position between calls.
  rc4(reinterpret_cast<unsigned char*>(pieces.data()) + 7, 293, &state);
  EXPECT_EQ(toHex(whole), toHex(pieces));
  EXPECT_EQ(0, prepare_key(bytesOf(key), 0, &state));
  // RC4 mixes a key into 256 state bytes, so a key of 257 bytes has one too many.
  const std::string tooLong(257, 'k');
  EXPECT_EQ(0, prepare_key(bytesOf(tooLong), 257, &state));
}

std::string decoded(const std::string& key, const std::string& data, u32 capacity, int* result) {
  tAESContext context;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // a string.
  EXPECT_EQ(1, aes_dec_key(bytesOf(key), unsigned(key.size()), &context));
  // The extra byte keeps the output pointer valid when the capacity is 0.
  std::vector<unsigned char> output(capacity + 1);
  // Starts at 0, so that a failing decode that writes no length gives an empty string.
  u32 length = 0;
  *result = aesDecode(bytesOf(data), u32(data.size()), output.data(), capacity, &context, &length);
  return std::string(reinterpret_cast<const char*>(output.data()), length);
}

struct tCBCCase {
  const char* key;
  const char* ivAndCipher;
  std::string plain;
};

TEST(AESCBCTest, DecodesTheStandardAndOpensslVectorsWithTheIVAtTheHead) {
  const tCBCCase cases[] = {
      // SP 800-38A, F.2.1: four blocks without padding; the last plain byte
      // is 0x10, but the bytes before it differ, so all 64 bytes stay.
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "000102030405060708090a0b0c0d0e0f"
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
       fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
               "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710")},
      // openssl enc -aes-256-cbc: 29 bytes, three bytes of padding.
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "000102030405060708090a0b0c0d0e0f"
       "420bd89f92472feba4722696abeedcf2fa3fd8dd4d19f73c54e1881071faee5d",
       "Known plain text of 29 bytes."},
      // openssl enc -aes-128-cbc: 16 bytes and a whole block of padding.
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "0f0e0d0c0b0a09080706050403020100"
       "02cf2d6a0c88ed6ca2a3c2d9ce1475d465343a7fec01fdce7ef696bf0759d2d2",
       "0123456789abcdef"},
  };
  for (const tCBCCase& c : cases) {
    const std::string data = fromHex(c.ivAndCipher);
    int result = 0;
    // The room equals the size of the whole input, 16 bytes more than the plain text can take, as
    // the IV yields no output.
    EXPECT_EQ(toHex(c.plain), toHex(decoded(fromHex(c.key), data, u32(data.size()), &result)));
    EXPECT_EQ(1, result);
  }
}

TEST(AESCBCTest, DecodesInPlace) {
  std::string data = fromHex(
      "000102030405060708090a0b0c0d0e0f"
      "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  const std::string key = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
  tAESContext context;
  ASSERT_EQ(1, aes_dec_key(bytesOf(key), 16, &context));
  u32 length = 0;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(data.data());
  // The output starts where the IV lies, so each plain block lands 16 bytes before its own cipher
  // block, over the one that was needed to decrypt it. The last plain byte, 0x51, is above 16, so
  // no padding is removed and the length is 32.
  ASSERT_EQ(1, aesDecode(bytes, u32(data.size()), bytes, u32(data.size()), &context, &length));
  EXPECT_EQ("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51", toHex(bytes, length));
}

struct tPaddingCase {
  const char* name;
  // Must be a whole number of 16-byte blocks, as Nettle's CBC takes nothing else.
  std::string plain;  // encrypted by Nettle, no padding added
  std::string expected;
};

TEST(AESCBCTest, RemovesOnlyPaddingWhoseBytesAllAgree) {
  // A last byte n from 1 to 16 removes n bytes, but only when the last n bytes all equal n. In the
  // fourth case n is 5 while the last five bytes are 's', 1, 2, 3 and 5, so all 16 stay. Bytes
  // that are no padding are not an error: the result is still 1.
  const tPaddingCase cases[] = {
      {"whole padding block", std::string(16, '\x10'), ""},
      {"one byte", std::string("fifteen bytes..") + '\x01', "fifteen bytes.."},
      {"five agreeing", std::string("eleven byte") + std::string(5, '\x05'), "eleven byte"},
      {"0x05 after differing bytes", std::string("twelve bytes") + "\x01\x02\x03\x05",
       std::string("twelve bytes") + "\x01\x02\x03\x05"},
      {"zero last byte", std::string(15, 'z') + '\0', std::string(15, 'z') + '\0'},
      {"above sixteen", std::string(15, 'z') + '\x11', std::string(15, 'z') + '\x11'},
  };
  const std::string key(16, 'K');
  tAESContext encrypt;
  ASSERT_EQ(1, aes_enc_key(bytesOf(key), 16, &encrypt));
  for (const tPaddingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data(16, '\x42');
    data += c.plain;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(data.data());
    unsigned char iv[16];
    // cbc_encrypt overwrites the IV it is given with the last cipher block, so it works on a copy
    // and the one at the head of the data survives.
    std::memcpy(iv, bytes, 16);
    cbc_encrypt(&encrypt.key128, nettle_aes128.encrypt, 16, iv, c.plain.size(),
                bytes + 16, bytes + 16);
    int result = 0;
    EXPECT_EQ(toHex(c.expected), toHex(decoded(key, data, u32(data.size()), &result)));
    EXPECT_EQ(1, result);
  }
}

TEST(AESCBCTest, PassesOddLengthsAndGivesNothingForTheIVAlone) {
  const std::string key(16, 'K');
  // A length that is no multiple of 16 is not decrypted but copied, cut to the room given: 20
  // bytes with room for 8 give the first 8. An IV without cipher text is valid and gives an empty
  // result.
  struct {
    std::string data;
    u32 capacity;
    std::string expected;
  } cases[] = {
      {std::string(20, 'x'), 20, std::string(20, 'x')},
      {std::string(20, 'x'), 8, std::string(8, 'x')},
      {"abc", 3, "abc"},
      {"", 0, ""},
      {std::string(16, 'i'), 16, ""},
  };
  for (const auto& c : cases) {
    int result = 0;
    EXPECT_EQ(c.expected, decoded(key, c.data, c.capacity, &result)) << c.data.size();
    EXPECT_EQ(1, result);
  }
  int result = 1;
  // 48 bytes are the IV and 32 bytes of plain text, so room for 31 is one byte short. The result
  // starts at 1, so the decoder itself has to report the 0.
  decoded(key, std::string(48, 'x'), 31, &result);
  EXPECT_EQ(0, result) << "less room than the plain text";
}

TEST(AESCBCTest, EncodesWithPKCS7PaddingThatNettleDecrypts) {
  const std::string key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  tAESContext encrypt;
  tAESContext decrypt;
  ASSERT_EQ(1, aes_enc_key(bytesOf(key), 32, &encrypt));
  ASSERT_EQ(1, aes_dec_key(bytesOf(key), 32, &decrypt));
  // The lengths lie on both sides of the block boundaries, where the size of the padding jumps.
  for (u32 length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
    SCOPED_TRACE(length);
    const std::string plain(length, 'p');
    const u64 size = aesEncodedSize(length);
    // The IV plus the padded text, where a full last block still gains a whole block: 15 bytes
    // give 32, 16 give 48 and 100 give 128.
    EXPECT_EQ(16 + (length / 16 + 1) * 16, size);
    std::vector<unsigned char> output(size);
    u32 written = 0;
    ASSERT_EQ(1, aesEncode(bytesOf(plain), length, output.data(), u32(size), &encrypt, &written));
    ASSERT_EQ(size, written);
    std::vector<unsigned char> plainAgain(size - 16);
    // The IV at the head of the output is overwritten by this call, so nothing may read it
    // afterwards.
    cbc_decrypt(&decrypt.key256, nettle_aes256.decrypt, 16, output.data(),
                size - 16, plainAgain.data(), output.data() + 16);
    // From 1 to 16: length 100 leaves 4 bytes in the last block and needs 12 of padding, length 16
    // needs 16.
    const unsigned char padding = u8(16 - length % 16);
    for (u32 i = length; i < size - 16; ++i) EXPECT_EQ(padding, plainAgain[i]) << i;
    EXPECT_EQ(plain, std::string(plainAgain.begin(), plainAgain.begin() + length));
  }
}

TEST(AESCBCTest, EncodingFailsWithoutRoomAndDrawsFreshIVs) {
  const std::string key(16, 'K');
  tAESContext encrypt;
  ASSERT_EQ(1, aes_enc_key(bytesOf(key), 16, &encrypt));
  const std::string plain(16, 'p');
  std::vector<unsigned char> output(48, 0xEE);
  u32 written = 7;
  // 16 bytes need 48: the IV, the text and a block of padding. With 47 the call must fail and
  // leave the written count at 7.
  EXPECT_EQ(0, aesEncode(bytesOf(plain), 16, output.data(), 47, &encrypt, &written));
  EXPECT_EQ(7u, written);
  ASSERT_EQ(1, aesEncode(bytesOf(plain), 16, output.data(), 48, &encrypt, &written));
  std::vector<unsigned char> again(48);
  ASSERT_EQ(1, aesEncode(bytesOf(plain), 16, again.data(), 48, &encrypt, &written));
  // The first 16 bytes are the IV. The same key and text must give a new one for each call, or
  // equal texts would show as equal cipher texts.
  EXPECT_NE(toHex(output.data(), 16), toHex(again.data(), 16));
}

}  // namespace
