// Big-endian numbers as bytes, for the font and image structures the
// watermark tests write.

#ifndef WATERMARKSTAMPER_TESTS_TEST_BYTES_H
#define WATERMARKSTAMPER_TESTS_TEST_BYTES_H

#include <string>

#include "OrvanTypes.h"

inline std::string be16(u32 value) { return {char(value >> 8), char(value)}; }
inline std::string be32(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

#endif  // WATERMARKSTAMPER_TESTS_TEST_BYTES_H
