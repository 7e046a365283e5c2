// The bytes of streams, files and texts, for tests to compare as strings.

#ifndef IMPORT_TESTS_BYTE_TEST_SUPPORT_H
#define IMPORT_TESTS_BYTE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "CXString.h"
#include "IDataStream.h"

// The whole stream, read from its start.
inline std::string streamBytes(IDataStream* stream) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  std::string bytes(size_t(size), '\0');
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
  return bytes;
}

// The file's bytes, empty when it cannot be read.
inline std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string textBytes(const CXString& text) {
  return text.getUTF8String();
}

#endif  // IMPORT_TESTS_BYTE_TEST_SUPPORT_H
