// The crypt filters' keys and data: the file key and the user password check
// against keys worked out here with Nettle's MD5 and ARCFOUR from the
// standard's steps, the per-object keys, the edge cases of AES strings,
// streams, re-encryption under a new object number, the choice of filter
// for strings and streams, and concurrent encryption.

#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CryptBytes.h"
#include "CryptTestSupport.h"
#include "EncryptInfo.h"
#include "PDFStream.h"
#include "aes.h"

namespace {

// Checks CCryptFilter and CEncryptInfo against values worked out here by a second route that uses
// only Nettle. tDocument builds a consistent set of encryption entries, from which the password
// tests expect the file key and which they then damage one entry at a time. The later tests skip
// the password check: keyedFilter gives a filter a known key, and objectKeyInput gives the bytes
// from which the key of one object is hashed. The rest covers strings, streams, the choice of a
// filter by name and the use of one filter from several threads.
const std::string kPadding = fromHex("28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a");

std::string md5Of(const std::string& bytes) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, bytes.size(), bytesOf(bytes));
  std::string digest(16, '\0');
  md5_digest(&context, 16, reinterpret_cast<uint8_t*>(digest.data()));
  return digest;
}

// Takes the data by value and changes that copy in place. RC4 only XORs a keystream, so the same
// call encrypts and decrypts.
std::string arcfour(const std::string& key, std::string data) {
  arcfour_ctx context;
  arcfour_set_key(&context, key.size(), bytesOf(key));
  arcfour_crypt(&context, data.size(), reinterpret_cast<uint8_t*>(data.data()), bytesOf(data));
  return data;
}

// A revision 2 to 4 document's entries, with U worked out for the empty user
// password.
struct tDocument {
  // Brace lists such as {3, 128, true} fill the first three fields in this order, and the others
  // keep their defaults. Moving a field changes what the tests mean.
  int r;
  u32 bits;
  bool encryptMetadata;
  std::string o = fromHex("5a1c3e0f9b2d7c4e6a8f0b1d3c5e7a9f2b4d6f8a0c1e3b5d7f9a2c4e6b8d0f1a");
  int32 p = -3904;
  std::string id = fromHex("e6a5b31f0c9d47a2b8f3d1c05e7a9b24");

  // Hashes the padded password, O, P and the ID, and keeps the first bits / 8 bytes: 5 for 40
  // bits, 16 for 128. The empty password pads to the whole of kPadding, so that constant stands in
  // its place.
  std::string fileKey() const {
    // P goes in as four bytes, lowest first: -3904 is 0xFFFFF0C0 and gives C0 F0 FF FF.
    const unsigned char permissions[4] = {u8(p), u8(p >> 8), u8(p >> 16), u8(p >> 24)};
    std::string input = kPadding + o + std::string(reinterpret_cast<const char*>(permissions), 4) + id;
    if (r >= 3 && !encryptMetadata) input += "\xff\xff\xff\xff";
    std::string key = md5Of(input);
    if (r >= 3) {
      // Each of the 50 further rounds hashes only the bytes that will be the key, so a 40-bit key
      // feeds 5 bytes and not the whole digest back in.
      for (int i = 0; i < 50; ++i) key = md5Of(key.substr(0, bits / 8));
    }
    return key.substr(0, bits / 8);
  }
  // Revision 2 encrypts the padding itself and gives 32 bytes. From revision 3 on, a 16-byte hash
  // of the padding and the ID passes through RC4 twenty times, and 16 zero bytes fill it up to 32.
  std::string u() const {
    const std::string key = fileKey();
    if (r == 2) return arcfour(key, kPadding);
    std::string hash = arcfour(key, md5Of(kPadding + id));
    for (int pass = 1; pass <= 19; ++pass) {
      // Each pass starts from the file key again, so pass 3 uses the key XORed with 3 and not with
      // 1, 2 and 3 in turn.
      std::string passKey = key;
      for (char& c : passKey) c = char(c ^ pass);
      hash = arcfour(passKey, hash);
    }
    return hash + std::string(16, '\0');
  }
  void fill(CEncryptInfo* info, CXRefTrailer* trailer) const {
    // Clears what an earlier use may have left before the entries are set.
    info->reset();
    info->m_r = r;
    info->m_v = r == 2 ? 1 : 2;
    info->m_p = p;
    info->m_encryptMetadata = encryptMetadata;
    info->m_o.setData(o.data(), u32(o.size()));
    const std::string user = u();
    info->m_u.setData(user.data(), u32(user.size()));
    trailer->init();
    // The ID belongs to the trailer and not to the encryption entries, which is why the password
    // check needs both objects.
    trailer->m_id1.setData(id.data(), u32(id.size()));
  }
};

// checkUserPassword takes no length, so the empty password is passed as a single zero byte.
const unsigned char kEmptyPassword[1] = {0};

CCryptFilter rc4Filter(u32 bits) {
  CCryptFilter filter;
  // Only the key length is set; the method stays as the constructor leaves it.
  filter.m_keyBits = bits;
  return filter;
}

TEST(CryptFilterTest, TheFileKeyAndUserCheckFollowTheStandardsSteps) {
  const tDocument cases[] = {
      {2, 40, true}, {3, 40, true}, {3, 128, true}, {3, 64, true}, {4, 128, false}, {4, 128, true}, {3, 40, false},
  };
  for (const tDocument& document : cases) {
    SCOPED_TRACE(testing::Message() << "R" << document.r << " " << document.bits << " bits, metadata "
                                    << document.encryptMetadata);
    CEncryptInfo info;
    CXRefTrailer trailer;
    document.fill(&info, &trailer);
    CCryptFilter filter = rc4Filter(document.bits);
    ASSERT_EQ(1, filter.checkUserPassword(kEmptyPassword, info, trailer));
    EXPECT_EQ(1u, filter.m_passwordAccepted);
    // The check sets the key length in bytes from the bits: 40 gives 5, 64 gives 8 and 128 gives
    // 16.
    EXPECT_EQ(document.bits / 8, filter.m_keyBytes);
    EXPECT_EQ(toHex(document.fileKey()), toHex(filter.m_fileKey, filter.m_keyBytes));
  }
}

TEST(CryptFilterTest, DamagedEntriesAreNotAccepted) {
  // Both documents stand outside the table because its rows hold references to them.
  const tDocument r2{2, 40, true};
  const tDocument r3{3, 128, true};
  const struct {
    const char* name;
    const tDocument& document;
    // The lambdas capture nothing, so they convert to plain function pointers. Each one damages a
    // single thing, so a refusal can be traced to it. The short lengths lie just below what is
    // needed: 31 of 32 bytes for O and for U in revision 2, 15 of 16 for U in revision 3. 136 bits
    // would be a key of 17 bytes, more than an MD5 digest holds.
    void (*damage)(CEncryptInfo*, CXRefTrailer*, CCryptFilter*);
  } cases[] = {
      {"no ID", r2, [](CEncryptInfo*, CXRefTrailer* t, CCryptFilter*) { t->m_id1.setLength(0); }},
      {"no ID, R3", r3, [](CEncryptInfo*, CXRefTrailer* t, CCryptFilter*) { t->m_id1.setLength(0); }},
      {"other ID", r3, [](CEncryptInfo*, CXRefTrailer* t, CCryptFilter*) { t->m_id1.setChars("another"); }},
      {"no O", r2, [](CEncryptInfo* i, CXRefTrailer*, CCryptFilter*) { i->m_o.setLength(0); }},
      {"short O", r3, [](CEncryptInfo* i, CXRefTrailer*, CCryptFilter*) { i->m_o.setLength(31); }},
      {"no U", r3, [](CEncryptInfo* i, CXRefTrailer*, CCryptFilter*) { i->m_u.setLength(0); }},
      {"short U, R2", r2, [](CEncryptInfo* i, CXRefTrailer*, CCryptFilter*) { i->m_u.setLength(31); }},
      {"short U, R3", r3, [](CEncryptInfo* i, CXRefTrailer*, CCryptFilter*) { i->m_u.setLength(15); }},
      {"other P", r3, [](CEncryptInfo* i, CXRefTrailer*, CCryptFilter*) { i->m_p = -4; }},
      {"R5 without UE", r3, [](CEncryptInfo* i, CXRefTrailer*, CCryptFilter*) { i->m_r = 5; }},
      {"key over 16 bytes", r3, [](CEncryptInfo*, CXRefTrailer*, CCryptFilter* f) { f->m_keyBits = 136; }},
      {"method None", r3, [](CEncryptInfo*, CXRefTrailer*, CCryptFilter* f) { f->m_method.setChars("None"); }},
      {"unknown method", r3, [](CEncryptInfo*, CXRefTrailer*, CCryptFilter* f) { f->m_method.setChars("AESV4"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CEncryptInfo info;
    CXRefTrailer trailer;
    c.document.fill(&info, &trailer);
    CCryptFilter filter = rc4Filter(c.document.bits);
    // Has to run last, on entries that are complete and on the finished filter, or fill would undo
    // the damage.
    c.damage(&info, &trailer, &filter);
    EXPECT_EQ(0, filter.checkUserPassword(kEmptyPassword, info, trailer));
    EXPECT_EQ(0u, filter.m_passwordAccepted);
  }
}

TEST(CryptFilterTest, TheListKeepsOnlySuccessfulChecks) {
  const tDocument document{3, 128, true};
  CEncryptInfo info;
  CXRefTrailer trailer;
  document.fill(&info, &trailer);
  CCryptFilter good = rc4Filter(128);
  good.m_name.setChars("Good");
  CCryptFilter bad = rc4Filter(128);
  bad.m_name.setChars("Bad");
  bad.m_method.setChars("None");
  // The failing filter goes in first, so the check of the list must go on after a failure to reach
  // the good one. One accepted filter is enough for a result of 1.
  ASSERT_EQ(1, info.appendCryptFilter(&bad));
  ASSERT_EQ(1, info.appendCryptFilter(&good));
  EXPECT_EQ(1, info.checkPassword(trailer));
  CCryptFilter found;
  // The outcome is read from the list and not from the local filters, since later lookups depend
  // on what the list holds.
  ASSERT_EQ(1, info.findCryptFilter(CPDFText("Good"), &found));
  EXPECT_EQ(1u, found.m_passwordAccepted);
  EXPECT_EQ(toHex(document.fileKey()), toHex(found.m_fileKey, 16));
  ASSERT_EQ(1, info.findCryptFilter(CPDFText("Bad"), &found));
  EXPECT_EQ(0u, found.m_passwordAccepted);
  EXPECT_EQ(0u, found.m_keyBytes) << "a failed check leaves the filter as it was";
}

TEST(CryptFilterTest, PadsOrTruncatesPasswords) {
  // Larger than the longest expected result, 32 bytes, so that the byte behind it can be examined
  // in each case.
  unsigned char out[40];
  const struct {
    std::string password;
    u32 size;
    std::string expected;
  } cases[] = {
      {"", 32, kPadding},
      {"abc", 32, "abc" + kPadding.substr(0, 29)},
      {std::string(40, 'x'), 32, std::string(32, 'x')},
      {"abc", 8, "abc" + kPadding.substr(0, 5)},
      {"abc", 2, "ab"},
      {"abc", 40, "abc" + kPadding.substr(0, 29)},
  };
  for (const auto& c : cases) {
    std::memset(out, 0xEE, sizeof(out));
    CCryptFilter::padOrTruncate(bytesOf(c.password), u32(c.password.size()), out, c.size);
    EXPECT_EQ(toHex(c.expected), toHex(out, c.expected.size())) << c.password << " " << c.size;
    EXPECT_EQ(0xEE, out[c.expected.size()]) << "nothing written beyond";
  }
}

// A filter with a fixed key, as a password check leaves it.
CCryptFilter keyedFilter(const char* method, u32 keyBytes) {
  CCryptFilter filter;
  filter.m_method.setChars(method);
  filter.m_keyBits = keyBytes * 8;
  filter.m_keyBytes = keyBytes;
  // Fills the key array beyond keyBytes too, so code that used more than the valid bytes would
  // give a different key and fail the comparison.
  for (u32 i = 0; i < CCryptFilter::kMaxKeyBytes; ++i) filter.m_fileKey[i] = u8(0xA0 + i);
  filter.m_passwordAccepted = 1;
  return filter;
}

std::string objectKeyInput(const CCryptFilter& filter, u32 number, u32 generation, bool salt) {
  std::string input(reinterpret_cast<const char*>(filter.m_fileKey), filter.m_keyBytes);
  // The low three bytes of the number and the low two of the generation, lowest first: 0x12345678
  // gives 78 56 34 and 0x30102 gives 02 01.
  const char objectBytes[5] = {char(number), char(number >> 8), char(number >> 16), char(generation),
                               char(generation >> 8)};
  input.append(objectBytes, 5);
  // AES keys take these four extra bytes, so the same object gets a different key under RC4 and
  // AES.
  if (salt) input += "sAlT";
  return input;
}

std::string crypted(const CCryptFilter& filter, const std::string& input, tPDFObjID id, bool encrypt, int* result) {
  // AES adds at most 32 bytes, 16 for the IV and up to 16 of padding, so 48 leave room to spare
  // and keep the buffer from being empty.
  std::vector<unsigned char> output(input.size() + 48);
  u32 length = 0;
  *result = filter.cryptBytes(bytesOf(input), u32(input.size()), output.data(), u32(output.size()), id, encrypt, &length);
  // A failed call gives an empty string, so callers have to look at the result to tell it from
  // empty output.
  return std::string(reinterpret_cast<const char*>(output.data()), *result ? length : 0);
}

std::string nettleCBCDecrypt(const std::string& key, const std::string& data) {
  aes256_ctx context256;
  aes128_ctx context128;
  // A copy, because cbc_decrypt changes the IV it is given and the data is const.
  std::string iv = data.substr(0, 16);
  std::string plain(data.size() - 16, '\0');
  auto* out = reinterpret_cast<uint8_t*>(plain.data());
  auto* ivBytes = reinterpret_cast<uint8_t*>(iv.data());
  if (key.size() == 32) {
    aes256_set_decrypt_key(&context256, bytesOf(key));
    cbc_decrypt(&context256, nettle_aes256.decrypt, 16, ivBytes, plain.size(), out, bytesOf(data) + 16);
  } else {
    aes128_set_decrypt_key(&context128, bytesOf(key));
    cbc_decrypt(&context128, nettle_aes128.decrypt, 16, ivBytes, plain.size(), out, bytesOf(data) + 16);
  }
  // Drops as many bytes as the last one says, without comparing them. The data must therefore hold
  // at least one cipher block behind the IV and end in proper padding.
  return plain.substr(0, plain.size() - u8(plain.back()));
}

TEST(CryptFilterTest, ObjectKeysFollowTheMethodAndTheObjectNumber) {
  const std::string plain = "The plain bytes of object 0x123456, generation 0x0102.";
  const u32 number = 0x12345678;  // only the low three bytes count
  const u32 generation = 0x30102;  // only the low two
  const tPDFObjID id = pdfMakeObjID(number, generation);
  int result = 0;
  {
    const CCryptFilter filter = keyedFilter("V2", 5);
    // The object key is 5 bytes longer than the file key but at most the 16 bytes of the digest: 5
    // key bytes give 10, and the 16 in the next block stay 16.
    const std::string key = md5Of(objectKeyInput(filter, number, generation, false)).substr(0, 10);
    EXPECT_EQ(toHex(arcfour(key, plain)), toHex(crypted(filter, plain, id, true, &result)));
  }
  {
    const CCryptFilter filter = keyedFilter("V2", 16);
    const std::string key = md5Of(objectKeyInput(filter, number, generation, false));
    EXPECT_EQ(toHex(arcfour(key, plain)), toHex(crypted(filter, plain, id, true, &result)));
  }
  for (const char* method : {"AESV2", "AESV3"}) {
    SCOPED_TRACE(method);
    // AESV3 with a 16-byte key takes the MD5 way with the salt.
    const CCryptFilter filter = keyedFilter(method, 16);
    const std::string key = md5Of(objectKeyInput(filter, number, generation, true));
    // The IV differs from call to call, so the cipher text cannot be compared with a fixed value
    // and is decrypted by Nettle instead.
    const std::string cipher = crypted(filter, plain, id, true, &result);
    ASSERT_EQ(1, result);
    EXPECT_EQ(plain, nettleCBCDecrypt(key, cipher));
  }
  {
    // With a 32-byte key, AESV3 uses the file key as it is, and neither the object number nor the
    // generation plays a part.
    const CCryptFilter filter = keyedFilter("AESV3", 32);
    const std::string key(reinterpret_cast<const char*>(filter.m_fileKey), 32);
    const std::string cipher = crypted(filter, plain, id, true, &result);
    ASSERT_EQ(1, result);
    EXPECT_EQ(plain, nettleCBCDecrypt(key, cipher)) << "the file key itself";
  }
}

TEST(CryptFilterTest, ObjectZeroFailsExceptForTheAES256FileKey) {
  const struct {
    const char* method;
    u32 keyBytes;
    int result;
  } cases[] = {{"V2", 5, 0}, {"V2", 16, 0}, {"AESV2", 16, 0}, {"AESV3", 16, 0}, {"AESV3", 32, 1}};
  for (const auto& c : cases) {
    for (bool encrypt : {true, false}) {
      // Starts at a value that is neither success nor failure, so the call must have set it.
      int result = -1;
      crypted(keyedFilter(c.method, c.keyBytes), std::string(32, 'd'), 0, encrypt, &result);
      EXPECT_EQ(c.result, result) << c.method << " " << c.keyBytes << (encrypt ? " encrypt" : " decrypt");
    }
  }
}

TEST(CryptFilterTest, AESKeysThatCannotBeExpandedFail) {
  // Five key bytes and nine more give a 14-byte AES key.
  int result = -1;
  crypted(keyedFilter("AESV2", 5), "data", pdfMakeObjID(3, 0), true, &result);
  EXPECT_EQ(0, result);
}

TEST(CryptFilterTest, AESStringsOfEdgeLengths) {
  const CCryptFilter filter = keyedFilter("AESV2", 16);
  const tPDFObjID id = pdfMakeObjID(12, 0);
  const struct {
    const char* name;
    std::string stored;
    std::string expected;
  } cases[] = {
      {"IV alone", std::string(16, 'i'), ""},
      {"twenty bytes", std::string(20, 't'), std::string(20, 't')},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    CPDFText text;
    text.setData(c.stored.data(), u32(c.stored.size()));
    text.setType(kPDFTextHex);
    EXPECT_EQ(1, filter.decryptString(&text, id)) << c.name;
    EXPECT_EQ(c.expected, textBytes(text)) << c.name;
    EXPECT_EQ(kPDFTextHex, text.getType()) << c.name;
  }
  // An empty string encrypts to its IV and a whole block of padding, which
  // decrypts to the empty string again.
  CPDFText empty;
  ASSERT_EQ(1, filter.encryptString(&empty, id));
  EXPECT_EQ(32u, empty.getLength());
  ASSERT_EQ(1, filter.decryptString(&empty, id));
  EXPECT_TRUE(empty.isEmpty());
}

TEST(CryptFilterTest, ReEncryptionUnderAnotherObjectGivesTheSameBytes) {
  const struct {
    const char* method;
    u32 keyBytes;
  } cases[] = {{"V2", 5}, {"V2", 16}, {"AESV2", 16}, {"AESV3", 32}};
  // Covers the RC4 and AES methods, with keys that depend on the object and, in the last row, one
  // that does not.
  for (const auto& c : cases) {
    for (u32 length : {0u, 1u, 15u, 16u, 17u, 64u, 300u}) {
      SCOPED_TRACE(testing::Message() << c.method << " " << c.keyBytes << ", " << length << " bytes");
      const CCryptFilter filter = keyedFilter(c.method, c.keyBytes);
      std::string plain;
      // The step of 7 makes neighbouring bytes and blocks differ, so a misplaced block would show.
      for (u32 i = 0; i < length; ++i) plain.push_back(char(i * 7 + 1));
      CPDFText text;
      if (length) text.setData(plain.data(), length);
      text.setType(kPDFTextLiteral);
      ASSERT_EQ(1, filter.encryptString(&text, pdfMakeObjID(5, 0)));
      const bool aes = filter.usesAES();
      // RC4 keeps the length. AES adds the IV and rounds up to the next whole block: 17 bytes give
      // 16 + 32 = 48.
      EXPECT_EQ(aes ? 16 + (length / 16 + 1) * 16 : length, text.getLength());
      ASSERT_EQ(1, filter.decryptString(&text, pdfMakeObjID(5, 0)));
      // The move to another object: the string is decrypted with the old number first and then
      // encrypted with the new one, as the key belongs to the number.
      ASSERT_EQ(1, filter.encryptString(&text, pdfMakeObjID(9, 0)));
      // Copied before the next call, which decrypts the string in place.
      CPDFText wrongObject = text;
      ASSERT_EQ(1, filter.decryptString(&text, pdfMakeObjID(9, 0)));
      EXPECT_EQ(toHex(plain), toHex(textBytes(text)));
      EXPECT_EQ(kPDFTextLiteral, text.getType());
      // A 32-byte key does not depend on the object, so the wrong number would still decrypt
      // correctly. Very short strings are left out because they could come out equal by chance,
      // and an empty one has nothing to differ in.
      if (c.keyBytes == 32 || length < 17) continue;
      filter.decryptString(&wrongObject, pdfMakeObjID(5, 0));
      EXPECT_NE(toHex(plain), toHex(textBytes(wrongObject))) << "the key depends on the object";
    }
  }
}

TEST(CryptFilterTest, TooLittleRoomFailsAndLeavesTheOutput) {
  const CCryptFilter filter = keyedFilter("AESV2", 16);
  const std::string plain(32, 'p');
  std::vector<unsigned char> output(64, 0xEE);
  u32 length = 99;
  // 32 bytes need 64: the IV, the text and a whole block of padding. With room for 63 the call
  // must fail before it writes, so both the 0xEE bytes and the length 99 stay.
  EXPECT_EQ(0, filter.cryptBytes(bytesOf(plain), 32, output.data(), 63, pdfMakeObjID(4, 0), true, &length));
  EXPECT_EQ(std::string(64, '\xEE'), std::string(output.begin(), output.end()));
  EXPECT_EQ(99u, length);
  EXPECT_EQ(64u, filter.encryptedCapacity(32));
  // RC4 writes what fits.
  const CCryptFilter rc4 = keyedFilter("V2", 16);
  // Without padding RC4 can stop anywhere, so room for 10 bytes gives 10 bytes and success, unlike
  // the AES call above.
  ASSERT_EQ(1, rc4.cryptBytes(bytesOf(plain), 32, output.data(), 10, pdfMakeObjID(4, 0), true, &length));
  EXPECT_EQ(10u, length);
}

// Copies the stream's bytes out between getDataPtr and releaseDataPtr, which belong together; the
// pointer is not used after the release. A null pointer gives an empty string.
std::string streamBytesOf(CPDFStream* stream) {
  const u32 size = stream->getSize();
  const unsigned char* data = stream->getDataPtr();
  std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  stream->releaseDataPtr();
  return bytes;
}

TEST(CryptFilterTest, StreamsEncryptAndDecryptInPlace) {
  std::string plain;
  // 251 is no multiple of 16, so the pattern does not repeat from block to block.
  for (int i = 0; i < 5000; ++i) plain.push_back(char(i % 251));
  for (const char* method : {"V2", "AESV2", "AESV3"}) {
    SCOPED_TRACE(method);
    const CCryptFilter filter = keyedFilter(method, std::string(method) == "AESV3" ? 32 : 16);
    CPDFStream stream;
    ASSERT_EQ(1, stream.appendPtr(plain.data(), u32(plain.size())));
    ASSERT_EQ(1, filter.encryptStream(&stream, pdfMakeObjID(21, 0)));
    // The capacity is also the exact size of the result: for AES, 5000 bytes give 16 + 313 * 16 =
    // 5024.
    EXPECT_EQ(filter.encryptedCapacity(u32(plain.size())), stream.getSize());
    EXPECT_NE(toHex(plain), toHex(streamBytesOf(&stream)));
    ASSERT_EQ(1, filter.decryptStream(&stream, pdfMakeObjID(21, 0)));
    EXPECT_EQ(toHex(plain), toHex(streamBytesOf(&stream)));
  }
}

TEST(CryptFilterTest, AFailedStreamOperationLeavesTheStream) {
  const CCryptFilter filter = keyedFilter("AESV2", 16);
  CPDFStream stream;
  ASSERT_EQ(1, stream.appendPtr("stream data", 11));
  // No object key can be derived for the ID 0, so both calls fail. They must do so before they
  // replace the stream's contents.
  EXPECT_EQ(0, filter.encryptStream(&stream, 0));
  EXPECT_EQ(0, filter.decryptStream(&stream, 0));
  EXPECT_EQ("stream data", streamBytesOf(&stream));
}

TEST(CryptFilterTest, StringsAndStreamsChooseTheirFilter) {
  CEncryptInfo info;
  info.m_stmF.setChars("StmCF");
  info.m_strF.setChars("StrCF");
  info.m_eff.setChars("EmbCF");
  info.m_encryptMetadata = false;
  for (const char* name : {"StmCF", "StrCF", "EmbCF", "Refused"}) {
    CCryptFilter filter = keyedFilter("V2", 16);
    filter.m_name.setChars(name);
    // This filter has a usable key like the others; only the flag keeps it from being chosen.
    filter.m_passwordAccepted = std::string(name) != "Refused";
    ASSERT_EQ(1, info.appendCryptFilter(&filter));
  }
  const struct {
    const char* type;
    bool encryptMetadata;
    // The type decides. XRef streams are left alone, Metadata follows the document's flag,
    // EmbeddedFile has a filter of its own, and the other rows take the general stream filter. The
    // last row shows that the metadata flag does not touch other types.
    const char* filter;  // null: not decrypted
  } cases[] = {
      {"XRef", true, nullptr},          {"Metadata", false, nullptr},   {"Metadata", true, "StmCF"},
      {"EmbeddedFile", true, "EmbCF"}, {"ObjStm", true, "StmCF"},       {"", true, "StmCF"},
      {"XObject", false, "StmCF"},
  };
  for (const auto& c : cases) {
    info.m_encryptMetadata = c.encryptMetadata;
    CCryptFilter found;
    const int result = info.findStreamFilter(CPDFText(c.type), &found);
    EXPECT_EQ(c.filter != nullptr, result == 1) << c.type;
    if (c.filter) {
      EXPECT_EQ(c.filter, textBytes(found.m_name)) << c.type;
    }
  }
  CCryptFilter found;
  // With this name empty, embedded files fall back to the general stream filter.
  info.m_eff.setLength(0);
  ASSERT_EQ(1, info.findStreamFilter(CPDFText("EmbeddedFile"), &found));
  EXPECT_EQ("StmCF", textBytes(found.m_name)) << "without EFF, as every other stream";
  ASSERT_EQ(1, info.findStringFilter(&found));
  EXPECT_EQ("StrCF", textBytes(found.m_name));
  info.m_strF.setChars("Refused");
  EXPECT_EQ(0, info.findStringFilter(&found)) << "a filter without an accepted password";
  // A name for which the list holds no filter must fail, and not fall back to another one.
  info.m_stmF.setChars("Missing");
  EXPECT_EQ(0, info.findStreamFilter(CPDFText("XObject"), &found));
}

TEST(CryptFilterTest, ConcurrentEncryptionsGetDistinctIVs) {
  const CCryptFilter filter = keyedFilter("AESV2", 16);
  constexpr int kThreads = 8;
  constexpr int kStrings = 200;
  // Both vectors get their full size before the threads start, and each thread writes only to its
  // own element, so no lock is needed. The filter is the one object they share, and it is const.
  std::vector<std::vector<std::string>> ciphers(kThreads);
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kStrings; ++i) {
        CPDFText text;
        text.setChars(("thread " + std::to_string(t) + " string " + std::to_string(i)).c_str());
        // Failures are counted here and checked after the join, so the threads make no test
        // assertions of their own.
        if (!filter.encryptString(&text, pdfMakeObjID(u32(t + 1), 0))) ++failures[t];
        ciphers[t].push_back(textBytes(text));
      }
    });
  }
  // The results may be read only after each thread has ended.
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> ivs;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(0, failures[t]);
    for (int i = 0; i < kStrings; ++i) {
      ivs.insert(ciphers[t][i].substr(0, 16));
      CPDFText text;
      text.setData(ciphers[t][i].data(), u32(ciphers[t][i].size()));
      // Uses the object number of the thread that encrypted the string. A mix-up of keys or
      // buffers between threads would show as a wrong text here.
      ASSERT_EQ(1, filter.decryptString(&text, pdfMakeObjID(u32(t + 1), 0)));
      EXPECT_EQ("thread " + std::to_string(t) + " string " + std::to_string(i), textBytes(text));
    }
  }
  // The set drops duplicates, so 8 * 200 = 1600 entries mean that no two strings shared an IV.
  EXPECT_EQ(size_t(kThreads * kStrings), ivs.size());
}

}  // namespace
