// A test-only writer of BIFF record streams: records laid down byte by
// byte (type, length, data), so that tests and fuzz seeds can split data
// into CONTINUE records wherever they like, and a small workbook-like
// stream built from them.

#ifndef COMPOUND_DOC_IMPORT_TESTS_BIFF_RECORD_BUILDER_H
#define COMPOUND_DOC_IMPORT_TESTS_BIFF_RECORD_BUILDER_H

#include <string>

namespace biff {

inline std::string le16(unsigned value) { return {char(value), char(value >> 8)}; }

inline std::string le32(unsigned value) { return le16(value & 0xFFFF) + le16(value >> 16); }

inline std::string record(unsigned short type, const std::string& data) {
  return le16(type) + le16(unsigned(data.size())) + data;
}

// A beginning-of-file record, a shared-string table whose second string
// goes on in a CONTINUE record in UTF-16, a LABEL holding a line break,
// and the end-of-file record.
inline std::string sampleWorkbook() {
  using namespace std::string_literals;
  const std::string first = le16(5) + "\x00"s + "Sales";
  const std::string secondStart = le16(4) + "\x00"s + "No";
  const std::string secondRest = "\x01"s + "r\0d\0"s;
  return record(0x0809, le16(0x0600) + le16(0x0005) + std::string(12, '\0')) +
         record(0x00FC, le32(2) + le32(2) + first + secondStart) + record(0x003C, secondRest) +
         record(0x0204, le16(0) + le16(1) + le16(15) + le16(3) + "\x00"s + "a\nb") + record(0x000A, "");
}

}  // namespace biff

#endif  // COMPOUND_DOC_IMPORT_TESTS_BIFF_RECORD_BUILDER_H
