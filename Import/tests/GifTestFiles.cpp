// GIF files for the codec's tests (GifTestFiles.h).

#include "GifTestFiles.h"

#include <gif_lib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "TestPaths.h"

namespace {

// `at` is the read position only; writing appends at the end.
struct tMemoryFile {
  std::vector<u8> bytes;
  size_t at = 0;
};

int writeToMemory(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* file = static_cast<tMemoryFile*>(gif->UserData);
  file->bytes.insert(file->bytes.end(), bytes, bytes + count);
  return count;
}

int readFromMemory(GifFileType* gif, GifByteType* into, int count) {
  auto* file = static_cast<tMemoryFile*>(gif->UserData);
  // `at` never passes the end, so the subtraction cannot wrap. At the end of the bytes the result
  // is 0, which giflib sees as a short read.
  const size_t n = std::min(size_t(count), file->bytes.size() - file->at);
  std::memcpy(into, file->bytes.data() + file->at, n);
  file->at += n;
  return int(n);
}

// Gives a grey ramp, for 2 bits the levels 0, 85, 170 and 255. GifMakeMapObject needs a power of
// two as the count and copies the colours, so the vector may go; the caller frees the map.
ColorMapObject* greyMap(unsigned colorBits) {
  const int entries = 1 << colorBits;
  std::vector<GifColorType> colors(entries);
  for (int i = 0; i < entries; ++i) {
    const auto level = GifByteType(i * 255 / std::max(1, entries - 1));
    colors[i] = {level, level, level};
  }
  return GifMakeMapObject(entries, colors.data());
}

// 300 is 0x012C and goes out as 0x2C, 0x01.
void putLittleEndian16(std::vector<u8>* out, unsigned value) {
  out->push_back(u8(value));
  out->push_back(u8(value >> 8));
}

std::vector<u8> readWhole(const std::string& path) {
  // A file that cannot be opened gives an empty vector.
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

tGifIndices randomIndices(unsigned width, unsigned height, unsigned colorBits, bool flat, unsigned seed) {
  std::mt19937 random(seed);
  tGifIndices picture{width, height, std::vector<u8>(size_t(width) * height)};
  // The flat index is drawn in both cases, so a seed gives the same picture on each run, with
  // indices below 1 << colorBits.
  const u8 flatIndex = u8(random() % (1u << colorBits));
  for (u8& index : picture.indices) index = flat ? flatIndex : u8(random() % (1u << colorBits));
  return picture;
}

std::vector<u8> giflibEncode(const tGifIndices& picture, unsigned colorBits) {
  tMemoryFile file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, writeToMemory, &error);
  EXPECT_NE(nullptr, gif);
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = greyMap(colorBits);
  EXPECT_EQ(GIF_OK, EGifPutScreenDesc(gif, int(picture.width), int(picture.height), int(colorBits), 0, map));
  EXPECT_EQ(GIF_OK, EGifPutImageDesc(gif, 0, 0, int(picture.width), int(picture.height), false, nullptr));
  std::vector<u8> row(picture.width);
  for (unsigned y = 0; y < picture.height; ++y) {
    // EGifPutLine takes a row it may write to, so each row of the const picture is copied first.
    std::memcpy(row.data(), picture.indices.data() + size_t(y) * picture.width, picture.width);
    EXPECT_EQ(GIF_OK, EGifPutLine(gif, row.data(), int(picture.width)));
  }
  // Closing writes the end of the file, so the bytes are complete only after this call.
  // EGifPutScreenDesc made its own copy of the map, and ours is freed separately.
  EXPECT_EQ(GIF_OK, EGifCloseFile(gif, &error));
  GifFreeMapObject(map);
  return file.bytes;
}

std::vector<u8> gifsicleRecode(const std::vector<u8>& file) {
  // mkdtemp writes the chosen name over the X's, so this must be an array and not a pointer to a
  // literal.
  char folder[] = "/tmp/gif-recode-XXXXXX";
  EXPECT_NE(nullptr, mkdtemp(folder));
  const std::string in = std::string(folder) + "/in.gif", out = std::string(folder) + "/out.gif";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // gifsicle starts.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  const std::string command = std::string(GIFSICLE_PROGRAM) + " -O3 --no-warnings " + in + " -o " + out;
  EXPECT_EQ(0, std::system(command.c_str())) << command;
  std::vector<u8> recoded = readWhole(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  // rmdir removes only an empty folder, so both files have to go first.
  rmdir(folder);
  return recoded;
}

tGifIndices giflibDecode(const std::vector<u8>& bytes) {
  tMemoryFile file{bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&file, readFromMemory, &error);
  tGifIndices picture;
  // A file that cannot be opened or read gives a picture without indices, which the callers see as
  // a mismatch.
  if (!gif) return picture;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    picture.width = unsigned(image.ImageDesc.Width);
    picture.height = unsigned(image.ImageDesc.Height);
    // The raster belongs to giflib and is freed by DGifCloseFile, so it is copied before that.
    picture.indices.assign(image.RasterBits, image.RasterBits + size_t(picture.width) * picture.height);
  }
  DGifCloseFile(gif, &error);
  return picture;
}

std::vector<u8> wrapImageData(unsigned width, unsigned height, unsigned colorBits, const std::vector<u8>& imageData) {
  std::vector<u8> file = {'G', 'I', 'F', '8', '9', 'a'};
  putLittleEndian16(&file, width);
  putLittleEndian16(&file, height);
  // The top bit announces a global colour table, and the low three bits n stand for 2 << n
  // entries. For 8 bits the byte is 0x80 | 0x70 | 7 = 0xF7, with 256 entries.
  file.push_back(u8(0x80 | (colorBits - 1) << 4 | (colorBits - 1)));
  file.push_back(0);  // background
  file.push_back(0);  // aspect
  const unsigned entries = 1u << colorBits;
  for (unsigned i = 0; i < entries; ++i) file.insert(file.end(), 3, u8(i * 255 / std::max(1u, entries - 1)));
  file.push_back(0x2C);
  putLittleEndian16(&file, 0);
  putLittleEndian16(&file, 0);
  putLittleEndian16(&file, width);
  putLittleEndian16(&file, height);
  file.push_back(0);
  // The data goes in unchanged: it must already start with the code size and end with the
  // zero-length block, as the encoder writes it.
  file.insert(file.end(), imageData.begin(), imageData.end());
  file.push_back(0x3B);
  return file;
}

std::vector<u8> tGifImageData::joined() const {
  std::vector<u8> all;
  for (const std::vector<u8>& block : blocks) all.insert(all.end(), block.begin(), block.end());
  return all;
}

tGifImageData firstImageData(const std::vector<u8>& file) {
  tGifImageData data;
  // The signature takes 6 bytes and the screen description 7; its flags are at offset 10. With
  // size bits 7 the colour table to skip is 3 << 8 = 768 bytes.
  size_t at = 13;
  if (file.size() < at) return data;
  if (file[10] & 0x80) at += 3u << ((file[10] & 7) + 1);
  const auto skipBlocks = [&] {
    while (at < file.size() && file[at] != 0) at += file[at] + 1u;
    // Steps over the zero length that ends the blocks.
    ++at;
  };
  while (at < file.size()) {
    const u8 kind = file[at++];
    if (kind == 0x21) {  // an extension: its label, then its blocks
      ++at;
      skipBlocks();
    } else if (kind == 0x2C) {
      // `at` is just past the 0x2C, and the description has 9 more bytes, the last of them the
      // flags. A local colour table, if there is one, lies between it and the code size.
      const u8 flags = file[at + 8];
      at += 9;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      data.minimumCodeSize = file[at++];
      while (at < file.size() && file[at] != 0) {
        // The length byte is left out, so a block's size is its count of code bytes.
        data.blocks.emplace_back(file.begin() + long(at) + 1, file.begin() + long(at) + 1 + file[at]);
        at += file[at] + 1u;
      }
      return data;
    } else {
      // The end mark or an unknown byte ends the search, and the result then has no blocks.
      break;
    }
  }
  return data;
}
