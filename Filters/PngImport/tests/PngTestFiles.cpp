// The builders of the PNG filter's test files (PngTestFiles.h).

#include "PngTestFiles.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "CPixelMap.h"
#include "ommMemory.h"

namespace png_files {

// Produces test images as byte strings held in memory. Each chunk builder ends in chunk(), which
// frames its data with length and CRC; file() and mng() join such chunks behind a signature.
// image() and rgbaImage() instead fill a pixel map and have it encoded, and image() then splices
// the caller's chunks into the result. A failing compression, pixel map or encoder throws
// std::runtime_error, so a test never goes on with half a file.
const std::string kPNGSignature("\x89PNG\r\n\x1A\n", 8);
const std::string kJNGSignature("\x8BJNG\r\n\x1A\n", 8);
const std::string kMNGSignature("\x8AMNG\r\n\x1A\n", 8);

// The braces list four characters, so zero bytes are kept: u32be(99) gives 00 00 00 63, high byte
// first.
std::string u32be(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

std::string deflated(const std::string& data) {
  // `size` starts as the worst case and compress() sets it to the bytes really used, hence the
  // resize below.
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
               uLong(data.size())) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  out.resize(size);
  return out;
}

std::string chunk(const std::string& type, const std::string& data, bool crc) {
  const std::string body = type + data;
  // The CRC covers type and data but not the length field, and the length counts the data alone.
  const uLong sum = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  // The complement differs from the right CRC in every bit, so it can't match by chance.
  return u32be(u32(data.size())) + body + u32be(crc ? u32(sum) : u32(~sum));
}

std::string tEXt(const std::string& keyword, const std::string& latin1) {
  return chunk("tEXt", keyword + '\0' + latin1);
}

std::string zTXt(const std::string& keyword, const std::string& latin1) {
  // The first zero ends the keyword, the second is the compression method, 0 for deflate.
  return chunk("zTXt", keyword + '\0' + '\0' + deflated(latin1));
}

std::string iTXt(const std::string& keyword, const std::string& utf8, bool compressed) {
  // After the keyword come the compression flag, the method, the language "en" and an empty
  // translated keyword, each of the last two ended by a zero.
  return chunk("iTXt", keyword + '\0' + char(compressed) + '\0' + "en" + '\0' + '\0' +
                           (compressed ? deflated(utf8) : utf8));
}

std::string iCCP(const std::string& name, const std::string& profile) {
  return chunk("iCCP", name + '\0' + '\0' + deflated(profile));
}

std::string pHYs(u32 x, u32 y, u8 unit) { return chunk("pHYs", u32be(x) + u32be(y) + char(unit)); }

std::string IHDR(u32 width, u32 height, u8 depth, u8 colourType) {
  // The three zeros are the compression, filter and interlace methods, so the image is not
  // interlaced.
  return chunk("IHDR", u32be(width) + u32be(height) + char(depth) + char(colourType) + std::string(3, '\0'));
}

std::string JHDR(u32 width, u32 height) { return chunk("JHDR", u32be(width) + u32be(height) + std::string(8, '\0')); }

std::string MHDR(u32 width, u32 height) { return chunk("MHDR", u32be(width) + u32be(height) + std::string(20, '\0')); }

std::string file(const std::string& signature, const std::vector<std::string>& chunks) {
  std::string bytes = signature;
  for (const std::string& c : chunks) bytes += c;
  return bytes;
}

namespace {

// The PNG without its first chunk of `type`.
std::string withoutChunk(std::string png, const std::string& type) {
  const size_t at = png.find(type);
  if (at == std::string::npos) return png;
  const u32 length = u32(u8(png[at - 4])) << 24 | u32(u8(png[at - 3])) << 16 | u32(u8(png[at - 2])) << 8 |
                     u8(png[at - 1]);
  // The 12 bytes beside the data are length, type and CRC; a pHYs chunk with its 9 data bytes
  // loses 21.
  return png.erase(at - 4, size_t(length) + 12);
}

// The map encoded by the base library.
std::string encoded(CPixelMap* map) {
  unsigned char** handle = nullptr;
  if (!ommNewHdl(0, 0, &handle) || !map->pixelMapToPNG(handle)) throw std::runtime_error("PNG encoding");
  // The bytes are copied out before the handle is disposed of.
  std::string png(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
  ommDisposeHdl(handle);
  return png;
}

}  // namespace

std::string image(u32 width, u32 height, const std::vector<std::string>& chunks) {
  CPixelMap map;
  if (!map.newPixelMap(width, height, 24, upmOrderRGB, upmAlignByte, 1, 0)) throw std::runtime_error("pixel map");
  u8* const base = map.lockPixels();
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Rows are stepped by rowBytes, which may be more than width * 3.
      u8* const pixel = base + u64(y) * map.rowBytes + x * 3;
      pixel[0] = u8(x);
      pixel[1] = u8(y);
      pixel[2] = 0x40;
    }
  }
  map.unlockPixels();
  std::string png = encoded(&map);
  // The signature takes 8 bytes and IHDR 4 + 4 + 13 + 4 = 25, so the chunks go in at offset 33.
  constexpr size_t kBehindIHDR = 8 + 25;
  std::string inserted;
  for (const std::string& c : chunks) {
    // The encoder's own resolution chunk would follow and win.
    if (c.compare(4, 4, "pHYs") == 0) png = withoutChunk(png, "pHYs");
    inserted += c;
  }
  // One insertion of the joined string keeps the chunks in the caller's order.
  return png.insert(kBehindIHDR, inserted);
}

std::string rgbaImage(u32 width, u32 height, u32 rgba) {
  CPixelMap map;
  if (!map.newPixelMap(width, height, 32, upmOrderRGBA, upmAlignByte, 1, 0)) throw std::runtime_error("pixel map");
  u8* const base = map.lockPixels();
  for (u32 y = 0; y < height; ++y) {
    // The high byte is red: 0x11223344 gives red 0x11 and alpha 0x44.
    for (u32 x = 0; x < width; ++x) std::memcpy(base + u64(y) * map.rowBytes + x * 4, u32be(rgba).data(), 4);
  }
  map.unlockPixels();
  return encoded(&map);
}

std::string embedded(const std::string& png) { return png.substr(kPNGSignature.size()); }

std::string mng(u32 width, u32 height, const std::vector<std::string>& chunks) {
  const std::string header = u32be(width) + u32be(height) + u32be(100) + std::string(16, '\0');
  std::vector<std::string> all = {chunk("MHDR", header)};
  all.insert(all.end(), chunks.begin(), chunks.end());
  all.push_back(chunk("MEND", ""));
  return file(kMNGSignature, all);
}

// find() hits the type field; the chunk begins 4 bytes earlier with its length. The PNG must have
// an IDAT.
u64 firstIDAT(const std::string& png) { return png.find("IDAT") - 4; }

}  // namespace png_files
