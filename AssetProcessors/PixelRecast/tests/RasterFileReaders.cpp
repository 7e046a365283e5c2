// The netpbm and GIF readers of the tests (RasterFileReaders.h).

#include "RasterFileReaders.h"

#include <cstdio>

#include "TestFolder.h"

namespace {

// The header of a binary PNM (P4, P5 or P6 with maximum 255), comments
// passed over; the position after it in *at.
bool readNetpbmHeader(const std::string& data, int* kind, unsigned* width, unsigned* height, size_t* at) {
  std::vector<unsigned> numbers;
  // A P4 header has only width and height; the other kinds add a maximum. Data shorter than two
  // bytes passes through here harmlessly, as the loop below does not start, and is refused after
  // it.
  const size_t wanted = data.compare(0, 2, "P4") == 0 ? 2 : 3;
  size_t i = 2;
  while (numbers.size() < wanted && i < data.size()) {
    if (data[i] == '#') {
      while (i < data.size() && data[i] != '\n') ++i;
    } else if (data[i] >= '0' && data[i] <= '9') {
      unsigned value = 0;
      while (i < data.size() && data[i] >= '0' && data[i] <= '9') value = value * 10 + unsigned(data[i++] - '0');
      numbers.push_back(value);
      // Skipping the increment leaves `i` on the byte right after the number. For "P6 2 1 255" and
      // a newline that is offset 10, so the pixels start at 11.
      continue;
    }
    ++i;
  }
  if (data.size() < 2 || data[0] != 'P' || numbers.size() < wanted || (wanted == 3 && numbers[2] != 255)) {
    return false;
  }
  *kind = data[1] - '0';
  *width = numbers[0];
  *height = numbers[1];
  *at = i + 1;  // past the one whitespace byte after the last number
  // The outputs are already set when another kind, such as P3, is refused here, so a caller must
  // go by the result and not by the sizes.
  return *kind >= 4 && *kind <= 6;
}

}  // namespace

// Each early return hands back `image` with `read` still false; its width and height may be set by
// then.
tNetpbmImage readWithNetpbm(const char* program, const std::string& bytes) {
  tNetpbmImage image;
  TestFolder folder;
  const std::string path = folder.writeFile("image", bytes);
  FILE* pipe = popen((std::string(program) + " '" + path + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return image;
  std::string data;
  char buffer[65536];
  // The pipe is read to its end before pclose, which waits for the program. A nonzero exit status
  // then discards the output, even if some arrived.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) data.append(buffer, got);
  if (pclose(pipe) != 0) return image;
  int kind = 0;
  size_t at = 0;
  if (!readNetpbmHeader(data, &kind, &image.width, &image.height, &at)) return image;
  const size_t pixels = size_t(image.width) * image.height;
  // P4 packs eight pixels to a byte and pads each row to a whole byte: a width of 10 takes 2
  // bytes.
  const size_t rowBytes = kind == 4 ? (image.width + 7) / 8 : size_t(image.width) * (kind == 5 ? 1 : 3);
  if (data.size() < at + rowBytes * image.height) return image;
  const auto* body = reinterpret_cast<const u8*>(data.data()) + at;
  for (size_t p = 0; p < pixels; ++p) {
    const size_t x = p % image.width, y = p / image.width;
    if (kind == 6) {
      image.rgb.insert(image.rgb.end(), body + 3 * p, body + 3 * p + 3);
    } else {
      // The leftmost pixel is the highest bit, and a set bit is black. Pixel x = 10 lies in byte 1
      // of its row, shifted down by 5.
      const u8 value = kind == 5 ? body[p] : ((body[y * rowBytes + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255);
      image.rgb.insert(image.rgb.end(), 3, value);
    }
  }
  image.read = true;
  return image;
}

tGIFFile readGIF(const std::string& bytes) {
  tGIFFile file;
  const auto* data = reinterpret_cast<const u8*>(bytes.data());
  const size_t size = bytes.size();
  auto le16 = [data](size_t at) { return unsigned(data[at] | data[at + 1] << 8); };
  // The 13 bytes are the signature and the screen descriptor; files without a global colour table
  // are not read.
  if (size < 13 || bytes.compare(0, 3, "GIF") != 0 || !(data[10] & 0x80)) return file;
  file.version = bytes.substr(3, 3);
  // The low three bits give the table size as a power of two: 0 means 2 entries, 7 means 256.
  const size_t entries = size_t(2) << (data[10] & 7);
  size_t at = 13;
  if (size < at + 3 * entries) return file;
  for (size_t i = 0; i < entries; ++i, at += 3) file.table.push_back({data[at], data[at + 1], data[at + 2]});
  // The graphic control extension is looked for only directly after the table; any other extension
  // there ends the reading with `read` false. The index stays -1 as well when the extension is
  // there but its transparency flag is clear.
  if (at + 8 <= size && data[at] == 0x21 && data[at + 1] == 0xF9) {
    if (data[at + 3] & 1) file.transparentIndex = data[at + 6];
    at += 8;
  }
  // Ten bytes of image descriptor and the code size byte after it must be present before they are
  // read.
  if (at + 11 > size || data[at] != 0x2C) return file;
  file.width = le16(at + 5);
  file.height = le16(at + 7);
  at += 10;
  file.codeSize = data[at++];
  if (!CGifCodecLZW::acceptsCodeSize(file.codeSize)) return file;
  CGifCodecLZW codec(file.codeSize);
  file.indices.resize(size_t(file.width) * file.height);
  size_t filled = 0;
  // The image data comes in blocks, each led by its length, and a zero length ends them. One codec
  // decodes them all, since a code may run across two blocks. `written` goes in as the room left
  // and comes back as the indices decoded.
  while (at < size && data[at] != 0) {
    const u32 blockSize = data[at++];
    if (at + blockSize > size) return file;
    u32 consumed = blockSize;
    u32 written = u32(file.indices.size() - filled);
    if (!codec.decodePart(data + at, &consumed, file.indices.data() + filled, &written, false)) return file;
    filled += written;
    at += blockSize;
  }
  // `at` now stands on the zero length, so exactly the trailer byte must follow. The size test
  // comes first and keeps data[at + 1] within the file.
  file.read = filled == file.indices.size() && at + 2 == size && data[at + 1] == 0x3B;
  return file;
}

std::vector<u8> gifColors(const tGIFFile& file, const std::vector<u8>& transparent) {
  std::vector<u8> rgb;
  for (u8 index : file.indices) {
    // A transparentIndex of -1 equals no u8 index, so every pixel is then looked up in the table,
    // where at() throws for an index beyond its end.
    if (index == file.transparentIndex) {
      rgb.insert(rgb.end(), transparent.begin(), transparent.end());
    } else {
      const tColorTableEntry& entry = file.table.at(index);
      rgb.insert(rgb.end(), {entry.red, entry.green, entry.blue});
    }
  }
  return rgb;
}
