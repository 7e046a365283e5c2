// XPV preview files for the tests, built block by block after the layout
// that XPVReader.h describes.

#ifndef IMAGE_SERVER_IMPORT_TESTS_XPV_FILE_BUILDER_H
#define IMAGE_SERVER_IMPORT_TESTS_XPV_FILE_BUILDER_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

namespace xpv_file {

inline std::string be16(u16 v) { return {char(v >> 8), char(v)}; }
inline std::string be32(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A block: its length (counting the tag), the tag and the data.
inline std::string block(const char* tag, const std::string& data) { return be32(u32(data.size() + 4)) + tag + data; }
inline const std::string kEnd = be32(0);

// A sequence of blocks closed by its end marker.
inline std::string sequence(const std::vector<std::string>& blocks) {
  std::string all;
  for (const std::string& b : blocks) all += b;
  return all + kEnd;
}

// A nested sequence's block: the enclosing length is not what ends it.
inline std::string nested(const char* tag, const std::vector<std::string>& blocks) {
  return be32(8) + tag + sequence(blocks);
}

// NUL-terminated entries.
inline std::string entries(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& name : names) all += name + '\0';
  return all;
}

// A text box's data: its name, then sub-blocks closed by length 0.
inline std::string textBox(const std::string& name, const std::vector<std::string>& subBlocks) {
  std::string all = name + '\0';
  for (const std::string& b : subBlocks) all += b;
  return all + be32(0);
}

// A whole file of version `version` with `blocks` at the top level.
inline std::string file(const std::vector<std::string>& blocks, u16 version = 1, bool endMarker = true) {
  std::string all = "XPSPREVIEW" + be16(version) + be32(3) + "hdr";
  for (const std::string& b : blocks) all += b;
  return endMarker ? all + kEnd : all;
}

}  // namespace xpv_file

#endif  // IMAGE_SERVER_IMPORT_TESTS_XPV_FILE_BUILDER_H
