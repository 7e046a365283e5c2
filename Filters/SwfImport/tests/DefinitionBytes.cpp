// Definition tags, written after the public file format.

#include "DefinitionBytes.h"

Bytes glyph(bool move, int x, int y, const GlyphLines& lines) {
  constexpr int kWidth = 12;
  SwfBits bits;
  bits.put(1, 4).put(0, 4);
  if (move) bits.put(0, 1).put(0, 1).put(0x03, 4).put(kWidth, 5).putSigned(x, kWidth).putSigned(y, kWidth).put(1, 1);
  for (auto [dx, dy] : lines) {
    bits.put(1, 1).put(1, 1).put(kWidth - 2, 4).put(1, 1).putSigned(dx, kWidth).putSigned(dy, kWidth);
  }
  bits.put(0, 6);
  return bits.bytes();
}

Bytes offsetTable(const std::vector<Bytes>& glyphs, int width, bool codeTableEntry) {
  const size_t entries = glyphs.size() + (codeTableEntry ? 1 : 0);
  uint32_t at = static_cast<uint32_t>(entries * width);
  Bytes out;
  auto put = [&](uint32_t v) { appendBytes(out, width == 4 ? le32(v) : le16(v)); };
  for (const Bytes& g : glyphs) {
    put(at);
    at += static_cast<uint32_t>(g.size());
  }
  if (codeTableEntry) put(at);
  for (const Bytes& g : glyphs) appendBytes(out, g);
  return out;
}

Bytes defineFont2(int id, uint8_t flags, const std::vector<Bytes>& glyphs, const std::vector<int>& codes,
                  const Bytes& layout) {
  Bytes body = concat({le16(id), Bytes{flags, 0, 4, 'S', 'a', 'n', 's'}, le16(static_cast<uint32_t>(glyphs.size()))});
  appendBytes(body, offsetTable(glyphs, (flags & 0x08) != 0 ? 4 : 2, true));
  for (int code : codes) appendBytes(body, (flags & 0x04) != 0 ? le16(code) : Bytes{uint8_t(code)});
  appendBytes(body, layout);
  return swfTag(48, body, true);
}

Bytes defineText(int code, int id, const std::vector<Bytes>& records) {
  Bytes body = le16(static_cast<uint32_t>(id));
  appendBytes(body, swfRect(0, 2000, 0, 400, 13));
  appendBytes(body, swfMatrix(0, 0));
  appendBytes(body, {4, 10});
  for (const Bytes& r : records) appendBytes(body, r);
  body.push_back(0);
  return swfTag(code, body);
}

Bytes glyphEntries(const std::vector<std::pair<int, int>>& entries) {
  SwfBits bits;
  bits.put(static_cast<uint32_t>(entries.size()), 8);
  for (auto [index, advance] : entries) bits.put(static_cast<uint32_t>(index), 4).putSigned(advance, 10);
  return bits.bytes();
}

Bytes buttonRecord(uint8_t flags, int id, int depth, int tx, bool withCXform) {
  Bytes out = concat({Bytes{flags}, le16(id), le16(depth), swfMatrix(tx, 0)});
  if (withCXform) {
    appendBytes(out, SwfBits().put(0, 1).put(1, 1).put(10, 4).putSigned(256, 10).putSigned(256, 10)
                         .putSigned(256, 10).putSigned(128, 10).bytes());
  }
  return out;
}

