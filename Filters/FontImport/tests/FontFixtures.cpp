// The font filter's test fonts (FontFixtures.h).

#include "FontFixtures.h"

#include <fstream>
#include <iterator>

namespace font_fixtures {

namespace {

void be16(std::string* out, u32 value) {
  out->push_back(char(value >> 8));
  out->push_back(char(value));
}

void be32(std::string* out, u32 value) {
  be16(out, value >> 16);
  be16(out, value & 0xFFFF);
}

void le16(std::string* out, u32 value) {
  out->push_back(char(value));
  out->push_back(char(value >> 8));
}

void padTo(std::string* out, size_t alignment) {
  while (out->size() % alignment) out->push_back('\0');
}

// A 16-bit version block: its length, its value's length, the key with
// its zero, aligned to 4, the value, aligned to 4, then the children.
std::string versionBlock(const std::string& key, const std::string& value, const std::string& children) {
  std::string body;
  le16(&body, 0);
  le16(&body, u32(value.size()));
  body += key;
  body.push_back('\0');
  padTo(&body, 4);
  body += value;
  padTo(&body, 4);
  body += children;
  body[0] = char(body.size());
  body[1] = char(body.size() >> 8);
  return body;
}

}  // namespace

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string utf16BE(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) be16(&bytes, u8(c));
  return bytes;
}

std::string sfntWithNames(const std::vector<tName>& names, u32 tag, u32 base) {
  const u32 directory = 12 + 16;
  std::string table;
  be16(&table, 0);
  be16(&table, u32(names.size()));
  be16(&table, u32(6 + 12 * names.size()));
  std::string storage;
  for (const tName& name : names) {
    be16(&table, name.platform);
    be16(&table, name.encoding);
    be16(&table, name.language);
    be16(&table, name.nameID);
    be16(&table, u32(name.bytes.size()));
    be16(&table, u32(storage.size()));
    storage += name.bytes;
  }
  table += storage;
  std::string file;
  be32(&file, tag);
  be16(&file, 1);
  be16(&file, 16);
  be16(&file, 0);
  be16(&file, 0);
  be32(&file, 0x6E616D65);  // 'name'
  be32(&file, 0);
  be32(&file, base + directory);
  be32(&file, u32(table.size()));
  return file + table;
}

std::string collectionOf(const std::string& font) {
  std::string file;
  be32(&file, 0x74746366);  // 'ttcf'
  be32(&file, 0x00010000);
  be32(&file, 1);
  be32(&file, 16);
  be32(&file, 0);  // a version word the reader skips before the font
  return file + font.substr(4);
}

std::string neFont(const std::vector<std::pair<std::string, std::string>>& strings) {
  constexpr u32 kShift = 4;
  std::string file = "MZ";
  file.resize(60, '\0');
  le16(&file, 64);
  file.resize(64, '\0');
  std::string header = "NE";
  header.resize(36, '\0');
  le16(&header, 64);  // the resource table, from the NE header
  header.resize(64, '\0');
  file += header;

  std::string version;
  if (!strings.empty()) {
    std::string table;
    for (const auto& [key, value] : strings) table += versionBlock(key, value + '\0', "");
    const std::string stringInfo = versionBlock("StringFileInfo", "", versionBlock("040904E4", "", table));
    version = versionBlock("VS_VERSION_INFO", std::string(52, '\0'), stringInfo);
  }
  const std::string font(32, '\x01');
  // The resources follow the table, each at a multiple of 16 bytes.
  const u32 tableBytes = 2 + (8 + 12) * (version.empty() ? 1 : 2) + 2 + 1;
  const u32 fontAt = (u32(file.size()) + tableBytes + 15) / 16 * 16;
  const u32 versionAt = (fontAt + u32(font.size()) + 15) / 16 * 16;
  std::string table;
  le16(&table, kShift);
  le16(&table, 0x8008);
  le16(&table, 1);
  table.append(4, '\0');
  for (u32 word : {fontAt >> kShift, u32(font.size() + 15) >> kShift, 0u, 0x8001u, 0u, 0u}) le16(&table, word);
  if (!version.empty()) {
    le16(&table, 0x8010);
    le16(&table, 1);
    table.append(4, '\0');
    for (u32 word : {versionAt >> kShift, u32(version.size() + 15) >> kShift, 0u, 0x8001u, 0u, 0u})
      le16(&table, word);
  }
  le16(&table, 0);
  table.push_back('\0');
  file += table;
  file.resize(fontAt, '\0');
  file += font;
  if (!version.empty()) {
    file.resize(versionAt, '\0');
    file += version;
  }
  padTo(&file, 16);
  return file;
}

std::string peFile() {
  std::string file = "MZ";
  file.resize(60, '\0');
  le16(&file, 64);
  file.resize(64, '\0');
  file += "PE";
  file.append(64, '\0');
  return file;
}

}  // namespace font_fixtures
