// Builds the bytes of FreeHand documents of the layouts the filter reads,
// for its tests and fuzz seeds: a document with an indexed preview block
// and its trailer, IPTC datasets and the envelope of the two newest
// versions, and small uncompressed Windows bitmaps for the envelope's
// preview.

#ifndef FH_IMPORT_TESTS_FREE_HAND_FILE_BUILDER_H
#define FH_IMPORT_TESTS_FREE_HAND_FILE_BUILDER_H

#include <cstdint>
#include <string>

namespace fh_builder {

inline std::string be16(uint32_t value) { return {char(value >> 8), char(value)}; }
inline std::string be32(uint32_t value) { return be16(value >> 16) + be16(value); }
inline std::string le16(uint32_t value) { return {char(value), char(value >> 8)}; }
inline std::string le32(uint32_t value) { return le16(value) + le16(value >> 16); }

// The preview block's header fields, each of which a test may damage.
struct tPreviewBlock {
  uint32_t width = 0, height = 0, depth = 8, rowBytes = 0, zero = 0;
  std::string palette;  // RGB triples
  std::string rows;     // height rows of rowBytes indices, top first
};

// A document that begins with `signature`, holds some drawing bytes and
// then the block, and ends with the trailer naming the block's offset
// (`offsetShift` added to it).
inline std::string documentWithPreview(const std::string& signature, const tPreviewBlock& block,
                                       int64_t offsetShift = 0) {
  std::string file = signature + std::string(40, '\x11');
  const uint32_t offset = uint32_t(int64_t(file.size()) + offsetShift);
  file += be16(block.width) + be16(block.height) + be16(block.depth) + be32(block.rowBytes) + be16(block.zero) +
          be32(uint32_t(block.palette.size())) + be32(0) + block.palette + block.rows;
  return file + "PRVW" + "AGD2" + be32(offset);
}

// One dataset in the short form, or the long one for data above 0x7FFF.
inline std::string dataset(int record, int number, const std::string& data) {
  const std::string head = {'\x1C', char(record), char(number)};
  if (data.size() > 0x7FFF) return head + "\x80\x04" + be32(uint32_t(data.size())) + data;
  return head + be16(uint32_t(data.size())) + data;
}

// The start of every envelope: dataset 1:0 holding a version number.
inline std::string envelopeStart() { return dataset(1, 0, std::string("\x00\x04", 2)); }

// An uncompressed BMP of `width` x `height` pixels of `depth` bits whose
// stored rows (bottom first, padded) are `rows`, with `colors` (blue,
// green, red, reserved) as its colour table.
inline std::string bitmap(uint32_t width, uint32_t height, uint32_t depth, const std::string& rows,
                          const std::string& colors = "") {
  const uint32_t pixelOffset = 54 + uint32_t(colors.size());
  return "BM" + le32(pixelOffset + uint32_t(rows.size())) + le32(0) + le32(pixelOffset) + le32(40) + le32(width) +
         le32(height) + le16(1) + le16(depth) + le32(0) + le32(uint32_t(rows.size())) + le32(2835) + le32(2835) +
         le32(uint32_t(colors.size() / 4)) + le32(0) + colors + rows;
}

}  // namespace fh_builder

#endif  // FH_IMPORT_TESTS_FREE_HAND_FILE_BUILDER_H
