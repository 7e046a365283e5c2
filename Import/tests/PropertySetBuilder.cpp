// The test-only writer of property-set streams (PropertySetBuilder.h).

#include "PropertySetBuilder.h"

namespace propertyset {

namespace {

// The three integer fields go out little-endian and the last eight bytes as they stand in memory,
// which is how the stream stores a GUID. Copying the whole struct would tie the result to the
// host's byte order.
std::string guidBytes(const _GUID& guid) {
  return le32(guid.Data1) + le16(guid.Data2) + le16(guid.Data3) +
         std::string(reinterpret_cast<const char*>(guid.Data4), sizeof guid.Data4);
}

std::string padded(std::string bytes) {
  // Rounds up to a multiple of four: 5 bytes become 8, while 8 stay 8 and an empty value stays
  // empty.
  bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
  return bytes;
}

std::string sectionBytes(const Section& section) {
  // Value offsets count from the section's own start, past 8 bytes of size and count and 8 for
  // each property: with two properties the first value lies at 24.
  const u32 tableEnd = 8 + 8 * u32(section.properties.size());
  std::string table, values;
  for (const auto& [id, value] : section.properties) {
    // The offset is taken before the value is appended, so it marks the value's start.
    table += le32(id) + le32(tableEnd + u32(values.size()));
    values += padded(value);
  }
  return le32(tableEnd + u32(values.size())) + le32(u32(section.properties.size())) + table + values;
}

}  // namespace

std::string le16(u16 value) { return {char(value), char(value >> 8)}; }

std::string le32(u32 value) { return le16(u16(value)) + le16(u16(value >> 16)); }

std::string le64(u64 value) { return le32(u32(value)) + le32(u32(value >> 32)); }

std::string typed(u32 type, const std::string& data) { return le32(type) + data; }

std::string string8(const std::string& bytes) { return typed(30, le32(u32(bytes.size())) + bytes); }

std::string unicode(const std::u16string& text) {
  // The count is in 16-bit units, not bytes, and includes the terminator: "ab" counts 3.
  std::string data = le32(u32(text.size() + 1));
  for (char16_t unit : text) data += le16(unit);
  return typed(31, data + le16(0));
}

std::string blob(const std::string& bytes) { return typed(65, le32(u32(bytes.size())) + bytes); }

std::string clipboard(u32 tag, const std::string& data) {
  return typed(71, le32(u32(data.size() + 4)) + le32(tag) + data);
}

std::string variants(const std::vector<std::string>& values) {
  std::string data = le32(u32(values.size()));
  for (const std::string& value : values) data += value;
  return typed(0x100C, data);
}

std::string strings(const std::vector<std::string>& values) {
  std::string data = le32(u32(values.size()));
  // The strings follow one another unpadded; just the finished value is padded, in sectionBytes.
  for (const std::string& value : values) data += le32(u32(value.size())) + value;
  return typed(0x101E, data);
}

std::string codePage(u16 page) { return typed(2, le16(page)); }

std::string dictionary(const std::vector<std::pair<u32, std::string>>& names) {
  std::string data = le32(u32(names.size()));
  for (const auto& [id, name] : names) data += le32(id) + le32(u32(name.size())) + name;
  return data;
}

std::string stream(const std::vector<Section>& sections) {
  std::string header = le16(0xFFFE) + le16(0) + le32(0x00020006) + std::string(16, '\0') + le32(u32(sections.size()));
  // The header takes 28 bytes and each list entry 20 (GUID and offset), so a lone section starts
  // at 48 and the first of two at 68.
  u32 offset = u32(header.size() + 20 * sections.size());
  std::string list, bodies;
  for (const Section& section : sections) {
    const std::string body = sectionBytes(section);
    list += guidBytes(section.fmtid) + le32(offset + u32(bodies.size()));
    bodies += body;
  }
  return header + list + bodies;
}

}  // namespace propertyset
