// A test-only writer of folder thumbnail caches ("Thumbs.db"): the
// "Catalog" stream of entries and the picture streams named by the
// entries' ids with their digits reversed, each a 12-byte header and the
// picture's bytes; the compound file is laid down by the compound-file
// tests' writer.

#ifndef COMPOUND_DOC_TESTS_THUMBS_CACHE_BUILDER_H
#define COMPOUND_DOC_TESTS_THUMBS_CACHE_BUILDER_H

#include <string>
#include <vector>

#include "CompoundFileBuilder.h"
#include "OrvanTypes.h"

namespace thumbscache {

inline std::string le32(u32 value) {
  return std::string{char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF), char(value >> 24)};
}

inline std::string utf16(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) bytes += std::string{char(unit & 0xFF), char(unit >> 8)};
  return bytes;
}

// One catalog entry: its id and name; `length` other than 0 is written in
// place of the entry's true length (its bytes stay the same).
struct Entry {
  u32 id;
  std::u16string name;
  u32 length = 0;
};

inline std::string entryBytes(const Entry& entry) {
  const std::string name = utf16(entry.name) + std::string(2, '\0');
  const u32 length = entry.length ? entry.length : u32(16 + name.size());
  return le32(length) + le32(entry.id) + std::string(8, '\x01') + name;
}

// A catalog of `entries` whose header gives `count` entries (the number of
// entries when negative); an entry of 16 bytes is written for each
// `shortEntries` before them.
inline std::string catalog(const std::vector<Entry>& entries, long count = -1, unsigned shortEntries = 0) {
  // Header length and version, the count, and the pictures' largest size.
  std::string bytes = std::string{16, 0, 7, 0} + le32(u32(count < 0 ? entries.size() + shortEntries : count)) +
                      le32(96) + le32(96);
  for (unsigned i = 0; i < shortEntries; ++i) bytes += le32(16) + le32(900 + i) + std::string(8, '\0');
  for (const Entry& entry : entries) bytes += entryBytes(entry);
  return bytes;
}

// A picture stream: header length 12, a 1, the picture's size, the bytes.
inline std::string pictureStream(const std::string& picture) { return le32(12) + le32(1) + le32(u32(picture.size())) + picture; }

// The cache of `catalogBytes` and of the picture streams `streams`.
inline std::string cache(const std::string& catalogBytes, const std::vector<CompoundNode>& streams) {
  std::vector<CompoundNode> children{compoundStream(u"Catalog", catalogBytes)};
  children.insert(children.end(), streams.begin(), streams.end());
  return CompoundFileBuilder().build(children);
}

}  // namespace thumbscache

#endif  // COMPOUND_DOC_TESTS_THUMBS_CACHE_BUILDER_H
