// SWF data written byte by byte for the reader's tests and the fuzz seeds,
// after the public file format: bit fields most significant bit first,
// little-endian integers, tag records with short and long headers, the
// movie header, and zlib compression.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Bit fields, most significant bit first, padded with zeros to whole bytes.
class SwfBits {
 public:
  // The low `width` bits of value.
  SwfBits& put(uint32_t value, int width);
  // A signed value in `width` bits (two's complement).
  SwfBits& putSigned(int32_t value, int width) { return put(static_cast<uint32_t>(value), width); }
  Bytes bytes() const;

 private:
  std::vector<bool> bits_;
};

void appendBytes(Bytes& out, const Bytes& more);
// Little-endian integers, a NUL-terminated string, and parts one after
// another, as values for building tag bodies.
Bytes le16(uint32_t value);
Bytes le32(uint32_t value);
Bytes cString(const std::string& text);
Bytes concat(std::initializer_list<Bytes> parts);
void appendU16(Bytes& out, uint32_t value);
void appendU32(Bytes& out, uint32_t value);

// A rectangle in twips with fields of `width` bits.
Bytes swfRect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int width);

// A matrix: scales in 16.16 fixed point (written when not both 1.0) and a
// translation in twips, fields of 20 bits.
Bytes swfMatrix(int32_t tx, int32_t ty, int32_t scaleX = 0x10000, int32_t scaleY = 0x10000);

// A tag record: the short header for bodies under 63 bytes unless `longForm`.
Bytes swfTag(int code, const Bytes& body, bool longForm = false);
// A tag header that declares `length` body bytes (short or long form as
// the length needs), without the body.
Bytes swfTagHeader(int code, uint32_t length, bool longForm = false);

struct SwfHeader {
  int version = 6;
  uint8_t rateFraction = 0;
  uint8_t rate = 12;
  uint16_t frames = 1;
  // The frame rectangle, 550 x 400 pixels in twips.
  Bytes frame = swfRect(0, 11000, 0, 8000, 15);
  // Written as the header's file length; 0: the true length.
  uint32_t fileLength = 0;
};

// A whole movie: "FWS", or "CWS" with everything after the first eight
// bytes compressed; the file length is that of the uncompressed movie.
Bytes swfMovie(const SwfHeader& header, const std::vector<Bytes>& tags, bool compressed = false);

Bytes zlibCompress(const Bytes& data);

// A DefineShape tag: a square of colour (0xRRGGBBAA, drawn opaque) from
// (0, 0) to side twips, its own fill, under id.
Bytes squareShapeTag(uint32_t colour, int side, int id = 1);
// PlaceObject2 putting character id at depth with a matrix.
Bytes placeTag(int id, int depth, const Bytes& matrix);
