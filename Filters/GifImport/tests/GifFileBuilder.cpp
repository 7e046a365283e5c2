// GIF files for the filter's tests (GifFileBuilder.h).

#include "GifFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "GifCodec.h"

namespace {

// The size code of a table of `entries` colours: 2^(code + 1) entries.
u8 tableSizeCode(size_t entries) {
  // Rounds up to the next table size: 3 colours give code 1 (4 entries), 5 give code 2 (8
  // entries). One colour gives code 0, the smallest table.
  u8 code = 0;
  while ((2u << code) < entries) ++code;
  return code;
}

// The state that the encoder's two callbacks share through their context pointer: one takes rows
// from it, the other appends the coded bytes.
struct tRows {
  const std::vector<u8>* indices;
  unsigned width;
  unsigned row = 0;
  std::string* out;
};

int giveRow(u8* row, u32, void* context) {
  auto* rows = static_cast<tRows*>(context);
  // Each call moves on by one row, so `indices` must hold width * height values.
  std::memcpy(row, rows->indices->data() + size_t(rows->row++) * rows->width, rows->width);
  return 1;
}

int putBytes(const u8* bytes, u32 count, void* context) {
  static_cast<tRows*>(context)->out->append(reinterpret_cast<const char*>(bytes), count);
  return 1;
}

}  // namespace

GifFileBuilder::GifFileBuilder(const char* version, unsigned width, unsigned height, std::vector<u8> globalColors,
                               u8 background)
    : m_bytes(version) {
  put16(width);
  put16(height);
  // Three colours give 0x80 | 1 = 0x81, and colorTable then pads them to the 4 entries this
  // announces.
  m_bytes += char(globalColors.empty() ? 0 : 0x80 | tableSizeCode(globalColors.size() / 3));
  m_bytes += char(background);
  m_bytes += char(0);
  colorTable(globalColors);
}

void GifFileBuilder::put16(unsigned value) {
  // Low byte first: 300 is written as 2C 01.
  m_bytes += char(value & 0xFF);
  m_bytes += char(value >> 8);
}

void GifFileBuilder::colorTable(const std::vector<u8>& colors) {
  if (colors.empty()) return;
  std::vector<u8> padded = colors;
  padded.resize(3 * (2u << tableSizeCode(colors.size() / 3)), 0);
  m_bytes.append(padded.begin(), padded.end());
}

GifFileBuilder& GifFileBuilder::control(bool transparent, u8 index) {
  m_bytes += "\x21\xF9\x04";
  // Zero bytes are appended as single chars, since a string literal would end at the first one.
  m_bytes += char(transparent ? 1 : 0);
  put16(0);
  m_bytes += char(index);
  m_bytes += char(0);
  return *this;
}

GifFileBuilder& GifFileBuilder::image(unsigned left, unsigned top, unsigned width, unsigned height,
                                      const std::vector<u8>& indices, bool interlaced, std::vector<u8> localColors) {
  m_bytes += char(0x2C);
  put16(left);
  put16(top);
  put16(width);
  put16(height);
  // The interlace flag only marks the image; the rows aren't reordered.
  m_bytes += char((interlaced ? 0x40 : 0) | (localColors.empty() ? 0 : 0x80 | tableSizeCode(localColors.size() / 3)));
  colorTable(localColors);
  const u8 largest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
  // The code size is at least 2 and grows until the largest index fits: 3 stays at 2, 4 needs 3,
  // and 255 needs 8.
  unsigned codeSize = 2;
  while ((1u << codeSize) <= largest) ++codeSize;
  tRows rows{&indices, width, 0, &m_bytes};
  CGifCodecLZW codec(codeSize);
  EXPECT_TRUE(codec.encodeImage(width, width, height, giveRow, putBytes, &rows));
  return *this;
}

// The trailer 0x3B is the character ";". It goes on a copy, so more blocks can be added
// afterwards.
std::string GifFileBuilder::file(bool withTrailer) const { return withTrailer ? m_bytes + ";" : m_bytes; }
