// Companion files for the tests, built byte by byte as the layouts give them
// (AssetStores/PosixFileStore/doc/mac_companions.md): big-endian numbers,
// AppleDouble and AppleSingle files from a list of entries, and the Finder
// records. An entry may claim an offset or length of its own, so that a test
// can build a damaged companion.

#ifndef IMPORT_TESTS_APPLE_DOUBLE_BUILDER_H
#define IMPORT_TESTS_APPLE_DOUBLE_BUILDER_H

#include <optional>
#include <string>
#include <vector>

#include "CAppleDoubleUtils.h"

inline std::string be16(u16 value) { return {char(value >> 8), char(value)}; }
inline std::string be32(u32 value) { return be16(u16(value >> 16)) + be16(u16(value)); }

// Finder information: type, creator (four characters each), flags,
// location (3, 4) and folder (5).
inline std::string finderInfoBytes(const std::string& type, const std::string& creator, u16 flags) {
  return type.substr(0, 4) + creator.substr(0, 4) + be16(flags) + be16(3) + be16(4) + be16(5);
}

struct tTestAppleEntry {
  u32 id;
  std::string data;
  // What the descriptor claims instead of the data's own place and size.
  std::optional<u32> offset = std::nullopt;
  std::optional<u32> length = std::nullopt;
};

// The header, the descriptors and the entries' data in their order.
inline std::string appleDoubleBytes(const std::vector<tTestAppleEntry>& entries, u32 magic = kAppleDoubleMagic,
                                    u32 version = kAppleSingleVersion2) {
  std::string header = be32(magic) + be32(version) + std::string(16, '\0') + be16(u16(entries.size()));
  std::string data;
  u32 offset = u32(header.size() + 12 * entries.size());
  for (const tTestAppleEntry& entry : entries) {
    header += be32(entry.id) + be32(entry.offset.value_or(offset)) + be32(entry.length.value_or(u32(entry.data.size())));
    data += entry.data;
    offset += u32(entry.data.size());
  }
  return header + data;
}

#endif  // IMPORT_TESTS_APPLE_DOUBLE_BUILDER_H
