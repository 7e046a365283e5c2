// Builds Photoshop image-resource records byte by byte from their layout
// (PhotoshopResources.h), for the tests of the record functions and the
// seeds of their fuzz target.

#ifndef IMPORT_TESTS_PHOTOSHOP_RESOURCES_BUILDER_H
#define IMPORT_TESTS_PHOTOSHOP_RESOURCES_BUILDER_H

#include <bit>
#include <optional>
#include <string>

#include "OrvanTypes.h"

namespace psd_builder {

inline std::string u16be(u32 value) { return {char(value >> 8), char(value)}; }

inline std::string u32be(u32 value) { return u16be(value >> 16) + u16be(value); }

// One record: the signature, the ID, the name as a Pascal string padded to
// an even length, the data size (`storedSize` when given) and the data,
// padded to an even length.
inline std::string record(u32 id, const std::string& data, const std::string& name = "", const char* signature = "8BIM",
                          std::optional<u32> storedSize = {}) {
  std::string bytes = std::string(signature, 4) + u16be(id) + char(name.size()) + name;
  if (bytes.size() % 2) bytes += '\0';
  bytes += u32be(storedSize.value_or(u32(data.size()))) + data;
  if (data.size() % 2) bytes += '\0';
  return bytes;
}

// The 16-byte resolution record: 16.16 resolutions and their units.
inline std::string resolution(u32 horizontal, u32 vertical) {
  return u32be(horizontal) + u16be(1) + u16be(2) + u32be(vertical) + u16be(1) + u16be(2);
}

// The 74-byte HDR toning block with `method`, `exposure` and `gamma`.
inline std::string hdrToning(u8 method, float exposure, float gamma) {
  const auto floatBytes = [](float value) { return u32be(std::bit_cast<u32>(value)); };
  std::string bytes = "hdrt" + std::string(61, '\0');
  return bytes + char(method) + floatBytes(exposure) + floatBytes(gamma);
}

// Version information: the version, the merged-data flag, two UTF-16 texts
// (`writerCount`, when given, stored in place of the first's count) and the
// file version.
inline std::string versionInfo(const std::u16string& writer, const std::u16string& reader,
                               std::optional<u32> writerCount = {}) {
  std::string bytes = u32be(1) + char(1) + u32be(writerCount.value_or(u32(writer.size())));
  for (char16_t unit : writer) bytes += u16be(unit);
  bytes += u32be(u32(reader.size()));
  for (char16_t unit : reader) bytes += u16be(unit);
  return bytes + u32be(1);
}

}  // namespace psd_builder

#endif  // IMPORT_TESTS_PHOTOSHOP_RESOURCES_BUILDER_H
