// SWF test data, written by hand after the public format.

#include "SwfBytes.h"

#include <zlib.h>

SwfBits& SwfBits::put(uint32_t value, int width) {
  // Appends from the highest of the chosen bits down: put(5, 4) adds 0, 1, 0, 1. Bits above the
  // width are dropped, which is also how putSigned cuts a negative value to its field.
  for (int bit = width - 1; bit >= 0; --bit) bits_.push_back((value >> bit & 1) != 0);
  return *this;
}

Bytes SwfBits::bytes() const {
  // Rounds up to whole bytes: 9 bits take 2 bytes, with the ninth in the top bit of the second.
  Bytes out((bits_.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits_.size(); ++i) {
    if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  return out;
}

void appendBytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void appendU16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void appendU32(Bytes& out, uint32_t value) {
  // The low half goes first, so 0x12345678 is written as 78 56 34 12.
  appendU16(out, value & 0xFFFF);
  appendU16(out, value >> 16);
}

Bytes le16(uint32_t value) {
  Bytes out;
  appendU16(out, value);
  return out;
}

Bytes le32(uint32_t value) {
  Bytes out;
  appendU32(out, value);
  return out;
}

Bytes cString(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) appendBytes(out, p);
  return out;
}

Bytes swfRect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int width) {
  // The field width itself is written in 5 bits, so it can be at most 31. Values are signed: 15
  // bits hold -16384 to 16383. Four such fields and the prefix make 65 bits, padded to 9 bytes.
  return SwfBits()
      .put(static_cast<uint32_t>(width), 5)
      .putSigned(xmin, width)
      .putSigned(xmax, width)
      .putSigned(ymin, width)
      .putSigned(ymax, width)
      .bytes();
}

Bytes swfMatrix(int32_t tx, int32_t ty, int32_t scaleX, int32_t scaleY) {
  // Signed 20-bit fields hold scales from -8.0 to just under 8.0 in 16.16 form, and translations
  // from -524288 to 524287 twips.
  constexpr int kWidth = 20;
  SwfBits bits;
  if (scaleX != 0x10000 || scaleY != 0x10000) {
    bits.put(1, 1).put(kWidth, 5).putSigned(scaleX, kWidth).putSigned(scaleY, kWidth);
  } else {
    bits.put(0, 1);
  }
  // The first bit says that no rotation or skew follows. The translation is written even when it
  // is zero.
  bits.put(0, 1).put(kWidth, 5).putSigned(tx, kWidth).putSigned(ty, kWidth);
  return bits.bytes();
}

Bytes swfTagHeader(int code, uint32_t length, bool longForm) {
  Bytes out;
  // The low six bits of the header hold the length, and 63 there announces a 32-bit length
  // instead, so 62 is the longest short body. Code 9 with 3 bytes gives 0x0243, written as 43 02.
  if (length < 63 && !longForm) {
    appendU16(out, static_cast<uint32_t>(code) << 6 | length);
  } else {
    appendU16(out, static_cast<uint32_t>(code) << 6 | 63);
    appendU32(out, length);
  }
  return out;
}

Bytes swfTag(int code, const Bytes& body, bool longForm) {
  Bytes out = swfTagHeader(code, static_cast<uint32_t>(body.size()), longForm);
  appendBytes(out, body);
  return out;
}

Bytes swfMovie(const SwfHeader& header, const std::vector<Bytes>& tags, bool compressed) {
  Bytes body = header.frame;
  body.push_back(header.rateFraction);
  body.push_back(header.rate);
  appendU16(body, header.frames);
  for (const Bytes& tag : tags) appendBytes(body, tag);
  Bytes out = {static_cast<uint8_t>(compressed ? 'C' : 'F'), 'W', 'S', static_cast<uint8_t>(header.version)};
  // The 8 covers the signature, version and length field, which are not part of body. A compressed
  // movie also states its uncompressed size.
  appendU32(out, header.fileLength != 0 ? header.fileLength : static_cast<uint32_t>(body.size() + 8));
  appendBytes(out, compressed ? zlibCompress(body) : body);
  return out;
}

Bytes zlibCompress(const Bytes& data) {
  // Passed in as the room available and set by compress2 to the bytes written, to which the buffer
  // is then cut.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
  out.resize(size);
  return out;
}

// The alpha byte of colour is left out, as this tag stores plain RGB. The side must be at most
// 16383 to fit the signed 15-bit fields.
Bytes squareShapeTag(uint32_t colour, int side, int id) {
  Bytes body;
  appendU16(body, static_cast<uint32_t>(id));
  appendBytes(body, swfRect(0, side, 0, side, 15));
  appendBytes(body, {1, 0x00, uint8_t(colour >> 24), uint8_t(colour >> 16), uint8_t(colour >> 8)});
  body.push_back(0);  // no line styles
  SwfBits records;
  // Fill indices take one bit and line indices none.
  records.put(1, 4).put(0, 4);
  // A style change record: flag bits 00101 announce a right-hand fill and a move. The move goes to
  // (0, 0) in 2-bit fields, then comes fill index 1.
  records.put(0, 1).put(0x05, 5).put(2, 5).putSigned(0, 2).putSigned(0, 2).put(1, 1);  // move, fill 1
  const int bits = 15;
  // A straight edge along one axis. The field width is stored less 2, so 15 is written as 13, and
  // the last flag picks x or y.
  auto horizontal = [&](int dx) { records.put(1, 1).put(1, 1).put(bits - 2, 4).put(0, 1).put(0, 1).putSigned(dx, bits); };
  auto vertical = [&](int dy) { records.put(1, 1).put(1, 1).put(bits - 2, 4).put(0, 1).put(1, 1).putSigned(dy, bits); };
  // Right, down, left, up: the path runs clockwise on screen and closes, which keeps the inside on
  // the right, where fill 1 applies.
  horizontal(side);
  vertical(side);
  horizontal(-side);
  vertical(-side);
  // Six zero bits are the end record; without it a reader would take the padding for more records.
  records.put(0, 6);
  appendBytes(body, records.bytes());
  return swfTag(2, body);
}

Bytes placeTag(int id, int depth, const Bytes& matrix) {
  Bytes body = {0x06};  // character, matrix
  // The depth comes before the character id, the reverse of the parameter order.
  appendU16(body, static_cast<uint32_t>(depth));
  appendU16(body, static_cast<uint32_t>(id));
  appendBytes(body, matrix);
  return swfTag(26, body);
}
