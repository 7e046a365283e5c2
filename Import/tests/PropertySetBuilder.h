// A test-only writer of property-set streams, laid down byte by byte from
// the format's layout: a header, the section list, and per section its
// size, its id/offset table and its values, each value padded to four
// bytes. Values are given encoded (type field and data) by the helpers
// below, so a test can also write types and lengths no writer would.

#ifndef IMPORT_TESTS_PROPERTY_SET_BUILDER_H
#define IMPORT_TESTS_PROPERTY_SET_BUILDER_H

#include <string>
#include <utility>
#include <vector>

#include "OrvanGUID.h"
#include "OrvanTypes.h"

namespace propertyset {

std::string le16(u16 value);
std::string le32(u32 value);
std::string le64(u64 value);

// The type field and `data` as they stand.
std::string typed(u32 type, const std::string& data);
// Type 30 of `bytes` (the terminator given by the caller), counted.
std::string string8(const std::string& bytes);
// Type 31 of `text` and its terminator.
std::string unicode(const std::u16string& text);
std::string blob(const std::string& bytes);
// Type 71: the size counts the tag.
std::string clipboard(u32 tag, const std::string& data);
// Type 0x100C of values each with its own type field.
std::string variants(const std::vector<std::string>& values);
// Type 0x101E of strings (terminators given by the caller).
std::string strings(const std::vector<std::string>& values);
// The code page (property 1): a 16-bit value after its type field.
std::string codePage(u16 page);
// The dictionary (property 0): a count, then id, byte length and bytes.
std::string dictionary(const std::vector<std::pair<u32, std::string>>& names);

struct Section {
  _GUID fmtid;
  std::vector<std::pair<u32, std::string>> properties;
};

// The stream of `sections`, in order.
std::string stream(const std::vector<Section>& sections);

}  // namespace propertyset

#endif  // IMPORT_TESTS_PROPERTY_SET_BUILDER_H
