// The test-only Visio drawing writer (VisioDrawingBuilder.h).

#include "VisioDrawingBuilder.h"

#include <unordered_map>

#include "PropertySetBuilder.h"

namespace {

// Visio drawings are assembled here from the inside out, because a pointer record needs the offset
// and length of what it points to. Chunks are serialized and optionally packed by visioCompress,
// add appends them to m_body, and the records pointing to them go into a pointer stream and then a
// trailer. The final header holds the record of the trailer. Offsets count from the start of the
// document, so the header size is part of each one.
constexpr size_t kRing = 4096;
// 36 bytes of fixed fields and 18 bytes for the trailer's pointer record.
constexpr size_t kHeaderSize = 54;
// A reference stores its length less 3 in four bits, so 15 + 3 is the limit.
constexpr size_t kLongestMatch = 18;
constexpr size_t kShortestMatch = 3;
// How many earlier places of the same three bytes the encoder tries.
constexpr size_t kCandidates = 32;

// The compared range may run past `at` into bytes that the copy itself will produce: in
// "abababab", from 0 and at 2 give 6.
size_t matchLength(const std::string& bytes, size_t from, size_t at) {
  size_t length = 0;
  while (length < kLongestMatch && at + length < bytes.size() && bytes[from + length] == bytes[at + length]) ++length;
  return length;
}

// Needs three bytes from `at` on. The casts to u8 keep bytes from 0x80 up from spreading their
// sign into the other bits.
u32 key3(const std::string& bytes, size_t at) {
  return u32(u8(bytes[at])) << 16 | u32(u8(bytes[at + 1])) << 8 | u8(bytes[at + 2]);
}

}  // namespace

std::string visioCompress(const std::string& bytes) {
  std::string out;
  std::unordered_map<u32, std::vector<size_t>> seen;
  size_t at = 0;
  while (at < bytes.size()) {
    // The flag byte is known only after its group of up to eight items, so its place is kept as an
    // index, which stays valid while `out` grows.
    const size_t flagAt = out.size();
    out.push_back(0);
    u8 flags = 0;
    for (unsigned bit = 0; bit < 8 && at < bytes.size(); ++bit) {
      size_t best = 0, bestFrom = 0;
      if (at + kShortestMatch <= bytes.size()) {
        const auto& places = seen[key3(bytes, at)];
        // Places are stored in ascending order and tried from the newest back, so once one is too
        // far away the older ones are too.
        for (size_t i = places.size(), tried = 0; i-- > 0 && tried < kCandidates; ++tried) {
          // Far enough back places may be overwritten while the copy runs.
          if (at - places[i] > kRing - kLongestMatch) break;
          const size_t length = matchLength(bytes, places[i], at);
          // Only a longer match replaces the best, so the nearest of equally long ones wins.
          if (length > best) best = length, bestFrom = places[i];
        }
      }
      const size_t step = best >= kShortestMatch ? best : 1;
      if (best >= kShortestMatch) {
        // Writing starts at ring position 4078 in this numbering, so text offset 0 becomes 4078,
        // or 0xFEE. With a length of 6 the bytes are EE and F3: the low eight bits, then the high
        // four bits beside the length less 3.
        const size_t position = (bestFrom + kRing - 18) % kRing;
        out.push_back(char(position & 0xFF));
        out.push_back(char(((position >> 4) & 0xF0) | (best - kShortestMatch)));
      } else {
        flags |= u8(1u << bit);
        out.push_back(bytes[at]);
      }
      // Places inside a match are recorded too, so later matches can begin there. This follows the
      // search, which keeps a place from matching itself.
      for (size_t i = 0; i < step; ++i, ++at) {
        if (at + kShortestMatch <= bytes.size()) seen[key3(bytes, at)].push_back(at);
      }
    }
    out[flagAt] = char(flags);
  }
  return out;
}

std::string visioTextData(u16 version, const std::u16string& text) {
  if (version < 11) {
    std::string narrow;
    // Only the low byte of each unit is kept.
    for (char16_t unit : text) narrow.push_back(char(unit));
    return visioTextData8(narrow);
  }
  std::string data(8, '\0');
  for (char16_t unit : text) data += propertyset::le16(unit);
  return data + std::string(2, '\0');
}

std::string visioTextData8(const std::string& bytes) { return std::string(8, '\0') + bytes; }

std::string VisioDrawingBuilder::chunks(const std::vector<VisioChunkSpec>& chunks) const {
  std::string out;
  for (const VisioChunkSpec& chunk : chunks) {
    // The header takes 19 bytes from version 6 on and 12 below it, where type and list are cut to
    // 16 bits.
    if (m_version >= 6) {
      out += propertyset::le32(chunk.type) + propertyset::le32(0x1234) + propertyset::le32(chunk.list) +
             propertyset::le32(u32(chunk.data.size())) + propertyset::le16(1) + '\0';
    } else {
      out += propertyset::le16(u16(chunk.type)) + propertyset::le16(0) + '\1' + '\0' +
             propertyset::le16(u16(chunk.list)) + propertyset::le32(u32(chunk.data.size()));
    }
    // The tail is not counted in the length field, and its filler is nonzero so that it differs
    // from zero padding.
    out += chunk.data + std::string(chunk.tail, '\x7F');
  }
  return out;
}

std::string VisioDrawingBuilder::pointer(u32 offset, u32 length, u16 format, u32 type) const {
  if (m_version >= 6)
    return propertyset::le32(type) + propertyset::le32(0) + propertyset::le32(offset) + propertyset::le32(length) +
           propertyset::le16(format);
  return propertyset::le16(u16(type)) + propertyset::le16(format) + propertyset::le32(0) + propertyset::le32(offset) +
         propertyset::le32(length);
}

std::string VisioDrawingBuilder::pointerStream(const std::vector<std::string>& pointers, bool compressed) {
  std::string records;
  for (const std::string& record : pointers) records += record;
  // The record count stands at byte 4 of a 12-byte header here, but at byte 8 of a 20-byte header
  // in the compressed layout.
  if (!compressed)
    return propertyset::le32(4) + propertyset::le32(u32(pointers.size())) + propertyset::le32(0) + records;
  return visioCompress(propertyset::le32(0) + propertyset::le32(8) + propertyset::le32(u32(pointers.size())) +
                       propertyset::le32(0) + propertyset::le32(0) + records);
}

std::string VisioDrawingBuilder::trailer(const std::vector<std::string>& pointers) {
  std::string records;
  for (const std::string& record : pointers) records += record;
  // The header is as long as that of a compressed pointer stream, but the count stands at byte 12.
  return propertyset::le32(0) + propertyset::le32(8) + propertyset::le32(0) + propertyset::le32(u32(pointers.size())) +
         propertyset::le32(0) + records;
}

u32 VisioDrawingBuilder::add(const std::string& bytes) {
  // Taken before the append, which moves the next offset.
  const u32 offset = nextOffset();
  m_body += bytes;
  return offset;
}

u32 VisioDrawingBuilder::nextOffset() const { return u32(kHeaderSize + m_body.size()); }

// The trailer pointer may have at most 18 bytes, as the unsigned subtraction would wrap for more;
// the 16-byte record of older versions is padded with two zeros.
std::string VisioDrawingBuilder::build(const std::string& trailerPointer) const {
  return std::string("Visio (TM) Drawing\r\n") + std::string(6, '\0') + propertyset::le16(m_version) +
         propertyset::le32(0) + propertyset::le32(0) + trailerPointer +
         std::string(kHeaderSize - 36 - trailerPointer.size(), '\0') + m_body;
}

std::string VisioDrawingBuilder::buildWithTrailer(const std::vector<std::string>& pointers) {
  // This adds the trailer to the body, so a second call would append another one.
  return build(addPointed(trailer(pointers), 0x10));
}

namespace {

// A drawing of two texts and a name in one chunk stream behind a pointer
// stream, itself listed by the pointer stream when `loop`.
VisioSampleDrawing sampleDrawing(const std::string& name, u16 version, bool compressed, bool loop) {
  VisioDrawingBuilder drawing(version);
  const u32 separator = version >= 11 ? 4 : 0;
  const std::string nameData = version >= 11 ? std::string("S\0h\0a\0p\0e\0\0\0", 12) : std::string("Shape\0", 6);
  // The first text occurs twice and holds a tab; the expected text has it once, with a space. The
  // name chunk follows the type 72 chunk, whose tail is 12 bytes for version 11 and 8 below.
  std::string chunks = drawing.chunks({{14, 0, visioTextData(version, u"Flow\tchart"), 0},
                                       {72, 1, "", 8 + separator},
                                       {45, 0, nameData, 0},
                                       {14, 0, visioTextData(version, u"Flow\tchart"), 0},
                                       {14, 0, visioTextData(version, u"Second"), 0}});
  if (compressed) chunks = visioCompress(chunks);
  const std::vector<std::string> pointers = {drawing.addPointed(chunks, compressed ? 0xD2 : 0xD0)};
  // The pointer stream's own offset must be known before it is added, because its record may be
  // one of those listed in it.
  const u32 at = drawing.nextOffset();
  std::vector<std::string> listed = pointers;
  // A zero record of the right size stands in until the real one can be made, so that the measured
  // length already includes it. This relies on the stream being uncompressed, as in the one sample
  // that loops.
  if (loop) listed.push_back(std::string(version >= 6 ? 18 : 16, '\0'));
  const u32 length = u32(VisioDrawingBuilder::pointerStream(listed, compressed).size());
  const std::string self = drawing.pointer(at, length, compressed ? 0x52 : 0x50);
  if (loop) listed.back() = self;
  drawing.add(VisioDrawingBuilder::pointerStream(listed, compressed));
  return {name, drawing.buildWithTrailer({self}), "Flow chart\rShape\rSecond"};
}

}  // namespace

std::vector<VisioSampleDrawing> sampleVisioDrawings() {
  return {sampleDrawing("version-5", 5, false, false), sampleDrawing("version-6-compressed", 6, true, false),
          sampleDrawing("version-11", 11, false, false), sampleDrawing("version-11-compressed", 11, true, false),
          sampleDrawing("version-11-self-listing", 11, false, true)};
}
