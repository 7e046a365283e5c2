// Builds ICC profiles and their text tags byte by byte, big-endian as
// profiles are stored, for the tests of the profile reader (ICCProfile.h)
// and the seeds of its fuzz target.

#ifndef IMPORT_TESTS_ICC_PROFILE_BUILDER_H
#define IMPORT_TESTS_ICC_PROFILE_BUILDER_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OrvanTypes.h"

namespace icc_builder {

inline void putU16(std::string* bytes, u32 value) {
  bytes->push_back(char(value >> 8));
  bytes->push_back(char(value));
}

inline void putU32(std::string* bytes, u32 value) {
  putU16(bytes, value >> 16);
  putU16(bytes, value);
}

inline void putUnits(std::string* bytes, const std::u16string& units) {
  for (char16_t unit : units) putU16(bytes, unit);
}

// A 'desc' tag: the ASCII part with its terminating zero (none when
// empty), and `unicode` as the Unicode part, preceded by a byte-order mark
// when `mark` is set. `asciiCount` and `unicodeCount`, when given, are
// stored in place of the true counts.
inline std::string descTag(const std::string& ascii, const std::u16string& unicode, bool mark = false,
                           std::optional<u32> asciiCount = {}, std::optional<u32> unicodeCount = {}) {
  std::string tag = "desc";
  putU32(&tag, 0);
  const std::string asciiBytes = ascii.empty() ? std::string() : ascii + '\0';
  putU32(&tag, asciiCount.value_or(u32(asciiBytes.size())));
  tag += asciiBytes;
  putU32(&tag, 0);  // Unicode language code
  const std::u16string units = mark && !unicode.empty() ? u"\uFEFF" + unicode : unicode;
  putU32(&tag, unicodeCount.value_or(u32(units.size())));
  putUnits(&tag, units);
  tag += std::string(3, '\0');  // the ScriptCode part, not read
  tag += std::string(67, '\0');
  return tag;
}

// An 'mluc' tag with one record per (language and country, text) pair,
// the texts after the records. `offsetShift` is added to the first
// record's stored offset, and `storedLength`, when given, replaces its
// stored length.
inline std::string mlucTag(const std::vector<std::pair<std::string, std::u16string>>& records, u32 offsetShift = 0,
                           std::optional<u32> storedLength = {}) {
  std::string tag = "mluc";
  putU32(&tag, 0);
  putU32(&tag, u32(records.size()));
  putU32(&tag, 12);
  u32 offset = 16 + 12 * u32(records.size());
  std::string texts;
  for (size_t i = 0; i < records.size(); ++i) {
    tag += records[i].first.substr(0, 4);
    const u32 length = u32(records[i].second.size() * 2);
    putU32(&tag, i == 0 ? storedLength.value_or(length) : length);
    putU32(&tag, offset + (i == 0 ? offsetShift : 0));
    putUnits(&texts, records[i].second);
    offset += length;
  }
  return tag + texts;
}

struct tTag {
  std::string signature;
  std::string data;
};

// A profile with the major version byte `major`, the header's size the
// profile's length, created 2001-02-03 04:05:06, and `tags` one after the
// other behind the tag table; `tagCount`, when given, is stored in place of
// the true count.
inline std::string profile(u8 major, const std::vector<tTag>& tags, std::optional<u32> tagCount = {}) {
  std::string table;
  putU32(&table, tagCount.value_or(u32(tags.size())));
  u32 offset = 128 + 4 + 12 * u32(tags.size());
  std::string data;
  for (const tTag& tag : tags) {
    table += tag.signature.substr(0, 4);
    putU32(&table, offset);
    putU32(&table, u32(tag.data.size()));
    data += tag.data;
    offset += u32(tag.data.size());
  }
  std::string header;
  putU32(&header, 128 + u32(table.size() + data.size()));
  header += "lcms";
  header += std::string{char(major), 0x30, 0, 0};
  header += "mntrRGB XYZ ";
  for (u32 part : {2001, 2, 3, 4, 5, 6}) putU16(&header, part);
  header += "acsp";
  header.resize(128, '\0');
  return header + table + data;
}

}  // namespace icc_builder

#endif  // IMPORT_TESTS_ICC_PROFILE_BUILDER_H
