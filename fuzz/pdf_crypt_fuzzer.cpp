// Feeds arbitrary bytes to the PDF encryption as the document reader would:
// as an encryption dictionary, read through the tests' object feeder with
// the reader's callback contract and checked with the empty user password,
// then as a string and a stream decrypted and encrypted again under every
// filter that accepted the password. Nothing may read outside the bytes;
// what a filter decrypts must come back unchanged after encryption under
// another object and decryption there, and a string and a stream of the
// same bytes must decrypt alike.
//
// Input: the document's first ID (16 bytes, missing ones read as 0), then
// the text of object 7 0, the trailer's /Encrypt; the same text is the data
// the filters en- and decrypt.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CByteReader.h"
#include "EncryptInfo.h"
#include "FuzzCheck.h"
#include "PDFStream.h"
#include "PdfObjectFeeder.h"

namespace {

constexpr u32 kIDSize = 16;
const tPDFObjID kReadAs = pdfMakeObjID(1, 0);
const tPDFObjID kWrittenAs = pdfMakeObjID(2, 0);

std::string bytesOf(const CPDFText& text) {
  return std::string(reinterpret_cast<const char*>(text.getDataPtr()), text.getLength());
}

std::string decryptedStream(const CCryptFilter& filter, const std::string& data) {
  CPDFStream stream;
  if (!data.empty()) fuzzCheck(stream.appendPtr(data.data(), u32(data.size())) == 1);
  if (!filter.decryptStream(&stream, kReadAs)) return data;
  const unsigned char* bytes = stream.getDataPtr();
  std::string plain(reinterpret_cast<const char*>(bytes), bytes ? stream.getSize() : 0);
  stream.releaseDataPtr();
  return plain;
}

void cryptWith(const CCryptFilter& filter, const std::string& data) {
  CPDFText text;
  if (!data.empty()) fuzzCheck(text.setData(data.data(), u32(data.size())) == 1);
  const int decrypted = filter.decryptString(&text, kReadAs);
  const std::string plain = bytesOf(text);
  fuzzCheck(decrypted ? plain == decryptedStream(filter, data) : plain == data);
  if (!filter.encryptString(&text, kWrittenAs)) return;
  if (filter.usesAES()) fuzzCheck(text.getLength() == filter.encryptedCapacity(u32(plain.size())));
  fuzzCheck(filter.decryptString(&text, kWrittenAs) == 1);
  fuzzCheck(bytesOf(text) == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (64u << 10)) return 0;
  CByteReader reader(data, size);
  CXRefTrailer trailer;
  trailer.m_encrypt = pdfMakeObjID(7, 0);
  unsigned char id[kIDSize];
  reader.copyBytes(id, kIDSize);
  trailer.m_id1.setData(id, kIDSize);
  const std::string text(reinterpret_cast<const char*>(reader.current()), size_t(reader.left()));
  CPDFObjectFeeder feeder("7 0 obj " + text);
  CEncryptInfo info;
  const int read = CEncryptDictReader<CPDFObjectFeeder>::readEncryptionDict(&feeder, trailer, &info);
  fuzzCheck(read || info.m_cryptFilters.count == 0);
  fuzzCheck(feeder.decryptRequests() == 0);
  for (u32 i = 0; i < info.m_cryptFilters.count; ++i) {
    const CCryptFilter& filter = info.m_cryptFilters.elements[i];
    if (filter.m_passwordAccepted) cryptWith(filter, text);
  }
  return 0;
}
