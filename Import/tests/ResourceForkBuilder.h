// Builds the bytes of a Macintosh resource fork (the layout of MacResMgr.h)
// for the reader's tests and fuzz seeds: the header, then the data area at
// 256, then the map with its type list, reference lists and names. The
// layout's offsets come back so that a test can damage any field.

#ifndef IMPORT_TESTS_RESOURCE_FORK_BUILDER_H
#define IMPORT_TESTS_RESOURCE_FORK_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace rsrc_builder {

struct tResource {
  const char* type;  // four characters
  int16_t id;
  std::string name;  // empty: no name
  std::string data;
  uint8_t attributes = 0;
};

// Absolute offsets of the parts of a built fork.
struct tForkLayout {
  uint32_t dataArea = 256;
  uint32_t map = 0;
  uint32_t typeList = 0;
  uint32_t nameList = 0;
  // The first reference entry of the first type.
  uint32_t firstRef = 0;
};

inline std::string u16be(uint32_t value) { return {char(value >> 8), char(value)}; }

inline std::string u32be(uint32_t value) { return u16be(value >> 16) + u16be(value); }

inline void put16(std::string* bytes, uint32_t at, uint32_t value) { bytes->replace(at, 2, u16be(value)); }

inline void put32(std::string* bytes, uint32_t at, uint32_t value) { bytes->replace(at, 4, u32be(value)); }

// The fork of `resources`, types in the order they first appear. With
// `separateTypeCount` the type list starts after the map header, with a
// count of its own; normally it shares the header's last field.
inline std::string forkBytes(const std::vector<tResource>& resources, tForkLayout* layout = nullptr,
                             uint16_t fileAttributes = 0, bool separateTypeCount = false) {
  std::vector<std::string> types;
  for (const tResource& resource : resources) {
    bool seen = false;
    for (const std::string& type : types) seen = seen || type == resource.type;
    if (!seen) types.emplace_back(resource.type);
  }
  std::string data, names, typeList, refs;
  std::vector<std::string> refLists(types.size());
  std::vector<int> counts(types.size());
  for (const tResource& resource : resources) {
    size_t t = 0;
    while (types[t] != resource.type) ++t;
    const uint32_t nameOffset = resource.name.empty() ? 0xFFFF : uint32_t(names.size());
    if (!resource.name.empty()) names += char(resource.name.size()) + resource.name;
    refLists[t] += u16be(uint16_t(resource.id)) + u16be(nameOffset) + char(resource.attributes) +
                   u32be(uint32_t(data.size())).substr(1) + u32be(0);
    data += u32be(uint32_t(resource.data.size())) + resource.data;
    ++counts[t];
  }
  const uint32_t typeListOffset = separateTypeCount ? 30 : 28;
  uint32_t refOffset = 2 + 8 * uint32_t(types.size());
  for (size_t t = 0; t < types.size(); ++t) {
    typeList += types[t] + u16be(uint16_t(counts[t] - 1)) + u16be(refOffset);
    refOffset += uint32_t(refLists[t].size());
    refs += refLists[t];
  }
  const uint32_t typesMinusOne = uint16_t(types.size() - 1);
  const uint32_t nameListOffset = typeListOffset + refOffset;
  const uint32_t dataArea = 256;
  const uint32_t map = dataArea + uint32_t(data.size());
  std::string mapBytes = std::string(16, '\0') + u32be(0) + u16be(0) + u16be(fileAttributes) +
                         u16be(typeListOffset) + u16be(nameListOffset);
  if (separateTypeCount) mapBytes += u16be(typesMinusOne);
  mapBytes += u16be(typesMinusOne) + typeList + refs + names;
  const std::string header = u32be(dataArea) + u32be(map) + u32be(uint32_t(data.size())) +
                             u32be(uint32_t(mapBytes.size()));
  mapBytes.replace(0, 16, header);
  if (layout) {
    *layout = {dataArea, map, map + typeListOffset, map + nameListOffset,
               map + typeListOffset + 2 + 8 * uint32_t(types.size())};
  }
  return header + std::string(dataArea - header.size(), '\0') + data + mapBytes;
}

}  // namespace rsrc_builder

#endif  // IMPORT_TESTS_RESOURCE_FORK_BUILDER_H
