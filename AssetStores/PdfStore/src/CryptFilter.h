// CCryptFilter: one crypt filter of a PDF document's standard security
// handler with the key computed for it, and the list of a document's
// filters. The filter authenticates a password (the reader tries only the
// empty user password), derives the file key from it, and en- and decrypts
// strings and streams with per-object keys (CryptBytes.cpp).
//
// Methods: "V2" is RC4 with a key of 5 to 16 bytes, "AESV2" AES-128 and
// "AESV3" AES-256, both in CBC mode with the IV at the head of the data.
// Revisions 2 to 4 derive the file key with MD5 from the password, O, P and
// the document's first ID; revision 5 takes it from UE with SHA-256 and
// AES-256. Revision 6 and the method "None" are not handled: their filters
// never accept a password, and their data is passed on as stored.
//
// A filter is a value: copies take everything, the key and the flag too.
// Results are 1 on success and 0 on failure.

#ifndef CRYPT_FILTER_H
#define CRYPT_FILTER_H

#include "CListOf.h"
#include "PDFText.h"

class CEncryptInfo;
class CPDFStream;
class CXRefTrailer;

class CCryptFilter {
 public:
  CCryptFilter() { reset(); }
  virtual ~CCryptFilter() = default;

  // The largest file key, and the padding string of the standard security
  // handler that short passwords are completed with.
  static constexpr u32 kMaxKeyBytes = 32;
  static constexpr u32 kPaddingSize = 32;
  static const unsigned char kPadding[kPaddingSize];

  // Name "Identity", method "V2", event "DocOpen", 40 bits, no key, not
  // accepted.
  virtual void reset();
  // Computes the file key from `password` (length-prefixed: the first byte
  // is the length) for the revision and entries of `info` and the first ID
  // of `trailer`; sets and returns the password-accepted flag. Fails for a
  // trailer without ID, for a method other than the three above, for O or
  // U shorter than the revision reads, and for keys longer than the MD5
  // algorithms give (16 bytes) below revision 5.
  virtual int checkUserPassword(const unsigned char* password, const CEncryptInfo& info,
                                const CXRefTrailer& trailer);
  // Revisions 2 to 4: recovers the user password from an owner password
  // (length-prefixed) and O, and checks it as a user password.
  virtual int checkOwnerPassword(const unsigned char* password, const CEncryptInfo& info,
                                 const CXRefTrailer& trailer);
  // In place, with the key of object `objectID`. On failure the stream or
  // text is unchanged. AES changes the length; a text keeps its kind.
  virtual int encryptStream(CPDFStream* stream, tPDFObjID objectID) const;
  virtual int decryptStream(CPDFStream* stream, tPDFObjID objectID) const;
  virtual int encryptString(CPDFText* text, tPDFObjID objectID) const;
  virtual int decryptString(CPDFText* text, tPDFObjID objectID) const;

  // The common worker: `inputLength` bytes of `input` into `output` (room
  // for `outputCapacity` bytes), *outputLength the bytes written. Fails for
  // object 0 unless the file key itself is the AES-256 key, on a key that
  // cannot be expanded and, for AES encryption, when the output has less
  // room than aesCapacity. `input` and `output` may be the same buffer,
  // except for AES encryption.
  int cryptBytes(const unsigned char* input, u32 inputLength, unsigned char* output, u32 outputCapacity,
                 tPDFObjID objectID, bool encrypt, u32* outputLength) const;
  bool usesAES() const;
  // The output room that cryptBytes needs to encrypt `length` bytes.
  u64 encryptedCapacity(u32 length) const;

  // Copies min(length, size) bytes of `password` to `out` and fills it up
  // to min(size, 32) bytes with the padding string's leading bytes.
  static void padOrTruncate(const unsigned char* password, u32 length, unsigned char* out, u32 size);

  // Algorithm steps, exposed for the owner check and the tests. The MD5
  // ones REQUIRE m_keyBytes <= 16.
  // The MD5 file key of revisions 2 to 4 into m_fileKey.
  void computeEncryptionKey(const unsigned char* password, const CEncryptInfo& info, const CXRefTrailer& trailer);
  // U as revision 2 computes it (32 bytes) and as revisions 3 and 4 do
  // (16 bytes), from m_fileKey.
  void computeUserPasswordRev2(unsigned char out[32]) const;
  void computeUserPasswordRev3(const CXRefTrailer& trailer, unsigned char out[16]) const;
  // Revision 5: checks the password against U and takes the file key from
  // UE; fails with a zero key.
  int computeUserPasswordRev5(const unsigned char* password, const CEncryptInfo& info);

  CPDFText m_name;
  CPDFText m_method;
  CPDFText m_authEvent;
  u32 m_keyBits = 40;
  u32 m_keyBytes = 0;
  unsigned char m_fileKey[kMaxKeyBytes] = {};
  u32 m_passwordAccepted = 0;

 private:
  // The key of object `objectID` for this filter's method into `key`;
  // *keyLength its bytes.
  int objectKey(tPDFObjID objectID, unsigned char key[kMaxKeyBytes], u32* keyLength) const;
};

// The filters of a document's /CF dictionary followed by the default one.
class CCryptFilterList : public CListOf<CCryptFilter> {
 public:
  // A copy of the first filter named `name` byte for byte into `out` (may
  // be null); 0 when there is none.
  virtual int findCryptFilter(const CPDFText& name, CCryptFilter* out) const;
  // Tries `password` as the user password on every filter that has not
  // accepted one yet, keeping each result; always 1.
  virtual int checkPassword(const unsigned char* password, const CEncryptInfo& info, const CXRefTrailer& trailer);
};

#endif  // CRYPT_FILTER_H
