// What the encryption tests share: hexadecimal texts as bytes and back.

#ifndef PDF_STORE_TESTS_CRYPT_TEST_SUPPORT_H
#define PDF_STORE_TESTS_CRYPT_TEST_SUPPORT_H

#include <string>

#include "PDFText.h"

// Pairs of hexadecimal digits as bytes; other characters (spaces) skipped.
inline std::string fromHex(const std::string& hex) {
  std::string bytes;
  int high = -1;
  for (char c : hex) {
    const int value = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
    if (value < 0) continue;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(char(high << 4 | value));
      high = -1;
    }
  }
  return bytes;
}

inline std::string toHex(const void* data, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<const unsigned char*>(data)[i];
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}
inline std::string toHex(const std::string& bytes) { return toHex(bytes.data(), bytes.size()); }

inline const unsigned char* bytesOf(const std::string& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}
inline std::string textBytes(const CPDFText& text) {
  return std::string(reinterpret_cast<const char*>(text.getDataPtr()), text.getLength());
}

#endif  // PDF_STORE_TESTS_CRYPT_TEST_SUPPORT_H
